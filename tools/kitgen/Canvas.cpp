/*
 * Implements a small software rasteriser. A Shape is a signed-distance function that is negative
 * inside, plus a bounding box. A Paint maps a pixel centre to a colour. A Canvas keeps
 * premultiplied RGBA floats, four per pixel in row order. Fills turn distance into coverage as 0.5
 * minus distance, clamped to 0..1, so a pixel centred on the outline is half covered, and
 * blendPixel composites source-over. Shadows draw coverage into a separate mask, blur it and draw
 * it back. argb gives 8-bit straight-alpha pixels for output.
 */
#include "tools/kitgen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

float length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

// Smoothstep on 0..1. It keeps 0, 0.5 and 1 and has zero slope at both ends, so value noise shows
// no creases along lattice lines.
float smooth(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// Three box blurs in a row come close to a Gaussian; each pass runs along rows, then columns.
void boxBlur(std::vector<float>& values, int width, int height, int radius)
{
    // Samples outside the line count as zero, so a blurred mask fades out toward its edges.
    if (radius <= 0)
        return;
    std::vector<float> line(size_t(std::max(width, height)));
    const float scale = 1.0f / float(2 * radius + 1);
    // pass blurs count lines of extent samples each. Lines start stride floats apart and samples
    // are step floats apart: rows use (width, 1), columns use (1, width).
    auto pass = [&](int count, int extent, int stride, int step) {
        for (int i = 0; i < count; ++i)
        {
            float* base = values.data() + size_t(i) * size_t(stride);
            float sum = 0.0f;
            // The first window covers -radius..radius around sample 0. With radius 1 the window
            // holds 3 samples and scale is 1/3.
            for (int k = -radius; k <= radius; ++k)
                sum += (k >= 0 && k < extent) ? base[size_t(k) * size_t(step)] : 0.0f;
            for (int k = 0; k < extent; ++k)
            {
                line[size_t(k)] = sum * scale;
                // Sliding the window: after writing sample k, the sample leaving on the left is
                // dropped and the one entering on the right is added.
                const int out = k - radius;
                const int in = k + radius + 1;
                if (out >= 0)
                    sum -= base[size_t(out) * size_t(step)];
                if (in < extent)
                    sum += base[size_t(in) * size_t(step)];
            }
            // Results wait in line until the whole line is done, because the running sum still
            // reads the unblurred samples.
            for (int k = 0; k < extent; ++k)
                base[size_t(k) * size_t(step)] = line[size_t(k)];
        }
    };
    // Three rounds in each direction; each round widens the reach by radius on each side.
    for (int repeat = 0; repeat < 3; ++repeat)
    {
        pass(height, width, width, 1);
        pass(width, height, 1, width);
    }
}

// Calls visit(x, y, distance) for every pixel of the canvas near the shape's box, with the shape's
// signed distance at the pixel's centre.
template <class Visit> void forEachPixelNear(const Shape& shape, int width, int height, Visit visit)
{
    // The box is widened by a pixel each way for the antialiased edge, then clipped to the canvas.
    // An inverted box, such as a disjoint intersection, visits nothing.
    const int x0 = std::max(0, int(std::floor(shape.x0)) - 1);
    const int y0 = std::max(0, int(std::floor(shape.y0)) - 1);
    const int x1 = std::min(width, int(std::ceil(shape.x1)) + 1);
    const int y1 = std::min(height, int(std::ceil(shape.y1)) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            visit(x, y, shape.distance(float(x) + 0.5f, float(y) + 0.5f));
}

// Weights of the source pixels that fall into each of count target pixels along one axis.
struct Span
{
    int first;
    std::vector<float> weights;
};

// Each target pixel t covers the source interval from t*ratio to (t+1)*ratio. Each overlapping
// source pixel gets its share, and the shares sum to 1. For 3 source to 2 target pixels, ratio is
// 1.5, so target 0 takes source 0 at 2/3 and source 1 at 1/3.
std::vector<Span> areaSpans(int sourceLength, int targetLength)
{
    std::vector<Span> spans;
    spans.resize(size_t(targetLength));
    const double ratio = double(sourceLength) / double(targetLength);
    for (int t = 0; t < targetLength; ++t)
    {
        const double begin = t * ratio;
        const double end = (t + 1) * ratio;
        Span& span = spans[size_t(t)];
        span.first = int(std::floor(begin));
        // The sourceLength bound stops rounding in the last interval from reading past the source.
        for (int s = span.first; s < sourceLength && double(s) < end; ++s)
        {
            const double overlap = std::min(end, double(s + 1)) - std::max(begin, double(s));
            span.weights.push_back(float(overlap / ratio));
        }
    }
    return spans;
}
} // namespace

void blurMask(std::vector<float>& mask, int width, int height, float blur)
{
    // The box radius is half the blur, rounded up: blur 5 gives radius 3, a 7-sample window,
    // applied three times on each axis.
    boxBlur(mask, width, height, int(std::ceil(blur * 0.5f)));
}

// Takes 0xRRGGBB as three 8-bit channels and gives straight colour in 0..1 with the given alpha.
Rgba hex(uint32_t rgb, float alpha)
{
    return Rgba{float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f,
                alpha};
}

Rgba mix(const Rgba& from, const Rgba& to, float t)
{
    return Rgba{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
}

// A positive amount moves toward white and a negative one toward black, by the fraction |amount|;
// alpha is kept. For example, 0.18 goes 18% of the way to white.
Rgba lighten(const Rgba& colour, float amount)
{
    const Rgba target = amount >= 0.0f ? Rgba{1.0f, 1.0f, 1.0f, colour.a} : Rgba{0.0f, 0.0f, 0.0f, colour.a};
    return mix(colour, target, std::fabs(amount));
}

Rgba withAlpha(const Rgba& colour, float alpha)
{
    return Rgba{colour.r, colour.g, colour.b, alpha};
}

// Moves toward the plain mean of the three channels by amount, keeping alpha.
Rgba desaturate(const Rgba& colour, float amount)
{
    const float grey = (colour.r + colour.g + colour.b) / 3.0f;
    return mix(colour, Rgba{grey, grey, grey, colour.a}, amount);
}

Shape roundRect(float x0, float y0, float x1, float y1, float radius)
{
    const float cx = (x0 + x1) * 0.5f;
    const float cy = (y0 + y1) * 0.5f;
    // The corner radius is capped at half the shorter side, so a radius above that gives a stadium
    // or circle.
    const float r = std::min(radius, std::min(x1 - x0, y1 - y0) * 0.5f);
    const float hx = (x1 - x0) * 0.5f - r;
    const float hy = (y1 - y0) * 0.5f - r;
    return Shape{[=](float x, float y) {
                     const float qx = std::fabs(x - cx) - hx;
                     const float qy = std::fabs(y - cy) - hy;
                     // Outside the inner box, the distance is the Euclidean distance to it minus
                     // r. Inside, it is the larger of qx and qy, both negative there, minus r.
                     return length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
                 },
                 x0, y0, x1, y1};
}

Shape circle(float cx, float cy, float radius)
{
    return Shape{[=](float x, float y) { return length(x - cx, y - cy) - radius; }, cx - radius, cy - radius,
                 cx + radius, cy + radius};
}

// An approximate signed distance for an ellipse. It is negative exactly where (px, py) lies inside
// the unit circle, and the centre, where k1 is 0, gets minus the shorter radius.
Shape ellipse(float cx, float cy, float rx, float ry)
{
    return Shape{[=](float x, float y) {
                     const float px = (x - cx) / rx;
                     const float py = (y - cy) / ry;
                     const float k0 = length(px, py);
                     const float k1 = length(px / rx, py / ry);
                     if (k1 <= 0.0f)
                         return -std::min(rx, ry);
                     return k0 * (k0 - 1.0f) / k1;
                 },
                 cx - rx, cy - ry, cx + rx, cy + ry};
}

// Reads points[0] for the box, so the list needs at least one point.
Shape polygon(std::vector<Point> points)
{
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (const Point& p : points)
    {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return Shape{[pts = std::move(points)](float x, float y) {
                     const size_t n = pts.size();
                     float best = (x - pts[0].x) * (x - pts[0].x) + (y - pts[0].y) * (y - pts[0].y);
                     float sign = 1.0f;
                     // The unsigned distance is the nearest of all edges, each point projected
                     // onto its segment and clamped to the ends. The sign flips once for each edge
                     // crossed on one side of the point, so an odd count, which means inside,
                     // leaves it negative.
                     for (size_t i = 0, j = n - 1; i < n; j = i, ++i)
                     {
                         const float ex = pts[j].x - pts[i].x;
                         const float ey = pts[j].y - pts[i].y;
                         const float wx = x - pts[i].x;
                         const float wy = y - pts[i].y;
                         const float along = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
                         const float bx = wx - ex * along;
                         const float by = wy - ey * along;
                         best = std::min(best, bx * bx + by * by);
                         const bool c1 = y >= pts[i].y;
                         const bool c2 = y < pts[j].y;
                         const bool c3 = ex * wy > ey * wx;
                         if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
                             sign = -sign;
                     }
                     return sign * std::sqrt(best);
                 },
                 x0, y0, x1, y1};
}

// The distance to segment a-b minus radius; when a equals b it is a circle around a.
Shape capsule(float ax, float ay, float bx, float by, float radius)
{
    return Shape{[=](float x, float y) {
                     const float px = x - ax, py = y - ay, ex = bx - ax, ey = by - ay;
                     const float denominator = ex * ex + ey * ey;
                     const float t = denominator > 0.0f ? clamp01((px * ex + py * ey) / denominator) : 0.0f;
                     return length(px - ex * t, py - ey * t) - radius;
                 },
                 std::min(ax, bx) - radius, std::min(ay, by) - radius, std::max(ax, bx) + radius,
                 std::max(ay, by) + radius};
}

// Makes 2*points corners alternating between outer and inner radius, starting straight up and
// stepping pi/points; five points give 36-degree steps.
Shape star(float cx, float cy, float outer, float inner, int points)
{
    std::vector<Point> corners;
    const float pi = 3.14159265358979f;
    for (int i = 0; i < points * 2; ++i)
    {
        const float angle = -pi * 0.5f + pi * float(i) / float(points);
        const float r = (i % 2 == 0) ? outer : inner;
        corners.push_back(Point{cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    return polygon(std::move(corners));
}

// Union takes the nearer distance; its box spans both boxes.
Shape unite(const Shape& a, const Shape& b)
{
    return Shape{[da = a.distance, db = b.distance](float x, float y) { return std::min(da(x, y), db(x, y)); },
                 std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// a without b: inside a and outside b. The box stays a's, since the result never reaches beyond a.
Shape subtract(const Shape& a, const Shape& b)
{
    return Shape{[da = a.distance, db = b.distance](float x, float y) { return std::max(da(x, y), -db(x, y)); },
                 a.x0, a.y0, a.x1, a.y1};
}

// Inside both; the box is the overlap of the two boxes.
Shape intersect(const Shape& a, const Shape& b)
{
    return Shape{[da = a.distance, db = b.distance](float x, float y) { return std::max(da(x, y), db(x, y)); },
                 std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// A negative amount shrinks the shape, and the box shrinks with it.
Shape grow(const Shape& shape, float amount)
{
    return Shape{[d = shape.distance, amount](float x, float y) { return d(x, y) - amount; },
                 shape.x0 - amount, shape.y0 - amount, shape.x1 + amount, shape.y1 + amount};
}

Shape moved(const Shape& shape, float dx, float dy)
{
    return Shape{[d = shape.distance, dx, dy](float x, float y) { return d(x - dx, y - dy); }, shape.x0 + dx,
                 shape.y0 + dy, shape.x1 + dx, shape.y1 + dy};
}

Paint solid(const Rgba& colour)
{
    return [colour](float, float) { return colour; };
}

// t is the point's projection onto the segment from (x0, y0) to (x1, y1), clamped to 0..1. Equal
// ends give c0 everywhere.
Paint linear(float x0, float y0, const Rgba& c0, float x1, float y1, const Rgba& c1)
{
    const float dx = x1 - x0, dy = y1 - y0;
    const float denominator = dx * dx + dy * dy;
    return [=](float x, float y) {
        const float t = denominator > 0.0f ? clamp01(((x - x0) * dx + (y - y0) * dy) / denominator) : 0.0f;
        return mix(c0, c1, t);
    };
}

Paint radial(float cx, float cy, float radius, const Rgba& inner, const Rgba& outer)
{
    return [=](float x, float y) { return mix(inner, outer, clamp01(length(x - cx, y - cy) / radius)); };
}

// Mixes the seed and the coordinates into 32 bits and keeps the top 24 as a fraction, so the
// result lies in [0, 1).
float hashUnit(int x, int y, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B9u;
    h ^= uint32_t(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return float(h >> 8) / 16777216.0f;
}

// Bilinear blend of the four hashed lattice corners with smoothstep weights. At integer points it
// equals the corner value.
float valueNoise(float x, float y, uint32_t seed)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = smooth(x - fx), ty = smooth(y - fy);
    const float a = hashUnit(ix, iy, seed), b = hashUnit(ix + 1, iy, seed);
    const float c = hashUnit(ix, iy + 1, seed), d = hashUnit(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Each octave doubles the frequency, halves the weight and uses its own seed. Dividing by the
// total weight keeps the result in [0, 1); three octaves weigh 0.5, 0.25 and 0.125.
float fractalNoise(float x, float y, int octaves, uint32_t seed)
{
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    for (int i = 0; i < octaves; ++i)
    {
        sum += valueNoise(x, y, seed + uint32_t(i) * 101u) * amplitude;
        total += amplitude;
        x *= 2.0f;
        y *= 2.0f;
        amplitude *= 0.5f;
    }
    return sum / total;
}

// Every pixel starts as transparent black.
Canvas::Canvas(int width, int height) : w(width), h(height), data(size_t(width) * size_t(height) * 4, 0.0f) {}

// Source-over with a straight source colour and a premultiplied target. Coordinates are not
// checked, so callers pass only pixels inside the canvas.
void Canvas::blendPixel(int x, int y, const Rgba& colour, float coverage)
{
    const float alpha = clamp01(colour.a * coverage);
    if (alpha <= 0.0f)
        return;
    float* p = &data[(size_t(y) * size_t(w) + size_t(x)) * 4];
    const float keep = 1.0f - alpha;
    p[0] = colour.r * alpha + p[0] * keep;
    p[1] = colour.g * alpha + p[1] * keep;
    p[2] = colour.b * alpha + p[2] * keep;
    p[3] = alpha + p[3] * keep;
}

// Fills out with the coverage of the rectangle x0..x1, y0..y1, in rows of x1 - x0, using the same
// rule as fill.
void Canvas::coverageOf(const Shape& shape, int x0, int y0, int x1, int y1, std::vector<float>& out) const
{
    const int width = x1 - x0;
    out.assign(size_t(width) * size_t(y1 - y0), 0.0f);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            out[size_t(y - y0) * size_t(width) + size_t(x - x0)] =
                clamp01(0.5f - shape.distance(float(x) + 0.5f, float(y) + 0.5f));
}

// opacity scales coverage, so 0.5 paints at most half strength even deep inside.
void Canvas::fill(const Shape& shape, const Paint& paint, float opacity)
{
    forEachPixelNear(shape, w, h, [&](int x, int y, float distance) {
        const float coverage = clamp01(0.5f - distance);
        if (coverage > 0.0f)
            blendPixel(x, y, paint(float(x) + 0.5f, float(y) + 0.5f), coverage * opacity);
    });
}

// |d| - half is a band width wide centred on the outline. The box widens by half so the outer side
// of the band is visited.
void Canvas::stroke(const Shape& shape, float width, const Rgba& colour)
{
    const float half = width * 0.5f;
    fill(Shape{[d = shape.distance, half](float x, float y) { return std::fabs(d(x, y)) - half; },
               shape.x0 - half, shape.y0 - half, shape.x1 + half, shape.y1 + half},
         colour);
}

// Weight is edge coverage times depth squared, where depth falls from 1 on the outline to 0 at
// width inside. For width 4, a pixel 2 inside gets 0.25.
void Canvas::innerGlow(const Shape& shape, float width, const Rgba& colour)
{
    forEachPixelNear(shape, w, h, [&](int x, int y, float distance) {
        const float edge = clamp01(0.5f - distance);
        const float depth = clamp01(1.0f + distance / width);
        if (edge > 0.0f && depth > 0.0f)
            blendPixel(x, y, colour, edge * depth * depth);
    });
}

void Canvas::shadow(const Shape& shape, float dx, float dy, float blur, const Rgba& colour)
{
    // spread makes room for the blur's reach; blur 4 gives radius 2, which three rounds carry 6
    // pixels, and spread is 7.
    const int spread = int(std::ceil(blur * 1.5f)) + 1;
    const Shape shifted = moved(shape, dx, dy);
    const int x0 = std::max(0, int(std::floor(shifted.x0)) - spread);
    const int y0 = std::max(0, int(std::floor(shifted.y0)) - spread);
    const int x1 = std::min(w, int(std::ceil(shifted.x1)) + spread);
    const int y1 = std::min(h, int(std::ceil(shifted.y1)) + spread);
    // The moved shape lies wholly off the canvas.
    if (x1 <= x0 || y1 <= y0)
        return;
    std::vector<float> mask;
    coverageOf(shifted, x0, y0, x1, y1, mask);
    blurMask(mask, x1 - x0, y1 - y0, blur);
    drawMask(mask, x1 - x0, y1 - y0, x0, y0, solid(colour));
}

// Scales the colour channels of covered pixels by noise around 1, leaving alpha alone. With
// strength 0.2, full coverage and noise 1, the factor is 1.1. The cap at p[3] keeps premultiplied
// colour no larger than alpha.
void Canvas::grain(const Shape& shape, float strength, float scale, uint32_t seed)
{
    forEachPixelNear(shape, w, h, [&](int x, int y, float distance) {
        const float coverage = clamp01(0.5f - distance);
        if (coverage <= 0.0f)
            return;
        const float n = fractalNoise(float(x) / scale, float(y) / scale, 3, seed);
        const float factor = 1.0f + coverage * strength * (n - 0.5f);
        float* p = &data[(size_t(y) * size_t(w) + size_t(x)) * 4];
        for (int c = 0; c < 3; ++c)
            p[c] = std::min(p[3], std::max(0.0f, p[c] * factor));
    });
}

// Overwrites every pixel instead of blending, storing the paint's colour premultiplied.
void Canvas::paintAll(const Paint& paint)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const Rgba c = paint(float(x) + 0.5f, float(y) + 0.5f);
            float* p = &data[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = c.r * c.a;
            p[1] = c.g * c.a;
            p[2] = c.b * c.a;
            p[3] = c.a;
        }
}

// Source-over of a premultiplied source. opacity scales all four source channels, and pixels
// falling outside the target are skipped.
void Canvas::draw(const Canvas& source, int x, int y, float opacity)
{
    for (int sy = 0; sy < source.h; ++sy)
    {
        const int ty = y + sy;
        if (ty < 0 || ty >= h)
            continue;
        for (int sx = 0; sx < source.w; ++sx)
        {
            const int tx = x + sx;
            if (tx < 0 || tx >= w)
                continue;
            const float* s = &source.data[(size_t(sy) * size_t(source.w) + size_t(sx)) * 4];
            float* p = &data[(size_t(ty) * size_t(w) + size_t(tx)) * 4];
            const float keep = 1.0f - s[3] * opacity;
            for (int c = 0; c < 4; ++c)
                p[c] = s[c] * opacity + p[c] * keep;
        }
    }
}

// Copies instead of blending. The extrude ring around the source repeats the nearest edge pixel
// through the clamp, and target pixels off the canvas are skipped.
void Canvas::place(const Canvas& source, int x, int y, int extrude)
{
    for (int sy = -extrude; sy < source.h + extrude; ++sy)
        for (int sx = -extrude; sx < source.w + extrude; ++sx)
        {
            const int tx = x + sx, ty = y + sy;
            if (tx < 0 || ty < 0 || tx >= w || ty >= h)
                continue;
            const int cx = std::clamp(sx, 0, source.w - 1), cy = std::clamp(sy, 0, source.h - 1);
            for (int c = 0; c < 4; ++c)
                data[(size_t(ty) * size_t(w) + size_t(tx)) * 4 + size_t(c)] =
                    source.data[(size_t(cy) * size_t(source.w) + size_t(cx)) * 4 + size_t(c)];
        }
}

void Canvas::drawMask(const std::vector<float>& mask, int maskWidth, int maskHeight, int x, int y,
                      const Paint& paint)
{
    for (int my = 0; my < maskHeight; ++my)
    {
        const int ty = y + my;
        if (ty < 0 || ty >= h)
            continue;
        for (int mx = 0; mx < maskWidth; ++mx)
        {
            const int tx = x + mx;
            const float coverage = mask[size_t(my) * size_t(maskWidth) + size_t(mx)];
            if (tx < 0 || tx >= w || coverage <= 0.0f)
                continue;
            blendPixel(tx, ty, paint(float(tx) + 0.5f, float(ty) + 0.5f), coverage);
        }
    }
}

// Alpha is rounded first, and any pixel rounding to 0 returns 0 outright. Colour is
// un-premultiplied, so a stored (0.25, 0, 0, 0.5) becomes alpha 128 with red 128.
uint32_t Canvas::argb(int x, int y) const
{
    const float* p = &data[(size_t(y) * size_t(w) + size_t(x)) * 4];
    auto to8 = [](float v) { return uint32_t(std::lround(clamp01(v) * 255.0f)); };
    const uint32_t alpha = to8(p[3]);
    if (alpha == 0)
        return 0;
    return (alpha << 24) | (to8(p[0] / p[3]) << 16) | (to8(p[1] / p[3]) << 8) | to8(p[2] / p[3]);
}

// 254.5/255 is the smallest alpha that argb rounds to 255. An empty canvas counts as opaque.
bool Canvas::isOpaque() const
{
    for (size_t i = 3; i < data.size(); i += 4)
        if (data[i] < 254.5f / 255.0f)
            return false;
    return true;
}

// Parts of the rectangle outside this canvas stay transparent.
Canvas Canvas::crop(int x, int y, int width, int height) const
{
    Canvas result(width, height);
    for (int ty = 0; ty < height; ++ty)
        for (int tx = 0; tx < width; ++tx)
        {
            const int sx = x + tx, sy = y + ty;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                continue;
            for (int c = 0; c < 4; ++c)
                result.data[(size_t(ty) * size_t(width) + size_t(tx)) * 4 + size_t(c)] =
                    data[(size_t(sy) * size_t(w) + size_t(sx)) * 4 + size_t(c)];
        }
    return result;
}

// Area averaging done in two passes, first across into a width by h canvas, then down. Averaging
// premultiplied values stops transparent pixels from tinting their neighbours.
Canvas Canvas::scaled(int width, int height) const
{
    const std::vector<Span> columns = areaSpans(w, width);
    const std::vector<Span> rows = areaSpans(h, height);
    Canvas across(width, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < width; ++x)
        {
            const Span& span = columns[size_t(x)];
            for (size_t k = 0; k < span.weights.size(); ++k)
                for (int c = 0; c < 4; ++c)
                    across.data[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)] +=
                        data[(size_t(y) * size_t(w) + size_t(span.first) + k) * 4 + size_t(c)] * span.weights[k];
        }
    Canvas result(width, height);
    for (int y = 0; y < height; ++y)
    {
        const Span& span = rows[size_t(y)];
        for (size_t k = 0; k < span.weights.size(); ++k)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c)
                    result.data[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)] +=
                        across.data[((size_t(span.first) + k) * size_t(width) + size_t(x)) * 4 + size_t(c)] *
                        span.weights[k];
    }
    return result;
}

// Mirrors left to right.
Canvas Canvas::flippedX() const
{
    Canvas result(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                result.data[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] =
                    data[(size_t(y) * size_t(w) + size_t(w - 1 - x)) * 4 + size_t(c)];
    return result;
}
