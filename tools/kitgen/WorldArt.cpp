/*
 * Paints the level world's art onto Canvas pictures from shapes and paints, and hands each one to
 * an AtlasBuilder under a frame name. The three add functions are the entry points.
 * addBuildingFrames sends each name in kBuildingKinds through paintBuilding, which gives the kind
 * a seed and calls building; building composes paintHouse, door, window and chimney or draws the
 * open-air sites directly. addCharacterFrames poses one figure routine through walk, work and idle
 * frames, and addEnvironmentFrames paints tiling ground, road tiles cut from the grass tile, and
 * props. The paint functions return single pictures for the backgrounds, and all variation comes
 * from fixed seeds and frame numbers.
 */
#include "tools/kitgen/WorldArt.h"

#include "tools/kitgen/ArtTools.h"
#include "tools/kitgen/Palette.h"

#include <cmath>
#include <string>

using namespace palette;

namespace
{
// Float pi, used for the angle steps of sails, saw teeth, flame sway and flower petals.
const float kPi = 3.14159265358979f;
// Dark, nearly opaque brown used by inked and by the figure's limb outlines for every ink line in
// this file.
const Rgba kOutline = hex(0x2E1C0E, 0.95f);

// Fills first and strokes second, so the outline lies over the fill's edge; callers pass 1.0 or
// 1.2 for small parts.
void inked(Canvas& c, const Shape& shape, const Paint& paint, float width = 1.5f)
{
    c.fill(shape, paint);
    c.stroke(shape, width, kOutline);
}

// A box-shaped building seen from the front and a little from the right: front wall, side wall and a
// gabled roof whose ridge runs away from the viewer.
struct House
{
    float x0, x1;   // front wall
    float base;     // ground line
    float wall;     // wall height
    float depth;    // side wall run to the right
    float roofRise; // gable height
    Rgba wallColour;
    Rgba roofColour;
    // thatch swaps the stripe lines on the roof slope for grain texture; timber adds dark beams
    // over the front wall and gable.
    bool thatch = false;
    bool timber = false;
};

// Later shapes cover earlier ones, so the order is shadow, side wall, front, gable, beams, slope,
// eaves. Receding edges go right by depth and up by half of it. House1 (x0 48, x1 118, wall 44,
// depth 34, rise 40): top 116, mid 83, dx 34, dy 17, so the side wall runs from x 118 to 152 and
// the ridge peak sits at (83, 76).
void paintHouse(Canvas& c, const House& h, uint32_t seed)
{
    const float dx = h.depth, dy = h.depth * 0.5f;
    const float top = h.base - h.wall;
    const float mid = (h.x0 + h.x1) * 0.5f;
    // The shadow is shifted half the depth to the right and widened by 0.6 depth plus 6 so it also
    // covers the side wall.
    c.fill(ellipse(mid + dx * 0.5f, h.base, (h.x1 - h.x0) * 0.5f + dx * 0.6f + 6, 9), withAlpha(shadow, 0.3f));

    const Shape side = polygon({{h.x1, h.base}, {h.x1 + dx, h.base - dy}, {h.x1 + dx, top - dy}, {h.x1, top}});
    // The side wall is darkened by 0.22 to read as the face turned away from the light.
    inked(c, side, litPaint(top, h.base, lighten(h.wallColour, -0.22f), 0.1f));
    const Shape front = roundRect(h.x0, top, h.x1, h.base, 0);
    inked(c, front, litPaint(top, h.base, h.wallColour, 0.12f));
    const Shape gable = polygon({{h.x0, top}, {h.x1, top}, {mid, top - h.roofRise}});
    inked(c, gable, litPaint(top - h.roofRise, top, h.wallColour, 0.1f));
    if (h.timber)
    {
        // Beams: a lintel just below the wall top, one post at each wall edge, and a king post
        // from 6 below the peak down to the wall top.
        for (const Shape& beam : {capsule(h.x0 + 2, top + 2, h.x1 - 2, top + 2, 1.4f),
                                  capsule(h.x0 + 3, top, h.x0 + 3, h.base, 1.4f),
                                  capsule(h.x1 - 3, top, h.x1 - 3, h.base, 1.4f),
                                  capsule(mid, top - h.roofRise + 6, mid, top, 1.4f)})
            c.fill(beam, woodDark);
    }

    // Roof: the right slope seen from above, then the eaves trim along the gable's edges.
    const Shape slope = polygon({{mid, top - h.roofRise}, {h.x1 + 5, top + 3}, {h.x1 + 5 + dx, top + 3 - dy},
                                 {mid + dx, top - h.roofRise - dy}});
    // The slope overhangs 5 past the right wall and 3 below the wall top, and is swept back by
    // (dx, dy) like the side wall.
    inked(c, slope, litPaint(top - h.roofRise - dy, top + 3, h.roofColour, 0.18f));
    if (h.thatch)
        c.grain(slope, 0.45f, 2.0f, seed);
    else
        for (float t = 0.2f; t < 1.0f; t += 0.2f)
        {
            // Each line starts at fraction t along the slope's front edge, from the ridge to the
            // right eave, and runs back by (dx, dy), parallel to the ridge.
            const float ax = mid + (h.x1 + 5 - mid) * t, ay = top - h.roofRise + (h.roofRise + 3) * t;
            c.fill(capsule(ax, ay, ax + dx, ay - dy, 0.6f), withAlpha(lighten(h.roofColour, -0.5f), 0.7f));
        }
    // The eaves are drawn last so their thick trim hides the seams where gable, front wall and
    // slope meet. They reach 5 past each wall.
    const Shape eaves = unite(capsule(h.x0 - 5, top + 3, mid, top - h.roofRise, 3.2f),
                              capsule(mid, top - h.roofRise, h.x1 + 5, top + 3, 3.2f));
    inked(c, eaves, solid(lighten(h.roofColour, -0.15f)));
}

void door(Canvas& c, float x, float base, float w, float h)
{
    // The rectangle starts w/2 below the top and carries a circle of radius w/2 there, so the
    // arched door is exactly h tall.
    const Shape d = unite(roundRect(x, base - h + w * 0.5f, x + w, base, 0), circle(x + w * 0.5f, base - h + w * 0.5f, w * 0.5f));
    inked(c, d, woodPaint(base - h, base, wood, 7));
    // Knob at three quarters of the width, 0.45 of the height above the base.
    c.fill(circle(x + w * 0.75f, base - h * 0.45f, 1.4f), gold);
}

void window(Canvas& c, float x, float y, float w, float h)
{
    const Shape glass = roundRect(x, y, x + w, y + h, 1.5f);
    inked(c, glass, linear(x, y, hex(0xFFE9A8), x + w, y + h, hex(0xE0A850)));
    // Two crossing bars 1.6 wide split the glass into four panes, then a sill 2 wider on each side
    // goes under it.
    c.fill(roundRect(x + w * 0.5f - 0.8f, y, x + w * 0.5f + 0.8f, y + h, 0), woodDark);
    c.fill(roundRect(x, y + h * 0.5f - 0.8f, x + w, y + h * 0.5f + 0.8f, 0), woodDark);
    c.fill(roundRect(x - 2, y + h, x + w + 2, y + h + 3, 1), woodLight);
}

void chimney(Canvas& c, float x, float base, float height)
{
    // Body 10 wide rising height above base, then a cap 14 wide that overhangs 2 on each side.
    inked(c, roundRect(x, base - height, x + 10, base, 1), litPaint(base - height, base, hex(0xA0503A), 0.2f));
    c.fill(roundRect(x - 2, base - height - 3, x + 12, base - height + 1, 1), hex(0x6A3020));
}

// Every kind shares a 192 x 176 canvas with the ground line at y 160. The kind is picked by exact
// string match, and an unmatched kind gives the blank canvas. The seed reaches paintHouse and
// grain, so the thatch and textures depend on it.
Canvas building(const std::string& kind, uint32_t seed)
{
    Canvas c(192, 176);
    const float base = 160;
    if (kind == "House1")
    {
        paintHouse(c, House{48, 118, base, 44, 34, 40, hex(0xF0E2C2), hex(0xD9B35A), true, false}, seed);
        door(c, 74, base, 18, 30);
        window(c, 54, 126, 14, 12);
        window(c, 98, 126, 14, 12);
    }
    else if (kind == "House2")
    {
        paintHouse(c, House{40, 124, base, 52, 40, 46, hex(0xEAD3A6), hex(0xB8482E), false, true}, seed);
        chimney(c, 140, 90, 26);
        door(c, 72, base, 20, 34);
        window(c, 48, 122, 16, 14);
        window(c, 100, 122, 16, 14);
        window(c, 74, 86, 16, 12);
    }
    else if (kind == "House3")
    {
        paintHouse(c, House{36, 128, base, 78, 40, 40, hex(0xE6DCCB), hex(0x55677A), false, false}, seed);
        chimney(c, 146, 66, 24);
        door(c, 72, base, 20, 34);
        // Two window columns in two rows, one more window above the door, then a floor band at y
        // 108 to 112 between the rows.
        for (float x : {44.0f, 104.0f})
        {
            window(c, x, 124, 16, 15);
            window(c, x, 92, 16, 15);
        }
        window(c, 74, 92, 16, 15);
        c.fill(roundRect(40, 108, 124, 112, 1), woodDark);
    }
    else if (kind == "Farm")
    {
        paintHouse(c, House{36, 120, base, 60, 44, 44, hex(0xB2452E), hex(0x5C5C5C), false, false}, seed);
        const Shape gate = roundRect(60, 118, 96, base, 2);
        inked(c, gate, woodPaint(118, base, hex(0xE8DCC8), 3));
        // Two capsules from opposite corners cross into an X brace on the barn gate.
        c.fill(capsule(62, 120, 94, base - 2, 1.6f), hex(0xB2452E));
        c.fill(capsule(94, 120, 62, base - 2, 1.6f), hex(0xB2452E));
        for (float x : {14.0f, 160.0f})
        {
            const Shape bale = roundRect(x, base - 18, x + 22, base, 5);
            inked(c, bale, litPaint(base - 18, base, hex(0xE2C060), 0.2f));
            // Each bale adds its x to the seed so the two bales get different grain.
            c.grain(bale, 0.5f, 1.5f, seed + uint32_t(x));
        }
    }
    else if (kind == "Bakery")
    {
        paintHouse(c, House{42, 122, base, 50, 40, 40, hex(0xF2D27A), hex(0x8A4A2A), false, true}, seed);
        chimney(c, 132, 96, 30);
        door(c, 74, base, 20, 32);
        window(c, 48, 124, 16, 14);
        window(c, 100, 124, 16, 14);
        const Shape sign = roundRect(66, 90, 98, 104, 4);
        inked(c, sign, woodPaint(90, 104, woodLight, 2));
        c.fill(ellipse(82, 97, 9, 4.5f), litPaint(92, 102, hex(0xD99A4A), 0.2f));
    }
    else if (kind == "Warehouse")
    {
        paintHouse(c, House{24, 140, base, 48, 32, 30, hex(0xA87A4A), hex(0x6E5440), false, false}, seed);
        // Extra grain over the front wall only; the rectangle repeats the house's x0, x1 and wall
        // height 48.
        c.grain(roundRect(24, base - 48, 140, base, 0), 0.3f, 2.0f, seed);
        for (float x : {52.0f, 84.0f})
        {
            const Shape leaf = roundRect(x, 122, x + 30, base, 1);
            inked(c, leaf, woodPaint(122, base, woodLight, 5));
            // A diagonal brace across each of the two door leaves.
            c.fill(capsule(x + 2, 124, x + 28, base - 2, 1.2f), woodDark);
        }
    }
    else if (kind == "TownHall")
    {
        paintHouse(c, House{20, 150, base, 56, 30, 30, hex(0xEDE4D0), hex(0x3F6A8A), false, false}, seed);
        // The clock tower in front of the hall.
        const Shape tower = roundRect(66, 58, 104, base, 0);
        // The tower is painted after paintHouse, so it covers the middle of the hall's front wall
        // and gable.
        inked(c, tower, litPaint(58, base, hex(0xF5EEDC), 0.12f));
        inked(c, polygon({{60, 60}, {110, 60}, {85, 22}}), litPaint(22, 60, hex(0x3F6A8A), 0.2f));
        c.fill(circle(85, 78, 11), parchmentLight);
        c.stroke(circle(85, 78, 11), 2.0f, kOutline);
        // Clock hands from the centre (85, 78): one 8 straight up, one to the lower right.
        c.fill(capsule(85, 78, 85, 70, 1.2f), ink);
        c.fill(capsule(85, 78, 91, 80, 1.2f), ink);
        // Flagpole from the tower's peak at y 22 up to y 4, with a red pennant pointing right.
        c.fill(capsule(85, 22, 85, 4, 1.0f), woodDark);
        inked(c, polygon({{86, 5}, {104, 9}, {86, 14}}), solid(red), 1.0f);
        door(c, 74, base, 22, 36);
        for (float x : {30.0f, 122.0f})
        {
            window(c, x, 118, 14, 18);
            window(c, x + 18, 118, 14, 18);
        }
    }
    else if (kind == "Market")
    {
        // The open sites (Market, Sawmill, Quarry, ConstructionSite, BuildPlace) skip paintHouse
        // and draw their own ground shadow.
        c.fill(ellipse(96, base, 78, 10), withAlpha(shadow, 0.3f));
        for (float x : {30.0f, 160.0f})
            inked(c, roundRect(x - 3, 84, x + 3, base, 1), woodPaint(84, base, wood, 9));
        const Shape counter = roundRect(24, 128, 168, base, 3);
        inked(c, counter, woodPaint(128, base, woodLight, 13));
        for (int i = 0; i < 3; ++i)
        {
            const float x = 40 + float(i) * 40;
            // One produce colour per crate, chosen by i.
            const Rgba produce[] = {hex(0xD8432E), hex(0xF2A33A), hex(0x7CB342)};
            inked(c, roundRect(x, 116, x + 30, 130, 2), woodPaint(116, 130, wood, 17));
            for (int k = 0; k < 4; ++k)
                inked(c, circle(x + 6 + float(k) * 6, 115, 4.2f), radial(x + 5 + float(k) * 6, 113, 6,
                                                                         lighten(produce[i], 0.3f), produce[i]),
                      1.0f);
        }
        // The striped awning.
        for (int i = 0; i < 8; ++i)
        {
            // Eight stripes step 19.5 apart. Each stripe slants 6 between its top and bottom
            // edges, and a circle of radius 9.75, half the step, at its foot makes the scalloped
            // hem. The colours alternate red and cream.
            const float x = 18 + float(i) * 19.5f;
            const Shape stripe = polygon({{x + 6, 64}, {x + 25.5f, 64}, {x + 19.5f, 92}, {x, 92}});
            inked(c, stripe, litPaint(64, 92, i % 2 ? cream : red, 0.15f), 1.2f);
            inked(c, circle(x + 9.75f, 93, 9.75f), solid(i % 2 ? cream : red), 1.2f);
        }
    }
    else if (kind == "Sawmill")
    {
        c.fill(ellipse(96, base, 80, 10), withAlpha(shadow, 0.3f));
        for (float x : {30.0f, 150.0f})
            inked(c, roundRect(x, 90, x + 8, base, 1), woodPaint(90, base, wood, 3));
        inked(c, polygon({{16, 96}, {176, 96}, {150, 62}, {42, 62}}), woodPaint(62, 96, hex(0x7A5A3A), 19));
        const Shape blade = circle(96, 128, 20);
        inked(c, blade, radial(90, 120, 26, silver, silverDark));
        for (int i = 0; i < 16; ++i)
        {
            // Sixteen teeth at steps of pi/8 complete the circle. Each tooth rises from the rim
            // (radius 20) to a tip at radius 24 and lands at a + 0.39, just short of the next step
            // (about 0.393).
            const float a = float(i) * kPi / 8.0f;
            c.fill(polygon({{96 + 20 * std::cos(a), 128 + 20 * std::sin(a)},
                            {96 + 24 * std::cos(a + 0.2f), 128 + 24 * std::sin(a + 0.2f)},
                            {96 + 20 * std::cos(a + 0.39f), 128 + 20 * std::sin(a + 0.39f)}}),
                   silverDark);
        }
        c.fill(circle(96, 128, 4), stoneDark);
        for (int i = 0; i < 3; ++i)
        {
            // Logs stack upward 11 apart, with x alternating between 128 and 136 so the pile is
            // staggered.
            const float y = base - 8 - float(i) * 11, x = 128 + float(i % 2) * 8;
            inked(c, roundRect(x, y - 6, x + 44, y + 6, 6), litPaint(y - 6, y + 6, hex(0x8A5A2C), 0.25f));
            inked(c, ellipse(x + 40, y, 4, 6), solid(hex(0xE8C890)), 1.0f);
        }
    }
    else if (kind == "Quarry")
    {
        c.fill(ellipse(96, base, 84, 12), withAlpha(shadow, 0.3f));
        // The shading facets below are triangles hung from the cliff's own peak points at (60,60),
        // (140,56) and (180,92).
        const Shape cliff = polygon({{10, base}, {24, 86}, {60, 60}, {104, 70}, {140, 56}, {180, 92}, {184, base}});
        inked(c, cliff, litPaint(56, base, stone, 0.25f));
        c.grain(cliff, 0.3f, 4.0f, seed);
        for (const Shape& facet : {polygon({{60, 60}, {76, 110}, {24, 86}}), polygon({{140, 56}, {124, 120}, {104, 70}}),
                                   polygon({{180, 92}, {150, 130}, {140, 56}})})
            c.fill(facet, withAlpha(stoneDark, 0.35f));
        for (int i = 0; i < 3; ++i)
        {
            // Three cut blocks at the cliff's foot, 38 apart.
            const float x = 40 + float(i) * 38;
            inked(c, roundRect(x, base - 22, x + 30, base - 2, 2), litPaint(base - 22, base, lighten(stone, 0.2f), 0.2f));
        }
    }
    else if (kind == "ConstructionSite")
    {
        c.fill(ellipse(96, base, 76, 10), withAlpha(shadow, 0.3f));
        // A soil mound slightly above the shadow, under the scaffold.
        c.fill(ellipse(96, base - 2, 72, 12), litPaint(base - 14, base + 10, soil, 0.1f));
        for (float x : {40.0f, 92.0f, 144.0f})
            inked(c, roundRect(x, 70, x + 7, base - 4, 1), woodPaint(70, base, woodLight, 5));
        for (float y : {78.0f, 112.0f})
            inked(c, roundRect(34, y, 156, y + 6, 1), woodPaint(y, y + 6, woodLight, 6));
        // Two diagonal braces across the scaffold bays, between the lower and upper rails.
        c.fill(capsule(44, 112, 92, 78, 1.8f), wood);
        c.fill(capsule(96, 112, 144, 78, 1.8f), wood);
        // Four planks stacked 5 higher each and lightened by 0.1 per layer. The paint's 0 to 176
        // span covers the whole canvas height.
        for (int i = 0; i < 4; ++i)
            inked(c, roundRect(110, base - 10 - float(i) * 5, 170, base - 5 - float(i) * 5, 1),
                  woodPaint(0, 176, lighten(woodLight, 0.1f * float(i)), 8), 1.0f);
    }
    else if (kind == "BuildPlace")
    {
        // A cleared patch of earth with grain, which the pegs and string mark out.
        c.fill(ellipse(96, base - 10, 74, 22), litPaint(base - 32, base + 12, hex(0xC8A270), 0.12f));
        c.grain(ellipse(96, base - 10, 74, 22), 0.35f, 3.0f, seed);
        // The four peg feet form a diamond; the string joins each peg to the next, wrapping from
        // the last back to the first through % 4.
        const float pegs[4][2] = {{34, base - 12}, {96, base - 30}, {158, base - 12}, {96, base + 8}};
        for (int i = 0; i < 4; ++i)
        {
            const auto& a = pegs[i];
            const auto& b = pegs[(i + 1) % 4];
            // The string hangs 8 above the peg feet, part way up the 12-tall pegs.
            c.fill(capsule(a[0], a[1] - 8, b[0], b[1] - 8, 0.8f), withAlpha(cream, 0.9f));
        }
        for (const auto& p : pegs)
            inked(c, roundRect(p[0] - 2, p[1] - 12, p[0] + 2, p[1], 1), solid(woodLight), 1.0f);
        // A signpost with a board on top and a single dark line across the board.
        inked(c, roundRect(86, base - 64, 90, base - 26, 1), solid(wood), 1.0f);
        inked(c, roundRect(72, base - 72, 108, base - 52, 3), woodPaint(base - 72, base - 52, woodLight, 4));
        c.fill(roundRect(80, base - 63, 100, base - 61, 1), withAlpha(woodOutline, 0.7f));
    }
    return c;
}

// The frame sets the sway as sin(frame * pi/2) * 4 and the height as 1 + 0.08 cos(...). Frames 0
// to 3 give a sway of 0, 4, 0, -4 and a height of 1.08, 1, 0.92, 1, so the four frames loop. The
// inner core leans the other way at 0.6 of the sway.
Canvas flame(int frame)
{
    Canvas c(64, 80);
    const float sway = std::sin(float(frame) * kPi * 0.5f) * 4.0f;
    const float tall = 1.0f + 0.08f * std::cos(float(frame) * kPi * 0.5f);
    const Shape outer = unite(circle(32, 56, 18), polygon({{14, 56}, {50, 56}, {32 + sway, 56 - 50 * tall}}));
    c.fill(outer, linear(0, 6, hex(0xFFB020, 0.9f), 0, 76, hex(0xD83A12, 0.95f)));
    const Shape inner = unite(circle(32, 60, 11), polygon({{21, 60}, {43, 60}, {32 - sway * 0.6f, 60 - 32 * tall}}));
    c.fill(inner, linear(0, 26, hex(0xFFF4A0), 0, 72, hex(0xFFB830)));
    return c;
}

// One pose of a walking, working or idle figure seen from the side, facing right.
struct Figure
{
    // Colours for coat, trousers and headwear. helmet draws a domed helmet; skirt draws a dress
    // body, one short near leg and a headscarf.
    Rgba coat, trousers, hat;
    bool helmet;
    bool skirt;
};

// Angles are radians from straight down, with x using sin and y using cos, so a positive angle
// swings toward the right, where the figure faces. bob moves the whole body up or down. A nonzero
// toolAngle turns the near arm by that much and adds a hammer at the hand.
Canvas figure(const Figure& f, float legSwing, float armSwing, float bob, float toolAngle)
{
    Canvas c(48, 64);
    const Rgba skin = hex(0xF2C9A0);
    const float hipX = 24, hipY = 43 + bob, shoulderX = 24, shoulderY = 29 + bob;
    c.fill(ellipse(24, 61, 11, 3), withAlpha(shadow, 0.3f));
    // Draws a capsule from the joint along the angle, outlined by first filling a copy grown by
    // 1.3 in kOutline. Returns the far end, which the near arm uses as the hand position.
    auto limb = [&](float x, float y, float angle, float length, float width, const Rgba& colour) {
        const float ex = x + length * std::sin(angle), ey = y + length * std::cos(angle);
        const Shape s = capsule(x, y, ex, ey, width);
        c.fill(grow(s, 1.3f), kOutline);
        c.fill(s, colour);
        return Point{ex, ey};
    };
    // Far limbs first, in a darker tone.
    limb(hipX, hipY, -legSwing, 15, 3.2f, lighten(f.trousers, -0.25f));
    // The far arm uses +armSwing and the near arm -armSwing, so the arms swing against each other
    // and against the legs.
    limb(shoulderX, shoulderY, armSwing, 12, 2.6f, lighten(f.coat, -0.25f));
    // Skirt figures get no full near leg; a short leg under the hem is drawn after the body.
    if (!f.skirt)
        limb(hipX, hipY, legSwing, 15, 3.2f, f.trousers);
    const Shape body = f.skirt ? polygon({{17, 27 + bob}, {31, 27 + bob}, {35, 52 + bob}, {13, 52 + bob}})
                               : roundRect(17, 26 + bob, 31, 46 + bob, 6);
    inked(c, body, litPaint(26 + bob, 52 + bob, f.coat, 0.2f));
    if (f.skirt)
        limb(hipX + 2, 50 + bob, legSwing * 0.5f, 8, 2.6f, f.trousers);
    // The near arm is drawn after the body so it lies in front of it.
    const Point hand = limb(shoulderX, shoulderY, -armSwing + toolAngle, 12, 2.6f, f.coat);
    c.fill(circle(hand.x, hand.y, 2.6f), skin);
    if (toolAngle != 0.0f)
    {
        const float a = -armSwing + toolAngle;
        // The handle runs 9 from the hand at angle a + 1.4. The head is a capsule 8 long centred
        // on the handle's end, with direction (cos, -sin) perpendicular to the handle.
        const float hx = hand.x + 9 * std::sin(a + 1.4f), hy = hand.y + 9 * std::cos(a + 1.4f);
        c.fill(capsule(hand.x, hand.y, hx, hy, 1.3f), woodDark);
        inked(c, capsule(hx - 4 * std::cos(a + 1.4f), hy + 4 * std::sin(a + 1.4f), hx + 4 * std::cos(a + 1.4f),
                         hy - 4 * std::sin(a + 1.4f), 2.4f),
              solid(stoneDark), 1.0f);
    }
    // The scarf is drawn before the head so the face covers its front.
    if (f.skirt)
        inked(c, unite(circle(22, 16 + bob, 8.8f), roundRect(13, 16 + bob, 21, 26 + bob, 3)),
              litPaint(7 + bob, 26 + bob, f.hat, 0.2f), 1.2f);
    const Shape head = circle(25, 18 + bob, 7.5f);
    inked(c, head, radial(23, 15 + bob, 10, lighten(skin, 0.2f), lighten(skin, -0.15f)));
    // The eye sits right of the head's centre, on the side the figure faces.
    c.fill(circle(29, 17 + bob, 1.1f), ink);
    if (f.helmet)
        inked(c, unite(intersect(circle(25, 16 + bob, 8.5f), roundRect(0, 0, 48, 16 + bob, 0)),
                       roundRect(15, 14 + bob, 35, 17 + bob, 1.5f)),
              litPaint(8 + bob, 17 + bob, f.hat, 0.25f), 1.2f);
    else if (f.skirt)
        inked(c, capsule(17, 11 + bob, 30, 12 + bob, 2.2f), solid(f.hat), 1.0f);
    else
    {
        // A brim strip, then a taller crown over it.
        inked(c, roundRect(14, 11 + bob, 36, 14 + bob, 1.5f), solid(f.hat), 1.0f);
        inked(c, roundRect(18, 4 + bob, 32, 12 + bob, 3), litPaint(4 + bob, 12 + bob, f.hat, 0.2f), 1.0f);
    }
    return c;
}

// Four frames named Walk0000 to Walk0003: leg forward, neutral, back, neutral, with the arms at
// 0.8 of the leg swing and the body raised 1.5 on the neutral frames.
void addWalkCycle(AtlasBuilder& atlas, const std::string& name, const Figure& f)
{
    const float legs[4] = {0.45f, 0.0f, -0.45f, 0.0f};
    const float bobs[4] = {0.0f, -1.5f, 0.0f, -1.5f};
    for (int i = 0; i < 4; ++i)
        atlas.add(name + "Walk000" + std::to_string(i) + ".png", figure(f, legs[i], legs[i] * 0.8f, bobs[i], 0));
}

Canvas dirigible()
{
    Canvas c(160, 120);
    const Shape envelope = ellipse(80, 42, 62, 32);
    // The stripes are clipped to the envelope by intersect, and the outline is stroked after them
    // so it covers their ends.
    c.shadow(envelope, 0, 4, 6, withAlpha(shadow, 0.3f));
    c.fill(envelope, radial(64, 28, 80, hex(0xF4E6C4), hex(0xC9A46A)));
    for (int i = -2; i <= 2; ++i)
        c.fill(intersect(envelope, ellipse(80 + float(i) * 24, 42, 6, 34)), withAlpha(red, 0.75f));
    c.stroke(envelope, 1.6f, kOutline);
    inked(c, polygon({{16, 42}, {2, 22}, {2, 62}}), litPaint(22, 62, red, 0.2f));
    for (float x : {62.0f, 98.0f})
        c.fill(capsule(x, 70, x + (x < 80 ? 4 : -4), 92, 0.8f), woodOutline);
    const Shape basket = roundRect(58, 90, 102, 108, 4);
    inked(c, basket, woodPaint(90, 108, woodLight, 23));
    c.grain(basket, 0.4f, 1.5f, 5);
    // A propeller on the left end: a shaft, a blade and a silver hub.
    c.fill(capsule(30, 58, 20, 64, 1.4f), woodDark);
    c.fill(capsule(16, 54, 22, 74, 1.8f), woodDark);
    inked(c, circle(19, 64, 3), solid(silver), 1.0f);
    return c;
}

// Value noise that repeats every period cells. Each corner index is wrapped into 0 to period-1,
// with the double modulo keeping negative indices in range, and period must be nonzero. With
// period 8, x = 7.5 blends corners 7 and 0, so x = 8 reads the same as x = 0. The result is a
// weighted mix of four hashUnit values.
float periodicNoise(float x, float y, int period, uint32_t seed)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    auto corner = [&](int cx, int cy) { return hashUnit(((cx % period) + period) % period, ((cy % period) + period) % period, seed); };
    // Smoothstep fade, so the blend weights stay in [0,1] and have zero slope at the cell edges.
    auto s = [](float t) { return t * t * (3 - 2 * t); };
    const float tx = s(x - fx), ty = s(y - fy);
    const float a = corner(ix, iy), b = corner(ix + 1, iy), c0 = corner(ix, iy + 1), d = corner(ix + 1, iy + 1);
    // Blend along x on the top and bottom rows, then between the rows by ty.
    return a + (b - a) * tx + ((c0 + (d - c0) * tx) - (a + (b - a) * tx)) * ty;
}

