/*
 * Exercises the engine's growable Array and its heap sorts. The Array tests pin the exact capacity
 * growth sequence, the insertion of an element that lives in the same array, and the sorted flag
 * that sort, copies, inserts and erases keep or clear. Through the Tracked counter they also check
 * that only slots below the used count hold live objects. The HeapSort tests pin the exact order
 * in which equal keys leave the sort, compare heapsort with std::sort on random input, and check
 * that heapsortBottomUp gives the same permutation as heapsort.
 */
#include "engine/core/Array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{

template <typename T> std::vector<T> contents(const Array<T>& array)
{
    // Copies the elements through begin and end, so assertions compare plain vectors and gtest can
    // print both sides.
    return std::vector<T>(array.begin(), array.end());
}

// Counts live instances so that leaks and double destruction show.
struct Tracked
{
    // Count of instances constructed minus those destroyed; it must be back at zero once every
    // array holding Tracked values is gone.
    static int live;
    Tracked(int v = 0) : value(v) { ++live; }
    Tracked(const Tracked& other) : value(other.value) { ++live; }
    ~Tracked() { --live; }
    // Assignment copies the value and leaves live alone, since no object is created or destroyed.
    Tracked& operator=(const Tracked&) = default;
    bool operator==(const Tracked& other) const { return value == other.value; }
    int value;
};
int Tracked::live = 0;

// Key with a tag that tells equal keys apart after sorting.
struct Keyed
{
    int key;
    char tag;
    // Compares the key only, so the tag records where each of several equal keys ended after
    // sorting.
    bool operator<(const Keyed& other) const { return key < other.key; }
};

} // namespace

TEST(ArrayTest, NewArrayState)
{
    Array<int> array;
    // A default array has no buffer, does not own memory and counts as sorted.
    EXPECT_EQ(array.getData(), nullptr);
    EXPECT_EQ(array.getCapacity(), 0u);
    EXPECT_EQ(array.getSize(), 0u);
    EXPECT_FALSE(array.getOwnsMemory());
    EXPECT_TRUE(array.getIsSorted());
}

TEST(ArrayTest, GrowthSequence)
{
    // Every capacity the array passes through while 1749 values are appended: 6 first, then twice
    // the old capacity plus one up to 447 to 895, then a quarter of it plus one, as in 895 + 223 +
    // 1 = 1119.
    const u32 expected[] = {6, 13, 27, 55, 111, 223, 447, 895, 1119, 1399, 1749};
    Array<int> array;
    std::vector<u32> seen;
    for (int i = 0; i < 1749; ++i)
    {
        u32 before = array.getCapacity();
        array.append(i);
        if (array.getCapacity() != before)
            seen.push_back(array.getCapacity());
    }
    EXPECT_EQ(seen, std::vector<u32>(std::begin(expected), std::end(expected)));
    EXPECT_TRUE(array.getOwnsMemory());
    for (int i = 0; i < 1749; ++i)
        ASSERT_EQ(array[i], i);
}

TEST(ArrayTest, GrowthDependsOnCapacityNotOnlyOnUsedCount)
{
    struct Case
    {
        u32 capacity;
        u32 grown;
    };
    // Full arrays of the given capacity after one more append.
    const Case cases[] = {{0, 6}, {1, 7}, {4, 10}, {5, 11}, {499, 999}, {500, 626}, {600, 751}};
    // The pairs fit one rule: under 500 the new capacity is the larger of capacity + 6 and 2 *
    // capacity + 1, as in 4 to 10 and 5 to 11, and from 500 it is capacity + capacity / 4 + 1, as
    // in 600 to 751.
    for (const Case& c : cases)
    {
        Array<int> array;
        // reallocate sets the capacity exactly, so the appends below fill it without growing.
        array.reallocate(c.capacity);
        for (u32 i = 0; i < c.capacity; ++i)
            array.append(static_cast<int>(i));
        ASSERT_EQ(array.getCapacity(), c.capacity);
        array.append(-1);
        EXPECT_EQ(array.getCapacity(), c.grown) << "capacity " << c.capacity;
        EXPECT_EQ(array.getLast(), -1);
    }
}

