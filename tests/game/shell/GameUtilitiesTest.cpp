// The shared names and helpers: display times, quest tools, caps, count maps and the two-integer
// reader of configuration texts.
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeState.h"
#include "game/shell/GameNames.h"
#include "game/shell/GameUtilities.h"

#include <gtest/gtest.h>

#include <limits>

TEST(GameNamesTest, NamesAreInternedBeforeMainInTableOrder)
{
    // Interned in one pass at start-up: each name follows the one before it.
    EXPECT_EQ(GameNames::ButtonMissed.getId(), GameNames::TutorialWindow.getId() + 1);
    EXPECT_EQ(GameNames::TutorialWindowQuest.getId(), GameNames::SoundVolumeChange.getId() + 1);
    EXPECT_EQ(GameNames::Player1.getId(), GameNames::ButtonReset.getId() + 1);
    EXPECT_EQ(NameId("TutorialWindow"), GameNames::TutorialWindow);
    EXPECT_STREQ(GameNames::QuestGardenScissors.getName().c_str(), "QuestGardenScissors");
    EXPECT_TRUE(GameNames::Value == u"Value");
}

TEST(GameUtilitiesTest, TextDisplayTimeGrowsBySecondsOfTwelveCharacters)
{
    // Beyond some 25.8 million characters the time is the longest an int holds.
    constexpr s32 kLongest = std::numeric_limits<s32>::max();
    // The time is count / 12 seconds, rounded down, with a floor of 4000 ms. For 59, 59 / 12 = 4
    // gives 4000, and for 72 the result is 6 × 1000. For 25769807 the division gives 2147483,
    // which is 2147483000 ms. For 25769808 it gives 2147484, whose 2147484000 ms would pass the
    // s32 maximum, so the result is clamped to it.
    const std::pair<s32, s32> cases[] = {{0, 4000},          {59, 4000},       {60, 5000},
                                         {71, 5000},         {72, 6000},       {120, 10000},
                                         {25769807, 2147483000}, {25769808, kLongest}, {kLongest, kLongest}};
    for (auto [count, ms] : cases)
        EXPECT_EQ(textDisplayTime(count), ms) << count;
}

TEST(GameUtilitiesTest, QuestToolsAndResourceCaps)
{
    EXPECT_TRUE(isQuestToolItem(GameNames::QuestAxe));
    EXPECT_TRUE(isQuestToolItem(NameId("QuestGardenScissors")));
    EXPECT_FALSE(isQuestToolItem(GameNames::Gold));
    // An empty name is not a quest tool.
    EXPECT_FALSE(isQuestToolItem(NameId()));

    const Map<NameId, s32>& caps = resourceLimits();
    // Exactly four resources are capped, and Money is not among them.
    EXPECT_EQ(caps.getSize(), 4u);
    EXPECT_EQ(caps.findValue(GameNames::Gold), 9999999);
    EXPECT_EQ(caps.findValue(GameNames::Materials), 99999);
    EXPECT_EQ(caps.findValue(GameNames::Crystal), 9999);
    EXPECT_EQ(caps.findValue(GameNames::Food), 9999);
    EXPECT_FALSE(caps.contains(GameNames::Money));
}

TEST(GameUtilitiesTest, SumPositiveCountsSkipsZeroAndNegative)
{
    Map<NameId, s32> counts;
    counts.insert(GameNames::Gold, 5);
    counts.insert(GameNames::Stone, 0);
    counts.insert(GameNames::Food, -3);
    counts.insert(GameNames::Money, 7);
    // Only 5 and 7 count, giving 12. The 0 and the -3 are skipped, and an empty map sums to 0.
    EXPECT_EQ(sumPositiveCounts(counts), 12);
    EXPECT_EQ(sumPositiveCounts(Map<NameId, s32>()), 0);
}

namespace
{
// Records the states its children are asked to enter.
class StateProbe : public BaseNode
{
public:
    StateProbe() : BaseNode(ContentRef(), nullptr, nullptr) {}
    // The override records each state name and depth instead of passing them on. It also requires
    // that no fallback is given.
    void setStateRecursive(NameId name, StateFallback fallback, s32 depth) override
    {
        states.push_back(name.getName().c_str());
        depths.push_back(depth);
        EXPECT_EQ(fallback, nullptr);
    }
    std::vector<std::string> states;
    std::vector<s32> depths;
};
} // namespace

TEST(GameUtilitiesTest, SetStatesForCountsNamesStatesAfterPositiveCounts)
{
    RefPtr<StateProbe> node(new StateProbe());
    Map<NameId, s32> counts;
    counts.insert(GameNames::Gold, 2);
    counts.insert(GameNames::Stone, 0);
    // A count above zero gives the key's name followed by the suffix, so Gold with 2 gives
    // "GoldAnim" at depth 1. Stone with 0 is skipped.
    setStatesForCounts(node.get(), counts, GameNames::Anim);
    ASSERT_EQ(node->states.size(), 1u);
    EXPECT_EQ(node->states[0], "GoldAnim");
    EXPECT_EQ(node->depths[0], 1);

    counts.insert(GameNames::Food, 1);
    // With an empty suffix, the bare names are sent, and both Gold and Food pass.
    setStatesForCounts(node.get(), counts, NameId());
    ASSERT_EQ(node->states.size(), 3u);
    // Key order: the order in which the names were interned.
    EXPECT_EQ(node->states[1], "Gold");
    EXPECT_EQ(node->states[2], "Food");

    // A null node is expected to return without a crash.
    setStatesForCounts(nullptr, counts, NameId());
}

TEST(GameUtilitiesTest, ParseIntRangeReadsTwoSignedNumbers)
{
    struct Case
    {
        const char16_t* text;
        s32 first;
        s32 second;
    } cases[] = {
        {u"", 0, 0},        {u"5", 5, 0},          {u"5-10", 5, -10},  {u"5..10", 5, 10},
        {u"-5 10", -5, 10}, {u"+5;+7", 5, 7},      {u"10,20,30", 10, 20}, {u"abc", 0, 0},
        {u"- 3", 0, 3},     {u"x-", 0, 0},         {u"7 ;", 7, 0},
    };
    for (const Case& c : cases)
    {
        IntPair pair = parseIntRange(c.text);
        EXPECT_EQ(pair.first, c.first) << String(c.text).c_str();
        EXPECT_EQ(pair.second, c.second) << String(c.text).c_str();
    }
    // A null text gives zeros, the same as an empty one.
    EXPECT_EQ(parseIntRange(nullptr).first, 0);
}

TEST(GameUtilitiesTest, FormatLocalTimeUsesTheGivenPattern)
{
    // A null pattern gives an empty string.
    EXPECT_TRUE(formatLocalTime(nullptr).empty());
    StringW stamp = formatLocalTime("-%Y%m%d-%H%M%S");
    // The pattern gives '-', eight date digits, '-' and six time digits, which is 16 characters
    // with the dashes at 0 and 9.
    ASSERT_EQ(stamp.length(), 16u);
    EXPECT_EQ(stamp[0], u'-');
    EXPECT_EQ(stamp[9], u'-');
    // Text without any % codes is returned unchanged.
    EXPECT_TRUE(formatLocalTime("literal") == u"literal");
}
