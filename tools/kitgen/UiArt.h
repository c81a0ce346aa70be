// The interface pieces of the kit: panels, frames, ribbons, buttons in their four looks, check boxes,
// slider and progress-bar parts, list highlights, cursors and particle frames.
#pragma once

#include "tools/kitgen/AtlasBuilder.h"
#include "tools/kitgen/Canvas.h"

#include <string>

enum class ButtonLook
{
    Normal,
    Hover,
    Pressed,
    Disabled,
};

// The looks in frame-name order, with their names ("Normal", "Hover", "Pressed", "Disabled").
const char* buttonLookName(ButtonLook look);

// A rounded wooden frame around parchment with a soft shadow, for nine-grid panels.
Canvas parchmentPanel(int width, int height);
// A rounded pill button of a base colour; the size includes room for the shadow.
Canvas pillButton(int width, int height, const Rgba& base, ButtonLook look);
// A round wooden button for icons.
Canvas roundButton(int size, ButtonLook look);

// A dark sunken groove with a wooden rim, for slider tracks and progress-bar backgrounds.
Canvas grooveBar(int width, int height, float radius);
// A glossy bar inset by the groove's rim, so that it sits inside it.
Canvas glossyBar(int width, int height, const Rgba& base);
// The green title ribbon with notched tails, for nine-grid titles.
Canvas ribbonBanner();

// Adds every interface frame of the Common atlas.
void addInterfaceFrames(AtlasBuilder& atlas);
// Adds the particle frames (also in the Common atlas, loaded for the whole run).
void addParticleFrames(AtlasBuilder& atlas);
// The loading screen's bar pieces, written as files next to the loading pictures.
void addLoadingBarFiles(class KitOutput& out);
