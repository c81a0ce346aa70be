/*
 * Tests String and StringW, which keep short text inside the object and move to a heap block once
 * the text outgrows that buffer. The cases check capacity and storage kind after construction,
 * assignment, moves and appends, along with growth sizes, narrow and wide conversion, ordering,
 * number text, trimming, substrings, editing and searches. Wide results are compared through
 * narrowOf. getUsed counts the terminating zero, so it is always one more than the length in these
 * cases.
 */
#include "NarrowText.h"

#include "engine/core/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>

TEST(String, StorageStaysInlineUntilTheTextOutgrowsIt)
{
    struct Case
    {
        u32 length;
        bool wide;
        bool isInline;
        u32 capacity;
    };
    // Inline capacity is 16 narrow or 8 wide units, terminator included. Past that, the heap block
    // is sized exactly: 16 characters need 17 units and 8 wide units need 9.
    const Case cases[] = {
        {0, false, true, 16}, {15, false, true, 16}, {16, false, false, 17}, {40, false, false, 41},
        {0, true, true, 8},   {7, true, true, 8},    {8, true, false, 9},    {20, true, false, 21},
    };
    for (const Case& c : cases)
    {
        std::string text(c.length, 'x');
        SCOPED_TRACE(testing::Message() << "length " << c.length << (c.wide ? " wide" : " narrow"));
        if (c.wide)
        {
            StringW s(text.c_str());
            EXPECT_EQ(s.isInline(), c.isInline);
            EXPECT_EQ(s.getCapacity(), c.capacity);
            EXPECT_EQ(s.getUsed(), c.length + 1);
            // The wide case checks its terminator by index, since it is not compared with strcmp.
            EXPECT_EQ(s[c.length], 0);
        }
        else
        {
            String s(text.c_str());
            EXPECT_EQ(s.isInline(), c.isInline);
            EXPECT_EQ(s.getCapacity(), c.capacity);
            EXPECT_EQ(s.getUsed(), c.length + 1);
            EXPECT_STREQ(s.c_str(), text.c_str());
        }
    }
}

TEST(String, HeapBlockIsKeptAndNeverMovesBackInline)
{
    // 24 characters plus the terminator give a heap block of 25.
    String s("a text of twenty-four ch");
    ASSERT_EQ(s.getCapacity(), 25u);
    s = "short";
    EXPECT_FALSE(s.isInline());
    EXPECT_EQ(s.getCapacity(), 25u);
    EXPECT_STREQ(s.c_str(), "short");

    // assign(nullptr) leaves empty text with used 1, just the terminator, in the same block.
    s.assign(nullptr);
    EXPECT_FALSE(s.isInline());
    EXPECT_EQ(s.getCapacity(), 25u);
    EXPECT_EQ(s.getUsed(), 1u);
    EXPECT_STREQ(s.c_str(), "");

    // A shrinking reserve is refused rather than cutting the text or going back inline.
    s = "twelve chars";
    s.reserve(4);
    EXPECT_EQ(s.getCapacity(), 25u);
    EXPECT_STREQ(s.c_str(), "twelve chars");

    // Copies get storage of their own sized to the text, not to the source's block.
    String copy(s);
    // 12 characters fit the 16-unit inline buffer, so the copy is inline.
    EXPECT_TRUE(copy.isInline());
    EXPECT_STREQ(copy.c_str(), "twelve chars");
}

// A move takes a heap block as it is and copies inline text; the source is left empty and inline.
template <typename S> void checkMoves(const typename S::CharType* shortText, const typename S::CharType* longText)
{
    // For heap text the move must hand over the pointer itself, which is checked by comparing
    // c_str addresses.
    S heap(longText);
    const auto* block = heap.c_str();
    S moved(std::move(heap));
    EXPECT_EQ(moved.c_str(), block);
    EXPECT_TRUE(moved == S(longText));
    EXPECT_TRUE(heap.isInline());
    EXPECT_TRUE(heap.empty());

    // Short text is copied into the new object's inline buffer, so only the contents are compared.
    S small(shortText);
    S movedSmall(std::move(small));
    EXPECT_TRUE(movedSmall.isInline());
    EXPECT_TRUE(movedSmall == S(shortText));
    EXPECT_TRUE(small.empty());

    // Assignment: a heap target gives its block up for the source's; inline text is copied into
    // whatever storage the target has, which it keeps.
    S target(longText);
    target = std::move(movedSmall);
    EXPECT_FALSE(target.isInline());
    EXPECT_TRUE(target == S(shortText));
    EXPECT_TRUE(movedSmall.empty());
    // A heap source moved into the target leaves the target holding the source's block, so c_str
    // equals the saved pointer.
    target = std::move(moved);
    EXPECT_EQ(target.c_str(), block);
    EXPECT_TRUE(moved.isInline() && moved.empty());
    S& self = target;
    // Self-move assignment must leave the text intact.
    target = std::move(self);
    EXPECT_TRUE(target == S(longText));
    // A moved-from string is usable again.
    moved.append(longText);
    EXPECT_TRUE(moved == S(longText));
}

