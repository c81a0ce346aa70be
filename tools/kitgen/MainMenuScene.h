// The main menu's scene file: a parallax background, the menu buttons, the welcome bubble and the
// final credits.
#pragma once

#include "tools/kitgen/KitOutput.h"

void makeMainMenuScene(KitOutput& out);
