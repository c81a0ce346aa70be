// The quest-item inventory of the play screen: a row of item slots (children whose template is
// "QuestItem"), one per kind of quest item in the level stock, each showing the item's picture and
// count. A click selects an item, which then follows the cursor until it is put into a window slot
// or dropped; selection, drop, hover and unhover reach the level's tree as game events 4122 to 4125.
#pragma once

#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "game/world/ObjectNode.h"

class GInventoryNode : public GObjectNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_INVENTORY_NODE;

    GInventoryNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GInventoryNode() override;

    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    void postLoad() override;

    // Fills the slots from the level stock: the last slots stay hidden, the first ones take the
    // items in reverse key order. Every slot stays hidden without a level or a major office.
    void refresh();
    // The cursor lets go of the item; with a level, 4122 for the selection, which ends.
    void dropSelection();
    // The children of the slots that show the item enter the state; nothing for an empty id.
    void setItemState(NameId item, NameId state);
    bool hasSelection() const { return !selection.isEmpty(); }
    NameId selectedItem() const { return selection; }
    void clearSlots();
    // The item a slot shows; empty for a slot that shows none.
    NameId itemOfSlot(const BaseNode* slot) const;

    virtual bool onHovered(CEvent* event);
    virtual bool onUnhovered(CEvent* event);
    virtual bool onControlPressed(CEvent* event);

private:
    void offerToLevel(CEvent* event);
    bool isItemSlot(const BaseNode* node) const;

    NameId selection;
    Map<const BaseNode*, NameId> slotItems; // the slots are the children: not held
};
