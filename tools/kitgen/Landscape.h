// Painted full-screen pictures: pastoral landscapes for the loading screens, the main menu and the
// title card, the parchment map of the level map, and the engine's logo card.
#pragma once

#include "tools/kitgen/Canvas.h"

#include <cstdint>

struct LandscapeLook
{
    uint32_t seed = 1;
    float sunX = 0.75f;     // fraction of the width
    float sunY = 0.22f;     // fraction of the height
    float warmth = 0.0f;    // 0 morning blue to 1 golden evening
    bool wheat = false;     // golden fields on the middle hill
    bool river = false;     // a river winding through the meadow
    bool village = true;    // cottages on the middle hill
    bool windmill = true;   // a windmill on the far-right hill (painted without sails when sails < 0)
    float sailAngle = 0.3f; // the windmill's sails; negative: none (a sprite turns them)
};

Canvas paintLandscape(int width, int height, const LandscapeLook& look);
// The illustrated map: meadows, forests, hills, a river and a lake on parchment inside a wooden frame.
Canvas paintMap(int width, int height);
// The title card: a landscape with the game's name over it.
Canvas paintTitleCard(int width, int height);
// The engine's logo: an emblem and the engine's name on transparent ground.
Canvas paintEngineLogo(int width, int height);
