/*
 * Tests name interning. CNameRegistry gives each distinct string the next identifier, counting
 * from 1 in order of first use. It maps the empty string to -1 without using an identifier, and it
 * returns an empty name for unknown identifiers. NameId works through the process-wide registry,
 * so equal text gives equal NameIds and fromId rebuilds a NameId from its number. As Map keys,
 * NameIds order by identifier, with the empty name (-1) last.
 */
#include "engine/core/NameId.h"
#include "engine/core/Map.h"

#include <gtest/gtest.h>

TEST(NameId, IdentifiersFollowTheOrderOfFirstUse)
{
    CNameRegistry registry;
    struct Case
    {
        const char* name;
        s32 id;
    };
    // Names differing by case or a trailing blank are different names.
    const Case cases[] = {{"Button", 1}, {"Scene", 2},  {"Button", 1}, {"", -1},
                          {"button", 3}, {"Scene ", 4}, {"Scene", 2},  {"\xE9t\xE9", 5}};
    for (const Case& c : cases)
        EXPECT_EQ(registry.intern(String(c.name)), c.id) << '"' << c.name << '"';
    // Repeats and the empty string used no identifier, so five distinct names end at 5.
    EXPECT_EQ(registry.getLastId(), 5);

    for (s32 id : {0, 1, -1})
        EXPECT_TRUE(CNameRegistry().getName(id).empty()) << "empty registry, id " << id;
    EXPECT_STREQ(registry.getName(1).c_str(), "Button");
    EXPECT_STREQ(registry.getName(4).c_str(), "Scene ");
    EXPECT_TRUE(registry.getName(-1).empty());
    EXPECT_TRUE(registry.getName(6).empty());
    EXPECT_TRUE(registry.getName(0).empty());
    EXPECT_TRUE(registry.getName(-7).empty());
    EXPECT_TRUE(registry.getName(INT32_MIN).empty());
}

TEST(NameId, ProcessRegistryRoundTrip)
{
    NameId empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(NameId(""), empty);
    EXPECT_TRUE(empty.getName().empty());

    NameId state("NameIdTest.Pressed");
    EXPECT_GT(state.getId(), 0);
    EXPECT_EQ(NameId(String("NameIdTest.Pressed")), state);
    EXPECT_STREQ(state.getName().c_str(), "NameIdTest.Pressed");
    EXPECT_NE(NameId("NameIdTest.Pressed "), state);
    EXPECT_EQ(NameId::fromId(state.getId()), state);
    EXPECT_TRUE(NameId::fromId(0x7FFFFFF0).getName().empty());
}

TEST(NameId, MapKeysOrderUnsignedWithTheEmptyNameLast)
{
    Map<NameId, int> map;
    map.insert(NameId(), 0);
    map.insert(NameId::fromId(2), 2);
    map.insert(NameId::fromId(1), 1);
    s32 order[3];
    int i = 0;
    for (auto it = map.getIterator(); it != map.end(); ++it)
        order[i++] = it.node->key.getId();
    ASSERT_EQ(i, 3);
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 2);
    // -1 sorts after 1 and 2, so the key order treats identifiers as unsigned.
    EXPECT_EQ(order[2], -1);
}

// Enough names to grow the lookup table and the text blocks several times: identifiers stay in
// order of first use and texts handed out earlier stay where they were.
TEST(NameId, ManyNamesKeepTheirIdentifiersAndTexts)
{
    CNameRegistry registry;
    // Keeps a reference to the first name's text; if interning does not return 1, the reference is
    // bound to the shared empty string, so the later check fails instead of reading a missing
    // entry.
    const String& first = registry.intern(String("n0")) == 1 ? registry.getName(1) : getEmptyString();
    constexpr s32 kCount = 5000;
    for (s32 i = 1; i < kCount; ++i)
    {
        String name("n");
        name.append(i);
        // Each new name takes the next identifier: "n1" gets 2, "n2" gets 3, and so on.
        ASSERT_EQ(registry.intern(name), i + 1);
    }
    // The reference still reads "n0" after thousands of inserts, so earlier texts did not move.
    EXPECT_STREQ(first.c_str(), "n0");
    for (s32 i = 0; i < kCount; i += 7)
    {
        String name("n");
        name.append(i);
        // Interning a known name again returns its original identifier.
        EXPECT_EQ(registry.intern(name), i + 1);
        EXPECT_EQ(registry.getName(i + 1), name);
    }
    EXPECT_EQ(registry.getLastId(), kCount);
    EXPECT_TRUE(registry.getName(kCount + 1).empty());
}
