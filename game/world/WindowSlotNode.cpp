// GWindowSlotNode: an on-road location's request for one kind of quest item.
#include "game/world/WindowSlotNode.h"

#include "engine/core/RefCounted.h"
#include "engine/core/TextConversions.h"
#include "engine/nodes/TextNode.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/SceneManager.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/WorldServices.h"

#include <string>

namespace
{
// Name ids built on the first call to names() and shared by all slots.
struct Names
{
    NameId item{"Item"};
    NameId bg{"Bg"};
    NameId hitArea{"HitArea"};
    NameId amountText{"AmountText"};
    NameId think{"Think"};
    NameId slotNormal{"SlotNormal"};
    NameId hover{"Hover"};
    NameId killHover{"KillHover"};
    NameId highlight{"Highlight"};
    NameId killHighlight{"KillHighlight"};
    NameId press{"QuestItemPress"};
    NameId end{"End"};
    NameId slotsDone{"SlotsDone"};
    NameId putIn{"ObjectPutIn"};
};

const Names& names()
{
    static const Names table;
    return table;
}

// Binds an event type id to a member handler through callEventMethod, for use in the event map.
template <class T, bool (T::*Method)(CEvent*)> EventMapEntry entry(u32 typeId)
{
    return EventMapEntry{typeId, &callEventMethod<T, Method>};
}

// The item's name followed by "Slot": the picture of the item in a slot.
NameId slotStateOf(NameId item)
{
    // Example: an item named Key gives the state KeySlot.
    return NameId((std::string(item.getName().c_str()) + "Slot").c_str());
}

// Only the low byte of each character: state names are narrow.
String narrowLowBytes(const StringW& text)
{
    // Example: a character 0x0141 keeps only 0x41.
    std::string narrow;
    for (s32 i = 0; i < s32(text.length()); ++i)
        narrow.push_back(char(text[i] & 0xFF));
    return String(narrow.c_str());
}

// Example: while the item is selected, a saved hit height of 50 becomes 60.
constexpr f32 kSelectedHitGrowth = 1.2f;
} // namespace

GWindowSlotNode::GWindowSlotNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GObjectNode(ref, parentNode, manager)
{
}

GWindowSlotNode::~GWindowSlotNode()
{
    noWorkStateIds.clear();
}

const PropertyTable& GWindowSlotNode::getPropertyTable() const
{
    // Built once: the parent table plus a NoWorkStates row that reads and writes through the
    // accessors.
    static const PropertyTable table = buildPropertyTable(
        ControlNode::getPropertyTable(),
        {makeAccessorRow<&GWindowSlotNode::getNoWorkStates, &GWindowSlotNode::setNoWorkStates>("NoWorkStates")});
    return table;
}

const EventMap& GWindowSlotNode::getEventMap()
{
    using W = GWindowSlotNode;
    // Types not listed here fall through to ControlNode's map. Every handler except onHovered
    // returns false, whatever it did.
    static const EventMap map =
        buildEventMap(&ControlNode::getEventMap(),
                      {entry<W, &W::onHovered>(CHoveredEvent::TypeId),
                       entry<W, &W::onUnhovered>(CUnhoveredEvent::TypeId),
                       entry<W, &W::onControlPressed>(CControlPressedEvent::TypeId),
                       entry<W, &W::onLocationBuilt>(GOnRoadLocationBuiltEvent::TypeId),
                       entry<W, &W::onQuestItemHovered>(GQuestItemHoveredEvent::TypeId),
                       entry<W, &W::onQuestItemUnhovered>(GQuestItemUnhoveredEvent::TypeId),
                       entry<W, &W::onQuestItemSelected>(GQuestItemSelectedEvent::TypeId),
                       entry<W, &W::onQuestItemDropped>(GQuestItemDroppedEvent::TypeId),
                       entry<W, &W::onLocationHoverRefresh>(GOnRoadLocationRefreshEvent::TypeId)});
    return map;
}

bool GWindowSlotNode::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

BaseNode* GWindowSlotNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GWindowSlotNode>(this, parentNode, manager);
}

const StringW& GWindowSlotNode::getTypeName() const
{
    static const StringW name(u"GWindowSlotNode");
    return name;
}

const StringW& GWindowSlotNode::getClassName() const
{
    return getTypeName();
}

s32 GWindowSlotNode::getTypeId() const
{
    return TypeId;
}

bool GWindowSlotNode::isKindOf(s32 id) const
{
    return id == TypeId || GObjectNode::isKindOf(id);
}

void GWindowSlotNode::setState(NameId name, StateFallback fallback, NameId reportedName)
{
    // The list is parsed again from NoWorkStates on every call, so an edit to the property takes
    // effect at the next state change. A refused name leaves the current state as it is.
    noWorkStateIds = splitNameList(narrowLowBytes(NoWorkStates), true);
    for (const NameId& refused : noWorkStateIds)
        if (refused == name)
            return;
    GObjectNode::setState(name, fallback, reportedName);
}

