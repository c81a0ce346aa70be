#include "engine/scene/RenderListSorter.h"

#include "engine/core/HeapSort.h"

#include <bit>
#include <cstring>

namespace
{
// Unsigned bits that order as the floats do; both zeros map to one value, as they compare equal.
u32 orderedBits(f32 depth)
{
    const u32 bits = depth == 0.0f ? 0u : std::bit_cast<u32>(depth);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

f32 depthOfBits(u32 ordered)
{
    return std::bit_cast<f32>((ordered & 0x80000000u) ? ordered & 0x7FFFFFFFu : ~ordered);
}
} // namespace

bool RenderListSorter::makeKeys(const Array<RenderEntry>& list, std::vector<Key>& keys)
{
    const u32 count = list.getSize();
    keys.resize(count);
    bool hasNaN = false;
    for (u32 i = 0; i < count; ++i)
    {
        const RenderEntry& entry = list[i];
        const u64 batchKey = u64(entry.batchKey);
        hasNaN |= entry.depth != entry.depth;
        keys[i] = Key(orderedBits(entry.depth)) << 96 | Key(batchKey) << 32 | i;
    }
    return hasNaN;
}

void RenderListSorter::sortKeys(std::vector<Key>& keys, bool hasNaN)
{
    if (!hasNaN)
    {
        heapsort(keys.data(), u32(keys.size()), [](Key a, Key b) { return a >> 32 < b >> 32; });
        return;
    }
    // NaN compares unordered with every depth: the entries' own comparison, on the decoded keys.
    heapsort(keys.data(), u32(keys.size()),
             [](Key a, Key b)
             {
                 const RenderEntry x{nullptr, uintptr_t(u64(a >> 32)), depthOfBits(u32(a >> 96))};
                 const RenderEntry y{nullptr, uintptr_t(u64(b >> 32)), depthOfBits(u32(b >> 96))};
                 return x < y;
             });
}

void RenderListSorter::permute(Array<RenderEntry>& list, const std::vector<Key>& sorted,
                               std::vector<RenderEntry>& scratch)
{
    scratch.assign(list.begin(), list.end());
    for (u32 i = 0; i < sorted.size(); ++i)
        list[i] = scratch[u32(sorted[i])];
    list.setIsSorted(true);
}

void RenderListSorter::sortOnce(Array<RenderEntry>& list)
{
    if (list.getIsSorted() || list.getSize() < 2)
        return;
    std::vector<Key> keys;
    const bool hasNaN = makeKeys(list, keys);
    sortKeys(keys, hasNaN);
    std::vector<RenderEntry> scratch;
    permute(list, keys, scratch);
}

void RenderListSorter::sort(Array<RenderEntry>& list)
{
    if (list.getIsSorted() || list.getSize() < 2)
        return;
    const bool hasNaN = makeKeys(list, keys);
    // The heap sort's result depends on the keys alone, not on which nodes carry them.
    const bool same = keys.size() == lastKeys.size() &&
                      std::memcmp(keys.data(), lastKeys.data(), keys.size() * sizeof(Key)) == 0;
    if (same)
    {
        ++reuseCount;
    }
    else
    {
        lastKeys.swap(keys);
        sortedKeys = lastKeys;
        sortKeys(sortedKeys, hasNaN);
    }
    permute(list, sortedKeys, scratch);
}
