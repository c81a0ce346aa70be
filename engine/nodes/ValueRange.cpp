/*
 * Keeps a float value between a minimum and a maximum. setMin and setMax refuse a bound that would
 * meet or cross the other bound, and pull the value in when the new bound passes it. setValue
 * clamps into the range, and fraction gives the value's position in it. save and load exchange the
 * three numbers with a property set, and load applies no check.
 */
#include "engine/nodes/ValueRange.h"

#include "engine/property/PropertySet.h"
#include "engine/property/PropertyValues.h"

bool ValueRange::setMin(f32 value)
{
    // Equality is refused too: with a maximum of 100, setMin(100) returns false. The negated test
    // also refuses NaN.
    if (!(value < MaxValue))
        return false;
    MinValue = value;
    if (value > Value)
        Value = value;
    return true;
}

bool ValueRange::setMax(f32 value)
{
    if (!(value > MinValue))
        return false;
    MaxValue = value;
    if (value < Value)
        Value = value;
    return true;
}

void ValueRange::setValue(f32 value)
{
    if (value < MinValue)
        value = MinValue;
    // NaN fails the comparison and becomes the maximum; with 0..100, 150 gives 100.
    if (!(value < MaxValue))
        value = MaxValue;
    Value = value;
}

f32 ValueRange::fraction() const
{
    return MaxValue > MinValue ? (Value - MinValue) / (MaxValue - MinValue) : 0.0f;
}

void ValueRange::save(CPropertySet* properties) const
{
    if (MinValue != 0.0f)
        properties->setFloat("MinValue", MinValue);
    if (MaxValue != 100.0f)
        properties->setFloat("MaxValue", MaxValue);
    if (Value != 50.0f)
        properties->setFloat("Value", Value);
}

void ValueRange::load(const CPropertySet* properties)
{
    if (PropertyRef value = properties->get("MinValue"))
        MinValue = getFloatValue(value.get());
    if (PropertyRef value = properties->get("MaxValue"))
        MaxValue = getFloatValue(value.get());
    if (PropertyRef value = properties->get("Value"))
        Value = getFloatValue(value.get());
}
