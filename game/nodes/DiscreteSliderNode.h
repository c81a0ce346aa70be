// A slider whose value snaps to six levels, 0 to 100 per cent of its range in steps of 20. Its
// template shows the level through the states "State0" to "State4" and the knob hides at the
// lowest level, which only a drag past the start of the track reaches: a click there gives 20.
#pragma once

#include "engine/nodes/SliderNode.h"
#include "game/nodes/GameTypeIds.h"

class GDiscreteSliderNode : public SliderNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_DISCRETE_SLIDER_NODE;

    GDiscreteSliderNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GDiscreteSliderNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    bool onMouseMove(CEvent* event) override;
    // A press inside the track may then be dragged past its start.
    bool onMouseLeftDown(CEvent* event) override;
    bool onMouseLeftUp(CEvent* event) override;
    // Places the knob, shows the level's state on the template and hides the knob at 0.
    void updateKnob() override;
    void setValueFromPoint(const Vector2& point) override;
    // The knob runs from a fifth of the track before its start to its end.
    f32 valueToKnobPosition(f32 areaStart, f32 areaLength, f32 knobLength, f32 fraction,
                            f32 pageFraction) override;
    // The level of the pointer's place along the track.
    f32 knobPositionToValue(f32 ignored, f32 areaLength, f32 knobLength, f32 pointerPos,
                            f32 pageFraction) override;

    bool isPressStartedInArea() const { return pressStartedInArea; }

private:
    // The point in the sliding area's space; a singular area maps every point to its origin.
    Vector2 toAreaSpace(const Vector2& point) const;
    void postValueChanged(f32 before);

    bool pressStartedInArea = false;
};
