// A grouping node of scene files that switches its direct sprite children to batched drawing after
// loading, so that neighbouring sprites of one material reach the driver in one batch.
#pragma once

#include "engine/scene/BaseNode.h"
#include "game/nodes/GameTypeIds.h"

class GSpriteBatchingNode : public BaseNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_SPRITE_BATCHING_NODE;

    GSpriteBatchingNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GSpriteBatchingNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // Marks the direct sprite children batched; children added later and deeper sprites draw alone.
    void postLoad() override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    bool getUseBatchingForChildren() const { return useBatchingForChildren; }
    // Takes effect at the next postLoad; sprites already batched stay so.
    void setUseBatchingForChildren(bool value) { useBatchingForChildren = value; }

private:
    bool useBatchingForChildren = true;
};