// Ground that repeats seamlessly every size pixels.
Canvas groundTile(int size, const Rgba& base, const Rgba& dark, uint32_t seed, bool blades)
{
    // The noise wraps at cells * 16 pixels, so the tile is seamless when size is a multiple of 16.
    // A size below 16 gives zero cells and a modulo by zero. Size 128 gives 8 cells, and the
    // second octave at x/8 with 16 cells also wraps at 128.
    Canvas c(size, size);
    const int cells = size / 16;
    c.paintAll([=](float x, float y) {
        const float n = 0.6f * periodicNoise(x / 16, y / 16, cells, seed) +
                        0.4f * periodicNoise(x / 8, y / 8, cells * 2, seed + 1);
        return mix(base, dark, n * 0.8f);
    });
    // The speck count is size squared over 90, so 182 specks for a 128 tile.
    for (int i = 0; i < size * size / 90; ++i)
    {
        const float x = hashUnit(i, 1, seed) * float(size), y = hashUnit(i, 2, seed) * float(size);
        const Rgba tone = hashUnit(i, 3, seed) > 0.5f ? lighten(base, 0.2f) : lighten(dark, -0.1f);
        // Each speck is drawn at nine copies shifted by a whole tile, so any part crossing an edge
        // reappears on the opposite side.
        for (int wx = -1; wx <= 1; ++wx)
            for (int wy = -1; wy <= 1; ++wy)
            {
                const float px = x + float(wx * size), py = y + float(wy * size);
                if (blades)
                    c.fill(capsule(px, py, px + (hashUnit(i, 4, seed) - 0.5f) * 3, py - 4, 0.6f), withAlpha(tone, 0.8f));
                else
                    c.fill(circle(px, py, 0.9f + hashUnit(i, 5, seed)), withAlpha(tone, 0.7f));
            }
    }
    return c;
}

