// The global and logos configuration documents: values, their defaults before and without
// "Value", per-level settings, backgrounds and the logo list.
#include "tests/game/support/ConfigTestSupport.h"

#include "engine/core/Logger.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/LevelModifierList.h"
#include "game/shell/LogosConfig.h"

#include <gtest/gtest.h>

namespace
{
// Feeds XML bodies to GGlobalConfig::read and GLogosConfig::read and checks the fields they fill.
// readGlobal wraps a body in an XML declaration and a GlobalConfig root and reads it into a fresh
// config through readerOver, so each check sees one document read once. The checks cover the
// defaults of a new object, the value an element takes when its Value attribute is absent, unit
// conversion and clamping, the level Settings records and their lookups by level, the intro
// backgrounds by level, the end-stage modifiers, and the two logo lists with their attribute
// parsing.
RefPtr<GGlobalConfig> readGlobal(const std::string& body)
{
    RefPtr<GGlobalConfig> config(new GGlobalConfig());
    RefPtr<IXMLReader> reader = readerOver("<?xml version=\"1.0\"?>\n<GlobalConfig>" + body + "</GlobalConfig>");
    config->read(reader.get());
    return config;
}
} // namespace

// An empty body leaves the constructor values. An element without Value does not always keep them:
// AllowDestroyFromLevel drops from 5 to 0 and DirigibleFirstArrivalTime goes from 10 to 4000,
// while DirigibleDelay and DirigibleSpeed keep 10000 and 5.
TEST(GlobalConfigTest, ValuesBeforeReadingAndForAMissingValueAttribute)
{
    RefPtr<GGlobalConfig> untouched = readGlobal("");
    EXPECT_EQ(untouched->allowDestroyFromLevel, 5);
    EXPECT_EQ(untouched->levelCompletedProgressBarTime, 7000);
    EXPECT_EQ(untouched->dirigibleDelay, 10000);
    EXPECT_FLOAT_EQ(untouched->dirigibleSpeed, 5.0f);
    EXPECT_EQ(untouched->dirigibleFirstArrivalTime, 10);
    EXPECT_FLOAT_EQ(untouched->questDialogueMusicThrottleValue, 1.0f);
    EXPECT_TRUE(untouched->questObjectiveHint.isEmpty());
    // Without an EndStageModifiers element there is no modifier list at all, and the getter
    // returns null rather than an empty list.
    EXPECT_EQ(untouched->getEndStageModifiers(), nullptr);

    RefPtr<GGlobalConfig> bare = readGlobal("<AllowDestroyFromLevel/><DirigibleDelay/><DirigibleSpeed/>"
                                            "<DirigibleFirstArrivalTime/><WorkerStandTime/>"
                                            "<ServeAreaBuildingsShift/><QuestObjectiveHint/>");
    EXPECT_EQ(bare->allowDestroyFromLevel, 0);
    EXPECT_EQ(bare->dirigibleDelay, 10000);
    EXPECT_FLOAT_EQ(bare->dirigibleSpeed, 5.0f);
    EXPECT_EQ(bare->dirigibleFirstArrivalTime, 4000);
    EXPECT_EQ(bare->workerStandTime, 0);
    EXPECT_FLOAT_EQ(bare->serveAreaBuildingsShift, 0.0f);
    EXPECT_TRUE(bare->questObjectiveHint.isEmpty());
}

// DirigibleDelay is given in seconds and stored in milliseconds, so 3 becomes 3000. The throttle
// values are clamped: 1.5 reads 1 and -0.2 reads 0. Positions are read from "a;b" text, and a
// single number fills only the first value, leaving the second at 0. The Unknown element and
// DirigibleDelay2 are skipped without stopping the reading: EndLevelLockClickTime after Unknown is
// still read, and dirigibleDelay keeps 3000.
TEST(GlobalConfigTest, ReadsEachKindOfValue)
{
    RefPtr<GGlobalConfig> config = readGlobal(
        "<DirigibleDelay Value=\"3\"/><LevelCompletedProgressBarTime Value=\"4500\"/>"
        "<QuestDialogueMusicThrottleValue Value=\"1.5\"/><QuestDialogueSoundsThrottleValue Value=\"-0.2\"/>"
        "<DistanceImpendingPoinPath Value=\"12.5\"/><RespawnDestroyPosition Value=\"-4;17\"/>"
        "<RespawnProducePosition Value=\"9\"/><QuestObjectiveHint Value=\"HintQuest\"/>"
        "<Unknown Value=\"1\"/><EndLevelLockClickTime Value=\"250\"/>"
        "<DirigibleDelay2 Value=\"99\"/>");
    EXPECT_EQ(config->dirigibleDelay, 3000);
    EXPECT_EQ(config->levelCompletedProgressBarTime, 4500);
    EXPECT_FLOAT_EQ(config->questDialogueMusicThrottleValue, 1.0f);
    EXPECT_FLOAT_EQ(config->questDialogueSoundsThrottleValue, 0.0f);
    EXPECT_FLOAT_EQ(config->distanceImpendingPoinPath, 12.5f);
    EXPECT_EQ(config->respawnDestroyPosition.first, -4);
    EXPECT_EQ(config->respawnDestroyPosition.second, 17);
    EXPECT_EQ(config->respawnProducePosition.first, 9);
    EXPECT_EQ(config->respawnProducePosition.second, 0);
    EXPECT_EQ(config->questObjectiveHint, NameId("HintQuest"));
    EXPECT_EQ(config->endLevelLockClickTime, 250);

    // A hostile number of seconds does not overflow on the way to milliseconds.
    EXPECT_EQ(readGlobal("<DirigibleDelay Value=\"99999999\"/>")->dirigibleDelay, 2147483647);
    EXPECT_EQ(readGlobal("<DirigibleDelay Value=\"-99999999\"/>")->dirigibleDelay, -2147483647 - 1);
}