TEST(String, MovesTakeTheHeapBlockAndLeaveTheSourceEmpty)
{
    // The long texts are 24 units, past both inline limits; the short ones fit either.
    checkMoves<String>("short", "a text of twenty-four ch");
    checkMoves<StringW>(u"short", u"a text longer than eight");
}

TEST(String, AssignAndAppendFromOwnStorage)
{
    String s("0123456789abcdefghij");
    const char* own = s.c_str();
    // Assigning a string its own c_str keeps the same block and text.
    s.assign(own);
    EXPECT_EQ(s.c_str(), own);
    EXPECT_STREQ(s.c_str(), "0123456789abcdefghij");

    // Text inside the string's own block, assigned while the block grows and while it does not.
    String t("abcdefghijklmnopqrstuvwxyz");
    // The source range lies in the block being written: offset 3, length 5 gives defgh, and then
    // the first 2 of that give de.
    t.assign(t.c_str() + 3, 5);
    EXPECT_STREQ(t.c_str(), "defgh");
    t.assign(t.c_str(), 2);
    EXPECT_STREQ(t.c_str(), "de");

    // Appending a string to itself reads the old block after the new one is made.
    String h("heap string of 20 ch");
    // 20 + 20 characters need 41 units, reserved exactly.
    h.append(h);
    EXPECT_STREQ(h.c_str(), "heap string of 20 chheap string of 20 ch");
    EXPECT_EQ(h.getCapacity(), 41u);
    StringW w(u"wide text longer than eight");
    // From index 5, 4 units are "text", appended to the 27 already there for a length of 31.
    w.appendSubstring(w, 5, 4);
    EXPECT_EQ(narrowOf(w), "wide text longer than eighttext");
}

TEST(String, GrowthRules)
{
    // Bulk appends reserve exactly; single characters double.
    String s("0123456789");
    // 10 + 10 characters plus the terminator is exactly 21.
    s.append("abcdefghij");
    EXPECT_EQ(s.getCapacity(), 21u);

    String full("0123456789abcde");
    ASSERT_EQ(full.getUsed(), 16u);
    // A single character added to a full 16-unit inline buffer grows it to twice plus one: 33.
    full.append('!');
    EXPECT_EQ(full.getCapacity(), 33u);
    EXPECT_STREQ(full.c_str(), "0123456789abcde!");

    String grown;
    // Each single-character growth gives twice the old capacity plus one: 16, 33, 67, 135. 100
    // characters need 101, which 135 covers.
    const u32 expected[] = {16, 33, 67, 135};
    u32 step = 0;
    for (int i = 0; i < 100; ++i)
    {
        grown.append(char('a' + i % 26));
        if (grown.getCapacity() != expected[step])
            ++step;
        ASSERT_LT(step, 4u);
        EXPECT_EQ(grown.getCapacity(), expected[step]);
    }
    EXPECT_EQ(grown.length(), 100u);

    StringW w(u"1234567");
    // The wide inline buffer of 8 is full, so the insert grows it by the same rule to 17.
    w.insert(u'0', 0);
    EXPECT_EQ(w.getCapacity(), 17u);
    EXPECT_EQ(narrowOf(w), "01234567");
}

TEST(String, WideningIsSignedAndNarrowingKeepsTheLowByte)
{
    struct Case
    {
        unsigned char narrow;
        wchar wide;
    };
    // Widening sign-extends, so 0x80 becomes 0xFF80. Narrowing keeps the low byte, so the round
    // trip returns the original byte.
    const Case cases[] = {{0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0xFF80}, {0xE9, 0xFFE9}, {0xFF, 0xFFFF}};
    for (const Case& c : cases)
    {
        const char text[] = {char(c.narrow), 0};
        StringW w(text);
        EXPECT_EQ(w[0], c.wide) << int(c.narrow);
        String back;
        back = w.c_str();
        EXPECT_EQ((unsigned char)back[0], c.narrow);
    }

    const wchar unicode[] = {0x1234, 0x00E9, 0x0141, 0};
    String narrowed(unicode);
    // Narrowing keeps only the low byte: 0x1234 gives 0x34 and 0x0141 gives 0x41.
    EXPECT_EQ((unsigned char)narrowed[0], 0x34);
    EXPECT_EQ((unsigned char)narrowed[1], 0xE9);
    EXPECT_EQ((unsigned char)narrowed[2], 0x41);

    // Every byte survives widening and narrowing.
    char all[256];
    // Bytes 1 to 255 are used; zero is left out because it would end the text.
    for (int i = 1; i < 256; ++i)
        all[i - 1] = char(i);
    all[255] = 0;
    String round(StringW(all).c_str());
    EXPECT_STREQ(round.c_str(), all);

    // Narrow text joined to a wide string is widened with the same sign extension.
    StringW joined = StringW(u"a") + "\xE9";
    EXPECT_EQ(joined[1], 0xFFE9);
}

