/*
 * Holds a value inside a range and asks the subclass to redraw it through updateVisual after each
 * accepted change made through the setters. The min, max and value are stored in a ValueRange and
 * exposed as the properties "MinValue", "MaxValue" and "Value". Copying and loading write the
 * range directly, so neither one triggers a redraw.
 */
#include "engine/nodes/BaseProgressBarNode.h"

#include "engine/property/PropertySet.h"

BaseProgressBarNode::BaseProgressBarNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ControlNode(ref, parentNode, manager)
{
}

BaseProgressBarNode::~BaseProgressBarNode() = default;

const PropertyTable& BaseProgressBarNode::getPropertyTable() const
{
    // The rows go through the accessors, so values set by property name get the same limits and
    // redraw as direct calls.
    static const PropertyTable table = buildPropertyTable(
        ControlNode::getPropertyTable(),
        {
            makeAccessorRow<&BaseProgressBarNode::getMinValue, &BaseProgressBarNode::setMinValue>("MinValue"),
            makeAccessorRow<&BaseProgressBarNode::getMaxValue, &BaseProgressBarNode::setMaxValue>("MaxValue"),
            makeAccessorRow<&BaseProgressBarNode::getValue, &BaseProgressBarNode::setValue>("Value"),
        });
    return table;
}

BaseNode* BaseProgressBarNode::clone(BaseNode*, BaseNode*) const
{
    return nullptr;
}

const StringW& BaseProgressBarNode::getTypeName() const
{
    static const StringW name("BaseProgressBarNode");
    return name;
}

const StringW& BaseProgressBarNode::getClassName() const
{
    return getTypeName();
}

s32 BaseProgressBarNode::getTypeId() const
{
    return TypeId;
}

bool BaseProgressBarNode::isKindOf(s32 id) const
{
    return id == TypeId || ControlNode::isKindOf(id);
}

// Empty here; a subclass overrides it to draw the value.
void BaseProgressBarNode::updateVisual() {}

void BaseProgressBarNode::setMinValue(f32 value)
{
    // The redraw happens only when the range reports that it took the new limit, so a rejected
    // minimum changes nothing on screen.
    if (range.setMin(value))
        updateVisual();
}

void BaseProgressBarNode::setMaxValue(f32 value)
{
    if (range.setMax(value))
        updateVisual();
}

void BaseProgressBarNode::setValue(f32 value)
{
    // Redraws even when limiting leaves the value unchanged.
    range.setValue(value);
    updateVisual();
}

void BaseProgressBarNode::copyFrom(const BaseNode* other)
{
    ControlNode::copyFrom(other);
    const BaseProgressBarNode* bar = nodeCast<BaseProgressBarNode>(other);
    if (!bar || bar == this)
        return;
    // Assigned field by field without setValue, so the copied value is not limited again and no
    // updateVisual runs.
    range = bar->range;
}

void BaseProgressBarNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    ControlNode::saveProperties(properties);
    range.save(properties);
}

void BaseProgressBarNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    ControlNode::loadProperties(properties);
    range.load(properties);
}
