/*
 * Implements the growable, zero-terminated narrow and wide strings of StringBase, their number
 * formatting and joining. Text sits in an inline buffer while it needs at most kInlineCapacity
 * places, terminator included, and in a heap block beyond that; used counts the characters plus
 * the terminator. Each growing operation frees the block growStorage replaced only after copying,
 * so a source pointing into the string itself stays readable. Numbers are formatted into narrow
 * scratch buffers and widened for wide strings.
 */
#include "engine/core/String.h"

#include <charconv>
#include <cstring>

namespace
{

// Counts characters up to the first zero, for either width; the zero is not counted.
template <typename C> u32 textLength(const C* text)
{
    u32 n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

bool isBlank(u32 c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A narrow character as a character of width C: bytes widen as signed values.
template <typename C> C widen(char c)
{
    // The byte 0xE9 becomes 0xFFE9 in a wide string, not 0x00E9.
    if constexpr (sizeof(C) == 1)
        return c;
    else
        return C(u16(s16(s8(c))));
}

// Decimal digits written right to left into a scratch of 16; returns the first character.
char* formatUnsignedDigits(u32 value, char* end)
{
    // A do-while, so zero still writes one digit; a u32 needs at most 10 of the 16 places.
    char* p = end;
    do
    {
        *--p = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return p;
}

u32 formatSigned(int value, char (&out)[16])
{
    // Negated in unsigned arithmetic so the lowest int works: -2147483648 gives magnitude
    // 2147483648 with no signed overflow.
    u32 magnitude = value < 0 ? 0u - u32(value) : u32(value);
    char* end = out + sizeof(out);
    char* p = formatUnsignedDigits(magnitude, end);
    if (value < 0)
        *--p = '-';
    u32 n = u32(end - p);
    // The digits end at the back of out; memmove shifts them to the front because the ranges may
    // overlap.
    std::memmove(out, p, n);
    return n;
}

u32 formatUnsigned(unsigned value, char (&out)[16])
{
    char* end = out + sizeof(out);
    char* p = formatUnsignedDigits(value, end);
    u32 n = u32(end - p);
    std::memmove(out, p, n);
    return n;
}

// printf's "%f" without trailing zeros and point; to_chars keeps it independent of the locale.
u32 formatFloat(float value, char (&out)[64])
{
    // Six decimals in fixed notation; the largest float needs 39 integer digits, which still fits
    // in 64.
    auto result = std::to_chars(out, out + sizeof(out), double(value), std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return 0;
    u32 n = u32(result.ptr - out);
    if (n < 2)
        return 0;
    // The point stops the loop, so only zeros behind it go: 100.000000 gives 100, 1.250000 gives
    // 1.25, and 1e-7 gives 0.
    while (n > 1 && out[n - 1] == '0')
        --n;
    if (out[n - 1] == '.')
        --n;
    return n;
}

} // namespace

template <typename C, typename Self> StringBase<C, Self>::~StringBase()
{
    freeBlock(data);
}

template <typename C, typename Self> void StringBase<C, Self>::freeBlock(C* block) const
{
    // The inline buffer is part of the object itself and is never deleted; null is ignored.
    if (block != nullptr && block != inlineBuffer)
        delete[] block;
}

template <typename C, typename Self> C* StringBase<C, Self>::growStorage(u32 n, bool keepText)
{
    C* old = data;
    // Sizes up to kInlineCapacity use the inline buffer, larger ones a fresh heap block of exactly
    // n.
    C* block = n > kInlineCapacity ? new C[n] : inlineBuffer;
    if (keepText && block != old)
        std::memcpy(block, old, used * sizeof(C));
    data = block;
    capacity = n;
    // The caller frees the returned block after reading from it; null when the block was reused or
    // was the inline buffer.
    return old == block || old == inlineBuffer ? nullptr : old;
}

template <typename C, typename Self> void StringBase<C, Self>::assign(const C* text, s32 length)
{
    if (text == nullptr)
    {
        used = 1;
        data[0] = 0;
        return;
    }
    // The string's own whole text, or a longer length, is a no-op; a shorter length truncates in
    // place below.
    if (text == data && (length < 0 || u32(length) >= used - 1))
        return;
    u32 n = length < 0 ? textLength(text) : u32(length);
    // Grows without keeping text, since all of it is replaced; storage never shrinks here.
    C* old = capacity < n + 1 ? growStorage(n + 1, false) : nullptr;
    // memmove, because text may be part of this string; after growing it still reads the old
    // block, freed only below.
    std::memmove(data, text, n * sizeof(C));
    data[n] = 0;
    used = n + 1;
    freeBlock(old);
}

template <typename C, typename Self> void StringBase<C, Self>::reserve(u32 n)
{
    // Only ever grows: shrinking would cut the terminator or move a heap string back inline.
    if (n <= capacity)
        return;
    freeBlock(growStorage(n, true));
}

template <typename C, typename Self> void StringBase<C, Self>::appendText(const C* text, u32 length)
{
    // Growth is exact, to used + length, and the new text overwrites the old terminator at used -
    // 1.
    C* old = capacity < used + length ? growStorage(used + length, true) : nullptr;
    std::memmove(data + used - 1, text, length * sizeof(C));
    used += length;
    data[used - 1] = 0;
    freeBlock(old);
}

template <typename C, typename Self> void StringBase<C, Self>::appendChar(C c)
{
    if (capacity < used + 1)
        freeBlock(growStorage(2 * used + 1, true));
    data[used - 1] = c;
    data[used] = 0;
    ++used;
}

template <typename C, typename Self> void StringBase<C, Self>::appendNumberText(const char* text, u32 length)
{
    if constexpr (sizeof(C) == 1)
    {
        appendText(text, length);
    }
    else
    {
        C wide[64];
        for (u32 i = 0; i < length; ++i)
            wide[i] = widen<C>(text[i]);
        appendText(wide, length);
    }
}

template <typename C, typename Self> Self& StringBase<C, Self>::append(const C* text)
{
    if (text != nullptr)
        appendText(text, textLength(text));
    return static_cast<Self&>(*this);
}

template <typename C, typename Self> Self& StringBase<C, Self>::append(const Self& other)
{
    // Copies used - 1 characters, so appending a string to itself copies its text once, read
    // before the old block is freed.
    appendText(other.data, other.used - 1);
    return static_cast<Self&>(*this);
}

template <typename C, typename Self> Self& StringBase<C, Self>::append(int value)
{
    char text[16];
    appendNumberText(text, formatSigned(value, text));
    return static_cast<Self&>(*this);
}

template <typename C, typename Self> Self& StringBase<C, Self>::append(unsigned value)
{
    char text[16];
    appendNumberText(text, formatUnsigned(value, text));
    return static_cast<Self&>(*this);
}

template <typename C, typename Self> Self& StringBase<C, Self>::append(float value)
{
    char text[64];
    appendNumberText(text, formatFloat(value, text));
    return static_cast<Self&>(*this);
}

template <typename C, typename Self> Self& StringBase<C, Self>::append(C c)
{
    appendChar(c);
    return static_cast<Self&>(*this);
}

template <typename C, typename Self>
Self& StringBase<C, Self>::appendSubstring(const Self& source, u32 index, u32 count)
{
    u32 sourceLength = source.used - 1;
    // An index equal to the length or beyond appends nothing; count is clamped, so "abc" from 1
    // with count 10 appends "bc".
    if (index > sourceLength)
        return static_cast<Self&>(*this);
    if (count > sourceLength - index)
        count = sourceLength - index;
    appendText(source.data + index, count);
    return static_cast<Self&>(*this);
}

template <typename C, typename Self> void StringBase<C, Self>::insert(C c, u32 index)
{
    // index may equal the length, which appends at the end; anything past it is ignored.
    if (index > used - 1)
        return;
    if (capacity < used + 1)
        freeBlock(growStorage(2 * used + 1, true));
    std::memmove(data + index + 1, data + index, (used - index) * sizeof(C));
    data[index] = c;
    ++used;
}

template <typename C, typename Self> void StringBase<C, Self>::erase(u32 index, u32 count)
{
    u32 length = used - 1;
    if (index >= length)
        return;
    if (count > length - index)
        count = length - index;
    // Moves the tail with its terminator: "abcdef" erase(1, 2) moves "def" and the zero left,
    // giving "adef".
    std::memmove(data + index, data + index + count, (used - index - count) * sizeof(C));
    used -= count;
}

template <typename C, typename Self> void StringBase<C, Self>::eraseAt(u32 index)
{
    if (index >= used - 1)
        return;
    std::memmove(data + index, data + index + 1, (used - index - 1) * sizeof(C));
    --used;
}

template <typename C, typename Self> void StringBase<C, Self>::toLower()
{
    for (u32 i = 0; i < used; ++i)
    {
        // ASCII letters only; the loop also passes the terminator, which is left as it is.
        if (data[i] >= 'A' && data[i] <= 'Z')
            data[i] = C(data[i] + ('a' - 'A'));
    }
}

template <typename C, typename Self> void StringBase<C, Self>::trim()
{
    u32 length = used - 1;
    u32 first = 0;
    // An all-blank or empty string ends with first == length and becomes empty.
    while (first < length && isBlank(u32(data[first])))
        ++first;
    if (first == length)
    {
        used = 1;
        data[0] = 0;
        return;
    }
    u32 last = length - 1;
    // Cannot run past the front: the character at first is known not to be blank.
    while (isBlank(u32(data[last])))
        --last;
    u32 n = last - first + 1;
    std::memmove(data, data + first, n * sizeof(C));
    data[n] = 0;
    used = n + 1;
}

template <typename C, typename Self> Self StringBase<C, Self>::subString(u32 start, s32 length) const
{
    Self result;
    u32 textLen = used - 1;
    // A length of zero or below, or a start at or past the end, yields an empty string; "hello"
    // from 3 with length 10 gives "lo".
    if (length > 0 && start < textLen)
    {
        u32 n = u32(length) < textLen - start ? u32(length) : textLen - start;
        result.assign(data + start, s32(n));
    }
    return result;
}

template <typename C, typename Self> bool StringBase<C, Self>::equals(const C* text) const
{
    if (text == nullptr)
        return false;
    // Stops at the first difference or at a shared terminator, so a prefix of a longer text
    // compares unequal.
    for (u32 i = 0;; ++i)
    {
        if (data[i] != text[i])
            return false;
        if (data[i] == 0)
            return true;
    }
}

template <typename C, typename Self> s32 StringBase<C, Self>::findFirst(C c) const
{
    for (u32 i = 0; i < used; ++i)
    {
        if (data[i] == c)
            return s32(i);
    }
    return -1;
}

template <typename C, typename Self> s32 StringBase<C, Self>::findFirst(const char* text) const
{
    if (text == nullptr || text[0] == 0)
        return -1;
    u32 textLen = textLength(text);
    u32 length = used - 1;
    if (textLen > length)
        return -1;
    // Each start position is compared in full against the widened needle, so work grows with both
    // lengths.
    for (u32 i = 0; i + textLen <= length; ++i)
    {
        u32 j = 0;
        while (j < textLen && data[i + j] == widen<C>(text[j]))
            ++j;
        if (j == textLen)
            return s32(i);
    }
    return -1;
}

template <typename C, typename Self> s32 StringBase<C, Self>::findLast(C c, s32 start) const
{
    u32 length = used - 1;
    // A negative or out-of-range start begins at the terminator: in "a/b/c" searching '/' gives 3,
    // and from start 2 it gives 1.
    u32 i = start < 0 || u32(start) >= length ? length : u32(start);
    for (;; --i)
    {
        if (data[i] == c)
            return s32(i);
        if (i == 0)
            return -1;
    }
}

template <typename C, typename Self> s32 StringBase<C, Self>::findLastOf(const C* list, u32 count) const
{
    if (list == nullptr)
        return -1;
    for (u32 i = used;;)
    {
        // Starts at the terminator (i = used - 1) and tests index 0 last; the post-decrement check
        // ends the scan after it.
        if (i-- == 0)
            return -1;
        for (u32 k = 0; k < count; ++k)
        {
            if (data[i] == list[k])
                return s32(i);
        }
    }
}

template <typename C, typename Self>
s32 StringBase<C, Self>::findFirstNotOf(const char* list, u32 count) const
{
    for (u32 i = 0; i + 1 < used; ++i)
    {
        bool listed = false;
        // A null list or a count of 0 lists nothing, so the first character qualifies; an empty
        // string gives -1.
        for (u32 k = 0; list != nullptr && k < count && !listed; ++k)
            listed = data[i] == widen<C>(list[k]);
        if (!listed)
            return s32(i);
    }
    return -1;
}

// Members are defined only in this file, so these two instantiations are the only ones other files
// link against.
template class StringBase<char, String>;
template class StringBase<wchar, StringW>;

// ---- String

String::String(int value)
{
    append(value);
}
String::String(unsigned value)
{
    append(value);
}
String::String(float value)
{
    append(value);
}

String& String::operator=(const String& other)
{
    if (&other != this)
        assign(other.data, s32(other.used - 1));
    return *this;
}

String& String::operator=(const char* text)
{
    assign(text);
    return *this;
}

String& String::operator=(const wchar* text)
{
    assignFromWide(text);
    return *this;
}

void String::assignFromWide(const wchar* text, s32 length)
{
    if (text == nullptr)
    {
        used = 1;
        data[0] = 0;
        return;
    }
    u32 n = length < 0 ? textLength(text) : u32(length);
    char* old = capacity < n + 1 ? growStorage(n + 1, false) : nullptr;
    // Keeps the low byte of each wide character: 0x20AC becomes 0xAC.
    for (u32 i = 0; i < n; ++i)
        data[i] = char(text[i] & 0xFF);
    data[n] = 0;
    used = n + 1;
    freeBlock(old);
}

// ---- StringW

StringW::StringW(int value)
{
    append(value);
}
StringW::StringW(unsigned value)
{
    append(value);
}
StringW::StringW(float value)
{
    append(value);
}

StringW& StringW::operator=(const StringW& other)
{
    if (&other != this)
        assign(other.data, s32(other.used - 1));
    return *this;
}

StringW& StringW::operator=(const wchar* text)
{
    assign(text);
    return *this;
}

StringW& StringW::operator=(const char* text)
{
    assignFromNarrow(text);
    return *this;
}

void StringW::assignFromNarrow(const char* text, s32 length)
{
    if (text == nullptr)
    {
        used = 1;
        data[0] = 0;
        return;
    }
    u32 n = length < 0 ? textLength(text) : u32(length);
    wchar* old = capacity < n + 1 ? growStorage(n + 1, false) : nullptr;
    for (u32 i = 0; i < n; ++i)
        data[i] = widen<wchar>(text[i]);
    data[n] = 0;
    used = n + 1;
    freeBlock(old);
}

StringW StringW::operator+(const wchar* text) const
{
    StringW result;
    // Reserves used plus the text's length, the joined length with its terminator, so the appends
    // allocate at most once.
    result.reserve(used + (text != nullptr ? textLength(text) : 0));
    result.append(*this);
    result.append(text);
    return result;
}

StringW StringW::operator+(const char* text) const
{
    return *this + StringW(text);
}

// ---- Joining

String operator+(const String& a, const String& b)
{
    String result;
    result.reserve(a.getUsed() + b.length());
    result.append(a);
    result.append(b);
    return result;
}

String operator+(const String& a, const char* b)
{
    String result;
    result.reserve(a.getUsed() + (b != nullptr ? textLength(b) : 0));
    result.append(a);
    result.append(b);
    return result;
}

String operator+(const char* a, const String& b)
{
    String result;
    result.reserve((a != nullptr ? textLength(a) : 0) + b.getUsed());
    result.append(a);
    result.append(b);
    return result;
}

StringW operator+(const StringW& a, const StringW& b)
{
    StringW result;
    result.reserve(a.getUsed() + b.length());
    result.append(a);
    result.append(b);
    return result;
}

StringW operator+(const wchar* a, const StringW& b)
{
    StringW result;
    result.reserve((a != nullptr ? textLength(a) : 0) + b.getUsed());
    result.append(a);
    result.append(b);
    return result;
}

const String& getEmptyString()
{
    // A function-local static built on first call, so returned references stay valid until exit.
    static const String empty;
    return empty;
}

const StringW& getEmptyStringW()
{
    static const StringW empty;
    return empty;
}
