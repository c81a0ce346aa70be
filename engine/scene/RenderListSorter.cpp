/*
 * Turns each render entry into one packed integer key, so that sorting plain integers gives the
 * order RenderEntry's comparison would. Narrow 64-bit keys hold order-preserving depth bits, the
 * rank of the batch key among the frame's distinct batch keys, and the entry's index. When ranks
 * and index do not fit, 128-bit wide keys hold the batch key itself. The keys are heap sorted with
 * their index bits ignored, and the indices, read in sorted order, are the permutation that
 * permute applies. sort keeps the last frame's keys and their sorted copy for reuse; sortOnce does
 * the same work with throwaway state.
 */
#include "engine/scene/RenderListSorter.h"

#include "engine/core/HeapSort.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{
// Unsigned bits that order as the floats do; both zeros map to one value, as they compare equal.
u32 orderedBits(f32 depth)
{
    // Example: 1.0f (0x3F800000) maps to 0xBF800000 and -1.0f (0xBF800000) to 0x407FFFFF, so every
    // negative sorts below every positive. A NaN whose sign bit is clear lands above +infinity,
    // which is why frames with NaN take another comparison.
    const u32 bits = depth == 0.0f ? 0u : std::bit_cast<u32>(depth);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

f32 depthOfBits(u32 ordered)
{
    // Inverse of orderedBits, except that -0.0 returns as +0.0, which compares equal.
    return std::bit_cast<f32>((ordered & 0x80000000u) ? ordered & 0x7FFFFFFFu : ~ordered);
}

// The entries' own comparison on a depth and what orders equal depths: NaN compares unordered with
// every depth, which is no strict weak order, so the classic heap sort runs on this.
bool entryLess(u32 depthA, u64 restA, u32 depthB, u64 restB)
{
    const f32 a = depthOfBits(depthA);
    const f32 b = depthOfBits(depthB);
    if (a < b)
        return true;
    if (b < a)
        return false;
    // Reached for equal depths and for any NaN; the rank or batch key then decides, as in
    // RenderEntry::operator<.
    return restA < restB;
}

u32 bitsFor(u32 value)
{
    // Bits needed to write value: 0 gives 0, 1 gives 1, 999 gives 10.
    return value == 0 ? 0 : u32(std::bit_width(value));
}
} // namespace

bool RenderListSorter::Keys::operator==(const Keys& other) const
{
    if (isWide != other.isWide || indexBits != other.indexBits)
        return false;
    if (isWide)
        return wide.size() == other.wide.size() &&
               std::memcmp(wide.data(), other.wide.data(), wide.size() * sizeof(Wide)) == 0;
    return narrow.size() == other.narrow.size() &&
           std::memcmp(narrow.data(), other.narrow.data(), narrow.size() * sizeof(u64)) == 0;
}

void RenderListSorter::Keys::swap(Keys& other)
{
    narrow.swap(other.narrow);
    wide.swap(other.wide);
    std::swap(isWide, other.isWide);
    std::swap(indexBits, other.indexBits);
    std::swap(hasNaN, other.hasNaN);
}

u32 RenderListSorter::Keys::indexAt(u32 position) const
{
    // Wide keys keep the index in their low 32 bits, which the truncation takes; narrow keys keep
    // it in the low indexBits bits.
    return isWide ? u32(wide[position]) : u32(narrow[position]) & ((u64(1) << indexBits) - 1);
}

void RenderListSorter::BatchTable::reset(u32 capacity)
{
    // All cells free (slot 0); home and probe mask with size - 1, so the capacity must be a power
    // of two.
    cells.assign(capacity, Cell{0, 0});
    distinct.clear();
}

u32 RenderListSorter::BatchTable::probe(uintptr_t value, u32 limit)
{
    for (;;)
    {
        const u32 mask = u32(cells.size()) - 1;
        u32 i = home(value);
        // Linear probing ends at a free cell because the table never gets more than half full.
        for (; cells[i].slot != 0; i = (i + 1) & mask)
        {
            if (cells[i].value == value)
                return cells[i].slot - 1;
        }
        if (distinct.size() >= limit)
            return ~0u;
        // Kept at most half full.
        if (2 * (distinct.size() + 1) <= cells.size())
        {
            distinct.push_back(value);
            cells[i] = Cell{value, u32(distinct.size())};
            return u32(distinct.size()) - 1;
        }
        // Copied because reset clears distinct. The values go back in first-sight order, so each
        // keeps its slot number, and the loop retries value in the doubled table.
        const std::vector<uintptr_t> seen(distinct);
        reset(u32(cells.size()) * 2);
        for (uintptr_t kept : seen)
            probe(kept, limit);
    }
}

