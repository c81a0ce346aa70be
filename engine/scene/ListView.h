// A read-only view of elements another object keeps in one block: a state's item lists, a key's
// values. Valid until that object changes them.
#pragma once

#include "engine/core/Types.h"

template <typename T> class ListView
{
public:
    ListView() = default;
    ListView(const T* first, u32 count) : items(first), size(count) {}

    u32 getSize() const { return size; }
    bool isEmpty() const { return size == 0; }
    const T& operator[](u32 index) const { return items[index]; }
    const T* begin() const { return items; }
    const T* end() const { return items + size; }

private:
    const T* items = nullptr;
    u32 size = 0;
};
