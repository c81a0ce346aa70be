// Refused orders and the stars over the buildings in level 1, as a player meets them, end to end on
// the stepped clock: a stored player without the tutorial starts level 1 from the map, orders a
// cottage on the first plot, which sends two of the three workers out, and at once a second one on
// the next plot through the houses list. The second is refused: in the screenshot taken right after
// the click the hint's cells of what is missing glow and the town hall's count of workers is red,
// where the screenshot before the click shows neither. A second run plays the same on a level
// document that starts with little gold and materials: the refusal lights their counters at the top
// too. At the start no star stands over the plots; once the first cottage stands, one does over it.
#include "GameProfiles.h"
#include "KitPoints.h"
#include "ScreenAreas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace level1Points;

constexpr int kStartToFirstClick = 100;
constexpr int kPanelTurns = 20; // a press turns the order panel
constexpr int kHintShown = 10;
constexpr int kCottageBuilt = 450;
constexpr int kLookSettles = 10;

// Level 1's document with too little gold and materials for two cottages.
const char* const kPoorLevel = R"(<?xml version="1.0"?>
<Level>
  <Workers Name="Worker1" Value="3"/>
  <InitResources>
    <Gold Value="15"/>
    <Materials Value="40"/>
  </InitResources>
  <Objectives>
    <Stage>
      <ObjectivesGroup Time="300">
        <Objective Type="Gold" Value="110" InfoStr="%Obj_Level1Gold%"/>
      </ObjectivesGroup>
    </Stage>
  </Objectives>
</Level>
)";

enum Shot
{
    StartShot,
    BeforeShot,
    RefusedShot,
    CottageShot
};

// A cottage on the first plot, then the same on the second, refused; with the cottage's look later
// when asked.
ReplayScript refusalReplay(bool lookAtTheCottage)
{
    ReplayScript replay;
    startLevelFromMap(replay)
        .wait(kStartToFirstClick)
        .screenshot()                      // the plots as the level starts
        .wait(5)
        .click(kPlace1X, kPlace1Y)
        .wait(kPanelTurns)
        .click(kApartmentX, kApartmentY)
        .wait(kPanelTurns)
        .click(kBuildItemX, kBuildItemY)   // two of the three workers walk out
        .wait(5)
        .click(kPlace2X, kPlace2Y)
        .wait(kPanelTurns)
        .click(kApartmentX, kApartmentY)
        .wait(kPanelTurns)
        .move(kBuildItemX, kBuildItemY)
        .wait(kHintShown)
        .screenshot()                      // the cottage's hint, its workers short
        .wait(3)
        .click(kBuildItemX, kBuildItemY)   // refused
        .screenshot()
        .wait(5);
    if (lookAtTheCottage)
        replay.wait(kCottageBuilt).move(512, 180).wait(kLookSettles).screenshot().wait(5);
    return replay.quit();
}

// The glow behind a cost cell the town lacks.
size_t glowIn(const Screenshot& shot, const ScreenBox& box)
{
    return countIn(shot, box, [](int r, int g, int b) { return r > 235 && g > 195 && g < 235 && b > 50 && b < 130; });
}
// Text and pictures lit red.
size_t redIn(const Screenshot& shot, const ScreenBox& box)
{
    return countIn(shot, box, [](int r, int g, int b) { return r > 150 && g < 90 && b < 80; });
}
// The gold of a star.
size_t starGoldIn(const Screenshot& shot, const ScreenBox& box)
{
    return countIn(shot, box, [](int r, int g, int b) { return r > 200 && g > 150 && b < 110; });
}

// The hint over the houses list's row; the town hall's count of workers (it swells about its
// middle); the gold and materials counters at the top with their icons; the space above a plot where
// its stars stand.
constexpr ScreenBox kHint{380, 470, 650, 615};
constexpr ScreenBox kHallCount{40, 236, 190, 300};
constexpr ScreenBox kGoldCounter{236, 0, 368, 46};
constexpr ScreenBox kMaterialsCounter{368, 0, 500, 46};
ScreenBox starsOver(int placeLeft)
{
    return ScreenBox{placeLeft, 250, placeLeft + 160, 306};
}
constexpr int kPlaceLefts[] = {300, 520, 740};
} // namespace

TEST(RefusalRunTest, ARefusedOrderLightsWhatIsMissingAndTheStarsTellTheLevel)
{
    WorkFolder kit;
    kit.enableDeveloperMode();
    WorkFolder poor("");
    linkKitWithFile(poor, "levels/level1/LevelConfiguration.xml", kPoorLevel);
    poor.enableDeveloperMode();
    const struct
    {
        const WorkFolder& work;
        bool poor;
    } runs[] = {{kit, false}, {poor, true}};
    std::vector<std::unique_ptr<GameRun>> games;
    for (const auto& r : runs)
    {
        games.push_back(std::make_unique<GameRun>());
        ASSERT_TRUE(storeMapPlayer(games.back()->folders(), "Builder", 0, -1, false));
        ASSERT_TRUE(games.back()->startReplay(QRN_GAME_PROGRAM, r.work.path, refusalReplay(!r.poor)));
    }
    for (size_t i = 0; i < games.size(); ++i)
    {
        SCOPED_TRACE(runs[i].poor ? "little gold and materials" : "the kit's level");
        GameRun& game = *games[i];
        EXPECT_EQ(game.wait(200000), 0) << game.log();
        const std::vector<std::string> paths = game.folders().screenshots();
        ASSERT_EQ(paths.size(), runs[i].poor ? 3u : 4u) << game.log();
        std::vector<Screenshot> shots(paths.size());
        for (size_t s = 0; s < paths.size(); ++s)
            ASSERT_TRUE(shots[s].load(paths[s])) << paths[s];
        const Screenshot& before = shots[BeforeShot];
        const Screenshot& refused = shots[RefusedShot];

        // No star over an empty plot.
        for (int left : kPlaceLefts)
            EXPECT_LT(starGoldIn(shots[StartShot], starsOver(left)), 20u) << paths[StartShot] << " plot at " << left;

        // The workers' cell glows and the hall's count turns red: both only after the click. With
        // little gold and materials, their cells glow as well.
        EXPECT_LT(glowIn(before, kHint), 100u) << paths[BeforeShot];
        EXPECT_GT(glowIn(refused, kHint), runs[i].poor ? 4000u : 1200u) << paths[RefusedShot];
        EXPECT_GT(redIn(refused, kHallCount), redIn(before, kHallCount) + 300) << paths[RefusedShot];
        // The counters at the top flash red where the town lacks their resource.
        for (const ScreenBox& counter : {kGoldCounter, kMaterialsCounter})
        {
            EXPECT_LT(redIn(before, counter), 20u) << paths[BeforeShot];
            if (runs[i].poor)
            {
                EXPECT_GT(redIn(refused, counter), 150u) << paths[RefusedShot];
            }
            else
            {
                EXPECT_LT(redIn(refused, counter), 20u) << paths[RefusedShot];
            }
        }

        // The first cottage stands: one star over it, none over the plot still empty.
        if (!runs[i].poor)
        {
            const Screenshot& later = shots[CottageShot];
            EXPECT_GT(starGoldIn(later, starsOver(kPlaceLefts[0])), 150u) << paths[CottageShot];
            EXPECT_LT(starGoldIn(later, starsOver(kPlaceLefts[2])), 20u) << paths[CottageShot];
        }
    }
}
