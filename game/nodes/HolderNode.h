// A panel that lines its children up in one row and floats above an anchor; when the row would
// stick out above the top of the scene's frame it hangs below the anchor instead, and tells its
// children which side it took by the states "Inverted" and "NotInverted".
#pragma once

#include "engine/scene/ControlNode.h"
#include "game/nodes/GameTypeIds.h"

class GHolderNode : public ControlNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_HOLDER_NODE;

    GHolderNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GHolderNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // Keeps the scene root, whose child "Scene" is the frame, and lays the row out over the anchor.
    virtual void placeOver(BaseNode* anchor, BaseNode* sceneRoot);
    // Lines the children up, sizes the holder to them and places it over or under the anchor.
    virtual void layoutRow(BaseNode* anchor);

    BaseNode* getSceneRoot() const { return sceneRoot.get(); }

protected:
    NodeWeakPtr<BaseNode> sceneRoot;
};
