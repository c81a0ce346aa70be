// Click points of the sample kit's screens in game-screen units (1024 x 768), the centres of the
// controls in the kit's scene files.
#pragma once

// The main menu's New Game and the map's Play and Mode buttons.
constexpr int kNewGameX = 512, kNewGameY = 290;
constexpr int kPlayX = 880, kPlayY = 712;
constexpr int kModeX = 512, kModeY = 712;
// A point of open meadow on the map.
constexpr int kMeadowX = 198, kMeadowY = 450;
// The play screen's "StartLevelButton" (a 240 x 64 "ButtonGreen" at 362;330).
constexpr int kStartX = 482, kStartY = 362;