// A road tile: the grass tile under a sandy band reaching the edges named in links (N, E, S, W).
Canvas roadTile(const Canvas& grassTile, const std::string& links)
{
    // Takes the grass tile's top-left 64 x 64. The road is a central disc of radius 18 plus a
    // 36-wide arm, from x or y 14 to 50, for each of N, S, E, W found in links, running 4 past the
    // edge. Other letters are ignored, and an empty string leaves only the disc.
    Canvas c = grassTile.crop(0, 0, 64, 64);
    Shape roadShape = circle(32, 32, 18);
    if (links.find('N') != std::string::npos)
        roadShape = unite(roadShape, roundRect(14, -4, 50, 32, 0));
    if (links.find('S') != std::string::npos)
        roadShape = unite(roadShape, roundRect(14, 32, 50, 68, 0));
    if (links.find('E') != std::string::npos)
        roadShape = unite(roadShape, roundRect(32, 14, 68, 50, 0));
    if (links.find('W') != std::string::npos)
        roadShape = unite(roadShape, roundRect(-4, 14, 32, 50, 0));
    // A darker grass fringe 2 wider than the road goes down first, then the road is painted over
    // it.
    c.fill(grow(roadShape, 2.0f), withAlpha(grassDark, 0.6f));
    c.fill(roadShape, [](float x, float y) {
        const float n = fractalNoise(x / 9, y / 9, 2, 77);
        return mix(road, roadDark, n * 0.7f);
    });
    // Forty candidate pebbles from the fixed seed 5, so every road tile uses the same positions.
    // Only those where roadShape.distance is below -3 get drawn.
    for (int i = 0; i < 40; ++i)
    {
        const float x = hashUnit(i, 7, 5) * 64, y = hashUnit(i, 8, 5) * 64;
        if (roadShape.distance(x, y) < -3)
            c.fill(circle(x, y, 0.8f + hashUnit(i, 9, 5) * 0.8f), withAlpha(roadDark, 0.8f));
    }
    return c;
}
// Four arms 90 degrees apart, starting at angle. The cloth runs from a quarter of the way along
// the spar to its tip and is offset 9 along the perpendicular (nx, ny), always to the same side.
// The hub is drawn last over the spar roots.
void drawSails(Canvas& c, float cx, float cy, float length, float angle)
{
    for (int i = 0; i < 4; ++i)
    {
        const float a = angle + float(i) * kPi * 0.5f;
        const float ex = cx + std::cos(a) * length, ey = cy + std::sin(a) * length;
        c.fill(capsule(cx, cy, ex, ey, 1.8f), woodDark);
        const float nx = -std::sin(a) * 9, ny = std::cos(a) * 9;
        inked(c, polygon({{cx + (ex - cx) * 0.25f, cy + (ey - cy) * 0.25f}, {ex, ey}, {ex + nx, ey + ny},
                          {cx + (ex - cx) * 0.25f + nx, cy + (ey - cy) * 0.25f + ny}}),
              solid(withAlpha(cream, 0.95f)), 1.2f);
    }
    c.fill(circle(cx, cy, 4), woodDark);
}
} // namespace

