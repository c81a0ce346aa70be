/*
 * Builds paints and one highlight step from the Canvas primitives. woodPaint lays noise-warped
 * sine grain and knot noise over a light-to-dark blend. litPaint is a vertical linear gradient.
 * gloss fills the top half of a shape with white that fades downward.
 */
#include "tools/kitgen/ArtTools.h"

#include <cmath>

Paint woodPaint(float y0, float y1, const Rgba& base, uint32_t seed)
{
    const Rgba light = lighten(base, 0.18f);
    const Rgba dark = lighten(base, -0.25f);
    return [=](float x, float y) {
        // t runs from 0 at y0 to 1 at y1. A zero or inverted span gives 0, so the whole plank
        // starts from the light colour.
        const float t = y1 > y0 ? (y - y0) / (y1 - y0) : 0.0f;
        const float warp = fractalNoise(x * 0.02f, y * 0.15f, 3, seed) * 9.0f;
        const float grain = 0.5f + 0.5f * std::sin((y + warp) * 1.3f);
        const float knots = fractalNoise(x * 0.08f, y * 0.3f, 2, seed + 7u);
        Rgba c = mix(light, dark, std::fmin(1.0f, std::fmax(0.0f, t)));
        c = mix(c, dark, 0.18f * grain + 0.12f * knots);
        return c;
    };
}

Paint litPaint(float y0, float y1, const Rgba& base, float spread)
{
    return linear(0.0f, y0, lighten(base, spread), 0.0f, y1, lighten(base, -spread * 0.6f));
}

void gloss(Canvas& canvas, const Shape& shape, float strength)
{
    const float height = shape.y1 - shape.y0;
    // The shape is shrunk by 2 px and cut by a half-plane that is negative above 48% of the
    // height, so the sheen ends just above the middle of the box.
    const Shape upper = intersect(grow(shape, -2.0f),
                                  Shape{[cut = shape.y0 + height * 0.48f](float, float y) { return y - cut; },
                                        shape.x0, shape.y0, shape.x1, shape.y0 + height * 0.5f});
    canvas.fill(upper, linear(0.0f, shape.y0, Rgba{1, 1, 1, strength}, 0.0f, shape.y0 + height * 0.5f,
                              Rgba{1, 1, 1, strength * 0.15f}));
}
