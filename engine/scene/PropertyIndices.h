// The property rows an item's values go to on its target, found once per target.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Types.h"

class BaseNode;
class CPropertySet;

// For each value of an item's set, the index of its target's first property row of that name (-1
// when none). The usual few are kept in the item itself; more take a block of their own.
class PropertyIndices
{
public:
    PropertyIndices() = default;
    PropertyIndices(const PropertyIndices&) = delete;
    PropertyIndices& operator=(const PropertyIndices&) = delete;

    u32 getSize() const { return size; }
    bool isEmpty() const { return size == 0; }
    s32 operator[](u32 index) const { return data()[index]; }
    void clear();
    // Found again for target and values; empty without either.
    void build(BaseNode* target, const CPropertySet* values);

private:
    static constexpr u32 kInline = 4;
    const s32* data() const { return size <= kInline ? inlineIndices : more.getData(); }

    s32 inlineIndices[kInline] = {};
    Array<s32> more;
    u32 size = 0;
};
