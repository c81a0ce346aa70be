// Icons of the kit: the resources (Money, Gold, Crystal, Food, Materials, Stone, Guests), workers,
// time, stars, medals, and the order icons of the level's panels.
#pragma once

#include "tools/kitgen/AtlasBuilder.h"

// Resource, status and medal icons, for the Common atlas.
void addIconFrames(AtlasBuilder& atlas);
// Icons of the building orders, for the in-game menu atlas.
void addOrderIconFrames(AtlasBuilder& atlas);