bool RenderListSorter::makeNarrowKeys(const Array<RenderEntry>& list, Workspace& work)
{
    Keys& keys = work.keys;
    BatchTable& batches = work.batches;
    const u32 count = list.getSize();
    // count is at least 2 here. Example: 1000 entries need 10 index bits, which leaves room for
    // 2^22 ranks.
    keys.indexBits = bitsFor(count - 1);
    if (keys.indexBits > 31)
        return false;
    // Ranks and index share the 32 bits below the depth.
    const u32 limit = u32(1) << (32 - keys.indexBits);
    // Sparse enough that few batch keys share a home cell; sized from the last frame's count.
    batches.reset(std::max(256u, std::bit_ceil(4 * u32(batches.distinct.size()))));
    keys.narrow.resize(count);
    bool hasNaN = false;
    for (u32 i = 0; i < count; ++i)
    {
        const RenderEntry& entry = list[i];
        // Past limit distinct batch keys, no rank fits beside the index, and the wide form takes
        // over.
        const u32 slot = batches.slotOf(entry.batchKey, limit);
        if (slot == ~0u)
            return false;
        hasNaN |= entry.depth != entry.depth;
        // The slot sits in the low half for now; the rank replaces it below.
        keys.narrow[i] = u64(orderedBits(entry.depth)) << 32 | slot;
    }
    // Slots in order of first sight become ranks in the batch keys' order.
    const u32 distinct = u32(batches.distinct.size());
    std::vector<u32>& rankOfSlot = batches.rankOfSlot;
    rankOfSlot.resize(distinct);
    for (u32 slot = 0; slot < distinct; ++slot)
        rankOfSlot[slot] = slot;
    // Example: distinct [0x300, 0x100, 0x200] sorts to slots [1, 2, 0], giving slot 0 rank 2, slot
    // 1 rank 0 and slot 2 rank 1.
    std::sort(rankOfSlot.begin(), rankOfSlot.end(),
              [&](u32 a, u32 b) { return batches.distinct[a] < batches.distinct[b]; });
    std::vector<u32> slotRanks(distinct);
    for (u32 rank = 0; rank < distinct; ++rank)
        slotRanks[rankOfSlot[rank]] = rank;
    rankOfSlot.swap(slotRanks);
    for (u32 i = 0; i < count; ++i)
    {
        const u64 key = keys.narrow[i];
        // Ranks keep the batch keys' order, so comparing the bits above the index compares depth,
        // then batch key.
        keys.narrow[i] = (key & 0xFFFFFFFF00000000ull) | u64(rankOfSlot[u32(key)]) << keys.indexBits | i;
    }
    keys.hasNaN = hasNaN;
    keys.isWide = false;
    return true;
}

void RenderListSorter::makeWideKeys(const Array<RenderEntry>& list, Keys& keys)
{
    const u32 count = list.getSize();
    keys.wide.resize(count);
    bool hasNaN = false;
    for (u32 i = 0; i < count; ++i)
    {
        const RenderEntry& entry = list[i];
        hasNaN |= entry.depth != entry.depth;
        // The batch key fills bits 32 to 95 and the index fills the low 32.
        keys.wide[i] = Wide(orderedBits(entry.depth)) << 96 | Wide(u64(entry.batchKey)) << 32 | i;
    }
    keys.hasNaN = hasNaN;
    keys.isWide = true;
    keys.indexBits = 32;
}

void RenderListSorter::makeKeys(const Array<RenderEntry>& list, Workspace& work)
{
    if (!makeNarrowKeys(list, work))
        makeWideKeys(list, work.keys);
}

void RenderListSorter::sortKeys(Keys& keys)
{
    // Compared above the index: a < b with b's index bits cleared is exactly that.
    if (keys.isWide)
    {
        Wide* data = keys.wide.data();
        const u32 count = u32(keys.wide.size());
        // Without NaN, the unsigned order of the depth bits matches the float order.
        if (!keys.hasNaN)
        {
            constexpr Wide above = ~Wide(0xFFFFFFFFu);
            heapsortBottomUp(data, count, [](Wide a, Wide b) { return a < (b & above); });
            return;
        }
        // With NaN, the float comparison differs from the raw bits, so each comparison decodes the
        // depth and goes through entryLess.
        heapsort(data, count,
                 [](Wide a, Wide b)
                 { return entryLess(u32(a >> 96), u64(a >> 32), u32(b >> 96), u64(b >> 32)); });
        return;
    }
    u64* data = keys.narrow.data();
    const u32 count = u32(keys.narrow.size());
    const u32 shift = keys.indexBits;
    if (!keys.hasNaN)
    {
        const u64 above = ~((u64(1) << shift) - 1);
        heapsortBottomUp(data, count, [above](u64 a, u64 b) { return a < (b & above); });
        return;
    }
    // u32(a) >> shift drops the index and leaves the rank.
    heapsort(data, count,
             [shift](u64 a, u64 b)
             { return entryLess(u32(a >> 32), u32(a) >> shift, u32(b >> 32), u32(b) >> shift); });
}

void RenderListSorter::permute(Array<RenderEntry>& list, const Keys& sorted,
                               std::vector<RenderEntry>& scratch)
{
    // Copied first, because entries are gathered from positions the loop may already have
    // overwritten.
    scratch.assign(list.begin(), list.end());
    const u32 count = list.getSize();
    for (u32 i = 0; i < count; ++i)
        list[i] = scratch[sorted.indexAt(i)];
    list.setIsSorted(true);
}

void RenderListSorter::sortOnce(Array<RenderEntry>& list)
{
    if (list.getIsSorted() || list.getSize() < 2)
        return;
    Workspace work;
    makeKeys(list, work);
    sortKeys(work.keys);
    permute(list, work.keys, work.scratch);
}

void RenderListSorter::sort(Array<RenderEntry>& list)
{
    if (list.getIsSorted() || list.getSize() < 2)
        return;
    makeKeys(list, work);
    // The heap sort's result depends on the keys alone, not on which nodes carry them.
    if (work.keys == lastKeys)
    {
        ++reuseCount;
    }
    else
    {
        // The new keys become lastKeys by swap; work.keys takes the old vectors, whose storage the
        // next makeKeys resizes.
        lastKeys.swap(work.keys);
        sortedKeys.isWide = lastKeys.isWide;
        sortedKeys.indexBits = lastKeys.indexBits;
        sortedKeys.hasNaN = lastKeys.hasNaN;
        // Only the active form is copied; indexAt reads the form that isWide selects.
        if (lastKeys.isWide)
            sortedKeys.wide = lastKeys.wide;
        else
            sortedKeys.narrow = lastKeys.narrow;
        sortKeys(sortedKeys);
    }
    permute(list, sortedKeys, work.scratch);
}
