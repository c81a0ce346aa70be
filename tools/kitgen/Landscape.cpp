/*
 * Paints the full-size pictures: layered landscapes, the parchment map, the title card and the
 * engine logo. Shapes are distance functions with bounds, negative inside; below and the river
 * build such functions directly. paintLandscape paints back to front: sky, sun, clouds, far hills,
 * fields, cottages and windmill, river, meadow, trees, then a tint and a vignette. Each random
 * choice is a hashUnit value keyed on the look's seed, so one look always gives the same picture,
 * and lengths scale with width/1024.
 */
#include "tools/kitgen/Landscape.h"

#include "tools/kitgen/ArtTools.h"
#include "tools/kitgen/Palette.h"
#include "tools/kitgen/Typeface.h"
#include "tools/kitgen/WorldArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace palette;

namespace
{
const float kPi = 3.14159265358979f;

// The area below a ridge line y = height(x), with a distance scaled by the slope for clean edges.
Shape below(std::function<float(float)> height, float width, float bottom)
{
    // height(x) − y is negative below the ridge. Dividing by √(1 + slope²), where slope is the
    // height change over one unit of x, turns the vertical gap into roughly the distance to the
    // line; at slope 1 the gap shrinks by about 1.41, so steep edges stay as sharp as flat ones.
    return Shape{[height](float x, float y) {
                     const float slope = (height(x + 0.5f) - height(x - 0.5f));
                     return (height(x) - y) / std::sqrt(1.0f + slope * slope);
                 },
                 0.0f, 0.0f, width, bottom};
}

std::function<float(float)> rolling(float level, float amplitude, float scale, uint32_t seed)
{
    // Both phases come from the seed and fall in 0 to 6.28. The second wave runs at 0.43 of the
    // first's scale, and with weights 0.6 and 0.4 the ridge never leaves level ± amplitude.
    const float p1 = hashUnit(1, 1, seed) * 6.28f, p2 = hashUnit(2, 2, seed) * 6.28f;
    return [=](float x) {
        return level - amplitude * (0.6f * std::sin(x / scale + p1) + 0.4f * std::sin(x / (scale * 0.43f) + p2));
    };
}

Shape cloud(float x, float y, float size, uint32_t seed)
{
    // A flat ellipse with four circles of random size and offset set on its upper half.
    Shape s = ellipse(x, y, size, size * 0.38f);
    for (int i = 0; i < 4; ++i)
    {
        const float dx = (hashUnit(i, 1, seed) - 0.5f) * size * 1.2f;
        const float r = size * (0.3f + 0.2f * hashUnit(i, 2, seed));
        s = unite(s, circle(x + dx, y - r * 0.5f, r));
    }
    return s;
}

void drawScaled(Canvas& target, const Canvas& picture, float centreX, float baseY, float scale)
{
    // Places the picture's bottom centre at (centreX, baseY); each side keeps at least one pixel.
    const int w = std::max(1, int(float(picture.width()) * scale));
    const int h = std::max(1, int(float(picture.height()) * scale));
    target.draw(picture.scaled(w, h), int(centreX) - w / 2, int(baseY) - h);
}

void title(Canvas& c, const std::string& text, const std::string& face, int size, float y, float outline)
{
    Typeface type(dejaVuFolder() + "/" + face, size);
    TextStyle style;
    // The vertical gradient ends at the baseline y and starts 0.8 of the font size above it; the
    // shadow's offset and blur are tied to the outline width.
    style.fill = linear(0, y - float(size) * 0.8f, cream, 0, y, hex(0xF2D79A));
    style.outline = outline;
    style.outlineColour = woodOutline;
    style.shadowDx = 0;
    style.shadowDy = outline * 1.2f;
    style.shadowBlur = outline;
    style.shadowColour = withAlpha(shadow, 0.6f);
    const float width = float(type.measure(text));
    type.draw(c, text, (float(c.width()) - width) * 0.5f, y, style);
}
} // namespace

