// The level map end to end on the sample kit and the stepped clock: from the main menu's New Game
// to the map, the mode selection above it and back, then Play. After level 1 the kit has no level 2:
// the map shows it locked and Play plays level 1 again. A level whose scene file is damaged is told
// in a message box over the loading screen, and its OK brings the map back. The sign over a marker
// and the panel of level 1's empty plot keep their texts inside their frames; the hire row's hint
// tiles stand without stray lines. After a win the arrows and a drag turn the markers with the map
// and stop before they leave it.
#include "GameProfiles.h"
#include "KitPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr int kTimeout = 120000;

// The map, reached from the logos through the main menu's New Game, and a screenshot of it.
ReplayScript& toTheMap(ReplayScript& replay)
{
    return openMap(replay).screenshot().wait(5);
}

// Pixels of a screenshot taken in the game's own units: the game screen sits in the middle of the
// wide window.
struct GameShot
{
    const Screenshot& shot;
    int left() const { return (shot.width - 1024) / 2; }
    uint32_t at(int x, int y) const { return shot.pixel(left() + x, y); }
};

int lightness(uint32_t p)
{
    return (int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF)) / 3;
}

// The parchment of panels and signs: light and warm, unlike the map's meadow.
bool isParchment(uint32_t p)
{
    const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
    return lightness(p) > 190 && r >= g && g >= b && r - b > 12;
}

bool isInk(uint32_t p)
{
    return lightness(p) < 140;
}

struct Box
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    void add(int x, int y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};
} // namespace

TEST(MapRunTest, NewGameMapModeSelectionAndPlayOfTheOnlyLevel)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    // A player who passed level 1: the kit has no level 2, so the map's Play plays level 1.
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Mapper", 1, 0));
    ReplayScript replay;
    toTheMap(replay)
        .click(kModeX, kModeY)           // the mode selection
        .wait(60)
        .screenshot().wait(5)
        .key(27)                         // back to the map
        .wait(60)
        .click(kPlayX, kPlayY)           // Play: level 1
        .wait(600)                       // the level's start panel
        .screenshot().wait(5)
        .quit();
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    const std::string log = run.log();
    EXPECT_EQ(log.find("Unable to load level scene"), std::string::npos) << log;
    // The loading scene read the kit's objects documents, all of them whole.
    EXPECT_EQ(log.find("Objects configuration"), std::string::npos) << log;
    SavedProfiles profiles(run.folders());
    ASSERT_TRUE(profiles.load());
    ASSERT_NE(profiles->getSelectedProfile(), nullptr);
    EXPECT_EQ(profiles->getSelectedProfile()->getInt(SettingKey::LevelIndex), 0);

    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), 3u) << log;
    Screenshot map, modes, level;
    ASSERT_TRUE(map.load(shots[0]));
    ASSERT_TRUE(modes.load(shots[1]));
    ASSERT_TRUE(level.load(shots[2]));
    const size_t onMap = countMeadow(map, map);
    EXPECT_GT(onMap, size_t(50000)) << shots[0];
    // The mode selection dims the map under its panel; level 1 is no map.
    EXPECT_LT(countMeadow(modes, map), onMap / 4) << shots[1];
    EXPECT_LT(countMeadow(level, map), onMap / 2) << shots[2];
}

TEST(MapRunTest, ADamagedLevelIsToldInAMessageBoxAndTheMapComesBack)
{
    WorkFolder work("");
    // Level 2 is in this kit, with level 1's templates, but its scene file is cut.
    linkKitWithFile(work, "levels/level2/Level.qscn", "<?xml version=\"1.0\"?>\n<SceneNode Type=\"");
    std::filesystem::create_symlink(WorkFolder::kitFolder() + "/levels/level1/Templates.qscn",
                                    work.path + "/assets/levels/level2/Templates.qscn");
    work.enableDeveloperMode();
    GameRun run;
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Mapper", 1, 0));
    ReplayScript replay;
    toTheMap(replay)                     // level 2 chosen
        .click(kPlayX, kPlayY)           // Play: level 2
        .wait(500)                       // its scene does not load: the box
        .screenshot().wait(5)
        .click(kBoxOkX, kBoxOkY)         // OK
        .wait(500)                       // the map again
        .screenshot().wait(5)
        .quit();
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    const std::string log = run.log();
    EXPECT_NE(log.find("Unable to load level scene: levels/level2/Level.qscn"), std::string::npos) << log;

    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), 3u) << log;
    Screenshot map, box, back;
    ASSERT_TRUE(map.load(shots[0]));
    ASSERT_TRUE(box.load(shots[1]));
    ASSERT_TRUE(back.load(shots[2]));
    const size_t onMap = countMeadow(map, map);
    EXPECT_GT(onMap, size_t(50000)) << shots[0];
    // The box stands over the loading screen, not over the map; after its OK the map is back.
    EXPECT_LT(countMeadow(box, map), onMap / 2) << shots[1];
    const size_t onReturn = countMeadow(back, map);
    EXPECT_GT(onReturn, onMap * 8 / 10) << shots[2];
}

