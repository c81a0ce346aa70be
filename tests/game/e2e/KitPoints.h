// Click points of the sample kit's screens in game-screen units (1024 x 768), the centres of the
// controls in the kit's scene files.
#pragma once

#include "ReplayScript.h"

// The main menu's New Game and the map's Play and Mode buttons.
constexpr int kNewGameX = 512, kNewGameY = 290;
constexpr int kPlayX = 880, kPlayY = 712;
constexpr int kModeX = 512, kModeY = 712;
// A point of open meadow on the map.
constexpr int kMeadowX = 198, kMeadowY = 450;
// The play screen's "StartLevelButton" (a 240 x 64 "ButtonGreen" at 362;330).
constexpr int kStartX = 482, kStartY = 362;

// From the logos through the main menu's New Game and the map's Play into the player's next
// level, waiting for its start panel, then its start button: the level runs.
inline ReplayScript& startLevelFromTheLogos(ReplayScript& replay)
{
    return replay.wait(60).key(27)      // the logos, skipped
        .wait(400)                      // the main menu
        .click(kNewGameX, kNewGameY)    // New Game
        .wait(400)                      // the map
        .click(kPlayX, kPlayY)          // Play: the next level
        .wait(600)                      // loading: the level's start panel
        .click(kStartX, kStartY);       // its start button: the level runs
}
