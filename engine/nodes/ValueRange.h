// A value kept inside a range by its setters, as the slider and the progress bars hold it. Loading
// from a scene file stores the three numbers as they are, unchecked.
#pragma once

#include "engine/core/Types.h"
#include "engine/core/Vector3.h"

class CPropertySet;

struct ValueRange
{
    f32 MinValue = 0.0f;
    f32 MaxValue = 100.0f;
    f32 Value = 50.0f;

    // Ignored (false) unless below the maximum; a value below the new minimum is raised to it.
    bool setMin(f32 value);
    // Ignored (false) unless above the minimum; a value above the new maximum is lowered to it.
    bool setMax(f32 value);
    // Raised to the minimum, then lowered to the maximum (the maximum wins in an inverted range).
    void setValue(f32 value);
    // Where the value lies in the range, not limited to [0, 1]; 0 for an empty or inverted range.
    f32 fraction() const;

    // "MinValue", "MaxValue" and "Value", each when not 0, 100 and 50.
    void save(CPropertySet* properties) const;
    // Each key present; a value of another type reads as 0.
    void load(const CPropertySet* properties);
};

// An area lies horizontally unless it is taller than wide (a square one is horizontal).
inline bool isHorizontalArea(const Vector3& bounds)
{
    return !(bounds.y > bounds.x);
}