Canvas paintLandscape(int width, int height, const LandscapeLook& look)
{
    const float w = float(width), h = float(height);
    // With a width of 1024, s is 1; every length below that is written for that width is
    // multiplied by s.
    const float s = w / 1024.0f;
    Canvas c(width, height);
    const Rgba skyTop = mix(hex(0x6FB2E2), hex(0x7E9CC8), look.warmth);
    const Rgba skyLow = mix(skyLight, hex(0xF8D8A0), look.warmth);
    c.paintAll(linear(0, 0, skyTop, 0, h * 0.62f, skyLow));
    const float sunX = look.sunX * w, sunY = look.sunY * h;
    c.fill(circle(sunX, sunY, 160 * s), radial(sunX, sunY, 160 * s, withAlpha(hex(0xFFF4C8), 0.7f), withAlpha(skyLow, 0.0f)));
    c.fill(circle(sunX, sunY, 34 * s), radial(sunX, sunY, 34 * s, hex(0xFFFBE8), hex(0xFFE79A)));
    for (int i = 0; i < 5; ++i)
    {
        // Cloud i lies between 0.1 + 0.2i and 0.2 + 0.2i of the width, so for i = 2 it falls
        // between 0.5 and 0.6, and the five clouds never bunch together.
        const float x = (0.1f + 0.2f * float(i) + 0.1f * hashUnit(i, 3, look.seed)) * w;
        const float y = (0.1f + 0.18f * hashUnit(i, 4, look.seed)) * h;
        const Shape puff = cloud(x, y, (50 + 40 * hashUnit(i, 5, look.seed)) * s, look.seed + uint32_t(i));
        c.fill(puff, linear(0, y - 40 * s, withAlpha(Rgba{1, 1, 1, 1}, 0.95f), 0, y + 20 * s,
                            withAlpha(mix(hex(0xD8E4F0), hex(0xF0D8C0), look.warmth), 0.9f)));
    }

    const auto far = rolling(h * 0.5f, h * 0.045f, 150 * s, look.seed + 10);
    c.fill(below(far, w, h), [&](float, float y) {
        // warmth blends the far-hill tint, which then darkens toward a fixed green over y from
        // 0.45h to 0.65h.
        return mix(mix(hex(0x9CC0A8), hex(0xB8B890), look.warmth), hex(0x6E9A70), std::clamp((y - h * 0.45f) / (h * 0.2f), 0.0f, 1.0f));
    });
    for (int i = 0; i < 14; ++i)
    {
        const float x = hashUnit(i, 6, look.seed) * w;
        // Bushes sit 6·s below the far ridge, so their tops show above it.
        c.fill(circle(x, far(x) + 6 * s, (8 + 6 * hashUnit(i, 7, look.seed)) * s), withAlpha(hex(0x5E8A62), 0.9f));
    }

    const auto middle = rolling(h * 0.6f, h * 0.04f, 190 * s, look.seed + 20);
    const Rgba wheatTone = hex(0xE8C25A);
    c.fill(below(middle, w, h), [&](float x, float y) {
        // A patchwork of fields in rows, their edges sheared so that the rows seem to run into the hill,
        // with darker hedges between them.
        const float u = (x + (y - h * 0.55f) * 0.7f + 40 * s * fractalNoise(x / 300, y / 90, 2, look.seed)) / (170 * s);
        const float v = (y - middle(x) + 4 * s * std::sin(x / (90 * s))) / (34 * s);
        const float pick = hashUnit(int(std::floor(u)), int(std::floor(v)), look.seed);
        Rgba field = pick < (look.wheat ? 0.5f : 0.22f) ? wheatTone : (pick < 0.7f ? hex(0x92C65E) : hex(0x78B04A));
        const float furrow = 0.5f + 0.5f * std::sin((y * 0.7f + x * 0.1f) / s);
        field = mix(field, lighten(field, -0.12f), furrow * 0.3f);
        const float hedgeU = std::fabs(u - std::round(u)) * 170 * s, hedgeV = std::fabs(v - std::round(v)) * 34 * s;
        // The hedges run within 1.6·s of a cell border; v > 0.4 keeps them off the hill's top
        // edge.
        if (std::min(hedgeU, hedgeV) < 1.6f * s && v > 0.4f)
            field = mix(field, hex(0x4E7E34), 0.7f);
        // Mixes toward a darker green near the ridge: up to 50% over the first 15·s below
        // middle(x), fading to none at 30·s.
        return mix(field, hex(0x6E9A5A), std::clamp((middle(x) + 30 * s - y) / (30 * s), 0.0f, 0.5f));
    });
    if (look.village)
        for (int i = 0; i < 5; ++i)
        {
            // The five cottages are spread evenly from 0.18 to 0.62 of the width, with a small
            // seeded jitter, and the roof colours cycle every three.
            const float x = (0.18f + 0.11f * float(i)) * w + 10 * s * hashUnit(i, 8, look.seed);
            const Rgba roofs[] = {hex(0xB8482E), hex(0xD9B35A), hex(0x55677A)};
            drawScaled(c, paintCottage(120, 110, roofs[i % 3], look.seed + uint32_t(i)), x, middle(x) + 14 * s,
                       (0.55f + 0.1f * hashUnit(i, 9, look.seed)) * s);
        }
    if (look.windmill)
    {
        const float x = 0.82f * w;
        drawScaled(c, paintWindmill(192, 176, look.sailAngle), x, middle(x) + 18 * s, 0.9f * s);
    }

    if (look.river)
    {
        auto course = [&](float y) { return w * 0.5f + std::sin(y / (60 * s)) * 80 * s + (y - h * 0.6f) * 0.6f; };
        const Shape river = Shape{[&, course](float x, float y) {
                                      // The half-width grows with depth below 0.6h. For a 1024×768
                                      // picture it is 6 at the top and 6 + 307 × 0.25 ≈ 83 at the
                                      // bottom edge.
                                      const float half = 6 * s + (y - h * 0.6f) * 0.25f;
                                      return std::fabs(x - course(y)) - half;
                                  },
                                  0, h * 0.6f, w, h};
        c.fill(river, linear(0, h * 0.6f, hex(0x9CCCE8), 0, h, water));
        for (int i = 0; i < 30; ++i)
        {
            const float y = h * 0.62f + hashUnit(i, 10, look.seed) * h * 0.38f;
            // Ripples scatter further from the course the lower they lie, following the river's
            // widening.
            const float x = course(y) + (hashUnit(i, 11, look.seed) - 0.5f) * (y - h * 0.6f) * 0.3f;
            c.fill(capsule(x - 6 * s, y, x + 6 * s, y, 0.8f * s), withAlpha(Rgba{1, 1, 1, 1}, 0.6f));
        }
    }

    const auto near = rolling(h * 0.8f, h * 0.035f, 230 * s, look.seed + 30);
    const Shape meadow = below(near, w, h);
    c.fill(meadow, linear(0, h * 0.75f, mix(grass, hex(0xA8B848), look.warmth * 0.5f), 0, h, grassDark));
    c.grain(meadow, 0.12f, 9 * s, look.seed);
    for (int i = 0; i < 140; ++i)
    {
        const float x = hashUnit(i, 12, look.seed) * w;
        // Flowers lie between 8·s below the meadow ridge and the bottom edge.
        const float y = near(x) + 8 * s + hashUnit(i, 13, look.seed) * (h - near(x));
        const Rgba petals[] = {hex(0xF2D04A), hex(0xF4F0FF), hex(0xE8606A)};
        c.fill(circle(x, y, (1.2f + 1.2f * hashUnit(i, 14, look.seed)) * s), petals[i % 3]);
    }
    // The two large trees stand on the bottom edge, partly off the sides; the third stands on the
    // meadow ridge.
    drawScaled(c, paintTree(96, 128, look.seed + 40, false), 0.06f * w, h + 4, 2.4f * s);
    drawScaled(c, paintTree(80, 104, look.seed + 41, false), 0.95f * w, h + 4, 2.2f * s);
    drawScaled(c, paintTree(72, 128, look.seed + 42, true), 0.13f * w, near(0.13f * w) + 20 * s, 1.1f * s);

    // A warm or cool wash over everything, then a soft vignette.
    c.fill(roundRect(0, 0, w, h, 0), withAlpha(hex(0xFFB050), 0.12f * look.warmth));
    c.fill(roundRect(0, 0, w, h, 0), [=](float x, float y) {
        // dx and dy run from −1 to 1. Alpha is zero while dx² + dy² < 0.6 and capped at 0.3; a
        // corner gives (2 − 0.6) × 0.25 = 0.35, which is clamped to 0.3.
        const float dx = (x / w - 0.5f) * 2, dy = (y / h - 0.5f) * 2;
        return withAlpha(shadow, std::clamp((dx * dx + dy * dy - 0.6f) * 0.25f, 0.0f, 0.3f));
    });
    return c;
}

