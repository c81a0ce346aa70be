/*
 * Draws every icon of the kit in code, mostly on 48×48 canvases (the medal is 40×48), from shapes
 * joined, intersected and subtracted, then hands the finished canvases to an atlas or returns one
 * fitted into a square. Most drawing functions follow the same order: build the shapes, cast a
 * shadow under the main one, fill it over an outline with outlined, then add highlights. The order
 * matters, because each later fill paints over what came before. addIconFrames and
 * addOrderIconFrames register canvases under frame names, while resourceIcon picks a canvas by the
 * name the level uses and scales it. starIcon serves both the star frame and the produce order.
 */
#include "tools/kitgen/Icons.h"

#include "tools/kitgen/ArtTools.h"
#include "tools/kitgen/Palette.h"

#include <algorithm>
#include <cmath>

using namespace palette;

namespace
{
// Single-precision pi, used to turn the clock's tick index and the gear's tooth index into angles.
const float kPi = 3.14159265358979f;

// Every icon sits on a soft shadow and carries a dark outline, so it reads on parchment and on wood.
void outlined(Canvas& c, const Shape& shape, const Paint& paint, const Rgba& outline, float width = 1.6f)
{
    // The grown shape is filled first and the shape's own fill then covers its inside, so only the
    // part of the first fill that lies outside the shape stays in the outline colour.
    c.fill(grow(shape, width), outline);
    c.fill(shape, paint);
}

void castShadow(Canvas& c, const Shape& shape)
{
    // Callers use this before drawing the shape itself, so the shadow ends up beneath it; every
    // icon shares these same shadow settings.
    c.shadow(shape, 0, 2.5f, 2.5f, withAlpha(shadow, 0.4f));
}

Shape coinFace(float cx, float cy, float rx, float ry)
{
    // One helper for every coin face, so the rims of the stack and their tops use the same
    // ellipse.
    return ellipse(cx, cy, rx, ry);
}

Canvas money()
{
    Canvas c(48, 48);
    const Rgba edge = hex(0x6A4A08);
    for (int i = 0; i < 4; ++i)
    {
        // Each coin sits 5 units above the last: y is 38, 33, 28 and 23 for i = 0 to 3, so every
        // coin overlaps the top of the one below it.
        const float y = 38 - float(i) * 5;
        // The face ellipse spans x 5 to 31, like the 4-unit band joined to it, so the band gives
        // the coin its thickness; the face drawn 2 units higher then covers the top of the rim.
        const Shape rim = unite(coinFace(18, y, 13, 5), roundRect(5, y - 2, 31, y + 2, 0));
        // Only the bottom coin casts a shadow, because the coins above rest on it.
        if (i == 0)
            castShadow(c, rim);
        outlined(c, rim, linear(5, 0, goldDark, 31, 0, gold), edge, 1.2f);
        c.fill(coinFace(18, y - 2, 13, 5), litPaint(y - 7, y + 3, gold, 0.3f));
        c.stroke(coinFace(18, y - 2, 13, 5), 1.0f, edge);
    }
    // The standing coin is drawn after the stack, so it overlaps the stack.
    const Shape coin = circle(32, 22, 12);
    castShadow(c, coin);
    outlined(c, coin, radial(28, 17, 16, lighten(gold, 0.45f), goldDark), edge, 1.4f);
    c.stroke(circle(32, 22, 8.5f), 1.2f, withAlpha(goldDark, 0.9f));
    c.fill(star(32, 22.5f, 5.5f, 2.3f, 5), withAlpha(goldDark, 0.9f));
    return c;
}

Canvas goldBar()
{
    Canvas c(48, 48);
    const Rgba edge = hex(0x6A4A08);
    // The lower bar's top edge is at y 22, which is also where bar2's bottom edge lies, so the
    // upper bar sits on it.
    const Shape bar = polygon({{10, 22}, {38, 22}, {44, 38}, {4, 38}});
    castShadow(c, bar);
    outlined(c, bar, litPaint(22, 38, gold, 0.25f), edge);
    // A highlight strip runs along the lower bar's top, from y 22 down to 26; the upper bar drawn
    // next covers its middle.
    c.fill(polygon({{10, 22}, {38, 22}, {35, 26}, {13, 26}}), withAlpha(lighten(gold, 0.6f), 0.9f));
    const Shape bar2 = polygon({{16, 12}, {34, 12}, {38, 22}, {12, 22}});
    outlined(c, bar2, litPaint(12, 22, gold, 0.3f), edge);
    c.fill(star(38, 11, 6, 1.5f, 4), Rgba{1, 1, 1, 0.95f});
    return c;
}

Canvas crystal()
{
    Canvas c(48, 48);
    const Rgba base = hex(0x3FA7E0);
    // The four facet fills below meet at (24, 18). The lower-left triangle between (10, 16), (24,
    // 18) and (15, 42) is not refilled, so it keeps the gem's base paint.
    const Shape gem = polygon({{24, 4}, {38, 16}, {33, 42}, {15, 42}, {10, 16}});
    castShadow(c, gem);
    outlined(c, gem, litPaint(4, 42, base, 0.2f), hex(0x12385A));
    c.fill(polygon({{24, 4}, {38, 16}, {24, 18}}), withAlpha(lighten(base, 0.45f), 0.9f));
    c.fill(polygon({{24, 4}, {24, 18}, {10, 16}}), withAlpha(lighten(base, 0.2f), 0.9f));
    c.fill(polygon({{24, 18}, {38, 16}, {33, 42}}), withAlpha(lighten(base, -0.25f), 0.8f));
    c.fill(polygon({{24, 18}, {33, 42}, {15, 42}}), withAlpha(lighten(base, -0.05f), 0.6f));
    c.fill(star(16, 13, 5, 1.2f, 4), Rgba{1, 1, 1, 0.95f});
    return c;
}

Canvas food()
{
    Canvas c(48, 48);
    const Rgba appleRed = hex(0xD8432E);
    // Two circles of radius 13 whose centres are 10 apart join into the wide apple body.
    const Shape apple = unite(circle(19, 27, 13), circle(29, 27, 13));
    castShadow(c, apple);
    outlined(c, apple, radial(18, 21, 20, lighten(appleRed, 0.35f), lighten(appleRed, -0.35f)), hex(0x5A1208));
    c.fill(ellipse(17, 20, 4, 2.5f), Rgba{1, 1, 1, 0.55f});
    c.fill(capsule(24, 15, 26, 7, 1.6f), woodDark);
    // The leaf is the lens where two circles of radius 8 overlap; their centres are about 12.8
    // apart, so the lens is narrow.
    const Shape leaf = intersect(circle(28, 16, 8), circle(36, 6, 8));
    outlined(c, leaf, litPaint(5, 16, green, 0.2f), greenDark, 1.0f);
    return c;
}

Canvas materials()
{
    Canvas c(48, 48);
    const Rgba bark = hex(0x8A5A2C);
    // Each row holds a log's centre (x, y). The third log, at (22, 25), is drawn last so it rests
    // on top of the other two.
    const float rows[3][2] = {{14, 38}, {30, 38}, {22, 25}};
    for (const auto& row : rows)
    {
        // A 24 × 14 box with corner radius 7, which is half its height, so both ends come out
        // fully round.
        const Shape log = roundRect(row[0] - 12, row[1] - 7, row[0] + 12, row[1] + 7, 7);
        castShadow(c, log);
        outlined(c, log, litPaint(row[1] - 7, row[1] + 7, bark, 0.25f), woodOutline);
        // The cut end sits 9 units right of the log's centre, near its right end.
        const Shape end = ellipse(row[0] + 9, row[1], 5, 6.5f);
        outlined(c, end, radial(row[0] + 9, row[1], 6, hex(0xF0CF98), hex(0xC89858)), woodOutline, 1.0f);
        c.stroke(ellipse(row[0] + 9, row[1], 2.5f, 3.2f), 0.8f, withAlpha(hex(0x9A6A30), 0.9f));
    }
    return c;
}

Canvas stoneIcon()
{
    Canvas c(48, 48);
    const struct
    {
        float x, y, rx, ry;
    } stones[] = {{16, 34, 12, 9}, {32, 35, 11, 8}, {24, 22, 11, 9}};
    for (const auto& s : stones)
    {
        const Shape rock = ellipse(s.x, s.y, s.rx, s.ry);
        castShadow(c, rock);
        outlined(c, rock, radial(s.x - 4, s.y - 4, s.rx * 1.6f, lighten(stone, 0.35f), stoneDark), hex(0x34322E));
        // The grain seed comes from each stone's x, so the stones at 16, 32 and 24 get seeds 112,
        // 224 and 168 and their grain differs.
        c.grain(rock, 0.25f, 3.0f, uint32_t(s.x * 7));
    }
    return c;
}

// The body and head are the same for every person; coat and hat set the colours (each outline is a
// darkened copy), and workerHat picks a helmet over a brimmed hat.
Canvas person(const Rgba& coat, const Rgba& hat, bool workerHat)
{
    Canvas c(48, 48);
    const Shape body = roundRect(11, 26, 37, 46, 9);
    const Shape head = circle(24, 18, 8.5f);
    castShadow(c, unite(body, head));
    outlined(c, body, litPaint(26, 46, coat, 0.25f), lighten(coat, -0.7f));
    outlined(c, head, radial(21, 15, 11, hex(0xFBD9B4), hex(0xD9A47A)), hex(0x5A3218));
    if (workerHat)
    {
        // Intersecting with the box from y 0 to 15 cuts the radius-10 circle, which reaches y 26,
        // at y 15 and leaves a dome. The brim strip from 12 to 36 is joined to it before
        // outlining, so both get a single outline.
        const Shape helmet = intersect(circle(24, 16, 10), roundRect(0, 0, 48, 15, 0));
        outlined(c, unite(helmet, roundRect(12, 13, 36, 16, 1.5f)), litPaint(5, 16, hat, 0.25f),
                 lighten(hat, -0.7f), 1.2f);
    }
    else
    {
        // Brim first, then the crown from y 3 to 12, so the crown's outline covers where the two
        // overlap near y 11 to 12.
        outlined(c, roundRect(10, 11, 38, 14, 1.5f), litPaint(11, 14, hat, 0.2f), lighten(hat, -0.7f), 1.2f);
        outlined(c, roundRect(16, 3, 32, 12, 3), litPaint(3, 12, hat, 0.2f), lighten(hat, -0.7f), 1.2f);
    }
    return c;
}

Canvas clock()
{
    Canvas c(48, 48);
    const Shape face = circle(24, 25, 18);
    castShadow(c, face);
    outlined(c, face, radial(20, 20, 24, parchmentLight, parchmentDark), woodOutline, 3.0f);
    for (int i = 0; i < 12; ++i)
    {
        // The ticks are π/6 apart on radius 14. x uses sin and y uses minus cos, so i = 0 is
        // straight up and the ticks run clockwise; i = 0, 3, 6 and 9 get the larger dots.
        const float a = float(i) * kPi / 6.0f;
        c.fill(circle(24 + 14 * std::sin(a), 25 - 14 * std::cos(a), i % 3 == 0 ? 1.6f : 0.9f), ink);
    }
    // The minute hand points straight up 12 units; the next capsule is the shorter hand, toward
    // (32, 29).
    c.fill(capsule(24, 25, 24, 13, 1.6f), ink);
    c.fill(capsule(24, 25, 32, 29, 1.6f), ink);
    c.fill(circle(24, 25, 2.2f), red);
    return c;
}

Canvas starIcon()
{
    Canvas c(48, 48);
    const Shape s = star(24, 25, 21, 9, 5);
    castShadow(c, s);
    outlined(c, s, litPaint(4, 46, gold, 0.35f), goldDark);
    // The sheen covers only the part of the star above the line from (48, 0) to (0, 30).
    c.fill(intersect(s, polygon({{0, 0}, {48, 0}, {0, 30}})), withAlpha(Rgba{1, 1, 1, 1}, 0.25f));
    return c;
}

Canvas heart()
{
    Canvas c(48, 48);
    // Two lobes of radius 10 and a downward triangle whose top edge at y 23 lies inside both
    // lobes, so the union has no gap.
    const Shape h = unite(unite(circle(17, 19, 10), circle(31, 19, 10)), polygon({{8, 23}, {40, 23}, {24, 42}}));
    castShadow(c, h);
    outlined(c, h, radial(18, 15, 24, hex(0xF07A6A), hex(0xB82A24)), hex(0x5A0E0A));
    c.fill(ellipse(16, 15, 4, 2.5f), Rgba{1, 1, 1, 0.5f});
    return c;
}

Canvas hammer()
{
    Canvas c(48, 48);
    const Shape handle = capsule(14, 38, 30, 18, 3);
    const Shape head = polygon({{22, 8}, {40, 22}, {35, 28}, {17, 14}});
    castShadow(c, unite(handle, head));
    outlined(c, handle, litPaint(18, 38, woodLight, 0.2f), woodOutline);
    outlined(c, head, litPaint(8, 28, stone, 0.3f), hex(0x2A2A2A));
    return c;
}

Canvas arrowIcon(bool up)
{
    Canvas c(48, 48);
    // The polygon always points up; only the fill and outline colours depend on up.
    const Shape arrow = polygon({{24, 5}, {42, 24}, {31, 24}, {31, 42}, {17, 42}, {17, 24}, {6, 24}});
    castShadow(c, arrow);
    outlined(c, arrow, litPaint(5, 42, up ? green : red, 0.3f), up ? greenDark : redDark);
    return c;
}

Canvas backArrow()
{
    Canvas c(48, 48);
    const Shape arrow = polygon({{6, 24}, {24, 8}, {24, 17}, {41, 17}, {41, 31}, {24, 31}, {24, 40}});
    castShadow(c, arrow);
    outlined(c, arrow, litPaint(8, 40, cream, 0.05f), woodOutline, 2.0f);
    return c;
}

Canvas waterDrop()
{
    Canvas c(48, 48);
    // The triangle's base corners at x 13.6 and 34.4 lie on the circle: at y 24, six above its
    // centre, the radius-12 circle's half-width is √(144 − 36) ≈ 10.4, so the sides meet it with
    // no notch.
    const Shape drop = unite(circle(24, 30, 12), polygon({{24, 5}, {34.4f, 24}, {13.6f, 24}}));
    castShadow(c, drop);
    outlined(c, drop, radial(20, 24, 20, lighten(palette::water, 0.4f), lighten(palette::water, -0.3f)),
             blueDark);
    c.fill(ellipse(19, 30, 3, 5), Rgba{1, 1, 1, 0.6f});
    return c;
}

Canvas broom()
{
    Canvas c(48, 48);
    const Shape handle = capsule(33, 5, 22, 28, 2.5f);
    const Shape bristles = polygon({{18, 25}, {28, 30}, {24, 44}, {6, 38}});
    castShadow(c, unite(handle, bristles));
    outlined(c, handle, litPaint(5, 28, woodLight, 0.2f), woodOutline);
    outlined(c, bristles, litPaint(25, 44, hex(0xE3C070), 0.2f), hex(0x6A4A10));
    // Four straw lines, each 3 units further left and 1 unit lower than the last, stroked along
    // thin capsules.
    for (int i = 0; i < 4; ++i)
        c.stroke(capsule(20 - float(i) * 3, 29 + float(i), 16 - float(i) * 3, 39 + float(i), 0.1f), 0.8f,
                 withAlpha(hex(0x8A6A20), 0.9f));
    return c;
}

Canvas cross()
{
    Canvas c(48, 48);
    const Shape x = unite(capsule(12, 12, 36, 36, 5), capsule(36, 12, 12, 36, 5));
    castShadow(c, x);
    outlined(c, x, litPaint(6, 42, red, 0.3f), redDark);
    return c;
}

Canvas cart()
{
    Canvas c(48, 48);
    const Shape box = polygon({{6, 16}, {42, 16}, {38, 32}, {10, 32}});
    castShadow(c, box);
    outlined(c, box, woodPaint(16, 32, wood, 61), woodOutline);
    c.fill(roundRect(9, 8, 39, 17, 3), litPaint(8, 17, gold, 0.2f));
    c.stroke(roundRect(9, 8, 39, 17, 3), 1.2f, goldDark);
    // The two wheels sit under the box at x 15 and 33; the dark hub is drawn over each wheel.
    for (float x : {15.0f, 33.0f})
    {
        outlined(c, circle(x, 35, 6), radial(x, 35, 6, woodLight, woodDark), woodOutline);
        c.fill(circle(x, 35, 1.8f), woodOutline);
    }
    return c;
}

Canvas gear()
{
    Canvas c(48, 48);
    Shape g = circle(24, 24, 14);
    // Eight teeth, π/4 apart, each a capsule from radius 14 out to 19. The hole is cut only after
    // every tooth has been joined, so no tooth refills it.
    for (int i = 0; i < 8; ++i)
    {
        const float a = float(i) * kPi / 4.0f;
        g = unite(g, capsule(24 + 14 * std::cos(a), 24 + 14 * std::sin(a), 24 + 19 * std::cos(a),
                             24 + 19 * std::sin(a), 3.5f));
    }
    g = subtract(g, circle(24, 24, 6));
    castShadow(c, g);
    outlined(c, g, radial(20, 18, 26, lighten(stone, 0.4f), stoneDark), hex(0x2E2C28));
    return c;
}

Canvas medal(const Rgba& metal, const Rgba& dark)
{
    // 40 wide rather than 48. The ribbon tails are drawn before the disk, so the disk's shadow and
    // body cover their lower ends.
    Canvas c(40, 48);
    const Shape tailLeft = polygon({{10, 2}, {19, 2}, {21, 22}, {13, 24}});
    const Shape tailRight = polygon({{30, 2}, {21, 2}, {19, 22}, {27, 24}});
    outlined(c, tailLeft, litPaint(2, 24, blue, 0.2f), blueDark, 1.2f);
    outlined(c, tailRight, litPaint(2, 24, red, 0.2f), redDark, 1.2f);
    const Shape disk = circle(20, 31, 14);
    castShadow(c, disk);
    outlined(c, disk, radial(16, 26, 20, lighten(metal, 0.45f), dark), lighten(dark, -0.5f), 1.5f);
    c.stroke(circle(20, 31, 10.5f), 1.2f, withAlpha(dark, 0.8f));
    c.fill(star(20, 31.5f, 7, 3, 5), litPaint(24, 38, lighten(metal, 0.2f), 0.2f));
    c.stroke(star(20, 31.5f, 7, 3, 5), 0.8f, withAlpha(dark, 0.9f));
    return c;
}
} // namespace

