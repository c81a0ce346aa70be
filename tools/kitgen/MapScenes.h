// The scene files of the level map and the screens around a level: the map, the mode selection,
// the results screen, the in-game menu and the video scene.
#pragma once

#include "tools/kitgen/KitOutput.h"

void makeMapScenes(KitOutput& out);