// Labels and tiles draw cleanly: the map's sign over level 1 has room for its text between the
// frame's lines, the text of an empty plot's panel ends short of the panel's frame, and the hire
// row's tiles stand without lines beside them.
TEST(MapRunTest, LabelsStayInsideTheirFramesAndTheHireRowHasNoStrayLines)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Mapper", 0, 0, false));
    ReplayScript replay;
    openMap(replay)
        .move(kLevel1MarkerX, kLevel1MarkerY)     // the sign "Level 1" over the marker
        .wait(40)
        .screenshot().wait(5)
        .click(kPlayX, kPlayY)                    // level 1, its tutorial off
        .wait(600)
        .click(kStartX, kStartY)
        .wait(60)
        .click(level1Points::kPlace1X, level1Points::kPlace1Y) // an empty plot: its panel
        .wait(40)
        .move(512, 100)
        .wait(10)
        .screenshot().wait(5)
        .click(level1Points::kTownHallX, level1Points::kTownHallY) // the town hall: its hire row
        .wait(40)
        .move(400, 700).wait(5)                   // over the panel, then onto the row: its hint
        .move(300, 640).wait(5)
        .move(320, 640).wait(60)
        .screenshot().wait(5)
        .quit();
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), 3u) << run.log();
    Screenshot map, plot, hire;
    ASSERT_TRUE(map.load(shots[0]));
    ASSERT_TRUE(plot.load(shots[1]));
    ASSERT_TRUE(hire.load(shots[2]));

    // The sign: its parchment above the marker, the text's ink inside it with clear rows above and
    // below, so that no stroke runs from the frame's top line to its bottom one.
    {
        const GameShot shot{map};
        Box parchment;
        for (int y = kLevel1MarkerY - 150; y < kLevel1MarkerY - 40; ++y) // above the marker's disc
            for (int x = kLevel1MarkerX - 120; x < kLevel1MarkerX + 120; ++x)
                if (isParchment(shot.at(x, y)))
                    parchment.add(x, y);
        ASSERT_FALSE(parchment.empty()) << shots[0];
        Box ink;
        const int margin = (parchment.right - parchment.left) / 6; // clear of the frame's round corners
        for (int y = parchment.top; y <= parchment.bottom; ++y)
            for (int x = parchment.left + margin; x <= parchment.right - margin; ++x)
                if (isInk(shot.at(x, y)))
                    ink.add(x, y);
        ASSERT_FALSE(ink.empty()) << shots[0];
        EXPECT_GE(ink.top - parchment.top, 3) << shots[0];
        EXPECT_GE(parchment.bottom - ink.bottom, 3) << shots[0];
    }

    // The plot's panel: the text beside its right frame ends at least 4 pixels before the
    // parchment does, on every row.
    {
        const GameShot shot{plot};
        // The parchment's right edge, on rows under the texts.
        int edge = 1023;
        for (int y = 735; y < 750; ++y)
        {
            int x = 1023;
            while (x > 900 && !isParchment(shot.at(x, y)))
                --x;
            edge = std::min(edge, x);
        }
        ASSERT_GT(edge, 900) << shots[1];
        int rows = 0;
        for (int y = 610; y < 735; ++y)
        {
            int x = edge;
            while (x > 900 && !isInk(shot.at(x, y)))
                --x;
            if (x <= 900)
                continue;
            ++rows;
            EXPECT_GE(edge - x, 4) << "row " << y << " of " << shots[1];
        }
        EXPECT_GT(rows, 10) << shots[1];
    }

    // The hire row's tiles over the panel: its gold and worker tiles show, and no thin line of
    // wood colour stands anywhere beside them.
    {
        const GameShot shot{hire};
        const auto wood = [&](int x, int y) {
            const uint32_t p = shot.at(x, y);
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            return std::abs(r - 0x9C) <= 16 && std::abs(g - 0x7A) <= 16 && std::abs(b - 0x50) <= 16;
        };
        size_t tile = 0;
        for (int y = 480; y < 600; ++y)
            for (int x = 300; x < 700; ++x)
                tile += isParchment(shot.at(x, y)) ? 1 : 0;
        EXPECT_GT(tile, size_t(2000)) << shots[2];
        for (int x = 300; x < 700; ++x)
        {
            int thin = 0;
            for (int y = 480; y < 600; ++y)
                thin += wood(x, y) && !wood(x - 3, y) && !wood(x + 3, y) ? 1 : 0;
            EXPECT_LT(thin, 20) << "column " << x << " of " << shots[2];
        }
    }
}

