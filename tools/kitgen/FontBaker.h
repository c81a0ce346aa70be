// Bakes bitmap fonts (".qfnt" descriptions with whole page images) from scalable faces: every printable
// ASCII and Latin-1 character with its spacing, the face's kerning pairs, and an optional outline and shadow
// drawn into the glyphs.
#pragma once

#include "tools/kitgen/Canvas.h"
#include "tools/kitgen/KitOutput.h"

#include <string>

struct FontStyle
{
    std::string name;     // "fonts/<name>.qfnt", pages "fonts/<name>_<n>.png"
    std::string faceFile; // below the DejaVu folder
    int pixelSize = 18;
    float outline = 0.0f;
    Rgba outlineColour{};
    float shadowDy = 0.0f;
    Rgba shadowColour{};
    int letterSpacing = 0; // the font's GlobalKerning x
};

bool bakeFont(const FontStyle& style, KitOutput& out);
