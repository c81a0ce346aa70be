// Sorts a frame's render list into drawing order. The order is exactly that of the heap sort on
// RenderEntry's own comparison, equal entries included (overlapping nodes of equal depth and texture
// draw in that order), but the sort runs over packed keys, and a frame whose keys come in the same
// sequence as the last sorted one's takes the last permutation again.
#pragma once

#include "engine/core/Array.h"
#include "engine/scene/RenderEntry.h"

#include <vector>

class RenderListSorter
{
public:
    // Sorts list unless its sorted mark is set; marks it sorted.
    void sort(Array<RenderEntry>& list);
    // The same order without remembering anything for the next call.
    static void sortOnce(Array<RenderEntry>& list);

    // How often the last permutation served (for tests and benchmarks).
    u32 getReuseCount() const { return reuseCount; }

private:
    // From the top: the depth mapped to order-preserving bits, the batch key, and (not compared)
    // the entry's index in the unsorted list.
    using Key = unsigned __int128;

    // Fills keys from list; false when a depth is NaN, which orders by the entries' own comparison.
    static bool makeKeys(const Array<RenderEntry>& list, std::vector<Key>& keys);
    static void sortKeys(std::vector<Key>& keys, bool hasNaN);
    static void permute(Array<RenderEntry>& list, const std::vector<Key>& sorted,
                        std::vector<RenderEntry>& scratch);

    std::vector<Key> lastKeys;   // the last sorted frame's keys, in unsorted order
    std::vector<Key> sortedKeys; // the same, sorted: their indices are the permutation
    std::vector<Key> keys;
    std::vector<RenderEntry> scratch;
    u32 reuseCount = 0;
};