// Each Setting record holds an Index, a Name, an optional Effect and any number of Levels ranges.
// Level 12 lies only in Env2's 5..19, so it takes index 2 and the Snow effect. Env1 has no Effect,
// yet level 7 gets the Rain path. Level 25 is in no range, so findLevelSetting gives null and the
// getters fall back to index 0 and empty names and paths.
TEST(GlobalConfigTest, LevelSettingsResolveToTheFirstRecordCoveringALevel)
{
    RefPtr<GGlobalConfig> config = readGlobal(
        "<Settings>"
        "<Setting Index=\"0\" Name=\"Env1\"><Levels Start=\"0\" End=\"9\"/><Levels Start=\"30\" End=\"32\"/></Setting>"
        "<Setting Index=\"2\" Name=\"Env2\" Effect=\"levels/common/Effects/Snow.xml\">"
        "<Levels Start=\"5\" End=\"19\"/></Setting>"
        "<Setting Index=\"3\" Name=\"Empty\"/>"
        "</Settings><AllowQuestBoxFromLevel Value=\"2\"/>");
    // The Empty record has no Levels but still counts, giving three records.
    ASSERT_EQ(config->getLevelSettings().getSize(), 3u);
    EXPECT_EQ(config->getLevelSettingIndex(7), 0); // covered twice: the first record wins
    EXPECT_TRUE(config->getLevelSettingNameText(7) == u"Env1");
    EXPECT_TRUE(config->getLevelEffectPath(7) == u"levels/common/Effects/Rain.xml");
    EXPECT_EQ(config->getLevelSettingIndex(12), 2);
    EXPECT_EQ(config->getLevelSettingNameId(12), NameId("Env2"));
    EXPECT_TRUE(config->getLevelEffectPath(12) == u"levels/common/Effects/Snow.xml");
    EXPECT_EQ(config->getLevelSettingIndex(31), 0);
    EXPECT_EQ(config->findLevelSetting(25), nullptr);
    EXPECT_EQ(config->getLevelSettingIndex(25), 0);
    EXPECT_TRUE(config->getLevelSettingNameId(25).isEmpty());
    EXPECT_TRUE(config->getLevelSettingNameText(25).empty());
    EXPECT_TRUE(config->getLevelEffectPath(25).empty());
    // Reading goes on after the list.
    EXPECT_EQ(config->allowQuestBoxFromLevel, 2);
}

// A Setting left without its closing tag is ended by </Settings>, keeps the Levels read inside it,
// and reading goes on to WorkerHappyTime.
TEST(GlobalConfigTest, ARecordLeftOpenEndsWithItsList)
{
    RefPtr<GGlobalConfig> config = readGlobal("<Settings><Setting Name=\"A\"><Levels Start=\"1\" End=\"2\"/>"
                                              "</Settings><WorkerHappyTime Value=\"7\"/>");
    ASSERT_EQ(config->getLevelSettings().getSize(), 1u);
    EXPECT_EQ(config->getLevelSettingIndex(2), 0);
    EXPECT_EQ(config->workerHappyTime, 7);
    // A document cut off inside a list ends the reading.
    RefPtr<GGlobalConfig> cut = readGlobal("<Settings><Setting Name=\"B\"><Levels Start=\"1\" End=\"2\"/>");
    // The record begun before the cut is still kept, so the list has one entry.
    EXPECT_EQ(cut->getLevelSettings().getSize(), 1u);
}

