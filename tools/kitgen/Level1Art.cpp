// Pictures level 1 needs beyond the shared atlases: the worker walking away from and towards the
// viewer and to the left, the broken look of a cottage, the construction scaffold in its stages and
// the route point.
#include "tools/kitgen/Level1.h"

#include "tools/kitgen/ArtTools.h"
#include "tools/kitgen/Palette.h"
#include "tools/kitgen/WorldArt.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace palette;

namespace
{
const Rgba kLine = hex(0x2E1C0E, 0.95f);
const Rgba kCoat = hex(0xE08A2E);
const Rgba kTrousers = hex(0x4A5A7A);
const Rgba kSkin = hex(0xF2C9A0);

void outlined(Canvas& c, const Shape& shape, const Paint& paint, float width = 1.3f)
{
    c.fill(shape, paint);
    c.stroke(shape, width, kLine);
}

std::string numbered(const std::string& name, int frame)
{
    return name + "000" + std::to_string(frame) + ".png";
}

// The worker seen from the front (towards the viewer) or the back, in the side frames' 48 x 64 box.
Canvas workerFacing(int frame, bool front)
{
    Canvas c(48, 64);
    const float step = frame % 2 ? 0.0f : (frame == 0 ? 1.0f : -1.0f);
    const float bob = frame % 2 ? -1.5f : 0.0f;
    c.fill(ellipse(24, 61, 11, 3), withAlpha(shadow, 0.3f));
    // Legs: one lifts while the other carries, so the feet alternate in height.
    for (int side = -1; side <= 1; side += 2)
    {
        const float lift = float(side) * step * 3.0f;
        const Shape leg = capsule(24 + float(side) * 5, 42 + bob, 24 + float(side) * 5, 57 - std::max(lift, 0.0f), 3.0f);
        c.fill(grow(leg, 1.3f), kLine);
        c.fill(leg, kTrousers);
    }
    // Arms swing against the legs.
    for (int side = -1; side <= 1; side += 2)
    {
        const float swing = -float(side) * step * 2.5f;
        const Shape arm = capsule(24 + float(side) * 10, 30 + bob, 24 + float(side) * 12, 42 + bob + swing, 2.6f);
        c.fill(grow(arm, 1.3f), kLine);
        c.fill(arm, kCoat);
        c.fill(circle(24 + float(side) * 12, 43 + bob + swing, 2.6f), kSkin);
    }
    outlined(c, roundRect(14, 27 + bob, 34, 46 + bob, 5), litPaint(27 + bob, 46 + bob, kCoat, 0.2f));
    if (front)
        c.fill(roundRect(22.5f, 29 + bob, 25.5f, 45 + bob, 1), withAlpha(lighten(kCoat, -0.3f), 0.8f));
    outlined(c, circle(24, 18 + bob, 7.5f), radial(22, 15 + bob, 10, lighten(kSkin, 0.2f), lighten(kSkin, -0.15f)));
    if (front)
    {
        c.fill(circle(21, 18 + bob, 1.1f), ink);
        c.fill(circle(27, 18 + bob, 1.1f), ink);
        c.fill(capsule(22, 22 + bob, 26, 22 + bob, 0.6f), withAlpha(ink, 0.7f));
    }
    // The helmet covers more of the head from behind.
    const float rim = front ? 15.0f : 19.0f;
    outlined(c, intersect(circle(24, 16 + bob, 8.5f), roundRect(0, 0, 48, rim + bob, 0)),
             litPaint(8 + bob, rim + bob, gold, 0.25f), 1.2f);
    outlined(c, roundRect(14, 14 + bob, 34, 17 + bob, 1.5f), solid(gold), 1.0f);
    return c;
}

// Cracks, a fallen shutter and a plank nailed across: laid over a cottage while it is broken.
Canvas brokenOverlay()
{
    Canvas c(160, 144);
    const Rgba crack = hex(0x3A2614, 0.85f);
    const float paths[3][8] = {{46, 70, 54, 84, 48, 96, 56, 112},
                               {112, 64, 104, 80, 114, 92, 106, 108},
                               {78, 48, 84, 58, 76, 66, 82, 76}};
    for (const auto& p : paths)
        for (int i = 0; i < 3; ++i)
            c.fill(capsule(p[2 * i], p[2 * i + 1], p[2 * i + 2], p[2 * i + 3], 1.3f), crack);
    const Shape plank = polygon({{36, 92}, {124, 78}, {126, 88}, {38, 102}});
    outlined(c, plank, woodPaint(78, 102, woodLight, 7));
    for (float x : {44.0f, 116.0f})
        c.fill(circle(x, x < 80 ? 95.5f : 84.0f, 1.6f), greyDark);
    outlined(c, polygon({{92, 108}, {112, 112}, {108, 128}, {88, 124}}), woodPaint(108, 128, wood, 8));
    c.fill(ellipse(70, 136, 22, 4), withAlpha(stoneDark, 0.6f));
    for (int i = 0; i < 6; ++i)
        outlined(c, circle(54 + float(i) * 6, 134 - float(i % 2) * 3, 2.5f), solid(stone), 0.8f);
    return c;
}

// The scaffold rising around a plot: stage 0 the posts, 1 the floor beams, 2 the roof trusses.
Canvas scaffold(int stage)
{
    Canvas c(160, 144);
    c.fill(ellipse(80, 134, 70, 8), withAlpha(soil, 0.7f));
    for (float x : {22.0f, 58.0f, 102.0f, 138.0f})
        outlined(c, roundRect(x - 3, 44, x + 3, 134, 1.5f), woodPaint(44, 134, woodLight, uint32_t(x)));
    if (stage >= 1)
        for (float y : {70.0f, 102.0f})
            outlined(c, roundRect(14, y, 146, y + 6, 2), woodPaint(y, y + 6, wood, uint32_t(y)));
    if (stage >= 2)
    {
        outlined(c, polygon({{14, 48}, {80, 14}, {146, 48}, {138, 52}, {80, 24}, {22, 52}}), woodPaint(14, 52, wood, 3));
        outlined(c, roundRect(77, 14, 83, 70, 1.5f), woodPaint(14, 70, woodLight, 4));
    }
    for (int i = 0; i <= stage; ++i)
        outlined(c, roundRect(30 + float(i) * 34, 118, 56 + float(i) * 34, 134, 2), litPaint(118, 134, stone, 0.2f));
    return c;
}

// A dot of the drawn route: bright where the workers can go, grey where they cannot yet.
Canvas routePoint(bool enabled)
{
    Canvas c(24, 24);
    c.fill(ellipse(12, 20, 7, 2.5f), withAlpha(shadow, 0.3f));
    const Rgba colour = enabled ? gold : greyLight;
    outlined(c, circle(12, 11, 7), radial(10, 8, 9, lighten(colour, 0.35f), lighten(colour, -0.2f)));
    return c;
}
// The ring on the ground around the selected building.
Canvas selectorRing()
{
    Canvas c(160, 56);
    const Shape ring = subtract(ellipse(80, 28, 76, 24), ellipse(80, 28, 66, 18));
    c.fill(ring, withAlpha(gold, 0.85f));
    c.stroke(ring, 1.2f, withAlpha(goldDark, 0.9f));
    return c;
}
} // namespace