void GWindowSlotNode::copyFrom(const BaseNode* other)
{
    GObjectNode::copyFrom(other);
    // Only NoWorkStates is copied beyond the base; owner, item, amount and the item node come from
    // setSlot and setLevelScene.
    if (const GWindowSlotNode* slot = nodeCast<GWindowSlotNode>(other))
        NoWorkStates = slot->NoWorkStates;
}

void GWindowSlotNode::instantiateTemplate()
{
    if (getSceneManager())
        GObjectNode::instantiateTemplate();
}

void GWindowSlotNode::updateHoverVisual()
{
    if (!isHovered())
        enterState(names().killHover);
}

void GWindowSlotNode::saveProperties(CPropertySet* properties) const
{
    // With a null set nothing is saved, the base properties included.
    if (!properties)
        return;
    GObjectNode::saveProperties(properties);
    properties->setStringW("NoWorkStates", NoWorkStates);
}

void GWindowSlotNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    GObjectNode::loadProperties(properties);
    // An absent entry leaves the current text unchanged.
    if (PropertyRef value = properties->get("NoWorkStates"))
        NoWorkStates = propertyToWideText(value.get());
}

void GWindowSlotNode::setLevelScene(GGameLevelScene* level)
{
    GObjectNode::setLevelScene(level);
    setVisible(true);
    itemNode = nodeCast<ControlNode>(findChild(names().item, 1));
    // When the Item child has no template content yet, it is sent a collection-changed event
    // carrying the scene manager's template collection (null without a manager). This builds the
    // content now, and refresh needs it for the amount text.
    if (!itemNode || itemNode->getTemplateRoot())
        return;
    SceneManager* manager = nodeCast<SceneManager>(getSceneManager());
    RefPtr<CEvent> changed(new CTemplateCollectionChangedEvent(manager ? manager->getTemplateCollection() : nullptr));
    itemNode->deliverEvent(DELIVER_HANDLE_THEN_DOWN, changed.get());
}

void GWindowSlotNode::setSlot(GBuildingNode* building, NameId item, s32 amount)
{
    owner = building;
    itemName = item;
    neededAmount = amount;
    // refresh runs at once, but it does nothing until setLevelScene has bound itemNode.
    singleItem = amount == 1;
    refresh();
}

bool GWindowSlotNode::isOwnerReachable() const
{
    return owner && owner->isReachable();
}

void GWindowSlotNode::enterState(NameId state)
{
    setState(state, &ControlNode::fallbackState, state);
}

BaseNode* GWindowSlotNode::hitArea() const
{
    return findChild(names().hitArea, 1);
}

void GWindowSlotNode::refresh()
{
    // Nothing changes until owner, item node and item are all set. An unreachable owner gets Think
    // with the background hidden; a reachable one gets SlotNormal and the item's slot picture.
    if (!owner || !itemNode || itemName.isEmpty())
        return;
    const Names& n = names();
    itemNode->setVisible(true);
    BaseNode* bg = findChild(n.bg, 1);
    ControlNode* content = itemNode->getTemplateRoot();
    TextNode* amountText = nullptr;
    if (content)
        amountText = nodeCast<TextNode>(content->findChild(n.amountText, 1));
    if (amountText)
        amountText->setVisible(false);
    if (bg)
        bg->setVisible(owner->isReachable());
    if (!owner->isReachable())
    {
        enterState(n.think);
        return;
    }
    enterState(n.slotNormal);
    itemNode->setStateRecursive(slotStateOf(itemName), &ControlNode::fallbackState, 2);
    // The amount shows when more than one is needed, or when the slot was set with an amount other
    // than 1. Example: set with 3, then given 2, it shows 1. Set with 1, it shows nothing.
    if (amountText && (neededAmount > 1 || !singleItem))
    {
        amountText->setText(StringW(std::to_string(neededAmount).c_str()));
        amountText->setVisible(true);
    }
}

bool GWindowSlotNode::putObjectsIn(NameId item)
{
    if (!levelScene)
        return false;
    // The count is clamped to the level stock before the slot decides whether to accept the item.
    // Example: needing 3 with 2 in stock spends 2, fills 2 of the location's slots and refreshes
    // to show 1.
    s32 count = neededAmount;
    const s32 stock = levelScene->getResourceAmount(item);
    if (stock < count)
        count = stock;
    if (!isOwnerReachable() || item.isEmpty() || item != itemName)
        return false;
    // With no stock, nothing is spent and neededAmount stays the same, but the cue still plays and
    // the call returns true.
    if (count > 0)
    {
        Map<NameId, s32> spent;
        spent[item] = count;
        levelScene->spendResources(spent);
    }
    GOnRoadLocationNode* location = nodeCast<GOnRoadLocationNode>(owner);
    // Each unit fills one slot of the location. An owner that is not an on-road location gets no
    // slots filled.
    for (s32 i = 0; location && i < count; ++i)
        location->fillSlot(item);
    neededAmount -= count > 0 ? count : 0;
    playWorldCue(names().putIn);
    if (neededAmount > 0)
    {
        refresh();
        return true;
    }
    const Names& n = names();
    // The last unit: the owner's group shows the item in its slot, then SlotsDone once no slots
    // remain open or the owner is not an on-road location.
    setGroupState(owner, slotStateOf(item));
    if (!location || !location->hasOpenSlots())
        setGroupState(owner, n.slotsDone);
    if (itemNode)
        itemNode->setStateRecursive(item, &ControlNode::fallbackState, 2);
    enterState(n.end);
    setEnabled(false);
    RefPtr<CEvent> filled(new GWindowSlotFilledEvent(this));
    queueEventToParent(DELIVER_HANDLE_THEN_UP, filled.get());
    // The item name is cleared after the event is queued, so later quest-item events no longer
    // match and the slot stops taking hits.
    itemName = NameId();
    setCanBeHit(false);
    return true;
}

