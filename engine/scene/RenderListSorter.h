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
    using Wide = unsigned __int128;

    // One frame's keys, compared from the top down to the index, which is not compared. Narrow:
    // the depth mapped to order-preserving bits, then the batch key's rank among the frame's
    // distinct batch keys, then the index. Wide (when ranks and index do not fit 32 bits): the
    // depth bits, the batch key itself, then a 32-bit index.
    struct Keys
    {
        std::vector<u64> narrow;
        std::vector<Wide> wide;
        bool isWide = false;
        u32 indexBits = 0;
        bool hasNaN = false;

        bool operator==(const Keys& other) const;
        void swap(Keys& other);
        u32 indexAt(u32 position) const;
    };

    // The frame's distinct batch keys while the keys are made: an open-addressing table of
    // {batch key, slot in order of first sight}.
    struct BatchTable
    {
        struct Cell
        {
            uintptr_t value;
            u32 slot; // slot + 1; 0 free
        };
        std::vector<Cell> cells;
        std::vector<uintptr_t> distinct;
        std::vector<u32> rankOfSlot;

        void reset(u32 capacity);
        u32 home(uintptr_t value) const
        {
            return u32((u64(value) * 0x9E3779B97F4A7C15ull) >> 32) & (u32(cells.size()) - 1);
        }
        // The slot of value; ~0u once there are more than limit distinct values.
        u32 slotOf(uintptr_t value, u32 limit)
        {
            const Cell& cell = cells[home(value)];
            return cell.value == value && cell.slot != 0 ? cell.slot - 1 : probe(value, limit);
        }
        u32 probe(uintptr_t value, u32 limit);
    };

    struct Workspace
    {
        Keys keys;
        BatchTable batches;
        std::vector<RenderEntry> scratch;
    };

    static void makeKeys(const Array<RenderEntry>& list, Workspace& work);
    static bool makeNarrowKeys(const Array<RenderEntry>& list, Workspace& work);
    static void makeWideKeys(const Array<RenderEntry>& list, Keys& keys);
    static void sortKeys(Keys& keys);
    static void permute(Array<RenderEntry>& list, const Keys& sorted, std::vector<RenderEntry>& scratch);

    Workspace work;
    Keys lastKeys;   // the last sorted frame's keys, in unsorted order
    Keys sortedKeys; // the same, sorted: their indices are the permutation
    u32 reuseCount = 0;
};