// All proportions scale with width and height. The trunk runs from 0.55 h down to 5 above the
// bottom, and the seed drives both the wood texture and the crown's jitter.
Canvas paintTree(int width, int height, uint32_t seed, bool pine)
{
    Canvas c(width, height);
    const float w = float(width), h = float(height);
    c.fill(ellipse(w * 0.5f, h - 6, w * 0.32f, 5), withAlpha(shadow, 0.3f));
    inked(c, roundRect(w * 0.44f, h * 0.55f, w * 0.56f, h - 5, 2), woodPaint(h * 0.55f, h, wood, seed));
    if (pine)
    {
        // Three tiers with t = 0, 1/3, 2/3, each lower and wider than the last and drawn over it.
        // The top tier spans 0.05 h to 0.42 h with half-width 0.24 w; the bottom spans about 0.217
        // h to 0.567 h with half-width about 0.347 w. Pines return here, without a round crown.
        for (int i = 0; i < 3; ++i)
        {
            const float t = float(i) / 3.0f;
            const float y0 = h * (0.05f + t * 0.25f), y1 = h * (0.42f + t * 0.22f);
            const float half = w * (0.24f + t * 0.16f);
            inked(c, polygon({{w * 0.5f, y0}, {w * 0.5f + half, y1}, {w * 0.5f - half, y1}}),
                  litPaint(y0, y1, lighten(grassDark, -0.1f), 0.2f));
        }
        return c;
    }
    Shape crown = circle(w * 0.5f, h * 0.36f, w * 0.3f);
    for (int i = 0; i < 6; ++i)
    {
        // Six lobes at 60-degree steps, each turned by a hash of the seed, sit on an ellipse of
        // radii 0.22 w and 0.14 h around the centre circle. Their radii vary with the seed too.
        const float a = float(i) * kPi / 3.0f + hashUnit(i, 1, seed);
        crown = unite(crown, circle(w * 0.5f + std::cos(a) * w * 0.22f, h * 0.38f + std::sin(a) * h * 0.14f,
                                    w * (0.16f + 0.06f * hashUnit(i, 2, seed))));
    }
    c.fill(crown, radial(w * 0.38f, h * 0.2f, w * 0.7f, lighten(grass, 0.15f), grassDark));
    c.grain(crown, 0.25f, 3.0f, seed);
    c.stroke(crown, 1.5f, kOutline);
    // Five light dots scattered over the upper crown as highlights.
    for (int i = 0; i < 5; ++i)
        c.fill(circle(w * (0.3f + 0.4f * hashUnit(i, 3, seed)), h * (0.22f + 0.2f * hashUnit(i, 4, seed)), 2.2f),
               withAlpha(lighten(grass, 0.35f), 0.8f));
    return c;
}

