// The picture type the kit's art is painted on: premultiplied floating-point RGBA with shapes given by
// signed distance (anti-aliased by their distance), gradient and procedural paints, soft shadows and
// value noise. Nothing here reads the clock or a global generator, so a run paints the same pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// A straight (not premultiplied) colour, each channel 0 to 1.
struct Rgba
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// 0xRRGGBB with an alpha.
Rgba hex(uint32_t rgb, float alpha = 1.0f);
Rgba mix(const Rgba& from, const Rgba& to, float t);
// Towards white for amount > 0, towards black for amount < 0.
Rgba lighten(const Rgba& colour, float amount);
Rgba withAlpha(const Rgba& colour, float alpha);
// Mean of the channels, mixed back in by amount (1 = grey).
Rgba desaturate(const Rgba& colour, float amount);

struct Point
{
    float x = 0.0f;
    float y = 0.0f;
};

// Signed distance in pixels, negative inside, with the box outside of which the shape is empty.
struct Shape
{
    std::function<float(float, float)> distance;
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};

Shape roundRect(float x0, float y0, float x1, float y1, float radius);
Shape circle(float cx, float cy, float radius);
Shape ellipse(float cx, float cy, float rx, float ry);
Shape polygon(std::vector<Point> points);
Shape capsule(float ax, float ay, float bx, float by, float radius);
// A star of n points between the inner and outer radius, the first point straight up.
Shape star(float cx, float cy, float outer, float inner, int points);
Shape unite(const Shape& a, const Shape& b);
Shape subtract(const Shape& a, const Shape& b);
Shape intersect(const Shape& a, const Shape& b);
// Grows (amount > 0) or shrinks the shape by amount pixels.
Shape grow(const Shape& shape, float amount);
Shape moved(const Shape& shape, float dx, float dy);

using Paint = std::function<Rgba(float, float)>;
Paint solid(const Rgba& colour);
Paint linear(float x0, float y0, const Rgba& c0, float x1, float y1, const Rgba& c1);
Paint radial(float cx, float cy, float radius, const Rgba& inner, const Rgba& outer);

// Smooth value noise in [0, 1] on a lattice of one unit, and a sum of octaves of it.
float valueNoise(float x, float y, uint32_t seed);
float fractalNoise(float x, float y, int octaves, uint32_t seed);
// Softens a coverage mask as a shadow is softened (three box passes of about blur / 2 pixels).
void blurMask(std::vector<float>& mask, int width, int height, float blur);

// A number in [0, 1) from integer coordinates and a seed.
float hashUnit(int x, int y, uint32_t seed);

class Canvas
{
public:
    Canvas() = default;
    Canvas(int width, int height);

    int width() const { return w; }
    int height() const { return h; }
    bool empty() const { return w == 0 || h == 0; }

    void fill(const Shape& shape, const Paint& paint, float opacity = 1.0f);
    void fill(const Shape& shape, const Rgba& colour) { fill(shape, solid(colour)); }
    // A band of the given width centred on the outline.
    void stroke(const Shape& shape, float width, const Rgba& colour);
    // The inner band of the given width, fading to nothing over the width: a bevel or inner glow.
    void innerGlow(const Shape& shape, float width, const Rgba& colour);
    // The shape, moved and blurred, as a soft shadow of the colour.
    void shadow(const Shape& shape, float dx, float dy, float blur, const Rgba& colour);
    // Scales the colour of the pixels inside the shape by 1 + strength * (noise - 0.5).
    void grain(const Shape& shape, float strength, float scale, uint32_t seed);
    // Paints every pixel of the canvas (replacing it).
    void paintAll(const Paint& paint);

    // Composites source over this canvas with its top-left corner at (x, y).
    void draw(const Canvas& source, int x, int y, float opacity = 1.0f);
    // Replaces the pixels under source, and a ring of extrude pixels around it with source's nearest
    // edge pixels.
    void place(const Canvas& source, int x, int y, int extrude);
    // Composites a coverage mask of the given size in the colour.
    void drawMask(const std::vector<float>& mask, int maskWidth, int maskHeight, int x, int y,
                  const Paint& paint);

    // Straight 8-bit ARGB of one pixel, each channel rounded.
    uint32_t argb(int x, int y) const;
    bool isOpaque() const;
    // A copy of the rectangle [x, x + width) x [y, y + height); pixels outside are transparent.
    Canvas crop(int x, int y, int width, int height) const;
    // Resampled by area averaging to the new size.
    Canvas scaled(int width, int height) const;
    // Mirror image around the vertical axis.
    Canvas flippedX() const;

private:
    void blendPixel(int x, int y, const Rgba& colour, float coverage);
    void coverageOf(const Shape& shape, int x0, int y0, int x1, int y1, std::vector<float>& out) const;

    int w = 0;
    int h = 0;
    std::vector<float> data;
};