TEST(String, Ordering)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool less;
    };
    // Narrow comparison puts 0xE9 before 'a', as a signed char would, and a prefix sorts before
    // the longer string.
    const Case cases[] = {
        {"abc", "abd", true}, {"abd", "abc", false}, {"ab", "abc", true},
        {"abc", "ab", false}, {"", "a", true},       {"a", "", false},
        {"a", "a", false},    {"\xE9", "a", true},   {"b", "ab", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(String(c.a) < String(c.b), c.less) << c.a << " < " << c.b;
        EXPECT_EQ(String(c.a) == String(c.b), std::string(c.a) == c.b);
    }
    // Wide characters compare unsigned: U+00E9 comes after a.
    const wchar eAcute[] = {0x00E9, 0};
    EXPECT_FALSE(StringW(eAcute) < StringW(u"a"));
    EXPECT_TRUE(StringW(u"a") < StringW(eAcute));

    // equals(nullptr) returns false.
    EXPECT_FALSE(String("abc").equals(nullptr));
    EXPECT_TRUE(String("abc").equals("abc"));
    EXPECT_FALSE(String("abc").equals("ab"));
    EXPECT_TRUE(String("abc") == "abc");
    EXPECT_TRUE(String("abc") != String("abC"));
}

TEST(String, NumberText)
{
    struct IntCase
    {
        int value;
        const char* text;
    };
    // INT_MIN is included because its magnitude does not fit an int.
    const IntCase ints[] = {
        {0, "0"}, {7, "7"}, {-1, "-1"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const IntCase& c : ints)
    {
        EXPECT_STREQ(String(c.value).c_str(), c.text);
        EXPECT_EQ(narrowOf(StringW(c.value)), c.text);
    }
    EXPECT_STREQ(String(0u).c_str(), "0");
    EXPECT_STREQ(String(4294967295u).c_str(), "4294967295");

    struct FloatCase
    {
        float value;
        const char* text;
    };
    // Float text has up to six decimals with trailing zeros removed: 1e-7 rounds to 0 and 1/3
    // gives 0.333333. 123.456f is stored just above 123.456, so all six decimals stay.
    const FloatCase floats[] = {
        {2.0f, "2"},
        {0.1f, "0.1"},
        {1e-7f, "0"},
        {-0.5f, "-0.5"},
        {1.5f, "1.5"},
        {100.0f, "100"},
        {0.0f, "0"},
        {-0.25f, "-0.25"},
        {1.0f / 3, "0.333333"},
        {1e10f, "10000000000"},
        {123.456f, "123.456001"},
    };
    for (const FloatCase& c : floats)
    {
        EXPECT_STREQ(String(c.value).c_str(), c.text) << c.value;
        EXPECT_EQ(narrowOf(StringW(c.value)), c.text);
    }

    String joined("x=");
    // append returns the string, so calls chain, and each overload formats its argument as the
    // constructors do.
    joined.append(-12).append(';').append(3u).append(';').append(2.5f);
    EXPECT_STREQ(joined.c_str(), "x=-12;3;2.5");
}

TEST(String, TrimAndSubString)
{
    struct TrimCase
    {
        const char* text;
        const char* trimmed;
    };
    // Space, tab, newline and carriage return are removed from both ends, so all-whitespace text
    // becomes empty.
    const TrimCase trims[] = {{" \t\n\r", ""}, {"  a b  ", "a b"}, {"a", "a"}, {"", ""}, {"\tx\r\n", "x"}};
    for (const TrimCase& c : trims)
    {
        String s(c.text);
        s.trim();
        EXPECT_STREQ(s.c_str(), c.trimmed) << '"' << c.text << '"';
        StringW w(c.text);
        w.trim();
        EXPECT_EQ(narrowOf(w), c.trimmed);
    }

    struct SubCase
    {
        u32 start;
        s32 length;
        const char* result;
    };
    // A length past the end is clamped. A start at or past the end, a zero length or a negative
    // length gives empty text.
    const SubCase subs[] = {{0, 3, "abc"}, {2, 2, "cd"}, {3, 100, "def"}, {6, 1, ""},
                            {2, 0, ""},    {2, -1, ""},  {9, 2, ""}};
    String text("abcdef");
    for (const SubCase& c : subs)
    {
        EXPECT_STREQ(text.subString(c.start, c.length).c_str(), c.result) << c.start << "," << c.length;
        EXPECT_EQ(narrowOf(StringW("abcdef").subString(c.start, c.length)), c.result);
    }
}

TEST(String, WideEditing)
{
    StringW w(u"Hello");
    // Inserting at index 5, the length, appends; inserting at index 0 prepends.
    w.insert(u'!', 5);
    w.insert(u'>', 0);
    EXPECT_EQ(narrowOf(w), ">Hello!");
    w.eraseAt(0);
    // erase(1, 2) takes 'e' and 'l' out of "Hello!", leaving "Hlo!".
    w.erase(1, 2);
    EXPECT_EQ(narrowOf(w), "Hlo!");
    // A length of 100 is clamped to the end.
    w.erase(2, 100);
    EXPECT_EQ(narrowOf(w), "Hl");
    EXPECT_EQ(w.getUsed(), 3u);
    // Out-of-range indices leave the text alone.
    w.insert(u'x', 9);
    w.eraseAt(2);
    w.erase(5, 1);
    EXPECT_EQ(narrowOf(w), "Hl");

    StringW mixed(u"MiXeD 123 \u00C9");
    mixed.toLower();
    // toLower changes only the ASCII letters; U+00C9 stays as it is.
    EXPECT_EQ(mixed, StringW(u"mixed 123 \u00C9"));
}

TEST(String, WideSearches)
{
    StringW path(u"data/levels/one.xml");
    EXPECT_EQ(path.findFirst(u'/'), 4);
    EXPECT_EQ(path.findFirst(u'#'), -1);
    // Searching for the zero unit finds the terminator at index 19.
    EXPECT_EQ(path.findFirst(wchar(0)), 19);
    EXPECT_EQ(path.findFirst("levels"), 5);
    EXPECT_EQ(path.findFirst("xml"), 16);
    EXPECT_EQ(path.findFirst("xmlx"), -1);
    // Empty or null search text returns -1, as does a needle longer than the string.
    EXPECT_EQ(path.findFirst(""), -1);
    EXPECT_EQ(path.findFirst((const char*)nullptr), -1);
    EXPECT_EQ(StringW(u"ab").findFirst("abc"), -1);
    // Narrow search text is widened with the same sign extension, so the 0xE9 bytes match.
    EXPECT_EQ(StringW("\xE9t\xE9").findFirst("t\xE9"), 1);

    EXPECT_EQ(path.findLast(u'/'), 11);
    // The second argument is the highest index searched. From 10 the last '/' is at 4, from 3
    // there is none, and 100 is clamped, which finds the terminator at 19.
    EXPECT_EQ(path.findLast(u'/', 10), 4);
    EXPECT_EQ(path.findLast(u'/', 3), -1);
    EXPECT_EQ(path.findLast(wchar(0), 100), 19);
    EXPECT_EQ(path.findLast(u'd', 0), 0);

    const wchar separators[] = {u'/', u'\\'};
    // Any unit in the given array of count units matches.
    EXPECT_EQ(path.findLastOf(separators, 2), 11);
    EXPECT_EQ(StringW(u"a\\b/c\\d").findLastOf(separators, 2), 5);
    EXPECT_EQ(StringW(u"abc").findLastOf(separators, 2), -1);
    EXPECT_EQ(path.findLastOf(nullptr, 2), -1);

    // Units listed in the first count characters of the set are skipped from the start index; the
    // first unit not in " \t" is 'x' at 3.
    EXPECT_EQ(StringW(u"  \tx ").findFirstNotOf(" \t", 2), 3);
    EXPECT_EQ(StringW(u" \t ").findFirstNotOf(" \t", 2), -1);
    EXPECT_EQ(StringW().findFirstNotOf(" ", 1), -1);
}

TEST(String, Joining)
{
    String a("left ");
    EXPECT_STREQ((a + String("right")).c_str(), "left right");
    EXPECT_STREQ((a + "right").c_str(), "left right");
    EXPECT_STREQ(("pre " + a).c_str(), "pre left ");
    // A null right operand adds nothing.
    EXPECT_STREQ((a + (const char*)nullptr).c_str(), "left ");

    StringW w(u"w");
    EXPECT_EQ(narrowOf(w + StringW(u"x")), "wx");
    EXPECT_EQ(narrowOf(w + u"yz"), "wyz");
    EXPECT_EQ(narrowOf(u"v" + w), "vw");
    EXPECT_EQ(narrowOf(w + "n"), "wn");

    String longer = String("0123456789") + "0123456789";
    // Joining reserves exactly: 21 units for 20 characters.
    EXPECT_EQ(longer.getCapacity(), 21u);

    EXPECT_TRUE(getEmptyString().empty());
    // getEmptyString returns the same object on every call.
    EXPECT_EQ(&getEmptyString(), &getEmptyString());
    EXPECT_TRUE(getEmptyStringW().empty());
}
