// The engine's text types: String over 8-bit characters, StringW over 16-bit units.
// Short text lives in a 16-byte inline buffer; longer text gets a heap block of exactly the size
// asked for, except single-character growth, which doubles. A string never moves back inline, but
// one moved from is left empty and inline (its block went to the new string).
#pragma once

#include "engine/core/Types.h"

#include <bit>
#include <cstring>

// Shared implementation of both widths. Self is the concrete string type (String or StringW).
template <typename C, typename Self> class StringBase
{
public:
    using CharType = C;
    // Characters the inline buffer holds, terminator included: 16 narrow or 8 wide.
    static constexpr u32 kInlineCapacity = 16 / sizeof(C);

    StringBase(const StringBase&) = delete;
    StringBase& operator=(const StringBase&) = delete;
    ~StringBase();

    const C* c_str() const { return data; }
    // Length of the text, terminator excluded.
    u32 length() const { return used - 1; }
    bool empty() const { return used <= 1; }
    // Characters the storage holds / holds in use, both counting the terminator.
    u32 getCapacity() const { return capacity; }
    u32 getUsed() const { return used; }
    bool isInline() const { return data == inlineBuffer; }

    C operator[](u32 index) const { return data[index]; }
    C& operator[](u32 index) { return data[index]; }

    // Replaces the text with length characters of text (-1: up to its terminator; null: empty).
    void assign(const C* text, s32 length = -1);
    // Makes the text n characters long, terminated, and returns them for the caller to write: the
    // old text is not kept, so the caller's source must not lie inside this string. Grows as assign
    // does. The storage holds getCapacity() characters, never fewer than the inline buffer.
    C* overwrite(u32 n)
    {
        if (capacity < n + 1)
            freeBlock(growStorage(n + 1, false));
        data[n] = 0;
        used = n + 1;
        return data;
    }
    // Grows the storage to hold n characters, terminator included; never shrinks.
    void reserve(u32 n);

    Self& append(const C* text);
    Self& append(const Self& other);
    Self& append(int value);
    Self& append(unsigned value);
    Self& append(float value);
    Self& append(C c);
    // Appends count characters of source from index (clipped to the source's end).
    Self& appendSubstring(const Self& source, u32 index, u32 count);

    void insert(C c, u32 index);
    void erase(u32 index, u32 count);
    void eraseAt(u32 index);
    // ASCII upper case to lower case (the C locale's mapping, independent of the process locale).
    void toLower();
    // Removes spaces, tabs, line feeds and carriage returns at both ends.
    void trim();

    Self subString(u32 start, s32 length) const;

    bool equals(const C* text) const;
    // Symmetric free operators, so that C++20's reversed comparisons stay unambiguous.
    friend bool operator==(const Self& a, const Self& b)
    {
        return a.used == b.used && firstDifference(a.data, b.data, a.used - 1) == a.used - 1;
    }
    friend bool operator==(const Self& a, const C* text) { return a.equals(text); }
    // Lexicographic, a proper prefix first; narrow characters compare signed, wide unsigned.
    // Inline: it is the key order of every string-keyed map.
    friend bool operator<(const Self& a, const Self& b)
    {
        u32 common = a.used < b.used ? a.used - 1 : b.used - 1;
        u32 i = firstDifference(a.data, b.data, common);
        if (i == common)
            return a.used < b.used;
        if constexpr (sizeof(C) == 1)
            return s8(a.data[i]) < s8(b.data[i]);
        else
            return u16(a.data[i]) < u16(b.data[i]);
    }

    // Each returns an index or -1.
    s32 findFirst(C c) const;
    s32 findFirst(const char* text) const;
    s32 findLast(C c, s32 start = -1) const;
    s32 findLastOf(const C* list, u32 count) const;
    s32 findFirstNotOf(const char* list, u32 count) const;

protected:
    // Index of the first of count characters that differ, or count; compares eight bytes a step.
    static u32 firstDifference(const C* a, const C* b, u32 count)
    {
        static_assert(std::endian::native == std::endian::little, "the lowest byte comes first");
        constexpr u32 kStep = 8 / sizeof(C);
        u32 i = 0;
        for (; i + kStep <= count; i += kStep)
        {
            u64 x, y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y)
                return i + u32(std::countr_zero(x ^ y)) / (8 * sizeof(C));
        }
        while (i < count && a[i] == b[i])
            ++i;
        return i;
    }

    StringBase() : data(inlineBuffer), capacity(kInlineCapacity), used(1) { inlineBuffer[0] = 0; }

    // Takes other's text: its heap block when it has one, else a copy of its inline text; other is
    // left empty and inline.
    void takeText(StringBase& other) noexcept
    {
        if (&other == this)
            return;
        if (other.data == other.inlineBuffer)
        {
            // Inline text fits any storage.
            std::memcpy(data, other.inlineBuffer, sizeof(inlineBuffer));
            used = other.used;
            other.used = 1;
            other.inlineBuffer[0] = 0;
            return;
        }
        freeBlock(data);
        data = other.data;
        capacity = other.capacity;
        used = other.used;
        other.data = other.inlineBuffer;
        other.capacity = kInlineCapacity;
        other.used = 1;
        other.inlineBuffer[0] = 0;
    }

    // Writes the decimal or float text of a number at the end of the string.
    void appendNumberText(const char* text, u32 length);
    // Makes room for n characters (n > capacity), keeping the text when keepText is set. Returns
    // the old heap block, or null: the caller frees it (freeBlock) once done reading from it, so
    // text that lies inside the string's own storage can be appended or assigned.
    C* growStorage(u32 n, bool keepText);
    void freeBlock(C* block) const;
    void appendText(const C* text, u32 length);
    void appendChar(C c);

    C inlineBuffer[kInlineCapacity];
    C* data;
    u32 capacity;
    u32 used;
};