Canvas paintCottage(int width, int height, const Rgba& roof, uint32_t seed)
{
    Canvas c(width, height);
    // The house geometry is laid out for a 120-wide picture and scaled by s. Width 60 gives s 0.5,
    // a front wall from x 10 to 40 and a door 6 wide. The ground line sits 6 above the bottom.
    const float s = float(width) / 120.0f;
    paintHouse(c, House{20 * s, 80 * s, float(height) - 6, 30 * s, 22 * s, 26 * s, hex(0xF0E2C2), roof, false, false},
               seed);
    door(c, 43 * s, float(height) - 6, 12 * s, 20 * s);
    return c;
}

Canvas paintWindmill(int width, int height, float sailAngle)
{
    Canvas c(width, height);
    const float w = float(width), h = float(height);
    const float base = h - 16;
    c.fill(ellipse(w * 0.5f, base, w * 0.3f, 9), withAlpha(shadow, 0.3f));
    // A tapered tower 64 wide at the base and 40 wide at 0.3 h, topped by a cap whose peak is at
    // 0.1 h.
    const Shape tower = polygon({{w * 0.5f - 32, base}, {w * 0.5f + 32, base}, {w * 0.5f + 20, h * 0.3f}, {w * 0.5f - 20, h * 0.3f}});
    inked(c, tower, litPaint(h * 0.3f, base, hex(0xE8DCC0), 0.12f));
    c.grain(tower, 0.2f, 3.0f, 9);
    inked(c, polygon({{w * 0.5f - 26, h * 0.31f}, {w * 0.5f + 26, h * 0.31f}, {w * 0.5f, h * 0.1f}}),
          litPaint(h * 0.1f, h * 0.31f, hex(0x8A4A2A), 0.2f));
    door(c, w * 0.5f - 8, base, 16, 26);
    window(c, w * 0.5f - 6, h * 0.45f, 12, 12);
    // A negative sailAngle leaves the sails off, as the atlas mill does; otherwise they turn about
    // the cap at 0.3 h.
    if (sailAngle >= 0.0f)
        drawSails(c, w * 0.5f, h * 0.3f, h * 0.28f, sailAngle);
    return c;
}

