// GDiscreteSliderNode: the six levels, the knob's run and the template's level states.
#include "game/nodes/DiscreteSliderNode.h"

#include "engine/core/Event.h"
#include "engine/scene/ControlEvents.h"

#include <algorithm>

namespace
{
bool mousePoint(CEvent* event, Vector2& point)
{
    // Only mouse-move and left-down events carry a point. For any other event, point is left as it
    // was and false is returned.
    if (auto* move = eventCast<CMouseMoveEvent>(event))
        point = Vector2(f32(move->x), f32(move->y));
    else if (auto* down = eventCast<CMouseLeftDownEvent>(event))
        point = Vector2(f32(down->x), f32(down->y));
    else
        return false;
    return true;
}
} // namespace

GDiscreteSliderNode::GDiscreteSliderNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : SliderNode(ref, parentNode, manager)
{
}

GDiscreteSliderNode::~GDiscreteSliderNode() = default;

BaseNode* GDiscreteSliderNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GDiscreteSliderNode>(this, parentNode, manager);
}

const StringW& GDiscreteSliderNode::getTypeName() const
{
    static const StringW name(u"GDiscreteSliderNode");
    return name;
}

const StringW& GDiscreteSliderNode::getClassName() const
{
    return getTypeName();
}

s32 GDiscreteSliderNode::getTypeId() const
{
    return TypeId;
}

bool GDiscreteSliderNode::isKindOf(s32 id) const
{
    return id == TypeId || SliderNode::isKindOf(id);
}

f32 GDiscreteSliderNode::knobPositionToValue(f32, f32 areaLength, f32, f32 pointerPos, f32)
{
    // The pointer's share of the area picks one of six levels. With area 200 and pointer 50, r is
    // 0.25 and q is 0.4, so a 0..100 range gives 40. Even r = 0 gives 0.2: only a pointer left of
    // the area reaches the lowest level.
    const f32 r = pointerPos / areaLength;
    f32 q;
    if (r <= -0.001f)
        q = 0.0f;
    else if (r <= 0.19f)
        q = 0.2f;
    else if (r <= 0.39f)
        q = 0.4f;
    else if (r <= 0.59f)
        q = 0.6f;
    else if (r <= 0.79f)
        q = 0.8f;
    else
        q = 1.0f;
    return range.MinValue + (range.MaxValue - range.MinValue) * q;
}

f32 GDiscreteSliderNode::valueToKnobPosition(f32 areaStart, f32 areaLength, f32 knobLength, f32 fraction, f32)
{
    // The knob runs from a fifth of the area before its start to the area's end. With start 0,
    // length 200 and knob 20, fraction 0 gives -40 and fraction 1 gives 180. Positions in the left
    // half get one more unit, so -40 becomes -39.
    const f32 lead = areaLength / 5.0f;
    const f32 p = (areaLength + lead - knobLength) * fraction + (areaStart - lead);
    if ((p - areaStart) / areaLength < 0.5f)
        return p + 1.0f;
    return p;
}

Vector2 GDiscreteSliderNode::toAreaSpace(const Vector2& point) const
{
    // The area's transform is refreshed before it is inverted; a transform with no inverse yields
    // (0, 0).
    SlidingArea->refreshIfDirty();
    Matrix4 inverse;
    if (!SlidingArea->getAbsoluteTransform().getInverse(inverse))
        return Vector2();
    return Vector2(inverse[0] * point.x + inverse[4] * point.y + inverse[12],
                   inverse[1] * point.x + inverse[5] * point.y + inverse[13]);
}

void GDiscreteSliderNode::setValueFromPoint(const Vector2& point)
{
    if (!SlidingArea || !Knob)
        return;
    const Vector2 local = toAreaSpace(point);
    const Vector3 area = SlidingArea->getBounds();
    // A point left of the area is let through only when the press began inside it. This is how a
    // drag past the left edge reaches the lowest level: x = -1 on a width of 200 gives r = -0.005
    // and q = 0.
    if ((local.x < 0.0f && !pressStartedInArea) || local.x > area.x || local.y < 0.0f || local.y > area.y)
        return;
    f32 page = 0.0f;
    if (range.MaxValue > range.MinValue)
        page = std::min(pageSize / (range.MaxValue - range.MinValue), 1.0f);
    // An area at least as wide as it is tall counts as horizontal.
    const bool horizontal = area.y <= area.x;
    const Vector3 knob = Knob->getBounds();
    const f32 along = horizontal ? local.x : local.y;
    const f32 areaLength = horizontal ? area.x : area.y;
    const f32 knobLength = horizontal ? knob.x : knob.y;
    f32 value = range.Value;
    if (KnobType == 0 || KnobType == 2)
    {
        value = knobPositionToValue(0.0f, areaLength, knobLength, along, page);
    }
    else if (KnobType == 1)
    {
        // Knob type 1 maps the pointer linearly and keeps value plus page within the range. Types
        // other than 0, 1 and 2 keep the current value.
        if (areaLength > 0.0f)
            value = range.MinValue + (range.MaxValue - range.MinValue) * along / areaLength;
        if (value < range.MinValue)
            value = range.MinValue;
        if (value + pageSize > range.MaxValue)
            value = range.MaxValue - pageSize;
    }
    setValue(value);
}

void GDiscreteSliderNode::postValueChanged(f32 before)
{
    // Nothing is posted when the value is unchanged, so the handlers call this after every event.
    if (range.Value == before)
        return;
    RefPtr<CEvent> changed(new CValueChangedEvent(this));
    queueEventToParent(DELIVER_HANDLE_THEN_UP, changed.get());
}

bool GDiscreteSliderNode::onMouseLeftDown(CEvent* event)
{
    if (!ControlNode::onMouseLeftDown(event))
        return false;
    const f32 before = range.Value;
    Vector2 point;
    if (mousePoint(event, point))
    {
        if (SlidingArea)
        {
            const Vector2 local = toAreaSpace(point);
            if (local.x >= 0.0f && local.x <= SlidingArea->getBounds().x)
                pressStartedInArea = true;
        }
        setValueFromPoint(point);
    }
    // The previous button stops taking hits for the length of the press; onMouseLeftUp restores
    // it.
    if (PrevButton)
        PrevButton->setCanBeHit(false);
    postValueChanged(before);
    return true;
}

bool GDiscreteSliderNode::onMouseMove(CEvent* event)
{
    if (!ControlNode::onMouseMove(event))
        return false;
    const f32 before = range.Value;
    Vector2 point;
    if (pressed && mousePoint(event, point))
        setValueFromPoint(point);
    postValueChanged(before);
    return true;
}

bool GDiscreteSliderNode::onMouseLeftUp(CEvent* event)
{
    if (PrevButton)
        PrevButton->setCanBeHit(true);
    pressStartedInArea = false;
    return SliderNode::onMouseLeftUp(event);
}

void GDiscreteSliderNode::updateKnob()
{
    SliderNode::updateKnob();
    if (ControlNode* root = getTemplateRoot())
    {
        static const NameId levels[5] = {NameId("State0"), NameId("State1"), NameId("State2"),
                                         NameId("State3"), NameId("State4")};
        const f32 value = range.Value;
        // With a 0..100 range, the levels 0 and 20 both show State0; 40 shows State1, 60 State2,
        // 80 State3, and only 100 shows State4.
        const s32 level = value > 99.0f ? 4 : value > 79.0f ? 3 : value > 59.0f ? 2 : value > 39.0f ? 1 : 0;
        root->setStateRecursive(levels[level], nullptr, 1);
    }
    if (Knob)
        Knob->setVisible(!(range.Value < 0.01f));
}
