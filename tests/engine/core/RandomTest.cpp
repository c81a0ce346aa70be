#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
RefPtr<CRandom> makeRandom()
{
    return RefPtr<CRandom>(new CRandom);
}
} // namespace

TEST(RandomTest, MersenneTwisterMatchesTheReferenceSequence)
{
    RefPtr<CRandom> random = makeRandom();
    // The published first outputs of MT19937 for seed 5489.
    const u32 first[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
    for (u32 expected : first)
        EXPECT_EQ(random->nextMT(), expected);

    // The 10000th output for the default seed is fixed by the C++ standard; the standard
    // generator also follows every other seed, across several twists.
    RefPtr<CRandom> fresh = makeRandom();
    u32 value = 0;
    for (int i = 0; i < 10000; ++i)
        value = fresh->nextMT();
    EXPECT_EQ(value, 4123659995u);

    fresh->seed(12345);
    std::mt19937 reference(12345);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(fresh->nextMT(), reference()) << i;
}

TEST(RandomTest, MultiplyWithCarryFirstStep)
{
    RefPtr<CRandom> random = makeRandom();
    EXPECT_EQ(random->getW(), 0x29169588u);
    EXPECT_EQ(random->getZ(), 0x38D4B27Cu);
    const u32 z = 36969u * 0xB27Cu + 0x38D4u;
    const u32 w = 18000u * 0x9588u + 0x2916u;
    EXPECT_EQ(random->nextMWC(), (z << 16) + w);
    EXPECT_EQ(random->getZ(), z);
    EXPECT_EQ(random->getW(), w);

    // Seeding replaces w and leaves z.
    random->seed(77);
    EXPECT_EQ(random->getW(), 77u);
    EXPECT_EQ(random->getZ(), z);
}

TEST(RandomTest, RangesAndWhenTheyDraw)
{
    RefPtr<CRandom> random = makeRandom();
    RefPtr<CRandom> twin = makeRandom();

    // A one-value range still steps both words.
    EXPECT_EQ(random->nextIntInRange(5, 5), 5);
    twin->nextMWC();
    EXPECT_EQ(random->getW(), twin->getW());
    EXPECT_EQ(random->getZ(), twin->getZ());

    // The whole 32-bit range gives a without a step.
    EXPECT_EQ(random->nextIntInRange(0, -1), 0);
    EXPECT_EQ(random->nextIntInRange(INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_EQ(random->getW(), twin->getW());

    // a + value mod n, the remainder taken unsigned.
    u32 value = twin->nextMWC();
    EXPECT_EQ(random->nextIntInRange(-10, 10), -10 + static_cast<s32>(value % 21u));

    EXPECT_EQ(random->nextFloatInRange(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(random->nextMTFloatInRange(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(random->getW(), twin->getW());
    EXPECT_EQ(random->nextMT(), twin->nextMT());

    for (int i = 0; i < 1000; ++i)
    {
        s32 n = random->nextIntInRange(-3, 4);
        EXPECT_GE(n, -3);
        EXPECT_LE(n, 4);
        f32 f = random->nextFloatInRange(2.0f, 3.0f);
        EXPECT_GE(f, 2.0f);
        EXPECT_LE(f, 3.0f);
        f32 g = random->nextMTFloatInRange(-1.0f, 1.0f);
        EXPECT_GE(g, -1.0f);
        EXPECT_LE(g, 1.0f);
    }

    // The unit float is the step's value over 2^32 in single precision.
    u32 raw = makeRandom()->nextMWC();
    EXPECT_EQ(makeRandom()->nextFloat01(), static_cast<f32>(raw) / 4294967296.0f);
}

TEST(RandomTest, ShuffleDrawsOncePerPosition)
{
    int values[5] = {0, 1, 2, 3, 4};
    Array<int*> array;
    for (int& v : values)
        array.append(&v);
    RefPtr<CRandom> random = makeRandom();
    RefPtr<CRandom> twin = makeRandom();
    shuffleArray(array, *random);

    int* expected[5] = {&values[0], &values[1], &values[2], &values[3], &values[4]};
    for (u32 i = 0; i < 5; ++i)
        std::swap(expected[i], expected[twin->nextMWC() % 5]);
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(array[i], expected[i]);
    EXPECT_EQ(random->getW(), twin->getW());

    Array<int*> one;
    one.append(&values[0]);
    shuffleArray(one, *random);
    EXPECT_EQ(one[0], &values[0]);
    twin->nextMWC();
    EXPECT_EQ(random->getZ(), twin->getZ());

    Array<int*> empty;
    shuffleArray(empty, *random);
    EXPECT_EQ(random->getZ(), twin->getZ());
}
