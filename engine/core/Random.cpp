// MT19937 and the multiply-with-carry generator.
#include "engine/core/Random.h"

namespace
{
constexpr u32 M = 397;
constexpr u32 MATRIX_A = 0x9908B0DFu;
constexpr u32 UPPER_MASK = 0x80000000u;
constexpr u32 LOWER_MASK = 0x7FFFFFFFu;
constexpr f32 TWO_POW_MINUS_32 = 1.0f / 4294967296.0f;
} // namespace

// seed also sets w to 5489, so the fixed multiply-with-carry words are assigned after it to
// replace that.
CRandom::CRandom() : index(STATE_SIZE), w(0), z(0)
{
    seed(5489);
    w = 0x29169588u;
    z = 0x38D4B27Cu;
}

void CRandom::seed(u32 value)
{
    mt[0] = value;
    for (u32 i = 1; i < STATE_SIZE; ++i)
        mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + i;
    // Each word derives from the previous one; index at STATE_SIZE makes the next draw twist
    // first.
    index = STATE_SIZE;
    w = value;
}

void CRandom::twist()
{
    for (u32 i = 0; i < STATE_SIZE; ++i)
    {
        u32 y = (mt[i] & UPPER_MASK) | (mt[(i + 1) % STATE_SIZE] & LOWER_MASK);
        // Indices wrap, so the last M words read front words already regenerated in this pass.
        u32 next = mt[(i + M) % STATE_SIZE] ^ (y >> 1);
        if (y & 1)
            next ^= MATRIX_A;
        mt[i] = next;
    }
    index = 0;
}

u32 CRandom::nextMT()
{
    if (index >= STATE_SIZE)
        twist();
    u32 y = mt[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

f32 CRandom::nextMTFloatInRange(f32 a, f32 b)
{
    f32 d = b - a;
    if (d == 0.0f)
        return a;
    // With a = 2 and b = 4 the result is 2 + 2 * (value / 2^32); the float product can round to 1,
    // so b itself can come out.
    return a + d * (static_cast<f32>(nextMT()) * TWO_POW_MINUS_32);
}

u32 CRandom::nextMWC()
{
    z = 36969u * (z & 0xFFFFu) + (z >> 16);
    w = 18000u * (w & 0xFFFFu) + (w >> 16);
    return (z << 16) + w;
}

s32 CRandom::nextIntInRange(s32 a, s32 b)
{
    // Unsigned wrap: a = -2 and b = 3 give n = 6 and results from -2 to 3; the full s32 range
    // wraps n to 0.
    u32 n = static_cast<u32>(b) - static_cast<u32>(a) + 1u;
    if (n == 0)
        return a;
    return static_cast<s32>(static_cast<u32>(a) + nextMWC() % n);
}

f32 CRandom::nextFloat01()
{
    return static_cast<f32>(nextMWC()) * TWO_POW_MINUS_32;
}

f32 CRandom::nextFloatInRange(f32 a, f32 b)
{
    f32 d = b - a;
    if (d == 0.0f)
        return a;
    return a + d * nextFloat01();
}