TEST(ArrayTest, InsertAtFrontOfFullArray)
{
    Array<std::string> strings = {"a", "b", "c", "d", "e", "f"};
    // An initializer list of six leaves no spare room, so inserting at the front must grow and
    // shift in the same call.
    ASSERT_EQ(strings.getCapacity(), strings.getSize());
    strings.insert("new", 0);
    EXPECT_EQ(contents(strings), (std::vector<std::string>{"new", "a", "b", "c", "d", "e", "f"}));

    Array<int> ints = {1, 2, 3, 4, 5, 6};
    ints.insert(0, 0);
    ints.insert(9, 3);
    EXPECT_EQ(contents(ints), (std::vector<int>{0, 1, 2, 9, 3, 4, 5, 6}));
}

TEST(ArrayTest, InsertingOwnElementInsertsItsValueBeforeTheMove)
{
    // Long strings live on the heap, so a dangling read would show under the sanitizers.
    const std::string first(40, 'x');
    const std::string last(40, 'z');
    Array<std::string> full = {first, "b", "c", "d", "e", last};
    ASSERT_EQ(full.getCapacity(), full.getSize());
    // full[5] refers into the buffer that the growth replaces, and its value must still be what
    // lands at index 0.
    full.insert(full[5], 0); // grows
    EXPECT_EQ(full[0], last);
    full.insert(full[1], 3); // room left: the shift moves the source
    EXPECT_EQ(contents(full), (std::vector<std::string>{last, first, "b", first, "c", "d", "e", last}));

    Array<int> ints = {1, 2, 3, 4, 5, 6};
    // Inserting at index 6 of a full array takes the growth path, with element 0 as the source.
    ints.insert(ints[0], 6);
    // The source ints[2] holds 3, and the shift that opens index 0 moves it to index 3, yet the
    // value 3 is what lands at the front.
    ints.insert(ints[2], 0);
    EXPECT_EQ(contents(ints), (std::vector<int>{3, 1, 2, 3, 4, 5, 6, 1}));
}

TEST(ArrayTest, SortedFlag)
{
    Array<int> array;
    array.append(1);
    EXPECT_FALSE(array.getIsSorted()); // any insert clears it
    array.sort();
    EXPECT_FALSE(array.getIsSorted()); // one element: sort does nothing
    array.append(0);
    array.sort();
    EXPECT_TRUE(array.getIsSorted());
    EXPECT_EQ(contents(array), (std::vector<int>{0, 1}));

    Array<int> copy;
    // Copy assignment takes the source's flag: true here, false after -5 is appended.
    copy = array;
    EXPECT_TRUE(copy.getIsSorted());
    array.append(-5);
    copy = array;
    EXPECT_FALSE(copy.getIsSorted());

    // A set flag is trusted: sort does not look at the elements.
    array.setIsSorted(true);
    // With the flag set, the unsorted {0, 1, -5} keeps its order.
    array.sort();
    EXPECT_EQ(contents(array), (std::vector<int>{0, 1, -5}));

    array.clear();
    // clear empties the array and sets the flag again, as for a new array.
    EXPECT_TRUE(array.getIsSorted());
}

