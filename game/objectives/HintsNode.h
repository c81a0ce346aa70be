// The hint panels of the play screen. GBaseHintsNode ("BuildingHint" in the scene file) floats above
// an order button or a build-list entry and lists what the order costs, each cost marked by whether
// the level can pay it now; for a building it also shows its name and a row of what it yields.
// GHintsNode builds the production hint: one row of cells (quest tools, other costs, products) in a
// GHintsHolderNode that stays inside the screen's hint frame, with a main arrow under it.
#pragma once

#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/String.h"
#include "engine/scene/BaseNode.h"
#include "game/nodes/GameTypeIds.h"
#include "game/nodes/HolderNode.h"

class BuildingDescription;
class GBuildingNode;
class GGameLevelScene;
class TemplateCollectionNode;

class GBaseHintsNode : public BaseNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_BASE_HINTS_NODE;

    GBaseHintsNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GBaseHintsNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // Keeps the level (not held) the cost states are tested against; the frame serves the row.
    virtual void setLinks(GGameLevelScene* levelScene, BaseNode* hintFrame);
    // Shows the costs over the anchor; the base panel leaves produced alone.
    virtual void showItems(BaseNode* anchor, const Map<NameId, s32>& costs, const Map<NameId, s32>& produced);
    virtual void hide();
    // "Enabled" or "Disabled" on every shown cost's slot.
    virtual void applyCostStates();
    // "Highlight" on the slots of the costs the level cannot pay.
    void refreshCostStates();

    void setTitle(const StringW& text);
    // The title and the yield row of a building description.
    void fillForBuilding(GBuildingNode* building, BuildingDescription* description);
    void clearIcons();
    void addIcon(const StringW& imagePath);
    void addIconText(const StringW& text);
    void centerIcons();

    // "Enabled" or "Disabled" for a cost; the empty name without a level.
    NameId costStateFor(NameId name, s32 amount) const;

    GGameLevelScene* getLevel() const { return level; }
    bool isHidden() const { return hidden; }
    // The node the panel was last shown over; null once that node is gone.
    BaseNode* getAnchor() const { return anchor.get(); }
    const Map<NameId, s32>& getItems() const { return items; }
    BaseNode* getItemNode(NameId name) const;
    u32 getItemNodeCount() const { return itemNodes.getSize(); }

protected:
    BaseNode* directChild(const char* name) const;
    // Puts a new element of the yield row after the last one.
    void placeRowElement(BaseNode* icons, BaseNode* element);

    GGameLevelScene* level = nullptr; // not held
    NodeWeakPtr<BaseNode> anchor;
    bool hidden = true;
    Map<NameId, s32> items;
    Map<NameId, NodeWeakPtr<BaseNode>> itemNodes;
};

class GHintsHolderNode : public GHolderNode
{
public:
    static constexpr s32 TypeId = 2031;

    GHintsHolderNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GHintsHolderNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // Lines the cells up with the main arrow (the last child) under them and keeps the row inside
    // the hint frame: above the anchor, or below it when there is no room above.
    void layoutRow(BaseNode* anchor) override;

    void setHintFrame(BaseNode* frame) { hintFrame.assign(frame); }
    BaseNode* getHintFrame() const { return hintFrame.get(); }

private:
    NodeWeakPtr<BaseNode> hintFrame;
};

class GHintsNode : public GBaseHintsNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_HINTS_NODE;

    GHintsNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GHintsNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // Also makes the holder of the row, framed by hintFrame.
    void setLinks(GGameLevelScene* levelScene, BaseNode* hintFrame) override;
    void setHintsHolder(BaseNode* frame);
    // Rebuilds the row: quest tools, then the other costs, then the products.
    void showItems(BaseNode* anchor, const Map<NameId, s32>& costs, const Map<NameId, s32>& produced) override;
    void hide() override;

    GHintsHolderNode* getHolder() const { return holder.get(); }

private:
    void makeCell(TemplateCollectionNode* templates, const StringW& text, NameId state, NameId name);
    // Left, centre and right states on the cells from k on; a group of one cell gets none.
    void setCells(s32 k);

    NodeWeakPtr<GHintsHolderNode> holder;
};
