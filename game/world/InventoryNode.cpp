// GInventoryNode: the quest-item slots of the play screen and the selection the cursor carries.
#include "game/world/InventoryNode.h"

#include "engine/core/RefCounted.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "game/shell/CursorNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/LevelConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/WorldServices.h"

#include <string>

namespace
{
// Names of the slot template, its parts and the states the slots enter, spelled as the content
// defines them.
struct Names
{
    NameId questItem{"QuestItem"};
    NameId bg{"Bg"};
    NameId amountText{"AmountText"};
    NameId add{"Add"};
    NameId notCombining{"NotCombining"};
    NameId combining{"Combining"};
    NameId killDisable{"QuestItemKillDissable"};
    NameId disable{"QuestItemDissable"};
    NameId hover{"QuestItemHover"};
    NameId normal{"Normal"};
    NameId takeOut{"ObjectTakeOut"};
};

// Builds the NameIds once, on first use, and returns the same table on every later call.
const Names& names()
{
    static const Names table;
    return table;
}

// Binds a handler method to an event type id for the inventory's event map.
template <class T, bool (T::*Method)(CEvent*)> EventMapEntry entry(u32 typeId)
{
    return EventMapEntry{typeId, &callEventMethod<T, Method>};
}

// Null when no application instance exists, so callers skip the cursor then.
GCursorNode* gameCursor()
{
    GGameApplication* game = GGameApplication::getInstance();
    return game ? game->getCursor() : nullptr;
}

} // namespace

GInventoryNode::GInventoryNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GObjectNode(ref, parentNode, manager)
{
}

// Only forgets the slot pointers; the slots are children and are not released here.
GInventoryNode::~GInventoryNode()
{
    slotItems.clear();
}

const EventMap& GInventoryNode::getEventMap()
{
    using I = GInventoryNode;
    // Built once; events with no entry here fall through to ControlNode's map, which is passed as
    // the parent.
    static const EventMap map = buildEventMap(&ControlNode::getEventMap(),
                                              {entry<I, &I::onHovered>(CHoveredEvent::TypeId),
                                               entry<I, &I::onUnhovered>(CUnhoveredEvent::TypeId),
                                               entry<I, &I::onControlPressed>(CControlPressedEvent::TypeId)});
    return map;
}

bool GInventoryNode::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

BaseNode* GInventoryNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GInventoryNode>(this, parentNode, manager);
}

const StringW& GInventoryNode::getTypeName() const
{
    static const StringW name(u"GInventoryNode");
    return name;
}

const StringW& GInventoryNode::getClassName() const
{
    return getTypeName();
}

s32 GInventoryNode::getTypeId() const
{
    return TypeId;
}

bool GInventoryNode::isKindOf(s32 id) const
{
    return id == TypeId || GObjectNode::isKindOf(id);
}

// After loading, every slot starts hidden and shows no item until refresh runs.
void GInventoryNode::postLoad()
{
    GObjectNode::postLoad();
    clearSlots();
}

void GInventoryNode::clearSlots()
{
    slotItems.clear();
    for (BaseNode* child : getChildren())
        child->setVisible(false);
}

// Nodes that are not slots, and slots that refresh hid, give the empty id.
NameId GInventoryNode::itemOfSlot(const BaseNode* slot) const
{
    return slotItems.contains(slot) ? slotItems.findValue(slot) : NameId();
}

bool GInventoryNode::isItemSlot(const BaseNode* node) const
{
    // Any node that is not a ControlNode fails here, so a plain child never counts as a slot.
    const ControlNode* control = nodeCast<ControlNode>(node);
    return control && control->getTemplateName() == names().questItem;
}

