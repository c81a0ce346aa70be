/*
 * Keeps the shared table of timed group times and sums it in 64 bits, clamped to ±2147483647.
 */
#include "game/world/ObjectiveEvents.h"

Array<s32>& getObjectiveGroupTimes()
{
    static Array<s32> times;
    return times;
}

s32 sumObjectiveGroupTimes()
{
    s64 sum = 0;
    for (s32 time : getObjectiveGroupTimes())
        sum += time;
    if (sum > 2147483647)
        return 2147483647;
    return sum < -2147483647 ? -2147483647 : s32(sum);
}