void addIconFrames(AtlasBuilder& atlas)
{
    atlas.add("IconMoney.png", money());
    atlas.add("IconGold.png", goldBar());
    atlas.add("IconCrystal.png", crystal());
    atlas.add("IconFood.png", food());
    atlas.add("IconMaterials.png", materials());
    atlas.add("IconStone.png", stoneIcon());
    // The same person arguments appear in resourceIcon for Guests and for worker names, so the
    // frame and the counter icon match only while both places change together.
    atlas.add("IconGuests.png", person(blue, hex(0x7A4A24), false));
    atlas.add("IconWorkers.png", person(hex(0xD9822B), gold, true));
    atlas.add("IconClock.png", clock());
    atlas.add("IconStar.png", starIcon());
    atlas.add("IconHappiness.png", heart());
    atlas.add("IconBack.png", backArrow());
    atlas.add("MedalBronze.png", medal(bronze, bronzeDark));
    atlas.add("MedalSilver.png", medal(silver, silverDark));
    atlas.add("MedalGold.png", medal(gold, goldDark));
}

void addOrderIconFrames(AtlasBuilder& atlas)
{
    // starIcon also appears in addIconFrames; the produce order reuses the same picture.
    atlas.add("IconBuild.png", hammer());
    atlas.add("IconUpgrade.png", arrowIcon(true));
    atlas.add("IconRepair.png", gear());
    atlas.add("IconExtinguish.png", waterDrop());
    atlas.add("IconDestroy.png", cross());
    atlas.add("IconClean.png", broom());
    atlas.add("IconLoad.png", cart());
    atlas.add("IconProduce.png", starIcon());
}