Canvas paintSails()
{
    Canvas sails(112, 112);
    // The hub sits at the centre, and the length 176 * 0.28 (about 49.3) equals what paintWindmill
    // uses at height 176, so these sails match the atlas mill. With the 9-wide cloth they reach
    // about 50 from the centre, inside the 56 half-size.
    drawSails(sails, 56, 56, 176 * 0.28f, 0.4f);
    return sails;
}

namespace
{
// The order sets the seeds: paintBuilding gives House1 seed 100 and each later kind one more, up
// to BuildPlace at 111.
const char* const kBuildingKinds[] = {"House1", "House2", "House3",   "Farm",   "Bakery",           "Warehouse",
                                      "TownHall", "Market", "Sawmill", "Quarry", "ConstructionSite", "BuildPlace"};
} // namespace

// Walks the list, counting the seed up from 100 until the name matches. An unknown name returns a
// default Canvas.
Canvas paintBuilding(const std::string& kind)
{
    uint32_t seed = 100;
    for (const char* each : kBuildingKinds)
    {
        if (kind == each)
            return building(kind, seed);
        ++seed;
    }
    return Canvas();
}

void addBuildingFrames(AtlasBuilder& atlas)
{
    for (const char* kind : kBuildingKinds)
        atlas.add(std::string(kind) + ".png", paintBuilding(kind));
    // The mill is painted without sails (angle -1), and the sails get their own frame so they can
    // turn separately.
    atlas.add("Mill.png", paintWindmill(192, 176, -1.0f));
    atlas.add("MillSails.png", paintSails());
    for (int i = 0; i < 4; ++i)
        atlas.add("Fire000" + std::to_string(i) + ".png", flame(i));
    // A speech bubble with a red upright bar above a red dot, framed as BrokenSign.
    Canvas broken(48, 48);
    const Shape bubble = unite(circle(24, 20, 17), polygon({{16, 32}, {30, 32}, {20, 46}}));
    inked(broken, bubble, solid(parchmentLight), 2.0f);
    inked(broken, roundRect(21, 8, 27, 25, 3), solid(red), 1.0f);
    inked(broken, circle(24, 30, 3.2f), solid(red), 1.0f);
    atlas.add("BrokenSign.png", broken);
}