Canvas paintMap(int width, int height)
{
    const float w = float(width), h = float(height);
    Canvas c(width, height);
    c.paintAll([=](float x, float y) {
        // Every seed in paintMap is fixed, so the map depends only on its size.
        const float n = fractalNoise(x / 60, y / 60, 3, 5);
        const float dx = (x / w - 0.5f) * 2, dy = (y / h - 0.5f) * 2;
        const float edge = std::clamp((dx * dx + dy * dy - 0.5f) * 0.5f, 0.0f, 0.5f);
        return mix(mix(parchmentLight, parchmentDark, n * 0.6f), hex(0xB08A5A), edge);
    });
    // Nine bulges, 40° apart on an ellipse of 0.36w by 0.32h, are joined to the central ellipse,
    // which makes the coast irregular.
    Shape land = ellipse(w * 0.5f, h * 0.52f, w * 0.42f, h * 0.38f);
    for (int i = 0; i < 9; ++i)
    {
        const float a = float(i) * kPi * 2 / 9;
        land = unite(land, ellipse(w * 0.5f + std::cos(a) * w * 0.36f, h * 0.52f + std::sin(a) * h * 0.32f,
                                   w * (0.1f + 0.05f * hashUnit(i, 1, 3)), h * (0.1f + 0.05f * hashUnit(i, 2, 3))));
    }
    c.shadow(land, 0, 0, 12, withAlpha(hex(0x5A8AB0), 0.6f));
    c.fill(land, [](float x, float y) {
        const float n = fractalNoise(x / 90, y / 90, 3, 8);
        return mix(hex(0xA6CC78), hex(0x7CB058), n);
    });
    c.grain(land, 0.1f, 14, 4);
    c.stroke(land, 2.0f, withAlpha(hex(0x4A6A3A), 0.8f));

    // Mountains in the north-east.
    for (int i = 0; i < 6; ++i)
    {
        const float x = w * (0.62f + 0.05f * float(i)), y = h * (0.24f + 0.03f * float(i % 2));
        const float size = 36 + 12 * hashUnit(i, 3, 5);
        const Shape peak = polygon({{x - size, y + size * 0.7f}, {x, y - size * 0.6f}, {x + size, y + size * 0.7f}});
        c.fill(peak, litPaint(y - size, y + size, hex(0xA89880), 0.25f));
        // The snowcap is the part of the peak above y − 0.25·size.
        c.fill(intersect(peak, roundRect(x - size, y - size, x + size, y - size * 0.25f, 0)), hex(0xF8F4EC));
        c.stroke(peak, 1.4f, withAlpha(woodOutline, 0.8f));
    }
    // The river from the mountains to the lake in the south-west, and the lake.
    const Shape lake = unite(ellipse(w * 0.26f, h * 0.72f, 70, 42), ellipse(w * 0.3f, h * 0.68f, 50, 34));
    // The river starts out as the lake, so a single fill and a single stroke cover both with no
    // seam.
    Shape river = lake;
    Point previous{w * 0.66f, h * 0.32f};
    for (int i = 1; i <= 24; ++i)
    {
        const float t = float(i) / 24.0f;
        // 24 segments run from (0.66w, 0.32h) to about (0.28w, 0.70h), next to the lake, with a
        // sideways sine wobble, and the width grows from 3 to 8.
        const Point next{w * (0.66f - 0.38f * t) + std::sin(t * 9) * 24, h * (0.32f + 0.38f * t)};
        river = unite(river, capsule(previous.x, previous.y, next.x, next.y, 3 + 5 * t));
        previous = next;
    }
    c.fill(river, linear(0, h * 0.3f, hex(0x8CC4E4), 0, h * 0.8f, water));
    c.stroke(river, 1.2f, withAlpha(blueDark, 0.6f));
    // Forests: clusters of small trees.
    const Point groves[] = {{w * 0.22f, h * 0.3f}, {w * 0.74f, h * 0.62f}, {w * 0.45f, h * 0.78f}, {w * 0.36f, h * 0.44f}};
    int tree = 0;
    for (const Point& g : groves)
        for (int i = 0; i < 16; ++i, ++tree)
        {
            const float x = g.x + (hashUnit(tree, 4, 6) - 0.5f) * 130, y = g.y + (hashUnit(tree, 5, 6) - 0.5f) * 70;
            // A tree is skipped unless it is at least 10 inside the land and at least 6 clear of
            // the river.
            if (land.distance(x, y) > -10 || river.distance(x, y) < 6)
                continue;
            c.fill(roundRect(x - 1.2f, y, x + 1.2f, y + 8, 0.5f), woodDark);
            c.fill(circle(x, y - 2, 7), radial(x - 2, y - 5, 10, hex(0x6AA848), hex(0x3A7030)));
            c.stroke(circle(x, y - 2, 7), 1.0f, withAlpha(woodOutline, 0.7f));
        }
    // A compass in the south-east corner, clear of the buttons along the foot of the map.
    const float cx = w - 96, cy = h - 180;
    c.fill(circle(cx, cy, 42), withAlpha(parchmentLight, 0.8f));
    c.stroke(circle(cx, cy, 42), 2.0f, wood);
    c.fill(polygon({{cx, cy - 38}, {cx + 8, cy}, {cx, cy + 38}, {cx - 8, cy}}), woodDark);
    c.fill(polygon({{cx - 38, cy}, {cx, cy - 8}, {cx + 38, cy}, {cx, cy + 8}}), withAlpha(wood, 0.8f));
    c.fill(polygon({{cx, cy - 38}, {cx + 8, cy}, {cx - 8, cy}}), red);
    // The wooden frame.
    const Shape inner = roundRect(14, 14, w - 14, h - 14, 10);
    // The frame is the whole canvas minus the inner rounded box, so it covers only the 14-unit
    // border.
    c.fill(subtract(roundRect(0, 0, w, h, 0), inner), woodPaint(0, h, wood, 12));
    c.innerGlow(inner, 10, withAlpha(shadow, 0.4f));
    c.stroke(inner, 2.0f, woodOutline);
    return c;
}