TEST(ArrayTest, Erase)
{
    Array<std::string> array = {"a", "b", "c"};
    array.sort();
    // Ordered erase shifts the rest down, so a sorted array stays sorted.
    array.erase(0);
    EXPECT_EQ(contents(array), (std::vector<std::string>{"b", "c"}));
    EXPECT_TRUE(array.getIsSorted());

    Array<int> ints = {1, 2, 3, 4};
    ints.sort();
    // Removing the last slot moves nothing, so the flag is kept.
    ints.eraseUnordered(3);
    EXPECT_EQ(contents(ints), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(ints.getIsSorted());
    // Removing slot 0 moves the last element into it, so {1, 2, 3} becomes {3, 2} and the flag
    // clears.
    ints.eraseUnordered(0);
    EXPECT_EQ(contents(ints), (std::vector<int>{3, 2}));
    EXPECT_FALSE(ints.getIsSorted());
    EXPECT_EQ(ints.getCapacity(), 6u); // never shrinks
}

TEST(ArrayTest, LinearSearch)
{
    Array<int> array;
    // -1 means not found, also on an empty array; with duplicates the lowest index is returned.
    EXPECT_EQ(array.linearSearch(0), -1);
    array = {4, 7, 4, 7};
    EXPECT_EQ(array.linearSearch(7), 1);
    EXPECT_EQ(array.linearSearch(4), 0);
    EXPECT_EQ(array.linearSearch(5), -1);
}

TEST(ArrayTest, CopyAssignmentTakesCapacityAndUsedCount)
{
    Array<std::string> source;
    for (int i = 0; i < 7; ++i)
        source.append(std::string(30, static_cast<char>('a' + i)));
    // Seven appends grow the capacity from 0 to 6, then to 13.
    ASSERT_EQ(source.getCapacity(), 13u);
    Array<std::string> copy = {"old"};
    copy = source;
    EXPECT_EQ(copy.getCapacity(), 13u);
    EXPECT_EQ(copy.getSize(), 7u);
    EXPECT_EQ(contents(copy), contents(source));
    // The copy gets its own buffer rather than sharing the source's.
    EXPECT_NE(copy.getData(), source.getData());

    // Self-assignment must leave the contents intact.
    copy = copy;
    EXPECT_EQ(contents(copy), contents(source));
    copy = Array<std::string>();
    // Assigning an empty array releases the buffer and returns to the new-array state.
    EXPECT_EQ(copy.getData(), nullptr);
    EXPECT_EQ(copy.getCapacity(), 0u);
}

TEST(ArrayTest, AppendAllIncludingItself)
{
    Array<std::string> array = {"a", "b", "c", "d"};
    Array<std::string> other = {"e", "f", "g"};
    array.appendAll(other);
    // Four of six slots are in use; the seventh element triggers the step from 6 to 13, rather
    // than one growth sized for all three.
    EXPECT_EQ(array.getCapacity(), 13u); // grown by the rule, one element at a time
    // Fourteen elements exceed the capacity of 13, so the array grows while it is being read from,
    // and exactly the seven original elements must be appended.
    array.appendAll(array);
    EXPECT_EQ(contents(array), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "a", "b", "c",
                                                         "d", "e", "f", "g"}));
}

TEST(ArrayTest, ReallocateKeepsWhatFits)
{
    Array<std::string> array = {"a", "b", "c", "d"};
    // Shrinking below the used count destroys the elements past the new capacity.
    array.reallocate(2);
    EXPECT_EQ(array.getCapacity(), 2u);
    EXPECT_EQ(contents(array), (std::vector<std::string>{"a", "b"}));
    // Growing keeps the used count at 2.
    array.reallocate(40);
    EXPECT_EQ(array.getCapacity(), 40u);
    EXPECT_EQ(array.getSize(), 2u);
}

TEST(ArrayTest, OnlyUsedSlotsHoldLiveElements)
{
    ASSERT_EQ(Tracked::live, 0);
    {
        Array<Tracked> array;
        // Every third value goes to the front and the rest to the end, so both insert paths and
        // several growths run on Tracked values.
        for (int i = 0; i < 30; ++i)
            array.insert(Tracked(i), static_cast<u32>(i % 3 == 0 ? 0 : array.getSize()));
        EXPECT_EQ(Tracked::live, 30);
        array.erase(4);
        array.eraseUnordered(0);
        array.reallocate(20);
        // Two erases leave 28, and reallocate(20) destroys the 8 beyond it.
        EXPECT_EQ(Tracked::live, 20);
        Array<Tracked> copy(array);
        EXPECT_EQ(Tracked::live, 40);
        copy.appendAll(array);
        // appendAll copies each of the 20, so the copy now holds 40.
        EXPECT_EQ(Tracked::live, 60);
        copy.clear();
        // clear destroys the copy's 40 and leaves the original's 20.
        EXPECT_EQ(Tracked::live, 20);
    }
    // Leaving the scope destroys the rest; any value other than 0 here means a leaked or doubly
    // destroyed element.
    EXPECT_EQ(Tracked::live, 0);
}

