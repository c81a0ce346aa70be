// Level 1 with damaged files, end to end on the stepped clock, one run for all of them: its
// "Templates.qscn" missing, then empty; its "Level.qscn" cut; its "LevelConfiguration.xml" empty,
// cut after its stage began, and cut after the first goal. Each time the map's Play does not start
// the level, which would be unwinnable or count as won at once: the log names the file, a message
// box tells the player, and its OK returns to the map. The test damages the next file while the
// player is back on the map. At the end the profile keeps level 1 unpassed.
#include "GameProfiles.h"
#include "KitPoints.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kTimeout = 240000;
// Steps from Play to the box's OK (the loading screen runs until the refusal) and from the OK to
// the next Play (the map comes back).
constexpr int kPlayToBox = 300;
constexpr int kBoxToMap = 250;
// The message box's paper, of which the map shows little (its sign).
constexpr uint32_t kBoxParchment = 0xF8EDD4;

// How often text stands in text.
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Waits until the run's log holds text count times; false when it ends or times out first.
bool waitForLogCount(const GameRun& run, const std::string& text, size_t count, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        if (occurrences(run.log(), text) >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Level 1's file below "assets" of the work folder: the kit's again, written, or removed.
const char* const kKitFile = "(the kit's)";
const char* const kNoFile = "(none)";
void setLevelFile(const WorkFolder& work, const std::string& name, const std::string& text)
{
    namespace fs = std::filesystem;
    const fs::path path = fs::path(work.path) / "assets/levels/level1" / name;
    fs::remove(path);
    if (text == kKitFile)
        fs::create_symlink(fs::path(WorkFolder::kitFolder()) / "levels/level1" / name, path);
    else if (text != kNoFile)
        work.write("assets/levels/level1/" + name, text);
}
} // namespace

TEST(BrokenLevelRunTest, DamagedLevelFilesAreRefusedAndThePlayerIsBackOnTheMap)
{
    const std::string config = readWholeFile(WorkFolder::kitFolder() + "/levels/level1/LevelConfiguration.xml");
    const std::string scene = readWholeFile(WorkFolder::kitFolder() + "/levels/level1/Level.qscn");
    const size_t stage = config.find("<Stage"), goal = config.find("<Objective ");
    ASSERT_NE(stage, std::string::npos);
    ASSERT_NE(goal, std::string::npos);
    const size_t secondGoal = config.find("<Objective ", goal + 1);
    ASSERT_NE(secondGoal, std::string::npos);
    const std::string refusedConfig = "Unable to start level: levels/level1/";
    const std::string cutConfig = "Configuration for the level is cut short: levels/level1/LevelConfiguration.xml";
    const std::string noTemplates = "Unable to load level templates: levels/level1/Templates.qscn";
    struct Case
    {
        const char* name;
        const char* file;
        std::string text;
        std::vector<std::string> logged; // the last line is the one each refusal adds
        bool sanitizer;                  // played in the sanitizer build too, which takes long
    };
    const Case all[] = {
        {"no templates", "Templates.qscn", kNoFile, {noTemplates}, true},
        {"empty templates", "Templates.qscn", "", {noTemplates}, false},
        {"level scene cut at 60%", "Level.qscn", scene.substr(0, scene.size() * 6 / 10),
         {"Scene file is cut short: levels/level1/Level.qscn", "Unable to load level scene: levels/level1/Level.qscn"},
         true},
        {"empty level document", "LevelConfiguration.xml", "",
         {"No stages in the configuration for the level: levels/level1/LevelConfiguration.xml", refusedConfig}, false},
        {"level document cut after its stage began", "LevelConfiguration.xml", config.substr(0, stage + 6),
         {cutConfig, refusedConfig}, false},
        {"level document cut after its first goal", "LevelConfiguration.xml", config.substr(0, secondGoal),
         {cutConfig, refusedConfig}, true},
    };
    std::vector<const Case*> cases;
    for (const Case& c : all)
    {
#if defined(__SANITIZE_ADDRESS__)
        if (!c.sanitizer)
            continue;
#endif
        cases.push_back(&c);
    }

    WorkFolder work("");
    linkKitWithFile(work, "levels/level1/Templates.qscn", "");
    setLevelFile(work, cases[0]->file, cases[0]->text);
    work.enableDeveloperMode();
    GameRun run;
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Mapper", 0, -1, false));
    ReplayScript replay;
    openMap(replay).screenshot().wait(5);
    for (size_t i = 0; i < cases.size(); ++i)
        replay.click(kPlayX, kPlayY)         // Play: level 1, refused; a message box tells it
            .wait(kPlayToBox)
            .screenshot().wait(5)
            .click(kBoxOkX, kBoxOkY)         // its OK: back to the map
            .wait(kBoxToMap);
    replay.screenshot().wait(5).quit();
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));

    // Each refusal seen, the next damage replaces the last while the player is on the map.
    std::map<std::string, size_t> seen;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i]->name);
        const std::string& last = cases[i]->logged.back();
        ASSERT_TRUE(waitForLogCount(run, last, ++seen[last], kTimeout)) << run.log();
        if (i + 1 < cases.size())
        {
            if (std::string(cases[i]->file) != cases[i + 1]->file)
                setLevelFile(work, cases[i]->file, kKitFile);
            setLevelFile(work, cases[i + 1]->file, cases[i + 1]->text);
        }
    }
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    const std::string log = run.log();
    for (const auto* c : cases)
        for (const std::string& line : c->logged)
            EXPECT_NE(log.find(line), std::string::npos) << c->name << ": " << line << "\n" << log;

    SavedProfiles profiles(run.folders());
    ASSERT_TRUE(profiles.load());
    CProfile* player = profiles->getSelectedProfile();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getInt(SettingKey::MaxUnlockedLevelIndex), -1);
    EXPECT_EQ(player->getInt(SettingKey::LevelIndex), 0);
    EXPECT_TRUE(player->getText(SettingKey::Ranks).empty()) << player->getText(SettingKey::Ranks).c_str();

    // The map, the loading screen under each box, and the map again at the end.
    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), cases.size() + 2) << log;
    Screenshot map, back;
    ASSERT_TRUE(map.load(shots.front()));
    ASSERT_TRUE(back.load(shots.back()));
    const size_t onMap = countMeadow(map, map);
    EXPECT_GT(onMap, size_t(50000)) << shots.front();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        Screenshot box;
        ASSERT_TRUE(box.load(shots[i + 1]));
        EXPECT_LT(countMeadow(box, map), onMap / 10) << cases[i]->name << ": " << shots[i + 1];
        EXPECT_GT(box.countNear(kBoxParchment, 12), size_t(40000)) << cases[i]->name << ": " << shots[i + 1];
    }
    // The map again, not the play screen (a notice over the map may cover part of it).
    EXPECT_GT(countMeadow(back, map), onMap / 10) << shots.back();
}
