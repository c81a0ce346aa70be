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