// Each background Setting pairs a level with a ';'-separated list of names.
// getBackgroundsUpToLevel(n) joins the lists of the levels up to n in level order, whatever the
// document order. For n = 3, level 0 gives a and b, level 2 gives c, and level 5 is past the
// limit.
TEST(GlobalConfigTest, BackgroundsByUnlockedAndNewLevel)
{
    RefPtr<GGlobalConfig> config = readGlobal("<IntroSceneBackgrounds>"
                                              "<Setting Level=\"5\" Name=\"e;f\"/>"
                                              "<Setting Level=\"0\" Name=\"a;b\"/>"
                                              "<Setting Level=\"2\" Name=\"x\"/>"
                                              "<Setting Level=\"2\" Name=\"c\"/>"
                                              "</IntroSceneBackgrounds>");
    Array<StringW> upToThree = config->getBackgroundsUpToLevel(3);
    ASSERT_EQ(upToThree.getSize(), 3u);
    EXPECT_TRUE(upToThree[0] == u"a");
    EXPECT_TRUE(upToThree[1] == u"b");
    EXPECT_TRUE(upToThree[2] == u"c"); // the later element for level 2 replaced the earlier
    // A negative level covers no record, so the list is empty.
    EXPECT_EQ(config->getBackgroundsUpToLevel(-1).getSize(), 0u);

    // The arguments (4, 4) give the two names set for level 5, e and f. (5, 4) gives nothing, and
    // so does the largest s32 value in both arguments.
    Array<StringW> next = config->getBackgroundsForNewLevel(4, 4);
    ASSERT_EQ(next.getSize(), 2u);
    EXPECT_TRUE(next[1] == u"f");
    EXPECT_EQ(config->getBackgroundsForNewLevel(5, 4).getSize(), 0u);
    EXPECT_EQ(config->getBackgroundsForNewLevel(2147483647, 2147483647).getSize(), 0u);
    // Without a selected player (no application here) there is no new level.
    EXPECT_EQ(config->getBackgroundsForNewLevel().getSize(), 0u);
}

// Of four Modifier elements only two are kept: the unknown type is dropped, and so is the
// WorkerSpeedM without Value, which the log mentions by name. Reading then continues after the
// list to WorkerMagicWorkTime.
TEST(GlobalConfigTest, EndStageModifiersKeepKnownKindsWithUsableValues)
{
    CLogCapture log;
    RefPtr<GGlobalConfig> config = readGlobal("<EndStageModifiers>"
                                              "<Modifier Type=\"WorkerSpeedM\" Value=\"1.5\"/>"
                                              "<Modifier Type=\"Unknown\" Value=\"2\"/>"
                                              "<Modifier Type=\"WorkerSpeedM\"/>"
                                              "<Modifier Type=\"CanBuildingsFire\"/>"
                                              "</EndStageModifiers><WorkerMagicWorkTime Value=\"9\"/>");
    GLevelModifierList* list = config->getEndStageModifiers();
    ASSERT_NE(list, nullptr);
    // The factor without a value is left out (it would stop every worker); a permission reads 0.
    ASSERT_EQ(list->getModifiers().getSize(), 2u);
    EXPECT_FLOAT_EQ(list->getModifiers()[0]->getValue(), 1.5f);
    EXPECT_FLOAT_EQ(list->getModifiers()[1]->getValue(), 0.0f);
    EXPECT_TRUE(log.contains("WorkerSpeedM"));
    EXPECT_EQ(config->workerMagicWorkTime, 9);
}

// Logo and KVLogo children of Logos fill two separate lists in document order. Any other child is
// skipped, and the Logo after </Logos> is not read, so there are three logos and one linked logo.
// BgColor is read as hex text into one 32-bit value, so ff102030 becomes 0xFF102030. Pos is read
// as "x;y" floats.
TEST(LogosConfigTest, ReadsLogosAndLinkedLogosInOrder)
{
    RefPtr<GLogosConfig> config(new GLogosConfig());
    RefPtr<IXMLReader> reader = readerOver(
        "<Logos>"
        "<Logo Image=\"logos/Studio.png\" Time=\"2500\" Skippable=\"true\" Stretched=\"true\" BgColor=\"ff102030\"/>"
        "<KVLogo Image=\"logos/Link.png\" Pos=\"12.5;-3\" URL=\"https://example.org/\"/>"
        "<Logo Image=\"logos/Only.png\"/>"
        "<Logo Image=\"logos/Odd.png\" Skippable=\"True\" Stretched=\"yes\"/>"
        "<Other Image=\"x\"/>"
        "</Logos><Logo Image=\"after.png\"/>");
    config->read(reader.get());
    const Array<GLogosConfig::Logo>& logos = config->getLogos();
    ASSERT_EQ(logos.getSize(), 3u);
    EXPECT_STREQ(logos[0].image.c_str(), "logos/Studio.png");
    EXPECT_EQ(logos[0].time, 2500);
    EXPECT_TRUE(logos[0].skippable);
    EXPECT_TRUE(logos[0].stretched);
    EXPECT_EQ(logos[0].bgColor.color, 0xFF102030u);
    // Only the image: no time, not skippable, not stretched, colour 0.
    EXPECT_EQ(logos[1].time, 0);
    EXPECT_FALSE(logos[1].skippable);
    EXPECT_FALSE(logos[1].stretched);
    EXPECT_EQ(logos[1].bgColor.color, 0u);
    // Only the exact text "true" counts.
    EXPECT_FALSE(logos[2].skippable);
    EXPECT_FALSE(logos[2].stretched);

    ASSERT_EQ(config->getLinkedLogos().getSize(), 1u);
    EXPECT_FLOAT_EQ(config->getLinkedLogos()[0].pos.x, 12.5f);
    EXPECT_FLOAT_EQ(config->getLinkedLogos()[0].pos.y, -3.0f);
    EXPECT_STREQ(config->getLinkedLogos()[0].url.c_str(), "https://example.org/");
}
