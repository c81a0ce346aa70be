// The slider and scroll bar: a value between a minimum and a maximum shown by a knob over a sliding
// area, changed by pressing or dragging on the area, by two step buttons and by the keys. Its look
// is its template's: the parts "SlidingArea", "Knob", "NextButton" and "PrevButton"; the slider only
// places and sizes the knob. Horizontal unless the area is taller than wide.
#pragma once

#include "engine/nodes/ValueRange.h"
#include "engine/scene/ControlNode.h"

class SliderNode : public ControlNode
{
public:
    static constexpr s32 TypeId = 18;

    SliderNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~SliderNode() override;

    const PropertyTable& getPropertyTable() const override;
    static const EventMap& getEventMap();
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    void copyFrom(const BaseNode* other) override;
    // Binds the four parts anew and places the knob; only while linked to a scene manager.
    void instantiateTemplate() override;
    bool onMouseMove(CEvent* event) override;
    bool onMouseLeftDown(CEvent* event) override;
    bool onKeyDown(CEvent* event) override;
    bool onKeyUp(CEvent* event) override;
    bool onEvent(CEvent* event) override;
    // The children first, then the step buttons and the knob of the template.
    bool forwardEventDown(s32 mode, CEvent* event) override;
    // Loading stores the values as they are, without limits or a knob update.
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Places the knob for the current value.
    virtual void updateKnob();
    // Sets the value from a pointer position in window coordinates.
    virtual void setValueFromPoint(const Vector2& point);
    // The knob's start along the axis.
    virtual f32 valueToKnobPosition(f32 areaStart, f32 areaLength, f32 knobLength, f32 fraction,
                                    f32 pageFraction);
    // The value for a pointer position along the axis; the first argument is ignored.
    virtual f32 knobPositionToValue(f32 ignored, f32 areaLength, f32 knobLength, f32 pointerPos,
                                    f32 pageFraction);
    // Event 65; does nothing.
    virtual bool onChildClicked(CEvent* event);
    // Event 67 of a step button: one DeltaValue down or up.
    virtual bool onStepButton(CEvent* event);

    // Ignored unless below MaxValue.
    void setMinValue(f32 value);
    // Ignored unless above MinValue.
    void setMaxValue(f32 value);
    // Limited to the range; posts nothing.
    void setValue(f32 value);
    // The span of the range one page covers (the visible part of a list).
    void setPageSize(f32 value);
    f32 getMinValue() const { return range.MinValue; }
    f32 getMaxValue() const { return range.MaxValue; }
    f32 getValue() const { return range.Value; }
    f32 getPageSize() const { return pageSize; }
    f32 getDeltaValue() const { return DeltaValue; }
    void setDeltaValue(f32 value) { DeltaValue = value; }
    // 0 a sliding knob, 1 a knob growing with the value, 2 a scroll-bar thumb sized by the page.
    s32 getKnobType() const { return KnobType; }
    void setKnobType(s32 value) { KnobType = value; }

    BaseNode* getSlidingArea() const { return SlidingArea; }
    BaseNode* getKnob() const { return Knob; }
    BaseNode* getNextButton() const { return NextButton; }
    BaseNode* getPrevButton() const { return PrevButton; }
    // True when the area is not taller than wide (a square area is horizontal).
    bool isHorizontal() const;

protected:
    BaseNode* SlidingArea = nullptr; // one reference
    BaseNode* Knob = nullptr;        // one reference
    BaseNode* NextButton = nullptr;  // one reference
    BaseNode* PrevButton = nullptr;  // one reference
    ValueRange range;
    f32 pageSize = 0.0f;
    f32 DeltaValue = 5.0f;
    s32 KnobType = 0;

private:
    void releaseParts();
    f32 pageFraction() const;
    // Runs a change and posts the value-changed event when the value moved.
    template <class Change> void changeByUser(Change change);
};