TEST(ArrayTest, OverAlignedElements)
{
    struct alignas(64) Wide
    {
        int value;
    };
    Array<Wide> array;
    for (int i = 0; i < 20; ++i)
        array.append(Wide{i});
    // The buffer keeps the 64-byte alignment of Wide after several growths.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array.getData()) % 64, 0u);
    EXPECT_EQ(array[19].value, 19);
}

TEST(HeapSortTest, OrderOfEqualKeys)
{
    // Later code depends on where equal keys end (listeners of equal priority, render entries).
    struct Case
    {
        std::vector<int> keys; // tagged a, b, c ... in input order
        const char* tags;      // tags after the sort
    };
    const Case cases[] = {
        {{3, 1, 2}, "bca"},
        {{1, 1, 1}, "bca"},
        {{1, 1, 1, 1}, "bcda"},
        {{0, 0, 0, 0, 0}, "bcdea"},
        {{2, 1, 1, 2, 1}, "ecbda"},
        {{5, 5, 3, 5, 3, 3, 1}, "gcfedba"},
        {{0, 1, 0, 1, 0, 1, 0, 1}, "gcaefhdb"},
        {{-1000, 0, 1, 1, 2, 2, 1000, 1, 0}, "abichdfeg"},
    };
    // Each key is tagged with a letter in input order and the tags are read back after sorting;
    // {1, 1, 1} ends as bca, so the first of the equal keys goes last and the sort is not stable.
    for (const Case& c : cases)
    {
        Array<Keyed> array;
        for (size_t i = 0; i < c.keys.size(); ++i)
            array.append(Keyed{c.keys[i], static_cast<char>('a' + i)});
        array.sort();
        std::string tags;
        for (const Keyed& k : array)
            tags += k.tag;
        EXPECT_EQ(tags, c.tags);
    }
}

TEST(HeapSortTest, SortsRandomInput)
{
    // A fixed seed makes every run sort the same values, and keys in -25..24 repeat often.
    std::mt19937 random(12345);
    for (u32 count : {0u, 1u, 2u, 3u, 17u, 500u, 1001u})
    {
        std::vector<int> values(count);
        for (int& v : values)
            v = static_cast<int>(random() % 50) - 25;
        std::vector<int> expected = values;
        std::sort(expected.begin(), expected.end());
        // heapsort takes a pointer and a count; the default order must match std::sort, and with a
        // greater-than comparator the result must be descending.
        heapsort(values.data(), count);
        EXPECT_EQ(values, expected);
        heapsort(values.data(), count, [](int a, int b) { return a > b; });
        EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
    }
}

// The bottom-up sift moves equal keys exactly as the classic one does: every size up to 2,000 and
// 10,000, with few, some and many distinct keys, compared on the key alone.
TEST(HeapSortTest, BottomUpGivesTheClassicPermutation)
{
    std::mt19937 random(54321);
    std::vector<u32> counts(2001);
    for (u32 i = 0; i < counts.size(); ++i)
        counts[i] = i;
    counts.push_back(10000);
    // Compares only the key, so the index in second shows where equal keys went, and ASSERT_EQ on
    // the pairs catches any difference in their order.
    auto less = [](const std::pair<int, u32>& a, const std::pair<int, u32>& b) { return a.first < b.first; };
    for (u32 count : counts)
    {
        // 2 and 40 distinct keys give many ties, while 1000000 makes ties rare.
        for (u32 distinct : {2u, 40u, 1000000u})
        {
            std::vector<std::pair<int, u32>> classic(count);
            for (u32 i = 0; i < count; ++i)
                classic[i] = {int(random() % distinct), i};
            std::vector<std::pair<int, u32>> bottomUp = classic;
            heapsort(classic.data(), count, less);
            heapsortBottomUp(bottomUp.data(), count, less);
            ASSERT_EQ(classic, bottomUp) << count << " entries, " << distinct << " keys";
        }
    }
}