Canvas paintLevel1Scaffold(int stage)
{
    return scaffold(stage);
}

Canvas paintLevel1BrokenOverlay()
{
    return brokenOverlay();
}

Canvas paintLevel1WorkerFacing(int frame, bool front)
{
    return workerFacing(frame, front);
}

void addLevel1CharacterFrames(AtlasBuilder& atlas)
{
    for (int i = 0; i < 4; ++i)
    {
        atlas.add(numbered("WorkerWalkLeft", i), paintWorkerSide(i, false).flippedX());
        atlas.add(numbered("WorkerWalkUp", i), workerFacing(i, false));
        atlas.add(numbered("WorkerWalkDown", i), workerFacing(i, true));
        atlas.add(numbered("WorkerWorkLeft", i), paintWorkerSide(i, true).flippedX());
    }
}

void addLevel1BuildingFrames(AtlasBuilder& atlas)
{
    atlas.add("BrokenOverlay.png", brokenOverlay());
    for (int i = 0; i < 3; ++i)
        atlas.add(numbered("Scaffold", i), scaffold(i));
}

void addLevel1EnvironmentFrames(AtlasBuilder& atlas)
{
    atlas.add("SelectorRing.png", selectorRing());
    atlas.add("RoutePoint.png", routePoint(true));
    atlas.add("RoutePointDisabled.png", routePoint(false));
}
