/*
 * Each parser and formatter is written once as a template over the character type, and the narrow
 * and wide public functions below only forward to it. The parsers walk a pointer across the text
 * and write where they stopped through end. parseFloatText builds on parseFloatDigitsText for the
 * whole and fraction parts and on parseIntText for the exponent. Splitting goes through splitText
 * for both string widths, and splitNameList trims the pieces it gets from splitString.
 */
#include "engine/core/TextConversions.h"

#include <cfloat>
#include <cmath>

namespace
{

template <typename C> bool isDigit(C c)
{
    return c >= C('0') && c <= C('9');
}

template <typename C> int hexDigit(C c)
{
    if (c >= C('0') && c <= C('9'))
        return int(c - C('0'));
    if (c >= C('a') && c <= C('f'))
        return int(c - C('a')) + 10;
    if (c >= C('A') && c <= C('F'))
        return int(c - C('A')) + 10;
    return -1;
}

// The weight of the last of n fraction digits.
const f32 kFractionScale[17] = {0.0f,  1e-1f,  1e-2f,  1e-3f,  1e-4f,  1e-5f,  1e-6f,  1e-7f, 1e-8f,
                                1e-9f, 1e-10f, 1e-11f, 1e-12f, 1e-13f, 1e-14f, 1e-15f, 1e-16f};

template <typename C> s32 parseIntText(const C* text, const C** end)
{
    if (text == nullptr)
        return 0;
    const C* p = text;
    bool negative = *p == C('-');
    if (negative || *p == C('+'))
        ++p;
    // Accumulates in 64 bits, so a digit that takes the value past 2147483647 is caught before the
    // s32 conversion at the return.
    s64 value = 0;
    while (isDigit(*p))
    {
        value = value * 10 + (*p++ - C('0'));
        if (value > 2147483647)
        {
            value = 2147483647;
            break;
        }
    }
    if (end != nullptr)
        *end = p;
    // Only the magnitude was clamped, which is why "-2147483648" ends as -2147483647.
    return negative ? -s32(value) : s32(value);
}

template <typename C> f32 parseFloatDigitsText(const C* text, const C** end)
{
    if (text == nullptr)
        return 0.0f;
    const C* p = text;
    // Exact while the digits fit an unsigned 32-bit value, then single precision.
    u32 whole = 0;
    // The bound keeps whole * 10 + 9 within u32: 429496718 * 10 + 9 = 4294967189.
    while (isDigit(*p) && whole <= 429496718u)
        whole = whole * 10 + u32(*p++ - C('0'));
    f32 value = f32(whole);
    while (isDigit(*p))
    {
        // Later digits go through double so each step rounds to single precision once.
        value = f32(f64(value) * 10.0 + f64(*p++ - C('0')));
        if (value > FLT_MAX)
            break;
    }
    if (end != nullptr)
        *end = p;
    return value;
}

template <typename C> const C* parseFloatText(const C* text, f32& result)
{
    result = 0.0f;
    if (text == nullptr)
        return nullptr;
    const C* p = text;
    bool negative = *p == C('-');
    if (negative)
        ++p;
    f32 value = parseFloatDigitsText(p, &p);
    if (*p == C('.'))
    {
        const C* digits = ++p;
        u32 count = 0;
        while (isDigit(digits[count]))
            ++count;
        // Up to 16 digits fit the table: for "2.25", count 2 reads fraction 25 and adds 25 * 1e-2.
        if (count < sizeof(kFractionScale) / sizeof(kFractionScale[0]))
        {
            f32 fraction = parseFloatDigitsText(digits, &p);
            value += fraction * kFractionScale[p - digits];
        }
        else
        {
            // Past the scale table: weigh every digit in double precision, so no length of
            // fraction turns into an overflow.
            f64 fraction = 0.0;
            // Horner's rule from the last digit inward: ".25" gives (0 + 5) / 10 = 0.5, then (0.5
            // + 2) / 10 = 0.25.
            for (u32 i = count; i-- > 0;)
                fraction = (fraction + f64(digits[i] - C('0'))) / 10.0;
            value += f32(fraction);
            p = digits + count;
        }
    }
    if (*p == C('e') || *p == C('E'))
    {
        ++p;
        // parseIntText takes the exponent's optional sign itself.
        s32 exponent = parseIntText(p, &p);
        // A zero mantissa stays zero whatever the exponent, so pow is not evaluated.
        if (value != 0.0f)
        {
            f64 scaled = f64(value) * std::pow(10.0, f64(exponent));
            // An overflowed mantissa scaled to nothing: the true value is tiny.
            value = std::isnan(scaled) ? 0.0f : f32(scaled);
        }
    }
    result = negative ? -value : value;
    return p;
}

template <typename C> u32 parseHexText(const C* text, const C** end)
{
    if (text == nullptr)
        return 0;
    const C* p = text;
    u32 value = 0;
    for (int digit = hexDigit(*p); digit >= 0; digit = hexDigit(*p))
    {
        // Checking the top nibble before shifting lets leading zeros run to any length:
        // "000000001" reads 1, while "123456789" saturates after 0x12345678.
        if ((value & 0xF0000000u) != 0)
        {
            value = 0xFFFFFFFFu;
            break;
        }
        value = value << 4 | u32(digit);
        ++p;
    }
    if (end != nullptr)
        *end = p;
    return value;
}

template <typename C> void hex32Digits(u32 value, C (&out)[8])
{
    static const char digits[] = "0123456789abcdef";
    // Fills from the right, lowest nibble last: 0xFF gives "000000ff".
    for (int i = 7; i >= 0; --i, value >>= 4)
        out[i] = C(digits[value & 0xF]);
}

template <typename S> Array<S> splitText(const S& text, typename S::CharType separator)
{
    Array<S> pieces;
    u32 length = text.length();
    u32 start = 0;
    // Running i up to length itself emits the final piece, so "a,,b" gives "a", "", "b" and an
    // empty text gives one empty piece.
    for (u32 i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            pieces.append(text.subString(start, s32(i - start)));
            start = i + 1;
        }
    }
    return pieces;
}

} // namespace

