// The level world's pictures: buildings in their stages, walking and working characters in animation
// frames, the market airship, ground and road tiles, trees, rocks and flowers.
#pragma once

#include "tools/kitgen/AtlasBuilder.h"

#include <string>

void addBuildingFrames(AtlasBuilder& atlas);
void addCharacterFrames(AtlasBuilder& atlas);
void addEnvironmentFrames(AtlasBuilder& atlas);

// Pieces shared with the painted backgrounds.
Canvas paintTree(int width, int height, uint32_t seed, bool pine);
Canvas paintCottage(int width, int height, const Rgba& roof, uint32_t seed);
Canvas paintWindmill(int width, int height, float sailAngle);
// The windmill's sails alone, turning around the centre of a 112 x 112 picture (the hub of the mill).
Canvas paintSails();
// A building of the "Buildings" atlas by its frame name ("House1", "TownHall", ...), with the seed the
// atlas paints it with.
Canvas paintBuilding(const std::string& kind);
// The worker seen from the side, facing right: frame 0 to 3 of its walk, or of its hammering.
Canvas paintWorkerSide(int frame, bool working);
