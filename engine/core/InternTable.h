// The table behind the name and path registries: text in, a small integer out (-1 for the empty
// text, then 1, 2, 3 ... in order of first use), and the text back from the integer.
// Lookup by text is an open-addressing hash of {text, hash, id}; the texts sit in fixed blocks that
// never move (references handed out stay valid) and an array indexed by the id points at each.
#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

#include <cstring>
#include <type_traits>

// A 64-bit hash of size bytes, eight at a time.
inline u64 hashTextBytes(const void* data, size_t size)
{
    constexpr u64 kMul = 0x9E3779B97F4A7C15ull;
    auto mix = [](u64 a, u64 b)
    {
        const unsigned __int128 product = (unsigned __int128)(a ^ kMul) * (b ^ 0xD6E8FEB86659FD93ull);
        return u64(product) ^ u64(product >> 64);
    };
    const u8* p = static_cast<const u8*>(data);
    u64 h = mix(size, kMul);
    for (; size >= 8; size -= 8, p += 8)
    {
        u64 word;
        std::memcpy(&word, p, 8);
        h = mix(h, word);
    }
    // The last one to seven bytes, read as two overlapping halves (or single bytes).
    if (size >= 4)
    {
        u32 first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + size - 4, 4);
        h = mix(h, (u64(first) << 32) | last);
    }
    else if (size > 0)
    {
        h = mix(h, (u64(p[0]) << 16) | (u64(p[size / 2]) << 8) | p[size - 1]);
    }
    return h;
}

template <typename S> class InternTable
{
    using C = typename S::CharType;

public:
    constexpr InternTable() = default;
    ~InternTable()
    {
        for (u32 i = 0; i < blockCount; ++i)
            delete[] blocks[i];
        delete[] blocks;
        delete[] slots;
        delete[] byId;
    }
    InternTable(const InternTable&) = delete;
    InternTable& operator=(const InternTable&) = delete;

    // The identifier of text, handing out the next one on first use.
    s32 intern(const S& text)
    {
        const u32 length = text.length();
        if (length == 0)
            return -1;
        const u32 tag = tagOf(text.c_str(), length);
        if (slots)
        {
            for (u32 i = homeOf(tag);; i = (i + 1) & slotMask)
            {
                const Slot& slot = slots[i];
                if (slot.id == 0)
                    break;
                if (slot.tag == tag &&
                    (length < kLongText ? std::memcmp(slot.text, text.c_str(), length * sizeof(C)) == 0
                                        : *byId[slot.id] == text))
                    return slot.id;
            }
        }
        return add(text, tag);
    }

    // The text of an identifier; the shared empty text for -1 and for identifiers never handed out.
    const S& getText(s32 id) const
    {
        // One unsigned compare takes identifiers 1 to lastId only: 0 and -1 wrap to the top.
        return u32(id) - 1 < u32(lastId) ? *byId[id] : emptyText();
    }
    s32 getLastId() const { return lastId; }

private:
    // A slot points at the stored text, so that a lookup reads one place besides the slot.
    struct Slot
    {
        const C* text;
        u32 tag;
        s32 id; // 0: free
    };
    static constexpr u32 kBlockTexts = 1024;
    // Lengths from here on do not fit the tag's length byte.
    static constexpr u32 kLongText = 255;

    static const S& emptyText()
    {
        if constexpr (std::is_same_v<S, String>)
            return getEmptyString();
        else
            return getEmptyStringW();
    }

    // 24 bits of the hash above the length (clipped to a byte): equal tags mean equal lengths for all
    // but long texts, so a match needs one compare of the characters.
    static u32 tagOf(const C* text, u32 length)
    {
        const u64 hash = hashTextBytes(text, size_t(length) * sizeof(C));
        return (u32(hash >> 32) & 0xFFFFFF00u) | (length < kLongText ? length : kLongText);
    }

    // The first slot to probe: the hash bits scaled to the table, so any size is covered evenly.
    u32 homeOf(u32 tag) const { return u32((u64(tag >> 8) * (u64(slotMask) + 1)) >> 24); }

    s32 add(const S& text, u32 tag)
    {
        const s32 id = lastId + 1;
        // Half full at most, so that probes stay short.
        if (u32(id) * 2 > slotMask)
            growSlots();
        if (u32(id) % kBlockTexts == 0 || blockCount == 0)
            addBlock();
        S* stored = &blocks[blockCount - 1][u32(id) % kBlockTexts];
        *stored = text;
        if (u32(id) >= byIdCapacity)
        {
            const u32 capacity = byIdCapacity ? byIdCapacity * 2 : 64;
            const S** grown = new const S*[capacity];
            if (byIdCapacity)
                std::memcpy(grown, byId, byIdCapacity * sizeof(const S*));
            delete[] byId;
            byId = grown;
            byIdCapacity = capacity;
        }
        byId[id] = stored;
        place(Slot{stored->c_str(), tag, id});
        lastId = id;
        return id;
    }

    void place(const Slot& slot)
    {
        u32 i = homeOf(slot.tag);
        while (slots[i].id != 0)
            i = (i + 1) & slotMask;
        slots[i] = slot;
    }

    void growSlots()
    {
        const u32 oldCount = slots ? slotMask + 1 : 0;
        const u32 count = oldCount ? oldCount * 2 : 64;
        Slot* old = slots;
        slots = new Slot[count]();
        slotMask = count - 1;
        for (u32 i = 0; i < oldCount; ++i)
            if (old[i].id != 0)
                place(old[i]);
        delete[] old;
    }

    void addBlock()
    {
        S** grown = new S*[blockCount + 1];
        if (blockCount)
            std::memcpy(grown, blocks, blockCount * sizeof(S*));
        grown[blockCount] = new S[kBlockTexts];
        delete[] blocks;
        blocks = grown;
        ++blockCount;
    }

    Slot* slots = nullptr;
    u32 slotMask = 0;
    // Texts by identifier; entry 0 is unused (identifiers start at 1).
    const S** byId = nullptr;
    u32 byIdCapacity = 0;
    // The texts themselves, in blocks that never move.
    S** blocks = nullptr;
    u32 blockCount = 0;
    s32 lastId = 0;
};
