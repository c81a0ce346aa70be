// The engine's random numbers: an MT19937 generator for raw values and MT float ranges, and a
// two-word multiply-with-carry generator for integer ranges, unit floats and shuffles. Both start
// from fixed seeds, so a run's sequence depends only on the order of the draws.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefCounted.h"
#include "engine/core/SharedService.h"
#include "engine/core/Types.h"

class CRandom : public CRefCounted
{
public:
    static constexpr u32 STATE_SIZE = 624;

    // Seeded with 5489; the multiply-with-carry words start at fixed values.
    CRandom();

    // MT19937 initialisation; also sets the multiply-with-carry word w to the seed.
    void seed(u32 value);
    // Regenerates the 624 state words.
    void twist();

    // Next tempered MT19937 value.
    u32 nextMT();
    // a + (b - a) * (MT value / 2^32); a without a draw when b - a is 0.
    f32 nextMTFloatInRange(f32 a, f32 b);

    // One multiply-with-carry step: both words advance.
    u32 nextMWC();
    // Integer in [a, b]; a without a step when the range is all 2^32 values.
    s32 nextIntInRange(s32 a, s32 b);
    // value / 2^32 rounded to single precision: [0, 1], 1 only for the top 128 values.
    f32 nextFloat01();
    // a + (b - a) * nextFloat01(); a without a step when b - a is 0.
    f32 nextFloatInRange(f32 a, f32 b);

    u32 getW() const { return w; }
    u32 getZ() const { return z; }

private:
    u32 mt[STATE_SIZE];
    u32 index;
    u32 w;
    u32 z;
};

// Mixes the order of the elements: position i is exchanged with position (step mod count), one
// multiply-with-carry step per position. Not a uniform permutation; callers want only a mixed order.
template <typename T> void shuffleArray(Array<T*>& array, CRandom& random)
{
    u32 count = array.getSize();
    for (u32 i = 0; i < count; ++i)
    {
        u32 j = random.nextMWC() % count;
        T* t = array[i];
        array[i] = array[j];
        array[j] = t;
    }
}

// The generator of the service registry, for code below the application; null before start-up.
inline CRandom* getSharedRandom()
{
    return SharedService<CRandom>::get();
}
