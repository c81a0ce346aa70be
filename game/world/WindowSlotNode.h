// One slot of an on-road location's request window: the kind of quest item the location still
// needs and how many. Clicked while the inventory holds that item, it takes the items from the
// level stock; the last one marks the slot and its location done and queues event 4121.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameId.h"
#include "engine/core/String.h"
#include "game/world/ObjectNode.h"
#include "game/world/OnRoadLocationNode.h"

class GBuildingNode;

class GWindowSlotNode : public GObjectNode, public IOnRoadItemSlot
{
public:
    static constexpr s32 TypeId = GAME_TYPE_WINDOW_SLOT_NODE;

    GWindowSlotNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GWindowSlotNode() override;

    const PropertyTable& getPropertyTable() const override;
    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // States named in NoWorkStates are refused.
    void setState(NameId name, StateFallback fallback, NameId reportedName) override;
    void copyFrom(const BaseNode* other) override;
    // Only with a scene manager to take the templates from.
    void instantiateTemplate() override;
    // "KillHover" once the pointer left; the hovered look comes from the hover handler.
    void updateHoverVisual() override;
    // Shows the slot and binds "Item", building its template content now.
    void setLevelScene(GGameLevelScene* level) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    void setSlot(GBuildingNode* building, NameId item, s32 amount) override;
    // The visuals as owner, item, amount and the owner's reachability ask.
    void refresh() override;
    NameId getSlotItem() const override { return itemName; }
    // Puts the level's stock of the item into the slot, at most the needed amount; false, with
    // nothing changed, when the slot refuses the item.
    bool putObjectsIn(NameId item);

    GBuildingNode* getOwner() const { return owner; }
    NameId getItemName() const { return itemName; }
    s32 getNeededAmount() const { return neededAmount; }
    ControlNode* getItemNode() const { return itemNode; }
    const StringW& getNoWorkStates() const { return NoWorkStates; }
    void setNoWorkStates(const StringW& text) { NoWorkStates = text; }

    virtual bool onHovered(CEvent* event);
    virtual bool onUnhovered(CEvent* event);
    virtual bool onControlPressed(CEvent* event);
    virtual bool onLocationBuilt(CEvent* event);
    virtual bool onQuestItemHovered(CEvent* event);
    virtual bool onQuestItemUnhovered(CEvent* event);
    virtual bool onQuestItemSelected(CEvent* event);
    virtual bool onQuestItemDropped(CEvent* event);
    virtual bool onLocationHoverRefresh(CEvent* event);

private:
    bool isOwnerReachable() const;
    void enterState(NameId state);
    BaseNode* hitArea() const;

    GBuildingNode* owner = nullptr; // not held
    NameId itemName;
    s32 neededAmount = 0;
    StringW NoWorkStates;
    Array<NameId> noWorkStateIds;
    ControlNode* itemNode = nullptr; // a child: not held
    bool singleItem = true;
    // The hit area's height before a selection of the slot's item enlarged it; negative when it
    // is not enlarged.
    f32 savedHitHeight = -1.0f;
};
