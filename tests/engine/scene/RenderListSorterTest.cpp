#include "engine/scene/RenderListSorter.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
BaseNode* fakeNode(u32 i)
{
    return reinterpret_cast<BaseNode*>(uintptr_t(i + 1) * 16);
}

// Few depths and few keys, so that most entries tie; zeros of both signs, infinities and NaN.
Array<RenderEntry> randomList(CRandom& random, u32 count, bool withNaN)
{
    static const f32 depths[] = {-0.0f,
                                 0.0f,
                                 1.0f,
                                 -1.0f,
                                 2.5f,
                                 -3.0e-38f,
                                 1.0e30f,
                                 std::numeric_limits<f32>::infinity(),
                                 -std::numeric_limits<f32>::infinity()};
    static const uintptr_t keys[] = {
        0, 64, 128, uintptr_t(0x7F0000001000), ~uintptr_t(0), uintptr_t(1) << 32};
    Array<RenderEntry> list;
    for (u32 i = 0; i < count; ++i)
    {
        f32 depth = depths[random.nextIntInRange(0, s32(std::size(depths)) - 1)];
        if (withNaN && random.nextIntInRange(0, 9) == 0)
            depth = std::nanf("");
        list.append(
            RenderEntry{fakeNode(i), keys[random.nextIntInRange(0, s32(std::size(keys)) - 1)], depth});
    }
    return list;
}

std::vector<BaseNode*> order(const Array<RenderEntry>& list)
{
    std::vector<BaseNode*> nodes;
    for (const RenderEntry& entry : list)
        nodes.push_back(entry.node);
    return nodes;
}

// Every list comes out in the very order of the heap sort on the entries, equal entries included.
TEST(RenderListSorter, SameOrderAsTheEntriesHeapSort)
{
    CRandom random;
    random.seed(17);
    RenderListSorter sorter;
    for (u32 round = 0; round < 600; ++round)
    {
        const u32 count = round == 0 ? 10000 : u32(random.nextIntInRange(0, round % 10 == 0 ? 2000 : 300));
        const bool withNaN = round % 3 == 0;
        Array<RenderEntry> expected = randomList(random, count, withNaN);
        Array<RenderEntry> once(expected);
        Array<RenderEntry> remembered(expected);
        expected.sort();
        RenderListSorter::sortOnce(once);
        sorter.sort(remembered);
        ASSERT_EQ(order(expected), order(once)) << "round " << round;
        ASSERT_EQ(order(expected), order(remembered)) << "round " << round;
    }
}

// So many distinct batch keys that their ranks and the index do not fit 32 bits: the wide keys.
TEST(RenderListSorter, SameOrderWithMoreBatchKeysThanTheNarrowKeysHold)
{
    CRandom random;
    random.seed(23);
    for (const bool withNaN : {false, true})
    {
        Array<RenderEntry> expected = randomList(random, 70000, withNaN);
        for (u32 i = 0; i < expected.getSize(); ++i)
            expected[i].batchKey = uintptr_t(random.nextIntInRange(0, 100000)) * 32;
        Array<RenderEntry> once(expected);
        RenderListSorter sorter;
        Array<RenderEntry> remembered(expected);
        expected.sort();
        RenderListSorter::sortOnce(once);
        sorter.sort(remembered);
        ASSERT_EQ(order(expected), order(once));
        ASSERT_EQ(order(expected), order(remembered));
    }
}

// A frame with the keys of the last one, carried by other nodes, takes the last permutation; a change
// of one key sorts anew.
TEST(RenderListSorter, ReusesThePermutationOnlyForTheSameKeys)
{
    CRandom random;
    random.seed(5);
    RenderListSorter sorter;
    Array<RenderEntry> first = randomList(random, 200, true);
    Array<RenderEntry> frame(first);
    sorter.sort(frame);
    EXPECT_EQ(sorter.getReuseCount(), 0u);

    Array<RenderEntry> next(first);
    for (u32 i = 0; i < next.getSize(); ++i)
        next[i].node = fakeNode(1000 + i);
    Array<RenderEntry> expected(next);
    expected.sort();
    sorter.sort(next);
    EXPECT_EQ(sorter.getReuseCount(), 1u);
    EXPECT_EQ(order(expected), order(next));

    Array<RenderEntry> changed(first);
    changed[7].depth = 0.5f;
    expected = changed;
    expected.setIsSorted(false);
    expected.sort();
    sorter.sort(changed);
    EXPECT_EQ(sorter.getReuseCount(), 1u);
    EXPECT_EQ(order(expected), order(changed));
}
} // namespace
