// A level whose configuration document is damaged, end to end on the stepped clock: the sample kit
// with level 1's "LevelConfiguration.xml" empty or cut before its objectives. The map's Play does
// not start the level, which would count as won at once: the loading scene names the document, a
// message box tells the player, its OK returns to the map, and the profile keeps level 1 unpassed.
#include "GameProfiles.h"
#include "KitPoints.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kTimeout = 120000;
} // namespace

TEST(BrokenLevelRunTest, ALevelDocumentWithoutStagesIsRefusedAndThePlayerIsBackOnTheMap)
{
    const std::string whole = readWholeFile(WorkFolder::kitFolder() + "/levels/level1/LevelConfiguration.xml");
    const size_t objectives = whole.find("<Objectives>");
    ASSERT_NE(objectives, std::string::npos);
    const struct
    {
        const char* name;
        std::string document;
    } cases[] = {
        {"empty", ""},
        {"cut before its objectives", whole.substr(0, objectives + 5)},
    };
    for (const auto& c : cases)
    {
#if defined(__SANITIZE_ADDRESS__)
        // Each run takes the sanitizer build minutes: the cut document alone.
        if (c.document.empty())
            continue;
#endif
        SCOPED_TRACE(c.name);
        WorkFolder work("");
        linkKitWithFile(work, "levels/level1/LevelConfiguration.xml", c.document);
        work.enableDeveloperMode();
        GameRun run;
        ASSERT_TRUE(storeMapPlayer(run.folders(), "Mapper", 0, -1, false));
        ReplayScript replay;
        openMap(replay)
            .screenshot().wait(5)
            .click(kPlayX, kPlayY)           // Play: level 1
            .wait(600)                       // refused: a message box tells it
            .click(kBoxOkX, kBoxOkY)         // its OK: back to the map
            .wait(500)
            .screenshot().wait(5)
            .quit();
        ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));
        EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
        const std::string log = run.log();
        EXPECT_NE(log.find("No stages in the configuration for the level: levels/level1/LevelConfiguration.xml"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Unable to start level: levels/level1/"), std::string::npos) << log;

        SavedProfiles profiles(run.folders());
        ASSERT_TRUE(profiles.load());
        CProfile* player = profiles->getSelectedProfile();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->getInt(SettingKey::MaxUnlockedLevelIndex), -1);
        EXPECT_EQ(player->getInt(SettingKey::LevelIndex), 0);
        EXPECT_TRUE(player->getText(SettingKey::Ranks).empty()) << player->getText(SettingKey::Ranks).c_str();

        const std::vector<std::string> shots = run.folders().screenshots();
        ASSERT_EQ(shots.size(), 2u) << log;
        Screenshot map, back;
        ASSERT_TRUE(map.load(shots[0]));
        ASSERT_TRUE(back.load(shots[1]));
        const size_t onMap = countMeadow(map, map);
        EXPECT_GT(onMap, size_t(50000)) << shots[0];
        // The map again, not the play screen (a notice over the map may cover part of it).
        EXPECT_GT(countMeadow(back, map), onMap / 10) << shots[1];
    }
}