Canvas paintWorkerSide(int frame, bool working)
{
    const Figure worker{hex(0xE08A2E), hex(0x4A5A7A), gold, true, false};
    const float legs[4] = {0.45f, 0.0f, -0.45f, 0.0f};
    const float bobs[4] = {0.0f, -1.5f, 0.0f, -1.5f};
    const float swings[4] = {-2.4f, -1.6f, -0.6f, -1.6f};
    // frame & 3 wraps any frame number into 0 to 3. The colours and pose tables repeat those used
    // for the Worker frames in addCharacterFrames and addWalkCycle, so these pictures match the
    // atlas only while both copies agree.
    const int i = frame & 3;
    return working ? figure(worker, 0.1f, swings[i], 0, 1.0f) : figure(worker, legs[i], legs[i] * 0.8f, bobs[i], 0);
}

void addCharacterFrames(AtlasBuilder& atlas)
{
    const Figure worker{hex(0xE08A2E), hex(0x4A5A7A), gold, true, false};
    const Figure guest{blue, hex(0x5A4A3A), hex(0x7A4A24), false, false};
    const Figure guestB{hex(0xB8482E), hex(0x4A3A2A), hex(0xF0E0C0), false, true};
    addWalkCycle(atlas, "Worker", worker);
    addWalkCycle(atlas, "Guest", guest);
    addWalkCycle(atlas, "GuestB", guestB);
    // With toolAngle 1 the near arm sits at 1 minus the swing: 3.4 rad (raised) in frame 0, 2.6 in
    // frames 1 and 3, and 1.6 (forward) in frame 2.
    const float swings[4] = {-2.4f, -1.6f, -0.6f, -1.6f};
    for (int i = 0; i < 4; ++i)
        atlas.add("WorkerWork000" + std::to_string(i) + ".png", figure(worker, 0.1f, swings[i], 0, 1.0f));
    // Two idle frames that differ only by the body rising 0.8.
    for (int i = 0; i < 2; ++i)
        atlas.add("WorkerIdle000" + std::to_string(i) + ".png", figure(worker, 0.05f, 0.1f, i ? -0.8f : 0.0f, 0));
    atlas.add("Dirigible.png", dirigible());
}

