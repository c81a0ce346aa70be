/*
 * Implements a slider control: a value range with a page size, a knob drawn in one of three ways
 * (KnobType), and pointer, keyboard and step-button input turned into new values. The parts
 * SlidingArea, Knob, NextButton and PrevButton are found under the template root and each holds a
 * reference of its own until releaseParts. Every setter that moves the value or the range calls
 * updateKnob, which does nothing until both SlidingArea and Knob are bound. Input goes through
 * changeByUser, so a value-changed event reaches the parent only when user input actually changes
 * the value.
 */
#include "engine/nodes/SliderNode.h"

#include "engine/core/Event.h"
#include "engine/scene/ControlEvents.h"
#include "engine/property/PropertySet.h"

#include <cmath>

namespace
{
bool mousePoint(CEvent* event, Vector2& point)
{
    // Only mouse-move and left-down events carry a point; for any other event the point is left
    // untouched and false is returned.
    if (auto* move = eventCast<CMouseMoveEvent>(event))
        point = Vector2(f32(move->x), f32(move->y));
    else if (auto* down = eventCast<CMouseLeftDownEvent>(event))
        point = Vector2(f32(down->x), f32(down->y));
    else
        return false;
    return true;
}

void takePart(BaseNode* templateRoot, const char* name, BaseNode*& part)
{
    // Takes a reference on a found part, which releasePart gives back; a part not found stays
    // null.
    part = templateRoot->findChild(NameId(name), 1);
    if (part)
        part->grab();
}

void releasePart(BaseNode*& part)
{
    if (part)
        part->drop();
    part = nullptr;
}
} // namespace

SliderNode::SliderNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ControlNode(ref, parentNode, manager)
{
    updateKnob();
}

SliderNode::~SliderNode()
{
    // Gives back the references taken on the template parts.
    releaseParts();
}

const PropertyTable& SliderNode::getPropertyTable() const
{
    static const PropertyTable table =
        buildPropertyTable(ControlNode::getPropertyTable(),
                           {
                               makeAccessorRow<&SliderNode::getMinValue, &SliderNode::setMinValue>("MinValue"),
                               makeAccessorRow<&SliderNode::getMaxValue, &SliderNode::setMaxValue>("MaxValue"),
                               makeAccessorRow<&SliderNode::getValue, &SliderNode::setValue>("Value"),
                               makeFieldRow<&SliderNode::DeltaValue>("DeltaValue"),
                               makeFieldRow<&SliderNode::KnobType>("KnobType"),
                           });
    return table;
}

const EventMap& SliderNode::getEventMap()
{
    // Routes two event ids to this slider's handlers on top of ControlNode's map.
    static const EventMap map =
        buildEventMap(&ControlNode::getEventMap(),
                      {
                          {65, &callEventMethod<SliderNode, &SliderNode::onChildClicked>},
                          {67, &callEventMethod<SliderNode, &SliderNode::onStepButton>},
                      });
    return map;
}

BaseNode* SliderNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<SliderNode>(this, parentNode, manager);
}

const StringW& SliderNode::getTypeName() const
{
    static const StringW name("SliderNode");
    return name;
}

const StringW& SliderNode::getClassName() const
{
    return getTypeName();
}

s32 SliderNode::getTypeId() const
{
    return TypeId;
}

bool SliderNode::isKindOf(s32 id) const
{
    return id == TypeId || ControlNode::isKindOf(id);
}

bool SliderNode::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

// Values.

void SliderNode::setMinValue(f32 value)
{
    // The knob is moved only when setMin reports a change.
    if (range.setMin(value))
        updateKnob();
}

void SliderNode::setMaxValue(f32 value)
{
    if (range.setMax(value))
        updateKnob();
}

void SliderNode::setValue(f32 value)
{
    range.setValue(value);
    updateKnob();
}

void SliderNode::setPageSize(f32 value)
{
    pageSize = value;
    updateKnob();
}

f32 SliderNode::pageFraction() const
{
    // An empty or inverted range has no page: 0.
    if (!(range.MaxValue > range.MinValue))
        return 0.0f;
    // Page size as a share of the range, capped at 1: pageSize 20 over 0..100 gives 0.2, pageSize
    // 150 gives 1.
    const f32 fraction = pageSize / (range.MaxValue - range.MinValue);
    return fraction > 1.0f ? 1.0f : fraction;
}

template <class Change> void SliderNode::changeByUser(Change change)
{
    // Compares the value before and after the change, so a change that clamps to the same value,
    // or a programmatic setValue, queues no event.
    const f32 before = range.Value;
    change();
    if (range.Value != before)
    {
        RefPtr<CEvent> changed(new CValueChangedEvent(this));
        queueEventToParent(DELIVER_HANDLE_THEN_UP, changed.get());
    }
}

// The knob.

bool SliderNode::isHorizontal() const
{
    // Without a sliding area the orientation is judged from a zero-sized area.
    return isHorizontalArea(SlidingArea ? SlidingArea->getBounds() : Vector3());
}

