// Icons of the kit: the resources (Money, Gold, Crystal, Food, Materials, Stone, Guests), workers,
// time, stars, medals, and the order icons of the level's panels.
#pragma once

#include "tools/kitgen/AtlasBuilder.h"

#include <string>

// Resource, status and medal icons, for the Common atlas.
void addIconFrames(AtlasBuilder& atlas);
// Icons of the building orders, for the in-game menu atlas.
void addOrderIconFrames(AtlasBuilder& atlas);
// The picture of a resource, a kind of worker or a quest tool by the name the level uses for it,
// as the counters show it, fitted into a square of the given size; a blank square for other names.
Canvas resourceIcon(const std::string& name, int size);
