// Click points of the sample kit's screens in game-screen units (1024 x 768), the centres of the
// controls in the kit's scene files.
#pragma once

#include "GameRun.h"
#include "ReplayScript.h"

#include <filesystem>
#include <string>

// The main menu's New Game and the map's Play and Mode buttons.
constexpr int kNewGameX = 512, kNewGameY = 290;
constexpr int kPlayX = 880, kPlayY = 712;
constexpr int kModeX = 512, kModeY = 712;
// Level 1's marker on the map as the map opens.
constexpr int kLevel1MarkerX = 537, kLevel1MarkerY = 323;
// A point of open meadow on the map, above the road and the woods wherever the map is turned.
constexpr int kMeadowX = 512, kMeadowY = 100;

// The pixels of a screenshot near the map's meadow colour, read off a screenshot of the map (the
// game screen sits in the middle of the wide window).
inline size_t countMeadow(const Screenshot& shot, const Screenshot& map)
{
    return shot.countNear(map.pixel((map.width - 1024) / 2 + kMeadowX, kMeadowY), 12);
}
// The OK of a one-button message box over the loading screen (a level that cannot be played).
constexpr int kBoxOkX = 512, kBoxOkY = 461;
// The play screen's "StartLevelButton" (a 240 x 64 "ButtonGreen" at 362;330).
constexpr int kStartX = 482, kStartY = 362;

// Level 1's screen, in a namespace of its own (a run may name its own points alike).
namespace level1Points
{
// The town hall ("MajorOffice" at 60;296).
constexpr int kTownHallX = 136, kTownHallY = 360;
// The building places ("Place1" to "Place3", 160 x 144 at 300;296, 520;296 and 740;296).
constexpr int kPlace1X = 380, kPlace1Y = 368;
constexpr int kPlace2X = 600, kPlace2Y = 368;
constexpr int kPlace3X = 820, kPlace3Y = 368;
// The order panel (at 192;600): a place's "ApartmentButton", the first item of its build list, a
// building's "UpgradeButton" and "RepairButton" (which shares the houses' spot).
constexpr int kApartmentX = 277, kApartmentY = 634;
constexpr int kBuildItemX = 252, kBuildItemY = 656;
constexpr int kUpgradeX = 447, kUpgradeY = 634;
constexpr int kRepairX = 277, kRepairY = 634;
} // namespace level1Points

// From the logos through the main menu's New Game to the map; on through the map's Play to the
// level's start panel, whose button is pressed: the level runs.
inline ReplayScript& openMap(ReplayScript& replay)
{
    return replay.wait(60).key(27)       // the logos, skipped
        .wait(400)                       // the main menu
        .click(kNewGameX, kNewGameY)     // New Game
        .wait(400);                      // the map
}

inline ReplayScript& startLevelFromMap(ReplayScript& replay)
{
    return openMap(replay)
        .click(kPlayX, kPlayY)           // Play: the player's next level
        .wait(600)                       // loading: the level's start panel
        .click(kStartX, kStartY);        // its button: the level runs
}

// Fills an own "assets" folder of the work folder with the sample kit, linked entry by entry, but for
// the file at relative (below "assets"), which gets text: a kit with one file damaged or missing.
inline void linkKitWithFile(const WorkFolder& work, const std::string& relative, const std::string& text)
{
    namespace fs = std::filesystem;
    fs::path kit = WorkFolder::kitFolder(), assets = fs::path(work.path) / "assets";
    const fs::path target = relative;
    for (auto part = target.begin(); part != target.end() && std::next(part) != target.end(); ++part)
    {
        // Every entry of this folder but the one on the way to the file is the kit's own.
        if (fs::is_directory(kit))
            for (const fs::directory_entry& entry : fs::directory_iterator(kit))
                if (entry.path().filename() != *part)
                    fs::create_symlink(entry.path(), assets / entry.path().filename());
        kit /= *part;
        assets /= *part;
        fs::create_directories(assets);
    }
    if (fs::is_directory(kit))
        for (const fs::directory_entry& entry : fs::directory_iterator(kit))
            if (entry.path().filename() != target.filename() && !fs::exists(assets / entry.path().filename()))
                fs::create_symlink(entry.path(), assets / entry.path().filename());
    work.write("assets/" + relative, text);
}