f32 SliderNode::valueToKnobPosition(f32 areaStart, f32 areaLength, f32 knobLength, f32 fraction,
                                    f32 pageFraction)
{
    // A page covering the whole range pins the knob to the area's start.
    if (pageFraction == 1.0f)
        return areaStart;
    // Area 200, knob 40, fraction 0.4, page 0.2: 0 + 160 × 0.4 / 0.8 = 80.
    return areaStart + (areaLength - knobLength) * fraction / (1.0f - pageFraction);
}

// pointerPos is measured from the area's start, so the first argument is not used.
f32 SliderNode::knobPositionToValue(f32, f32 areaLength, f32 knobLength, f32 pointerPos, f32 pageFraction)
{
    const f32 travel = areaLength - knobLength;
    // Centres the knob on the pointer; ends past either limit clamp to fraction 0 or 1.
    const f32 offset = pointerPos - knobLength * 0.5f;
    f32 fraction;
    if (offset <= 0.0f)
        fraction = 0.0f;
    else if (offset >= travel)
        fraction = 1.0f;
    else if (travel == 0.0f)
        fraction = 0.0f;
    else
        fraction = offset * (1.0f - pageFraction) / travel;
    return range.MinValue + (range.MaxValue - range.MinValue) * fraction;
}

void SliderNode::updateKnob()
{
    if (!Knob || !SlidingArea)
        return;
    const f32 fraction = range.fraction();
    const f32 page = pageFraction();

    const bool horizontal = isHorizontal();
    Vector3 position = Knob->getPosition();
    Vector3 size = Knob->getBounds();
    const Vector3& areaPosition = SlidingArea->getPosition();
    const Vector3 areaSize = SlidingArea->getBounds();
    f32& start = horizontal ? position.x : position.y;
    f32& length = horizontal ? size.x : size.y;
    const f32 areaStart = horizontal ? areaPosition.x : areaPosition.y;
    const f32 areaLength = horizontal ? areaSize.x : areaSize.y;
    switch (KnobType)
    {
    // Type 0 keeps the knob's length and slides it.
    case 0:
        start = valueToKnobPosition(areaStart, areaLength, length, fraction, page);
        break;
    case 1:
        start = areaStart;
        length = areaLength * fraction;
        break;
    // Type 2 starts at the value's share of the area and is as long as the page, at least 25: area
    // 300 with page 0.05 gives 15, raised to 25.
    case 2:
        start = areaStart + areaLength * fraction;
        length = page * areaLength;
        if (length < 25.0f)
            length = 25.0f;
        break;
    // Other types leave the knob's layout as it is, though the position is still rounded and both
    // values are written back.
    default:
        break;
    }
    // Rounds the position to whole units, halves upwards.
    position.x = std::floor(position.x + 0.5f);
    position.y = std::floor(position.y + 0.5f);
    Knob->setPosition(position);
    Knob->setBounds(size);
}

void SliderNode::setValueFromPoint(const Vector2& point)
{
    if (!SlidingArea || !Knob)
        return;
    // Brings the area's transform up to date before it is inverted, so the point is mapped through
    // the current layout.
    SlidingArea->refreshIfDirty();
    // A singular transform leaves the point as it is.
    Matrix4 inverse;
    SlidingArea->getAbsoluteTransform().getInverse(inverse);
    const f32 x = inverse[0] * point.x + inverse[4] * point.y + inverse[12];
    const f32 y = inverse[1] * point.x + inverse[5] * point.y + inverse[13];
    const Vector3 area = SlidingArea->getBounds();
    // Points outside the area's rectangle leave the value alone.
    if (!(x >= 0.0f && x <= area.x && y >= 0.0f && y <= area.y))
        return;
    const bool horizontal = isHorizontal();
    const f32 along = horizontal ? x : y;
    const f32 areaLength = horizontal ? area.x : area.y;
    const Vector3 knob = Knob->getBounds();
    const f32 knobLength = horizontal ? knob.x : knob.y;
    f32 value = range.Value;
    // Types 0 and 2 map the pointer like a sliding knob.
    if (KnobType == 0 || KnobType == 2)
    {
        value = knobPositionToValue(0.0f, areaLength, knobLength, along, pageFraction());
    }
    else if (KnobType == 1)
    {
        // Type 1 maps the pointer straight onto the range and keeps value plus pageSize within the
        // maximum: range 0..100, page 10, pointer at the end gives 100, lowered to 90.
        if (areaLength > 0.0f)
            value = range.MinValue + along / areaLength * (range.MaxValue - range.MinValue);
        if (value < range.MinValue)
            value = range.MinValue;
        if (value + pageSize > range.MaxValue)
            value = range.MaxValue - pageSize;
    }
    setValue(value);
}

// Input.

bool SliderNode::onMouseLeftDown(CEvent* event)
{
    // The base handler must accept the press before the point sets the value; the press is claimed
    // even when no point can be read.
    if (!ControlNode::onMouseLeftDown(event))
        return false;
    Vector2 point;
    if (mousePoint(event, point))
        changeByUser([&] { setValueFromPoint(point); });
    return true;
}

