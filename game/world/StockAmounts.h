// Amounts of the stocks: documents and profiles give them, so sums stop at the ends of s32 instead
// of wrapping round.
#pragma once

#include "engine/core/Types.h"

#include <limits>

inline s32 addSaturated(s32 a, s32 b)
{
    const s64 sum = s64(a) + s64(b);
    if (sum > std::numeric_limits<s32>::max())
        return std::numeric_limits<s32>::max();
    if (sum < std::numeric_limits<s32>::min())
        return std::numeric_limits<s32>::min();
    return s32(sum);
}