namespace
{
// The locked marker of level 2 as a screenshot shows it: its grey face is the only grey inside the
// map's frame below the compass (the arrows left out). Its middle in game-screen units, and how
// many pixels of it show.
struct GreyFace
{
    size_t pixels = 0;
    double x = 0.0;
    double y = 0.0;
};

GreyFace lockedMarker(const Screenshot& shot)
{
    const int offset = (shot.width - 1024) / 2;
    GreyFace face;
    for (int y = 200; y < 650; ++y)
        for (int x = 16; x < 1008; ++x)
        {
            if (y >= 356 && y < 392 && (x < 48 || x >= 968))
                continue;
            const uint32_t c = shot.pixel(offset + x, y);
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            if (std::abs(r - g) < 14 && std::abs(g - b) < 14 && std::abs(r - b) < 14 && r > 60 && r < 230)
            {
                ++face.pixels;
                face.x += x;
                face.y += y;
            }
        }
    if (face.pixels)
    {
        face.x /= double(face.pixels);
        face.y /= double(face.pixels);
    }
    return face;
}

// The cream of the map's level hint in a box of the game screen.
size_t hintPixels(const Screenshot& shot, int left, int top, int right, int bottom)
{
    const int offset = (shot.width - 1024) / 2;
    size_t count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            const uint32_t c = shot.pixel(offset + x, y);
            count += ((c >> 16) & 0xFF) >= 225 && ((c >> 8) & 0xFF) >= 210 && (c & 0xFF) >= 170 ? 1 : 0;
        }
    return count;
}
} // namespace

TEST(MapRunTest, AfterAWinTheArrowsAndADragTurnTheMarkersWithTheMapAndNeverOffIt)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    // What winning level 1 stores: level 1 passed for the first time with three medals, level 2
    // next (the kit lacks it: the map shows it locked).
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Winner", 1, 0));
    {
        SavedProfiles profiles(run.folders());
        ASSERT_TRUE(profiles.load());
        CProfile* player = profiles->getSelectedProfile();
        ASSERT_NE(player, nullptr);
        player->setInt(SettingKey::FirstPassedLevelNum, 0);
        player->setString(SettingKey::Ranks, String("3"));
        ASSERT_TRUE(profiles->saveUserFile());
    }
    constexpr int kLeftArrowX = 30, kRightArrowX = 986, kArrowY = 374;
    // Level 1's marker after the turns and the drag below: the last shown level at the left side, and
    // the map turned back by 12 degrees.
    constexpr int kLevel1X = 200, kLevel1Y = 372;
    ReplayScript replay;
    toTheMap(replay)
        .move(kLeftArrowX, kArrowY).wait(200)        // 4 s on the left arrow
        .move(kMeadowX, kMeadowY).wait(60)            // off it: the map brakes
        .screenshot().wait(5)
        .click(kRightArrowX, kArrowY).wait(400)      // a click on the right arrow, and 8 s on it
        .move(kMeadowX, kMeadowY).wait(60)
        .screenshot().wait(5)
        .drag(300, 150, 700, 150, 20).wait(10)        // the map dragged right by 400 units
        .screenshot().wait(5)
        .click(kLevel1X, kLevel1Y).wait(40)          // level 1's marker: its hint
        .screenshot().wait(5)
        .quit();
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    const std::vector<std::string> paths = run.folders().screenshots();
    ASSERT_EQ(paths.size(), 5u) << run.log();
    std::vector<Screenshot> shots(paths.size());
    std::vector<GreyFace> seen(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
    {
        ASSERT_TRUE(shots[i].load(paths[i])) << paths[i];
        seen[i] = lockedMarker(shots[i]);
    }
    // On entry level 2's marker stands on the road left of the middle, whole.
    EXPECT_GT(seen[0].pixels, 350u) << paths[0];
    EXPECT_NEAR(seen[0].x, 421.0, 20.0) << paths[0];
    // Turned right by the left arrow, the map stops with level 1 at the right side and level 2 (the
    // next marker to the right) at the frame; turned back by the right arrow, it stops with level 2
    // at the left side.
    EXPECT_GT(seen[1].pixels, 350u) << paths[1];
    EXPECT_GT(seen[1].x, 930.0) << paths[1];
    EXPECT_GT(seen[2].pixels, 350u) << paths[2];
    EXPECT_LT(seen[2].x, 130.0) << paths[2];
    // The drag turns it back by 0.03 degrees a unit: 12 degrees, some 220 units at the marker.
    EXPECT_GT(seen[3].pixels, 350u) << paths[3];
    EXPECT_NEAR(seen[3].x - seen[2].x, 218.0, 25.0) << paths[3];
    // The pointer on level 1's marker shows its hint above it: the marker is where it is drawn.
    EXPECT_LT(hintPixels(shots[3], kLevel1X - 60, 280, kLevel1X + 60, 340), 50u) << paths[3];
    EXPECT_GT(hintPixels(shots[4], kLevel1X - 60, 280, kLevel1X + 60, 340), 400u) << paths[4];
}
