// Draws of the level world from the shared generator.
#include "game/world/RandomDraw.h"

#include "engine/core/Random.h"

s32 drawInRange(const IntPair& range)
{
    // A reversed range would make the unsigned modulus of the draw huge.
    const s32 low = range.first <= range.second ? range.first : range.second;
    const s32 high = range.first <= range.second ? range.second : range.first;
    CRandom* random = getSharedRandom();
    return random ? random->nextIntInRange(low, high) : low;
}

f32 drawUnitFloat()
{
    CRandom* random = getSharedRandom();
    return random ? random->nextMTFloatInRange(0.0f, 1.0f) : 0.0f;
}