bool GWindowSlotNode::onHovered(CEvent* event)
{
    auto* hovered = eventCast<CHoveredEvent>(event);
    // Only a hover aimed at this slot is handled; it is then passed up from the level scene.
    if (!hovered || hovered->target != this)
        return false;
    enterState(names().hover);
    if (levelScene)
        levelScene->deliverEvent(DELIVER_HANDLE_THEN_UP, event);
    return true;
}

bool GWindowSlotNode::onUnhovered(CEvent*)
{
    return false;
}

bool GWindowSlotNode::onControlPressed(CEvent*)
{
    // Pressing with an unreachable owner shows the path to its first arrival position. With a
    // reachable owner it shows the missing resources for its build cost. The press state is
    // entered either way.
    if (owner && levelScene)
    {
        if (!owner->isReachable())
        {
            if (!owner->getArrivalPositions().isEmpty())
                levelScene->showImpendingPath(owner->getArrivalPositions()[0]);
        }
        else
            levelScene->showMissingResources(owner->getBuildCost());
    }
    enterState(names().press);
    return false;
}

bool GWindowSlotNode::onLocationBuilt(CEvent* event)
{
    auto* built = eventCast<GOnRoadLocationBuiltEvent>(event);
    // Only this slot's own location is handled: once it is built, the slot is hidden and disabled.
    if (built && owner && built->location == owner)
    {
        setVisible(false);
        setEnabled(false);
    }
    return false;
}

bool GWindowSlotNode::onQuestItemHovered(CEvent* event)
{
    auto* hovered = eventCast<GQuestItemHoveredEvent>(event);
    // Reacts only to the slot's own item, and only while the owner is reachable.
    if (hovered && !itemName.isEmpty() && hovered->item == itemName && isOwnerReachable())
        enterState(names().hover);
    return false;
}

bool GWindowSlotNode::onQuestItemUnhovered(CEvent* event)
{
    auto* unhovered = eventCast<GQuestItemUnhoveredEvent>(event);
    if (unhovered && !itemName.isEmpty() && unhovered->item == itemName && isOwnerReachable())
        enterState(names().killHover);
    return false;
}

// The hit area grows while the slot's item is selected, so that the held item finds the slot
// easily; the drop restores the height the selection saved, so cycles never drift.
bool GWindowSlotNode::onQuestItemSelected(CEvent* event)
{
    auto* selected = eventCast<GQuestItemSelectedEvent>(event);
    if (!selected || itemName.isEmpty() || selected->item != itemName)
        return false;
    if (isOwnerReachable())
        enterState(names().highlight);
    if (BaseNode* area = hitArea())
    {
        Vector3 bounds = area->getBounds();
        // A second selection with no drop in between reuses the saved height, so the area stays at
        // 1.2 times the original rather than 1.44.
        if (savedHitHeight < 0.0f)
            savedHitHeight = bounds.y;
        bounds.y = savedHitHeight * kSelectedHitGrowth;
        area->setBounds(bounds);
        area->markTransformDirty();
    }
    return false;
}

bool GWindowSlotNode::onQuestItemDropped(CEvent* event)
{
    auto* dropped = eventCast<GQuestItemDroppedEvent>(event);
    if (!dropped || itemName.isEmpty() || dropped->item != itemName)
        return false;
    if (isOwnerReachable())
        enterState(names().killHighlight);
    BaseNode* area = hitArea();
    if (area && savedHitHeight >= 0.0f)
    {
        Vector3 bounds = area->getBounds();
        bounds.y = savedHitHeight;
        area->setBounds(bounds);
        area->markTransformDirty();
    }
    // Reset even without a hit area, so the next selection saves the height again.
    savedHitHeight = -1.0f;
    return false;
}

bool GWindowSlotNode::onLocationHoverRefresh(CEvent* event)
{
    auto* refreshEvent = eventCast<GOnRoadLocationRefreshEvent>(event);
    if (refreshEvent && owner && refreshEvent->location == owner)
        updateHoverVisual();
    return false;
}