Canvas paintTitleCard(int width, int height)
{
    LandscapeLook look;
    look.seed = 7;
    look.warmth = 0.6f;
    look.sunX = 0.5f;
    look.sunY = 0.35f;
    look.wheat = true;
    // The title card reuses the landscape with a fixed look and darkens its upper half so the
    // title stands out.
    Canvas c = paintLandscape(width, height, look);
    const float s = float(width) / 1024.0f;
    c.fill(roundRect(0, 0, float(width), float(height) * 0.5f, 0),
           linear(0, 0, withAlpha(shadow, 0.2f), 0, float(height) * 0.45f, withAlpha(shadow, 0.0f)));
    title(c, "Farrowdale", "DejaVuSerif-Bold.ttf", int(128 * s), float(height) * 0.3f, 6 * s);
    // The subtitle's baseline sits 60·s below the title's.
    title(c, "a pastoral town-building game", "DejaVuSerif.ttf", int(34 * s), float(height) * 0.3f + 60 * s, 3 * s);
    return c;
}

Canvas paintEngineLogo(int width, int height)
{
    Canvas c(width, height);
    const float w = float(width), h = float(height);
    const float cx = w * 0.22f, cy = h * 0.5f;
    Shape gear = circle(cx, cy, h * 0.3f);
    // Ten teeth, π/5 apart, reach from radius 0.3h out to 0.38h of the height.
    for (int i = 0; i < 10; ++i)
    {
        const float a = float(i) * kPi / 5;
        gear = unite(gear, capsule(cx + std::cos(a) * h * 0.3f, cy + std::sin(a) * h * 0.3f, cx + std::cos(a) * h * 0.38f,
                                   cy + std::sin(a) * h * 0.38f, h * 0.045f));
    }
    gear = subtract(gear, circle(cx, cy, h * 0.13f));
    c.shadow(gear, 0, 4, 6, withAlpha(Rgba{0, 0, 0, 1}, 0.5f));
    c.fill(gear, radial(cx - 20, cy - 30, h * 0.6f, lighten(gold, 0.3f), goldDark));
    c.stroke(gear, 2.5f, hex(0x4A3208));
    c.fill(star(cx, cy, h * 0.1f, h * 0.045f, 4), cream);
    Typeface big(dejaVuFolder() + "/DejaVuSans-Bold.ttf", int(h * 0.42f));
    TextStyle style;
    style.fill = linear(0, h * 0.2f, cream, 0, h * 0.6f, hex(0xE8D4A0));
    style.shadowDy = 4;
    style.shadowBlur = 5;
    style.shadowColour = withAlpha(Rgba{0, 0, 0, 1}, 0.5f);
    big.draw(c, "QRN", w * 0.44f, h * 0.6f, style);
    Typeface small(dejaVuFolder() + "/DejaVuSans.ttf", int(h * 0.11f));
    // Only the fill changes, so the smaller line keeps the shadow settings of the big one.
    style.fill = solid(hex(0xC8E0C0));
    small.draw(c, "GAME ENGINE", w * 0.455f, h * 0.8f, style);
    return c;
}
