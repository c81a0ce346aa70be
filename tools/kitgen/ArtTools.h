// Paints and small drawing steps shared by the kit's pictures: wood and parchment textures, outlined
// shapes with a top-lit gradient, and glossy highlights.
#pragma once

#include "tools/kitgen/Canvas.h"

#include <cstdint>

// Wood with grain running along x, lit from the top edge y0 to the bottom edge y1.
Paint woodPaint(float y0, float y1, const Rgba& base, uint32_t seed);
// A vertical gradient from lighter at y0 to darker at y1 around the base colour.
Paint litPaint(float y0, float y1, const Rgba& base, float spread = 0.25f);
// A soft white sheen over the upper part of the shape's box.
void gloss(Canvas& canvas, const Shape& shape, float strength = 0.35f);