class StringW;

class String : public StringBase<char, String>
{
public:
    String() = default;
    String(const char* text) { assign(text); }
    String(const char* text, s32 length) { assign(text, length); }
    String(const wchar* text) { assignFromWide(text); }
    String(const String& other) : StringBase() { assign(other.data, s32(other.used - 1)); }
    String(String&& other) noexcept { takeText(other); }
    explicit String(int value);
    explicit String(unsigned value);
    explicit String(float value);
    // A character is no number: keep String('a') from meaning "97".
    String(char) = delete;
    String(wchar) = delete;

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept
    {
        takeText(other);
        return *this;
    }
    String& operator=(const char* text);
    String& operator=(const wchar* text);

    // Narrows each 16-bit unit to its low byte.
    void assignFromWide(const wchar* text, s32 length = -1);

    using StringBase::append;
    String& append(wchar) = delete;
};

class StringW : public StringBase<wchar, StringW>
{
public:
    StringW() = default;
    StringW(const wchar* text) { assign(text); }
    StringW(const wchar* text, s32 length) { assign(text, length); }
    StringW(const char* text) { assignFromNarrow(text); }
    StringW(const StringW& other) : StringBase() { assign(other.data, s32(other.used - 1)); }
    StringW(StringW&& other) noexcept { takeText(other); }
    explicit StringW(int value);
    explicit StringW(unsigned value);
    explicit StringW(float value);
    StringW(char) = delete;
    StringW(wchar) = delete;

    StringW& operator=(const StringW& other);
    StringW& operator=(StringW&& other) noexcept
    {
        takeText(other);
        return *this;
    }
    StringW& operator=(const wchar* text);
    StringW& operator=(const char* text);

    // Widens each byte as a signed value: 0x80..0xFF become 0xFF80..0xFFFF.
    void assignFromNarrow(const char* text, s32 length = -1);

    using StringBase::append;
    StringW& append(char) = delete;

    StringW operator+(const wchar* text) const;
    StringW operator+(const char* text) const;
};

String operator+(const String& a, const String& b);
String operator+(const String& a, const char* b);
String operator+(const char* a, const String& b);
StringW operator+(const StringW& a, const StringW& b);
StringW operator+(const wchar* a, const StringW& b);

// One shared empty string of each width, for lookups that find nothing.
const String& getEmptyString();
const StringW& getEmptyStringW();

// The narrow text widened byte by byte, as assignFromNarrow does.
inline StringW widenText(const String& text)
{
    StringW wide;
    wide.assignFromNarrow(text.c_str(), s32(text.length()));
    return wide;
}