void GInventoryNode::refresh()
{
    clearSlots();
    GMajorOfficeNode* office = levelScene ? levelScene->getMajorOffice() : nullptr;
    if (!office)
        return;
    office->refreshQuestItemDisplays();
    const Map<NameId, s32> items = levelScene->getStockItems();
    const Array<NameId>& delivered = office->getShownItems();
    const Names& n = names();

    auto item = items.begin();
    const Array<BaseNode*>& children = getChildren();
    // Slots are walked from last to first while items are taken in map order. With 5 slots and
    // items A, B, C: slots 5 and 4 stay hidden, slot 3 shows A, slot 2 shows B and slot 1 shows C.
    for (u32 i = children.getSize(); i >= 1; --i)
    {
        ControlNode* slot = nodeCast<ControlNode>(children[i - 1]);
        ControlNode* content = slot ? slot->getTemplateRoot() : nullptr;
        // A slot without template content is skipped without using up the item, so the next slot
        // down takes it.
        if (!content)
            continue;
        if (item == items.end() || i > items.getSize())
        {
            slot->setVisible(false);
            continue;
        }
        const NameId name = (*item).key;
        // An item with a count below 1 hides its slot but is still used up, so that slot stays
        // empty.
        if ((*item).value < 1)
        {
            slot->setVisible(false);
            ++item;
            continue;
        }
        slot->setVisible(true);
        slotItems[slot] = name;
        BaseNode* bg = content->findChild(n.bg, 2);
        setGroupState(bg, name);
        if (TextNode* amount = nodeCast<TextNode>(content->findChild(n.amountText, 1)))
            amount->setText(StringW(std::to_string((*item).value).c_str()));
        // Items the office has just delivered enter the "Add" state. The list is emptied at the
        // end, so this shows only on the first refresh after a delivery.
        if (delivered.linearSearch(name) >= 0)
            setGroupState(slot, n.add);
        setGroupState(bg, n.notCombining);
        if (bg && levelConfig)
        {
            for (const auto& set : office->getCompletedSets())
            {
                // A set counts only if it was completed at least once and is among the level's
                // collected sets. An item of any such set marks its background as combining.
                if (set.value <= 0 || !levelConfig->collectedItemSets.contains(set.key))
                    continue;
                if (levelConfig->collectedItemSets.findValue(set.key).items.linearSearch(name) >= 0)
                    setGroupState(bg, n.combining);
            }
        }
        // A slot without "Bg" still moves on, so no two slots show the same item.
        ++item;
    }
    // Empties the shown list so the same delivery is not announced again.
    office->setShownItems(Map<NameId, s32>());
}

void GInventoryNode::dropSelection()
{
    // The cursor is reset even without a level.
    if (GCursorNode* cursor = gameCursor())
        cursor->setDefaultCursor();
    if (!levelScene)
        return;
    // Posted even when the selection is empty; the handlers receive whatever id was selected.
    RefPtr<CEvent> dropped(new GQuestItemDroppedEvent(selection));
    offerToLevel(dropped.get());
    for (BaseNode* child : getChildren())
        if (itemOfSlot(child) == selection && !selection.isEmpty())
            setGroupState(child, names().killDisable);
    // Cleared before refresh so the rebuilt slots carry no selection.
    selection = NameId();
    refresh();
}

void GInventoryNode::setItemState(NameId item, NameId state)
{
    if (item.isEmpty() || state.isEmpty())
        return;
    for (BaseNode* child : getChildren())
        if (nodeCast<ControlNode>(child) && itemOfSlot(child) == item)
            setGroupState(child, state);
}

void GInventoryNode::offerToLevel(CEvent* event)
{
    // The level handles the event first and then passes it down its tree.
    if (levelScene)
        levelScene->deliverEvent(DELIVER_HANDLE_THEN_DOWN, event);
}

bool GInventoryNode::onControlPressed(CEvent* event)
{
    auto* pressed = eventCast<CControlPressedEvent>(event);
    if (!pressed)
        return false;
    // While a magic worker is active, the press is left to other handlers and nothing is selected.
    if (levelScene && levelScene->getMagicWorker())
        return false;
    // A held item is let go first, so pressing another slot swaps the selection.
    if (hasSelection())
        dropSelection();
    BaseNode* slot = pressed->control;
    if (levelScene && isItemSlot(slot) && slotItems.contains(slot))
    {
        const NameId item = slotItems.findValue(slot);
        if (GCursorNode* cursor = gameCursor())
            cursor->setCursorState(item);
        setGroupState(slot, names().disable);
        // The take-out cue plays only when a different item is picked, not when the same one is
        // pressed again.
        if (selection != item)
            playWorldCue(names().takeOut);
        selection = item;
        RefPtr<CEvent> selected(new GQuestItemSelectedEvent(item));
        offerToLevel(selected.get());
    }
    // Handlers above see the inventory as the pressed control, not its slot.
    pressed->control = this;
    return false;
}

bool GInventoryNode::onHovered(CEvent* event)
{
    auto* hovered = eventCast<CHoveredEvent>(event);
    if (!hovered || !isItemSlot(hovered->target))
        return false;
    setGroupState(hovered->target, names().hover);
    if (levelScene && slotItems.contains(hovered->target))
    {
        RefPtr<CEvent> notice(new GQuestItemHoveredEvent(slotItems.findValue(hovered->target)));
        offerToLevel(notice.get());
    }
    // True consumes the hover here.
    return true;
}

bool GInventoryNode::onUnhovered(CEvent* event)
{
    auto* unhovered = eventCast<CUnhoveredEvent>(event);
    if (!unhovered || !isItemSlot(unhovered->sender))
        return false;
    setState(names().normal, &ControlNode::fallbackState, names().normal);
    if (levelScene && slotItems.contains(unhovered->sender))
    {
        RefPtr<CEvent> notice(new GQuestItemUnhoveredEvent(slotItems.findValue(unhovered->sender)));
        offerToLevel(notice.get());
    }
    // Like hover, an unhover from a slot is consumed here.
    return true;
}
