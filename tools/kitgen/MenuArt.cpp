/*
 * Paints the menus' pictures and adds them as named frames to a given atlas: the main menu's title
 * sign, two clouds, the windmill sails and a parchment board; the map's level plaque in five looks
 * and a road dot; and the game menu's order icons and resource slot. Each add function only calls
 * painters, from this file or the shared art files, and hands each canvas to the atlas under its
 * frame name. The painters keep no state between calls, so the order of the adds decides only the
 * order in which frames reach the atlas.
 */
#include "tools/kitgen/MenuArt.h"

#include "tools/kitgen/ArtTools.h"
#include "tools/kitgen/Icons.h"
#include "tools/kitgen/Palette.h"
#include "tools/kitgen/Typeface.h"
#include "tools/kitgen/UiArt.h"
#include "tools/kitgen/WorldArt.h"

#include <cmath>

using namespace palette;

namespace
{
// A wooden sign hanging from two ropes, with the game's name carved in.
Canvas titleBoard()
{
    Canvas c(560, 190);
    // The ropes run from the top edge down to y 48, past the board's top at 40; drawn first, their
    // lower ends are hidden under the board.
    for (float x : {90.0f, 470.0f})
    {
        c.fill(capsule(x, 0, x, 48, 3), hex(0xC8A870));
        c.stroke(capsule(x, 0, x, 48, 3), 1.0f, withAlpha(woodOutline, 0.7f));
    }
    const Shape board = roundRect(10, 40, 550, 176, 18);
    c.shadow(board, 0, 6, 8, withAlpha(shadow, 0.5f));
    c.fill(board, woodPaint(40, 176, wood, 51));
    // Grooves every 34 pixels, at y 74, 108 and 142 (176 fails the test), clipped to the board so
    // they stop at its rounded edge.
    for (float y = 40 + 34; y < 170; y += 34)
        c.fill(intersect(board, roundRect(0, y - 0.8f, 560, y + 0.8f, 0)), withAlpha(woodOutline, 0.45f));
    c.innerGlow(board, 4, withAlpha(woodLight, 0.7f));
    c.stroke(board, 2.0f, woodOutline);
    for (float x : {30.0f, 530.0f})
        for (float y : {60.0f, 156.0f})
        {
            c.fill(circle(x, y, 5), radial(x - 1.5f, y - 1.5f, 6, silver, silverDark));
            c.stroke(circle(x, y, 5), 1.0f, woodOutline);
        }
    // Centres the name: the free width, 560 less the measured text, is split evenly on both sides.
    Typeface type(dejaVuFolder() + "/DejaVuSerif-Bold.ttf", 84);
    TextStyle style;
    style.fill = linear(0, 80, hex(0xFFF1C8), 0, 150, hex(0xF2C96A));
    style.outline = 3.5f;
    style.outlineColour = hex(0x2E1A0A);
    style.shadowDy = 4;
    style.shadowBlur = 3;
    style.shadowColour = withAlpha(shadow, 0.6f);
    const std::string name = "Farrowdale";
    type.draw(c, name, (560.0f - float(type.measure(name))) * 0.5f, 140, style);
    return c;
}

Canvas cloudPicture(int width, int height, uint32_t seed)
{
    Canvas c(width, height);
    const float w = float(width), h = float(height);
    Shape puff = ellipse(w * 0.5f, h * 0.68f, w * 0.46f, h * 0.26f);
    // Five circles at 0.2, 0.35, 0.5, 0.65 and 0.8 of the width bulge over the base ellipse; the
    // seed changes their radii, so the two clouds differ, and a larger circle sits higher.
    for (int i = 0; i < 5; ++i)
    {
        const float x = w * (0.2f + 0.15f * float(i)), r = h * (0.22f + 0.16f * hashUnit(i, 1, seed));
        puff = unite(puff, circle(x, h * 0.62f - r * 0.4f, r));
    }
    c.fill(puff, linear(0, 0, Rgba{1, 1, 1, 0.97f}, 0, h, hex(0xDCE6F0, 0.95f)));
    return c;
}

// A round map plaque: the level's place on the map, in the look of its state.
Canvas marker(const Rgba& base, bool glow, bool locked)
{
    Canvas c(56, 56);
    const Shape plate = circle(28, 27, 22);
    c.shadow(plate, 0, 3, 3, withAlpha(shadow, 0.5f));
    // Only the hover and selected plaques pass glow, giving them a warm halo under the plate.
    if (glow)
        c.shadow(plate, 0, 0, 6, withAlpha(hex(0xFFE7A0), 1.0f));
    c.fill(plate, woodPaint(5, 49, wood, 61));
    c.stroke(plate, 1.5f, woodOutline);
    const Shape face = circle(28, 27, 16);
    c.fill(face, radial(23, 21, 22, lighten(base, 0.35f), lighten(base, -0.3f)));
    c.stroke(face, 1.2f, withAlpha(lighten(base, -0.7f), 0.9f));
    if (locked)
    {
        // The shackle is a rounded ring (outer rectangle less inner); the lock body is filled
        // after it, covering the shackle's lower ends.
        const Shape shackle = subtract(roundRect(21, 14, 35, 30, 7), roundRect(24.5f, 17.5f, 31.5f, 30, 3.5f));
        c.fill(shackle, greyDark);
        c.fill(roundRect(19, 24, 37, 38, 3), litPaint(24, 38, gold, 0.2f));
        c.stroke(roundRect(19, 24, 37, 38, 3), 1.0f, goldDark);
        c.fill(circle(28, 30, 2), woodOutline);
    }
    return c;
}

Canvas pathDot()
{
    Canvas c(14, 14);
    c.fill(circle(7, 7, 4.5f), hex(0xA0502A, 0.9f));
    c.stroke(circle(7, 7, 4.5f), 1.2f, withAlpha(cream, 0.8f));
    return c;
}

Canvas resourceSlot()
{
    Canvas c(96, 44);
    const Shape pill = roundRect(3, 3, 93, 41, 19);
    c.fill(pill, litPaint(3, 41, parchmentLight, 0.05f));
    c.innerGlow(pill, 6, withAlpha(hex(0x8A6238), 0.5f));
    c.stroke(pill, 1.5f, woodOutline);
    return c;
}
} // namespace

void addMainMenuFrames(AtlasBuilder& atlas)
{
    atlas.add("TitleBoard.png", titleBoard());
    atlas.add("Cloud1.png", cloudPicture(220, 100, 3));
    atlas.add("Cloud2.png", cloudPicture(160, 80, 4));
    atlas.add("WindmillSails.png", paintSails());
    atlas.add("MenuBoard.png", parchmentPanel(128, 128));
}

void addMapMenuFrames(AtlasBuilder& atlas)
{
    // Open is plain green, hover a lighter glowing green, selected glowing gold, done blue, and
    // locked grey with the padlock.
    atlas.add("MarkerOpen.png", marker(green, false, false));
    atlas.add("MarkerHover.png", marker(lighten(green, 0.15f), true, false));
    atlas.add("MarkerSelected.png", marker(gold, true, false));
    atlas.add("MarkerDone.png", marker(blue, false, false));
    atlas.add("MarkerLocked.png", marker(grey, false, true));
    atlas.add("PathDot.png", pathDot());
}

void addGameMenuFrames(AtlasBuilder& atlas)
{
    addOrderIconFrames(atlas);
    atlas.add("ResourceSlot.png", resourceSlot());
}