s32 parseInt(const char* text, const char** end)
{
    return parseIntText(text, end);
}
s32 parseIntW(const wchar* text, const wchar** end)
{
    return parseIntText(text, end);
}

f32 parseFloatDigits(const char* text, const char** end)
{
    return parseFloatDigitsText(text, end);
}
f32 parseFloatDigitsW(const wchar* text, const wchar** end)
{
    return parseFloatDigitsText(text, end);
}

const char* parseFloat(const char* text, f32& value)
{
    return parseFloatText(text, value);
}
const wchar* parseFloatW(const wchar* text, f32& value)
{
    return parseFloatText(text, value);
}

u32 parseHex(const char* text, const char** end)
{
    return parseHexText(text, end);
}
u32 parseHexW(const wchar* text, const wchar** end)
{
    return parseHexText(text, end);
}

String formatHex32(u32 value)
{
    char digits[8];
    hex32Digits(value, digits);
    return String(digits, 8);
}

StringW formatHex32W(u32 value)
{
    wchar digits[8];
    hex32Digits(value, digits);
    return StringW(digits, 8);
}

StringW formatGroupedInteger(s32 value, wchar separator)
{
    // Values of at most three digits need no separator.
    if ((value >= -999 && value <= 999) || separator == 0)
        return StringW(value);
    // Negating in unsigned arithmetic keeps -2147483648 exact as 2147483648.
    String digits(value < 0 ? 0u - u32(value) : u32(value));
    StringW result;
    if (value < 0)
        result.append(u'-');
    u32 count = digits.length();
    for (u32 i = 0; i < count; ++i)
    {
        // A separator goes before each digit that leaves a multiple of three digits behind it: in
        // 1234567 (7 digits), before indexes 1 and 4, giving 1,234,567.
        if (i > 0 && (count - i) % 3 == 0)
            result.append(separator);
        result.append(wchar(digits[i]));
    }
    return result;
}

Array<String> splitString(const String& text, char separator)
{
    return splitText(text, separator);
}

Array<StringW> splitString(const StringW& text, wchar separator)
{
    return splitText(text, separator);
}

Array<NameId> splitNameList(const String& text, bool skipEmpty)
{
    Array<NameId> names;
    // Unlike splitString, which would return one empty piece, an empty text gives no names even
    // when skipEmpty is false.
    if (text.empty())
        return names;
    for (String& piece : splitString(text, ';'))
    {
        // The piece is a reference into the temporary array from splitString, so it is trimmed in
        // place before becoming a NameId.
        piece.trim();
        if (skipEmpty && piece.empty())
            continue;
        names.append(NameId(piece));
    }
    return names;
}