void addEnvironmentFrames(AtlasBuilder& atlas)
{
    // Tiles are 128 pixels, so they repeat seamlessly. Grass gets blade strokes and dirt gets
    // round specks, with a different seed for each.
    const Canvas grassTile = groundTile(128, grass, grassDark, 3, true);
    atlas.add("GrassTile.png", grassTile);
    atlas.add("DirtTile.png", groundTile(128, soil, lighten(soil, -0.25f), 4, false));
    // Each road frame name goes with the edges its road reaches, in the letters roadTile reads.
    const struct
    {
        const char* name;
        const char* links;
    } roads[] = {{"RoadH", "EW"},      {"RoadV", "NS"},      {"RoadCross", "NESW"}, {"RoadCornerNE", "NE"},
                 {"RoadCornerNW", "NW"}, {"RoadCornerSE", "SE"}, {"RoadCornerSW", "SW"}, {"RoadEndE", "E"}};
    for (const auto& r : roads)
        atlas.add(std::string(r.name) + ".png", roadTile(grassTile, r.links));
    atlas.add("Tree1.png", paintTree(96, 128, 11, false));
    atlas.add("Tree2.png", paintTree(80, 104, 12, false));
    atlas.add("Pine.png", paintTree(72, 128, 13, true));

    Canvas bush(64, 48);
    const Shape leaves = unite(unite(circle(20, 30, 14), circle(40, 28, 16)), circle(31, 20, 13));
    bush.fill(ellipse(32, 43, 26, 4), withAlpha(shadow, 0.3f));
    inked(bush, leaves, radial(24, 16, 40, lighten(grass, 0.15f), grassDark));
    for (int i = 0; i < 4; ++i)
        bush.fill(circle(16 + float(i) * 10, 26 + float(i % 2) * 6, 2.2f), hex(0xE8505A));
    atlas.add("Bush.png", bush);

    Canvas rock(64, 48);
    const Shape boulder = polygon({{6, 42}, {12, 22}, {28, 10}, {48, 14}, {60, 32}, {56, 42}});
    rock.fill(ellipse(32, 43, 28, 4), withAlpha(shadow, 0.3f));
    inked(rock, boulder, litPaint(10, 42, stone, 0.25f));
    rock.grain(boulder, 0.3f, 3.0f, 21);
    // A translucent white facet near the top of the boulder as a highlight.
    rock.fill(polygon({{28, 10}, {48, 14}, {34, 26}}), withAlpha(Rgba{1, 1, 1, 1}, 0.2f));
    atlas.add("Rock.png", rock);

    Canvas flowers(64, 40);
    const Rgba petals[] = {hex(0xF2D04A), hex(0xE8606A), hex(0xF4F0FF), hex(0xB07AE0)};
    for (int i = 0; i < 9; ++i)
    {
        // Nine flowers placed by seed 9, with petal colours cycling through the four entries. Each
        // flower has five petals at 72-degree steps (0.4 pi) around a brown centre.
        const float x = 8 + hashUnit(i, 1, 9) * 48, y = 14 + hashUnit(i, 2, 9) * 18;
        flowers.fill(capsule(x, y, x, y + 8, 0.8f), grassDark);
        for (int k = 0; k < 5; ++k)
        {
            const float a = float(k) * kPi * 0.4f;
            flowers.fill(circle(x + 2.6f * std::cos(a), y + 2.6f * std::sin(a), 2.0f), petals[i % 4]);
        }
        flowers.fill(circle(x, y, 1.3f), hex(0x8A5A1A));
    }
    atlas.add("Flowers.png", flowers);

    Canvas fence(96, 40);
    // Three posts first, then two rails drawn across them.
    for (float x : {8.0f, 46.0f, 84.0f})
        inked(fence, roundRect(x, 6, x + 6, 38, 2), woodPaint(6, 38, woodLight, 3));
    for (float y : {12.0f, 26.0f})
        inked(fence, roundRect(2, y, 94, y + 5, 2), woodPaint(y, y + 5, wood, 4));
    atlas.add("Fence.png", fence);
}
