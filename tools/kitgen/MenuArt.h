// The pieces of the menus: the main menu's title board, clouds and windmill sails, the map's level
// markers, and the level screen's order icons and resource slots.
#pragma once

#include "tools/kitgen/AtlasBuilder.h"

void addMainMenuFrames(AtlasBuilder& atlas);
void addMapMenuFrames(AtlasBuilder& atlas);
void addGameMenuFrames(AtlasBuilder& atlas);