Canvas resourceIcon(const std::string& name, int size)
{
    Canvas picture;
    // Names are matched exactly, except that any name starting with "Worker" gets the worker
    // picture. For a name not listed, picture keeps its default value, and the empty() check below
    // returns the blank square.
    if (name == "Money")
        picture = money();
    else if (name == "Gold")
        picture = goldBar();
    else if (name == "Crystal")
        picture = crystal();
    else if (name == "Food")
        picture = food();
    else if (name == "Materials")
        picture = materials();
    else if (name == "Stone")
        picture = stoneIcon();
    else if (name == "Guests")
        picture = person(blue, hex(0x7A4A24), false);
    else if (name.rfind("Worker", 0) == 0)
        picture = person(hex(0xD9822B), gold, true);
    else if (name == "QuestHammer")
        picture = hammer();
    Canvas result(size, size);
    if (picture.empty())
        return result;
    // Fitted by its longer side, centred.
    const float scale = float(size) / float(std::max(picture.width(), picture.height()));
    // At least one pixel on each side, so a very small size still scales to a usable canvas.
    const int width = std::max(1, int(std::lround(picture.width() * scale)));
    const int height = std::max(1, int(std::lround(picture.height() * scale)));
    result.draw(picture.scaled(width, height), (size - width) / 2, (size - height) / 2);
    return result;
}
