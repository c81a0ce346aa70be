// A progress bar whose sign, the child "Sign", rides on the knob's leading edge: it grows while the
// edge crosses the start zone, keeps its full size in the middle and shrinks near the end. The
// zones are the horizontal extents of the children "SlidingSignArea" and "ScalingSignArea".
#pragma once

#include "engine/nodes/ProgressBarNode.h"
#include "game/nodes/GameTypeIds.h"

class GProgressBarWithSignNode : public ProgressBarNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_PROGRESS_BAR_WITH_SIGN_NODE;

    GProgressBarWithSignNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GProgressBarWithSignNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // Binds the sign and its zones; they are measured when the template is instantiated.
    void postLoad() override;
    // Binds the parts here or in the template, measures the zones and redraws.
    void instantiateTemplate() override;
    void updateVisual() override;

    BaseNode* getSign() const { return sign.get(); }
    // The sign's size factor for a knob edge at k.
    f32 signFactor(f32 k) const;

private:
    void bindSignParts();

    NodeWeakPtr<BaseNode> slidingSignArea;
    NodeWeakPtr<BaseNode> scalingSignArea;
    NodeWeakPtr<BaseNode> sign;
    f32 slidingStart = 0.0f;
    f32 slidingEnd = 1.0f;
    f32 scalingEnd = 0.0f;
    f32 scalingStart = 1.0f;
    f32 signBaseY = 0.0f;
};