bool SliderNode::onMouseMove(CEvent* event)
{
    if (!ControlNode::onMouseMove(event))
        return false;
    Vector2 point;
    // Moves change the value only while the slider is pressed, so this drags.
    if (pressed && mousePoint(event, point))
        changeByUser([&] { setValueFromPoint(point); });
    return true;
}

bool SliderNode::onKeyDown(CEvent* event)
{
    auto* key = eventCast<CKeyDownEvent>(event);
    if (!key)
        return ControlNode::onKeyDown(event);
    const bool horizontal = isHorizontal();
    const u32 code = key->virtualKey;
    f32 target = range.Value;
    bool handled = true;
    // Two codes jump to the maximum and the minimum in either orientation; the others step by
    // DeltaValue, one pair only on a horizontal slider and the other only on a vertical one, each
    // only when the value is not already at the end it moves towards.
    if (code == 35)
        target = range.MaxValue;
    else if (code == 36)
        target = range.MinValue;
    else if (horizontal && code == 37 && range.Value > range.MinValue)
        target = range.Value - DeltaValue;
    else if (horizontal && code == 39 && range.Value < range.MaxValue)
        target = range.Value + DeltaValue;
    else if (!horizontal && code == 38 && range.Value < range.MaxValue)
        target = range.Value + DeltaValue;
    else if (!horizontal && code == 40 && range.Value > range.MinValue)
        target = range.Value - DeltaValue;
    else
        handled = false;
    // Keys not handled above go to the base handler.
    if (!handled)
        return ControlNode::onKeyDown(event);
    changeByUser([&] { setValue(target); });
    return true;
}

bool SliderNode::onKeyUp(CEvent* event)
{
    return ControlNode::onKeyUp(event);
}

bool SliderNode::onChildClicked(CEvent*)
{
    return false;
}

bool SliderNode::onStepButton(CEvent* event)
{
    auto* pressedEvent = eventCast<CControlPressedEvent>(event);
    if (!pressedEvent || !pressedEvent->control)
        return false;
    // Matches the pressed control against the step buttons; the event is never claimed here.
    if (pressedEvent->control == PrevButton)
        changeByUser([&] { setValue(range.Value - DeltaValue); });
    else if (pressedEvent->control == NextButton)
        changeByUser([&] { setValue(range.Value + DeltaValue); });
    return false;
}

bool SliderNode::forwardEventDown(s32 mode, CEvent* event)
{
    // The base gets the event first; only when it declines are the parts tried, in the order
    // previous button, next button, knob.
    if (ControlNode::forwardEventDown(mode, event))
        return true;
    if (!event || blocksInput(event))
        return false;
    BaseNode* parts[3] = {PrevButton, NextButton, Knob};
    for (BaseNode* part : parts)
    {
        // Parts whose event mask shares no bit with the event's category are skipped.
        if (!part || !(part->getEventMask() & event->getCategoryMask()))
            continue;
        // Keeps the part alive while it handles the event, even if a handler drops it.
        RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(part);
        if (!part->deliverEvent(mode, event))
            continue;
        // The slider still sees the pointer over its knob.
        const s32 id = event->getTypeId();
        return !(part == Knob && (id == 26 || id == 27));
    }
    return false;
}

// Template and copies.

void SliderNode::releaseParts()
{
    releasePart(SlidingArea);
    releasePart(Knob);
    releasePart(NextButton);
    releasePart(PrevButton);
}

void SliderNode::instantiateTemplate()
{
    if (!sceneManager)
        return;
    ControlNode::instantiateTemplate();
    // Gives back the old parts before taking new ones, so instantiating again holds each part
    // once; without a template root all four stay null.
    releaseParts();
    if (templateRoot)
    {
        takePart(templateRoot, "SlidingArea", SlidingArea);
        takePart(templateRoot, "Knob", Knob);
        takePart(templateRoot, "NextButton", NextButton);
        takePart(templateRoot, "PrevButton", PrevButton);
    }
    updateKnob();
}

void SliderNode::copyFrom(const BaseNode* other)
{
    ControlNode::copyFrom(other);
    const SliderNode* slider = nodeCast<SliderNode>(other);
    if (!slider || slider == this)
        return;
    // The page size and the parts are not copied.
    range = slider->range;
    DeltaValue = slider->DeltaValue;
    KnobType = slider->KnobType;
}

void SliderNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    ControlNode::saveProperties(properties);
    range.save(properties);
    // DeltaValue is written only when it differs from 5 and KnobType only when non-zero.
    if (DeltaValue != 5.0f)
        properties->setFloat("DeltaValue", DeltaValue);
    if (KnobType != 0)
        properties->setInt("KnobType", KnobType);
}

void SliderNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    ControlNode::loadProperties(properties);
    // Keys that are absent leave their fields as they are; the knob is not moved here.
    range.load(properties);
    if (PropertyRef value = properties->get("DeltaValue"))
        DeltaValue = getFloatValue(value.get());
    if (PropertyRef value = properties->get("KnobType"))
        KnobType = getIntValue(value.get());
}
