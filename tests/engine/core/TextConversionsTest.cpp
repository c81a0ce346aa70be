/*
 * Tests the text parsing, formatting and splitting helpers, mostly as tables of input, expected
 * value and the number of characters consumed. Each parser case runs twice, once on the narrow
 * text and once on a StringW built from the same text, so both variants must agree on the value
 * and on where they stop. Long inputs are built with repeat, and wide results are turned back into
 * narrow text with narrowOf before they are compared.
 */
#include "NarrowText.h"

#include "engine/core/TextConversions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace
{
// Concatenates piece times times; a times of zero or less gives an empty string.
std::string repeat(const char* piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}
} // namespace

TEST(TextConversions, ParseInt)
{
    // consumed is the expected distance from the start of text to the end pointer the parser
    // reports.
    struct Case
    {
        std::string text;
        s32 value;
        long consumed;
    };
    // The cases show the rules: an optional plus sign is accepted, leading blanks are not ("5"
    // with a space before it consumes nothing), a lone "-" consumes one character and yields 0,
    // and values past the s32 range saturate, e.g. "99999999999" gives 2147483647 after 10 digits
    // and "-2147483648" gives -2147483647.
    const Case cases[] = {
        {"+12x", 12, 3},
        {"99999999999", 2147483647, 10},
        {"2147483647", 2147483647, 10},
        {"2147483648", 2147483647, 10},
        {"-2147483648", -2147483647, 11},
        {"-42;", -42, 3},
        {"007", 7, 3},
        {"", 0, 0},
        {" 5", 0, 0},
        {"abc", 0, 0},
        {"-", 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        EXPECT_EQ(parseInt(c.text.c_str(), &end), c.value);
        EXPECT_EQ(end - c.text.c_str(), c.consumed);
        // The wide copy holds the same characters, so the consumed count in characters is the same
        // for both.
        StringW wide(c.text.c_str());
        const wchar* wideEnd = nullptr;
        EXPECT_EQ(parseIntW(wide.c_str(), &wideEnd), c.value);
        EXPECT_EQ(wideEnd - wide.c_str(), c.consumed);
    }
    // With a null input the parser returns 0 and leaves the end pointer as it was, so it still
    // points at "x".
    const char* untouched = "x";
    EXPECT_EQ(parseInt(nullptr, &untouched), 0);
    EXPECT_STREQ(untouched, "x");
    // The end pointer argument may be left out.
    EXPECT_EQ(parseInt("17"), 17);
}

TEST(TextConversions, ParseFloat)
{
    struct Case
    {
        std::string text;
        f32 value;
        long consumed;
    };
    // Unlike parseInt, a leading plus consumes nothing. A bare "e" after the digits is consumed
    // without changing the value ("1e" gives 1 after 2 characters). Digits beyond float precision
    // round to the nearest float ("16777217" gives 16777216). A huge exponent such as 2147483647
    // gives infinity instead of wrapping. In the 36-character case the 1 sits at the 31st decimal
    // place, and e31 scales it back to 1.
    const Case cases[] = {
        {"-1.5e2", -150.0f, 6},
        {"1e", 1.0f, 2},
        {"+1", 0.0f, 0},
        {"5.", 5.0f, 2},
        {".5", 0.5f, 2},
        {"0.25", 0.25f, 4},
        {"3.5E-1", 0.35f, 6},
        {"1.5e+3x", 1500.0f, 6},
        {"12abc", 12.0f, 2},
        {" 1", 0.0f, 0},
        {"-", 0.0f, 1},
        {"16777217", 16777216.0f, 8},
        {"4294967295", 4294967296.0f, 10},
        {"0.1234567890123456", 0.12345679f, 18},
        // Fractions longer than 16 digits: every digit is read and weighed.
        {"0.12345678901234567890", 0.12345679f, 22},
        {"0." + repeat("0", 30) + "1e31", 1.0f, 36},
        {"." + repeat("9", 60), 1.0f, 61},
        {"1e39", INFINITY, 4},
        {"-1e39", -INFINITY, 5},
        {"1e-46", 0.0f, 5},
        {"0e999999", 0.0f, 8},
        {"2e2147483647", INFINITY, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Starting at 123 shows that the parser overwrites value even when it consumes nothing, as
        // with "+1", which leaves 0.
        f32 value = 123.0f;
        const char* end = parseFloat(c.text.c_str(), value);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(end - c.text.c_str(), c.consumed);
        StringW wide(c.text.c_str());
        f32 wideValue = 123.0f;
        const wchar* wideEnd = parseFloatW(wide.c_str(), wideValue);
        EXPECT_FLOAT_EQ(wideValue, c.value);
        EXPECT_EQ(wideEnd - wide.c_str(), c.consumed);
    }
    f32 value = 9.0f;
    // A null input returns a null end and still sets value to 0.
    EXPECT_EQ(parseFloat(nullptr, value), nullptr);
    EXPECT_EQ(value, 0.0f);
}

TEST(TextConversions, ParseFloatDigitsOverflow)
{
    // 1 and 39 zeros exceed the largest float: reading stops after that digit.
    std::string text = "1" + repeat("0", 49);
    const char* end = nullptr;
    EXPECT_TRUE(std::isinf(parseFloatDigits(text.c_str(), &end)));
    EXPECT_EQ(end - text.c_str(), 40);

    // 34 followed by 37 zeros is 3.4e38, just below the largest float, so all 39 digits are read.
    std::string below = "34" + repeat("0", 37);
    EXPECT_FLOAT_EQ(parseFloatDigits(below.c_str(), &end), 3.4e38f);
    EXPECT_EQ(end - below.c_str(), 39);
    // parseFloatDigits takes no sign: "-1" consumes nothing and gives 0.
    EXPECT_FLOAT_EQ(parseFloatDigits("-1", &end), 0.0f);
    // The end pointer may be null, and the result must equal the literal's own float rounding
    // exactly.
    EXPECT_EQ(parseFloatDigitsW(u"429496718", nullptr), 429496718.0f);
}

TEST(TextConversions, ParseHex)
{
    struct Case
    {
        const char* text;
        u32 value;
        long consumed;
    };
    // Reading stops before a digit that would overflow 32 bits: "123456789" stops after 0x12345678
    // and reports 0xFFFFFFFF, while leading zeros never overflow, so "000000001" is read to its
    // end. No "0x" prefix is accepted: "0x10" stops after the 0.
    const Case cases[] = {
        {"ff00ff00", 0xFF00FF00u, 8},
        {"DeadBeef", 0xDEADBEEFu, 8},
        {"123456789", 0xFFFFFFFFu, 8},
        {"000000001", 1, 9},
        {"FFx", 0xFF, 2},
        {"0x10", 0, 1},
        {"", 0, 0},
        {"g", 0, 0},
        {" a", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        EXPECT_EQ(parseHex(c.text, &end), c.value);
        EXPECT_EQ(end - c.text, c.consumed);
        StringW wide(c.text);
        const wchar* wideEnd = nullptr;
        EXPECT_EQ(parseHexW(wide.c_str(), &wideEnd), c.value);
        EXPECT_EQ(wideEnd - wide.c_str(), c.consumed);
    }
    // Full-width letters are no hexadecimal digits.
    const wchar fullWidth[] = {0xFF21, 0};
    EXPECT_EQ(parseHexW(fullWidth), 0u);
}

TEST(TextConversions, FormatHexAndGroupedIntegers)
{
    // formatHex32 always writes eight lowercase digits padded with zeros, and parseHex reads its
    // output back to the same value.
    const std::pair<u32, const char*> hex[] = {
        {0, "00000000"}, {0xABC, "00000abc"}, {0xFF00FF00u, "ff00ff00"}};
    for (const auto& [value, text] : hex)
    {
        EXPECT_STREQ(formatHex32(value).c_str(), text);
        EXPECT_EQ(narrowOf(formatHex32W(value)), text);
        EXPECT_EQ(parseHex(formatHex32(value).c_str()), value);
    }

    struct Case
    {
        s32 value;
        wchar separator;
        const char* text;
    };
    // A separator of 0 turns grouping off. INT_MIN must print all its digits with the sign, so
    // negating it may not overflow.
    const Case cases[] = {
        {999, u',', "999"},
        {-999, u',', "-999"},
        {1000, u',', "1,000"},
        {-1000, u',', "-1,000"},
        {1234567, u',', "1,234,567"},
        {-1234567, u' ', "-1 234 567"},
        {123456, 0, "123456"},
        {100000, u'.', "100.000"},
        {INT_MIN, u',', "-2,147,483,648"},
        {INT_MAX, u',', "2,147,483,647"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrowOf(formatGroupedInteger(c.value, c.separator)), c.text) << c.value;
}

TEST(TextConversions, SplitString)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> pieces;
    };
    // Empty pieces are kept, an empty text gives one empty piece, and spaces around pieces stay in
    // them.
    const Case cases[] = {
        {"a,,b,", {"a", "", "b", ""}}, {"", {""}}, {"abc", {"abc"}}, {",", {"", ""}},
        {" x , y", {" x ", " y"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Each overload takes a separator of its own character width.
        Array<String> narrow = splitString(String(c.text), ',');
        Array<StringW> wide = splitString(StringW(c.text), u',');
        ASSERT_EQ(narrow.getSize(), c.pieces.size());
        ASSERT_EQ(wide.getSize(), c.pieces.size());
        for (u32 i = 0; i < narrow.getSize(); ++i)
        {
            EXPECT_EQ(narrow[i].c_str(), c.pieces[i]);
            EXPECT_EQ(narrowOf(wide[i]), c.pieces[i]);
        }
    }
}

TEST(TextConversions, SplitNameList)
{
    const NameId a("SplitNameList.A");
    const NameId b("SplitNameList.B");
    // A default NameId is the empty name that empty list entries turn into.
    const NameId empty;
    struct Case
    {
        const char* text;
        bool skipEmpty;
        std::vector<NameId> names;
    };
    // splitNameList trims spaces, tabs, CR and LF around each name. It keeps empty entries as
    // empty NameIds unless skipEmpty is set, and it keeps duplicates. Unlike splitString, an empty
    // text gives no entries at all.
    const Case cases[] = {
        {" SplitNameList.A ; ;SplitNameList.B", false, {a, empty, b}},
        {" SplitNameList.A ; ;SplitNameList.B", true, {a, b}},
        {"SplitNameList.B;SplitNameList.B", true, {b, b}},
        {"", false, {}},
        {";", false, {empty, empty}},
        {";", true, {}},
        {"\tSplitNameList.A\r\n", true, {a}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" skipEmpty " << c.skipEmpty);
        Array<NameId> names = splitNameList(String(c.text), c.skipEmpty);
        ASSERT_EQ(names.getSize(), c.names.size());
        for (u32 i = 0; i < names.getSize(); ++i)
            EXPECT_EQ(names[i], c.names[i]) << i;
    }
}
