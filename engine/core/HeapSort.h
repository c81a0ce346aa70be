// The engine's in-place heap sort. Sorted lists whose order of equal keys matters (listeners of
// equal priority, render entries of equal depth) depend on this exact sequence of exchanges.
#pragma once

#include "engine/core/Types.h"

#include <functional>
#include <utility>

// Sifts element e down a heap of max - 1 elements. Positions are 1-based: element k of the
// heap is first[k - 1].
template <typename T, typename Less = std::less<>> void heapSink(T* first, u32 e, u32 max, Less less = Less())
{
    using std::swap;
    while (2 * e < max)
    {
        u32 j = 2 * e;
        // Added rather than branched on: which child is larger is a coin toss in a sort.
        if (j + 1 < max)
            j += u32(less(first[j - 1], first[j]));
        if (!less(first[e - 1], first[j - 1]))
            return;
        swap(first[e - 1], first[j - 1]);
        e = j;
    }
}

// Ascending by less; not stable.
template <typename T, typename Less = std::less<>> void heapsort(T* first, u32 count, Less less = Less())
{
    using std::swap;
    if (count < 2)
        return;
    for (u32 i = (count - 1) / 2 + 1; i-- > 0;)
        heapSink(first, i + 1, count + 1, less);
    for (u32 i = count - 1; i >= 1; --i)
    {
        swap(first[0], first[i]);
        heapSink(first, 1, i + 1, less);
    }
}

// The same permutation as heapsort, for a less that is a strict weak order (not for one that is not,
// such as floats with NaN), with about half the comparisons. Each sift follows the larger-child path
// to a leaf, moving those children up, then climbs back to where the element belongs. The path is
// the one the classic sift takes (same choice of child), and "element < path node" holds for a
// prefix of it only (each node is at most its parent), so the element lands where the classic sift
// stops it.
template <typename T, typename Less> void heapSinkBottomUp(T* first, u32 e, u32 size, Less less)
{
    // 1-based positions as in heapSink: element k is first[k - 1]; size elements in the heap.
    T x = first[e - 1];
    const u32 top = e;
    u32 j = 2 * e;
    // Three levels a step while the great-grandchildren exist: their pairs and the grandchildren's
    // are compared alongside the children, so a step waits on one load instead of three.
    while (u64(4) * j + 7 <= size)
    {
        const u32 child = u32(less(first[j - 1], first[j]));
        const u32 grand =
            u32(less(first[2 * j - 1], first[2 * j])) | u32(less(first[2 * j + 1], first[2 * j + 2])) << 1;
        const T* q = first + 4 * j - 1;
        const u32 great = u32(less(q[0], q[1])) | u32(less(q[2], q[3])) << 1 | u32(less(q[4], q[5])) << 2 |
                          u32(less(q[6], q[7])) << 3;
        const u32 k = j + child;
        const u32 g = 2 * k + ((grand >> child) & 1);
        const u32 l = 2 * g + ((great >> (g - 2 * j)) & 1);
        first[e - 1] = first[k - 1];
        first[k - 1] = first[g - 1];
        first[g - 1] = first[l - 1];
        e = l;
        j = 2 * e;
    }
    while (j < size)
    {
        j += u32(less(first[j - 1], first[j]));
        first[e - 1] = first[j - 1];
        e = j;
        j = 2 * e;
    }
    if (j == size)
    {
        first[e - 1] = first[j - 1];
        e = j;
    }
    while (e > top && !less(x, first[e / 2 - 1]))
    {
        first[e - 1] = first[e / 2 - 1];
        e /= 2;
    }
    first[e - 1] = x;
}

template <typename T, typename Less> void heapsortBottomUp(T* first, u32 count, Less less)
{
    if (count < 2)
        return;
    for (u32 i = count / 2; i >= 1; --i)
        heapSinkBottomUp(first, i, count, less);
    for (u32 i = count - 1; i >= 1; --i)
    {
        T x = first[i];
        first[i] = first[0];
        first[0] = x;
        heapSinkBottomUp(first, 1, i, less);
    }
}
