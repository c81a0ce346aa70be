/*
 * Paints the kit's interface and particle pictures as vector shapes on Canvas objects, using the
 * palette's colours and the shared art helpers for shadows, glows, gloss and wood grain. Each
 * piece is a function returning a Canvas; interactive pieces take a ButtonLook, and lookColour
 * shifts their base colours for Hover, Pressed and Disabled. addInterfaceFrames and
 * addParticleFrames add the pieces to an atlas under composed frame names, while
 * addLoadingBarFiles writes the loading screen's pieces as separate PNG files. Most shapes are
 * inset from the canvas edge so that their shadows stay inside the picture.
 */
#include "tools/kitgen/UiArt.h"

#include "tools/kitgen/ArtTools.h"
#include "tools/kitgen/KitOutput.h"
#include "tools/kitgen/Palette.h"

#include <algorithm>
#include <cmath>

using namespace palette;

namespace
{
// The looks in enum order; the frame loops below make one picture of each piece per look.
const ButtonLook kLooks[] = {ButtonLook::Normal, ButtonLook::Hover, ButtonLook::Pressed, ButtonLook::Disabled};

// Hover lightens, Pressed darkens with a negative amount, Disabled nearly drains the colour and
// then lifts it; Normal falls to the default and is returned unchanged.
Rgba lookColour(const Rgba& base, ButtonLook look)
{
    switch (look)
    {
    case ButtonLook::Hover: return lighten(base, 0.14f);
    case ButtonLook::Pressed: return lighten(base, -0.12f);
    case ButtonLook::Disabled: return lighten(desaturate(base, 0.9f), 0.1f);
    default: return base;
    }
}

// The tick of a checked box, where the box shows it: green, grey on a disabled box.
void paintTick(Canvas& c, ButtonLook look)
{
    const Rgba tick = look == ButtonLook::Disabled ? greyDark : green;
    // Two capsules of radius 3.2 joined into one mark: a short stroke from (12, 20) down to (18,
    // 27), then a long one up to (31, 9).
    const Shape mark = unite(capsule(12, 20, 18, 27, 3.2f), capsule(18, 27, 31, 9, 3.2f));
    c.shadow(mark, 0, 1.5f, 1.5f, withAlpha(shadow, 0.4f));
    // Layered in order: shadow, a darker copy grown by 1.2 pixels as the outline, then the lit
    // tick on top.
    c.fill(grow(mark, 1.2f), lighten(tick, -0.6f));
    c.fill(mark, litPaint(9, 28, tick, 0.3f));
}

// The tick alone, the box's size, for a check that draws it over the empty box.
Canvas checkTick()
{
    // The same 40 x 40 size as checkBox, so the tick lines up when drawn over the empty box.
    Canvas c(40, 40);
    paintTick(c, ButtonLook::Normal);
    return c;
}

// A square box with a wooden rim, parchment inside and, when checked, a green tick.
Canvas checkBox(bool checked, ButtonLook look)
{
    Canvas c(40, 40);
    // The 4-pixel margin leaves room for the shadow's 2-pixel drop and 3-pixel blur.
    const Shape box = roundRect(4, 4, 36, 36, 8);
    c.shadow(box, 0, 2, 3, withAlpha(shadow, 0.35f));
    const Rgba rim = lookColour(wood, look);
    c.fill(box, woodPaint(4, 36, rim, 11));
    c.stroke(box, 1.5f, woodOutline);
    const Shape inside = roundRect(9, 9, 31, 31, 4);
    c.fill(inside, look == ButtonLook::Disabled ? solid(greyLight) : litPaint(9, 31, parchmentLight, 0.05f));
    c.innerGlow(inside, 5, withAlpha(woodDark, 0.45f));
    // The hover ring sits one pixel outside the box rim.
    if (look == ButtonLook::Hover)
        c.stroke(grow(box, 1.0f), 2.0f, withAlpha(gold, 0.8f));
    if (checked)
        paintTick(c, look);
    return c;
}

// A horizontal groove, dark and sunken, for slider tracks and progress-bar backgrounds.
} // namespace

Canvas grooveBar(int width, int height, float radius)
{
    Canvas c(width, height);
    // The rim is the 3 pixels between the outer rectangle (inset 1) and the inner one (inset 4);
    // the inner radius shrinks by the same 3 but never below 1, e.g. radius 8 gives 5 and radius 3
    // gives 1.
    const Shape outer = roundRect(1, 1, float(width - 1), float(height - 1), radius);
    c.fill(outer, woodPaint(1, float(height), wood, 23));
    c.stroke(outer, 1.2f, woodOutline);
    const Shape inner = roundRect(4, 4, float(width - 4), float(height - 4), std::max(1.0f, radius - 3));
    c.fill(inner, litPaint(4, float(height - 4), hex(0x4A3018), -0.15f));
    c.innerGlow(inner, 4, withAlpha(hex(0x1A0E04), 0.6f));
    return c;
}

// A glossy fill for progress bars, inset by the groove's rim so that it sits inside it.
Canvas glossyBar(int width, int height, const Rgba& base)
{
    Canvas c(width, height);
    // A radius of half the inset height makes the ends fully round: height 28 leaves 20 pixels, so
    // radius 10.
    const Shape bar = roundRect(4, 4, float(width - 4), float(height - 4), float(height - 8) * 0.5f);
    c.fill(bar, litPaint(4, float(height - 4), base, 0.3f));
    gloss(c, bar, 0.45f);
    c.stroke(bar, 1.0f, withAlpha(lighten(base, -0.5f), 0.8f));
    return c;
}

namespace
{
// A 32-pixel slider knob: a wooden disk centred one pixel above the middle to leave room for the
// shadow, with a green cap; Hover adds an unoffset gold halo.
Canvas knob(ButtonLook look)
{
    Canvas c(32, 32);
    const Shape disk = circle(16, 15, 12);
    c.shadow(disk, 0, 2, 3, withAlpha(shadow, 0.45f));
    if (look == ButtonLook::Hover)
        c.shadow(disk, 0, 0, 4, withAlpha(gold, 0.8f));
    c.fill(disk, radial(13, 11, 16, lighten(lookColour(woodLight, look), 0.25f), lookColour(wood, look)));
    c.stroke(disk, 1.5f, woodOutline);
    const Shape cap = circle(16, 15, 6);
    c.fill(cap, radial(14, 13, 8, lookColour(greenLight, look), lookColour(greenDark, look)));
    c.stroke(cap, 1.0f, withAlpha(woodOutline, 0.7f));
    return c;
}

// A small round button with an arrow pointing left (or right when mirrored).
Canvas arrowButton(ButtonLook look, bool right)
{
    Canvas c(28, 28);
    // Pressing moves the disk and the arrow down by 1.5 pixels and shortens the shadow's drop by
    // the same amount.
    const float press = look == ButtonLook::Pressed ? 1.5f : 0.0f;
    const Shape disk = circle(14, 13 + press, 11);
    c.shadow(disk, 0, 2 - press, 2, withAlpha(shadow, 0.4f));
    c.fill(disk, woodPaint(2, 25, lookColour(woodLight, look), 5));
    c.stroke(disk, 1.5f, woodOutline);
    // The triangle's tip is at x 8, so it points left; the right-hand button mirrors the whole
    // canvas.
    const Shape arrow = polygon({{17, 7 + press}, {17, 19 + press}, {8, 13 + press}});
    c.fill(grow(arrow, 1.0f), withAlpha(woodOutline, 0.8f));
    c.fill(arrow, look == ButtonLook::Disabled ? greyLight : cream);
    return right ? c.flippedX() : c;
}

} // namespace

Canvas ribbonBanner()
{
    Canvas c(180, 64);
    const Rgba base = hex(0x4C8E2E);
    // Swallowtail ends notched at x 16 and x 164; they are painted first so the band, from x 22 to
    // 158, covers their inner ends.
    const Shape tailLeft = polygon({{4, 18}, {38, 18}, {38, 54}, {4, 54}, {16, 36}});
    const Shape tailRight = polygon({{176, 18}, {142, 18}, {142, 54}, {176, 54}, {164, 36}});
    for (const Shape& tail : {tailLeft, tailRight})
    {
        c.shadow(tail, 0, 3, 3, withAlpha(shadow, 0.35f));
        c.fill(tail, litPaint(18, 54, lighten(base, -0.35f)));
        c.stroke(tail, 1.5f, withAlpha(lighten(base, -0.7f), 0.9f));
    }
    const Shape band = roundRect(22, 8, 158, 48, 6);
    c.shadow(band, 0, 3, 4, withAlpha(shadow, 0.4f));
    c.fill(band, litPaint(8, 48, base, 0.25f));
    gloss(c, band, 0.3f);
    c.stroke(grow(band, -4.0f), 1.0f, withAlpha(greenLight, 0.6f));
    c.stroke(band, 1.5f, withAlpha(lighten(base, -0.7f), 0.9f));
    return c;
}

namespace
{
// A 64-pixel sunken parchment square with a darker inner glow and no shadow.
Canvas insetFrame()
{
    Canvas c(64, 64);
    const Shape outer = roundRect(2, 2, 62, 62, 10);
    c.fill(outer, litPaint(2, 62, parchmentDark, -0.08f));
    c.innerGlow(outer, 6, withAlpha(hex(0x7A5530), 0.5f));
    c.stroke(outer, 1.5f, withAlpha(hex(0xA07A4A), 0.9f));
    return c;
}

Canvas woodBoard(int width, int height)
{
    Canvas c(width, height);
    // The board ends 7 pixels above the bottom but 4 below the top, leaving room for the shadow's
    // 3-pixel drop.
    const Shape board = roundRect(5, 4, float(width - 5), float(height - 7), 10);
    c.shadow(board, 0, 3, 5, withAlpha(shadow, 0.45f));
    c.fill(board, woodPaint(4, float(height - 7), wood, 31));
    // Plank seams every 18 pixels.
    for (float y = 4 + 18; y < float(height - 12); y += 18)
        c.fill(intersect(board, roundRect(0, y - 0.7f, float(width), y + 0.7f, 0)), withAlpha(woodOutline, 0.45f));
    c.innerGlow(board, 3, withAlpha(woodLight, 0.6f));
    c.stroke(board, 1.5f, woodOutline);
    return c;
}

Canvas divider()
{
    Canvas c(220, 16);
    const Shape line = roundRect(16, 7, 204, 9, 1);
    c.fill(line, linear(16, 0, withAlpha(wood, 0.0f), 110, 0, wood));
    c.fill(intersect(line, roundRect(110, 0, 220, 16, 0)), linear(110, 0, wood, 204, 0, withAlpha(wood, 0.0f)));
    // The diamond sits on the line's midpoint at x 110.
    const Shape diamond = polygon({{110, 1}, {117, 8}, {110, 15}, {103, 8}});
    c.fill(diamond, litPaint(1, 15, gold, 0.2f));
    c.stroke(diamond, 1.0f, goldDark);
    return c;
}

Canvas listHighlight(const Rgba& colour, float alpha, bool outlined)
{
    Canvas c(64, 36);
    const Shape bar = roundRect(2, 2, 62, 34, 8);
    // A vertical gradient from a lighter tint at the top to the colour at the bottom, both at the
    // same alpha.
    c.fill(bar, linear(0, 2, withAlpha(lighten(colour, 0.2f), alpha), 0, 34, withAlpha(colour, alpha)));
    if (outlined)
        c.stroke(bar, 1.5f, withAlpha(lighten(colour, -0.4f), 0.8f));
    return c;
}

Canvas scrollPart(int height, bool thumb, ButtonLook look)
{
    Canvas c(20, height);
    // The track ignores look and has no shadow.
    if (!thumb)
    {
        const Shape track = roundRect(5, 2, 15, float(height - 2), 5);
        c.fill(track, withAlpha(hex(0x5A3A1C), 0.55f));
        c.innerGlow(track, 3, withAlpha(hex(0x1A0E04), 0.5f));
        return c;
    }
    const Shape bar = roundRect(3, 2, 17, float(height - 2), 7);
    c.fill(bar, linear(3, 0, lighten(lookColour(woodLight, look), 0.15f), 17, 0, lookColour(wood, look)));
    c.stroke(bar, 1.2f, woodOutline);
    // Three grip lines at the middle and 5 pixels above and below, e.g. at 19, 24 and 29 for
    // height 48.
    for (float y = float(height) * 0.5f - 5; y <= float(height) * 0.5f + 5; y += 5)
        c.fill(roundRect(7, y - 0.8f, 13, y + 0.8f, 0.8f), withAlpha(woodOutline, 0.6f));
    return c;
}

Canvas arrowCursor()
{
    Canvas c(32, 32);
    // The arrow's tip is at (2, 1), with the tail reaching down to about y 27.
    const Shape arrow = polygon({{2, 1}, {2, 23}, {7.5f, 18}, {11.5f, 27}, {15.5f, 25}, {11.5f, 16.5f}, {18.5f, 16.5f}});
    c.shadow(arrow, 1.5f, 2, 2, withAlpha(shadow, 0.45f));
    c.fill(grow(arrow, 1.4f), woodOutline);
    c.fill(arrow, litPaint(1, 27, cream, 0.05f));
    // Only the part of the arrow inside the upper-left triangle gets the gold tint.
    c.fill(intersect(arrow, polygon({{2, 1}, {2, 12}, {9, 8}})), withAlpha(gold, 0.35f));
    return c;
}

Canvas handCursor()
{
    Canvas c(32, 32);
    // A palm rectangle joined with a raised index finger, three shorter fingers 4.2 pixels apart
    // and a thumb slanting out to the left.
    Shape hand = roundRect(7, 13, 25, 30, 5);
    hand = unite(hand, capsule(11, 4, 11, 16, 3));
    for (int i = 0; i < 3; ++i)
        hand = unite(hand, capsule(15.5f + 4.2f * float(i), 11, 15.5f + 4.2f * float(i), 16, 2.6f));
    hand = unite(hand, capsule(7, 21, 4, 16, 2.6f));
    c.shadow(hand, 1.5f, 2, 2, withAlpha(shadow, 0.45f));
    c.fill(grow(hand, 1.4f), woodOutline);
    c.fill(hand, litPaint(4, 30, cream, 0.05f));
    return c;
}

Canvas busyCursor()
{
    Canvas c(32, 32);
    // Two triangles meeting at (16, 16) form the glass; the gold sand and the wooden caps are
    // painted over it afterwards.
    const Shape glass = unite(polygon({{8, 5}, {24, 5}, {16, 16}}), polygon({{16, 16}, {24, 27}, {8, 27}}));
    c.shadow(glass, 1.5f, 2, 2, withAlpha(shadow, 0.45f));
    c.fill(grow(glass, 1.4f), woodOutline);
    c.fill(glass, withAlpha(skyLight, 0.9f));
    c.fill(polygon({{11, 9}, {21, 9}, {16, 15}}), gold);
    c.fill(polygon({{16, 20}, {22, 26}, {10, 26}}), gold);
    c.fill(roundRect(6, 2, 26, 6, 2), woodPaint(2, 6, wood, 3));
    c.fill(roundRect(6, 26, 26, 30, 2), woodPaint(26, 30, wood, 4));
    return c;
}

// A disk whose alpha falls from 1 at the centre to 0 at the rim, raised to the power 1 + 2 × (1 −
// hardness): hardness 1 falls linearly, hardness 0.1 gives power 2.8, a faster fade. The colour's
// own alpha scales the result.
Canvas softDot(int size, const Rgba& colour, float hardness)
{
    Canvas c(size, size);
    const float r = float(size) * 0.5f;
    c.fill(circle(r, r, r), [=](float x, float y) {
        const float d = std::sqrt((x - r) * (x - r) + (y - r) * (y - r)) / r;
        const float a = std::pow(std::fmax(0.0f, 1.0f - d), 1.0f + (1.0f - hardness) * 2.0f);
        return withAlpha(colour, colour.a * a);
    });
    return c;
}
} // namespace

// These names form the middle of the frame names, e.g. "ButtonGreenHover.png"; any value outside
// the three cases gives "Normal".
const char* buttonLookName(ButtonLook look)
{
    switch (look)
    {
    case ButtonLook::Hover: return "Hover";
    case ButtonLook::Pressed: return "Pressed";
    case ButtonLook::Disabled: return "Disabled";
    default: return "Normal";
    }
}

Canvas parchmentPanel(int width, int height)
{
    Canvas c(width, height);
    const float m = 6;
    // The frame is inset 6 pixels and raised by 2, so its shadow's 4-pixel drop and 8-pixel blur
    // have room below.
    const Shape frame = roundRect(m, m - 2, float(width) - m, float(height) - m - 2, 16);
    c.shadow(frame, 0, 4, 8, withAlpha(shadow, 0.45f));
    c.fill(frame, woodPaint(frame.y0, frame.y1, wood, 17));
    c.innerGlow(frame, 3, withAlpha(lighten(woodLight, 0.3f), 0.6f));
    c.stroke(frame, 1.5f, woodOutline);
    // The parchment sits 8 pixels inside the wooden frame on every side, with a dark edge grown
    // 1.5 pixels around it.
    const Shape inner = roundRect(m + 8, m + 6, float(width) - m - 8, float(height) - m - 10, 10);
    c.fill(grow(inner, 1.5f), withAlpha(woodOutline, 0.85f));
    c.fill(inner, litPaint(inner.y0, inner.y1, parchmentLight, 0.04f));
    c.grain(inner, 0.10f, 5.0f, 99);
    c.innerGlow(inner, 7, withAlpha(hex(0x8A6238), 0.4f));
    return c;
}

Canvas pillButton(int width, int height, const Rgba& base, ButtonLook look)
{
    Canvas c(width, height);
    const Rgba colour = lookColour(base, look);
    // The body sits above a darker copy shifted down by lip pixels, which shows as the button's
    // side; Pressed moves the body 3 pixels down toward it and shrinks the shadow.
    const float m = 4, lip = 4;
    const float press = look == ButtonLook::Pressed ? 3.0f : 0.0f;
    // Capped at 14 so tall buttons keep a rounded-rectangle look, e.g. height 56 gives min(14, 22)
    // = 14, height 30 gives 9.
    const float radius = std::min(14.0f, (float(height) - 2 * m - lip) * 0.5f);
    const Shape body = roundRect(m, m + press, float(width) - m, float(height) - m - lip + press, radius);
    const Shape base3d = roundRect(m, m + lip, float(width) - m, float(height) - m, radius);
    c.shadow(base3d, 0, press > 0 ? 1.0f : 2.0f, press > 0 ? 2.0f : 4.0f, withAlpha(shadow, 0.4f));
    if (look == ButtonLook::Hover)
        c.shadow(body, 0, 0, 6, withAlpha(hex(0xFFE7A0), 0.9f));
    c.fill(base3d, lighten(colour, -0.45f));
    c.fill(body, litPaint(body.y0, body.y1, colour, 0.28f));
    // The gloss is weaker on a disabled button.
    gloss(c, body, look == ButtonLook::Disabled ? 0.2f : 0.4f);
    // One stroke around the union, so body and side share a single outline.
    c.stroke(unite(body, base3d), 1.6f, withAlpha(lighten(colour, -0.7f), 0.95f));
    return c;
}

Canvas roundButton(int size, ButtonLook look)
{
    Canvas c(size, size);
    // For size 64 the rim has radius 28 around (32, 31), and the face, 5 pixels smaller, leaves a
    // 5-pixel wooden ring; Pressed moves both down 2 pixels.
    const float r = float(size) * 0.5f - 4;
    const float press = look == ButtonLook::Pressed ? 2.0f : 0.0f;
    const float cx = float(size) * 0.5f, cy = float(size) * 0.5f - 1 + press;
    const Shape rim = circle(cx, cy, r);
    c.shadow(rim, 0, 3 - press, 4, withAlpha(shadow, 0.45f));
    if (look == ButtonLook::Hover)
        c.shadow(rim, 0, 0, 6, withAlpha(hex(0xFFE7A0), 0.9f));
    c.fill(rim, woodPaint(cy - r, cy + r, lookColour(wood, look), 41));
    c.stroke(rim, 1.5f, woodOutline);
    const Shape face = circle(cx, cy, r - 5);
    // The radial highlight sits up and to the left of the centre.
    c.fill(face, radial(cx - r * 0.3f, cy - r * 0.4f, r * 1.4f, lookColour(parchmentLight, look),
                        lookColour(parchmentDark, look)));
    c.innerGlow(face, 4, withAlpha(woodDark, 0.45f));
    return c;
}

void addInterfaceFrames(AtlasBuilder& atlas)
{
    atlas.add("PanelParchment.png", parchmentPanel(96, 96));
    atlas.add("PanelWood.png", woodBoard(96, 96));
    atlas.add("FrameInset.png", insetFrame());
    atlas.add("Ribbon.png", ribbonBanner());
    atlas.add("Divider.png", divider());

    const struct
    {
        const char* name;
        Rgba colour;
    } buttons[] = {{"Green", green}, {"Blue", blue}, {"Red", red}, {"Wood", woodLight}};
    // Four colours × four looks give sixteen pill buttons, named Button + colour + look.
    for (const auto& button : buttons)
        for (ButtonLook look : kLooks)
            atlas.add(std::string("Button") + button.name + buttonLookName(look) + ".png",
                      pillButton(96, 56, button.colour, look));
    // Six pieces per look, twenty-four frames in all.
    for (ButtonLook look : kLooks)
    {
        atlas.add(std::string("RoundButton") + buttonLookName(look) + ".png", roundButton(64, look));
        atlas.add(std::string("CheckBox") + buttonLookName(look) + ".png", checkBox(false, look));
        atlas.add(std::string("CheckBoxChecked") + buttonLookName(look) + ".png", checkBox(true, look));
        atlas.add(std::string("SliderKnob") + buttonLookName(look) + ".png", knob(look));
        atlas.add(std::string("ArrowLeft") + buttonLookName(look) + ".png", arrowButton(look, false));
        atlas.add(std::string("ArrowRight") + buttonLookName(look) + ".png", arrowButton(look, true));
    }
    atlas.add("CheckTick.png", checkTick());
    // The progress background and its three fills share the 64 × 28 size, so each fill's inset bar
    // matches the groove's inner shape.
    atlas.add("SliderTrack.png", grooveBar(64, 20, 8));
    atlas.add("ProgressBg.png", grooveBar(64, 28, 11));
    atlas.add("ProgressFillGreen.png", glossyBar(64, 28, green));
    atlas.add("ProgressFillBlue.png", glossyBar(64, 28, blue));
    atlas.add("ProgressFillGold.png", glossyBar(64, 28, gold));
    atlas.add("ListItemHover.png", listHighlight(gold, 0.35f, false));
    atlas.add("ListItemSelected.png", listHighlight(green, 0.5f, true));
    // Thumbs are 48 pixels tall, the track 64; only the thumb has a hover frame.
    atlas.add("ScrollTrack.png", scrollPart(64, false, ButtonLook::Normal));
    atlas.add("ScrollThumb.png", scrollPart(48, true, ButtonLook::Normal));
    atlas.add("ScrollThumbHover.png", scrollPart(48, true, ButtonLook::Hover));

    // A 2-pixel-wide ink bar with a pixel of margin all round.
    Canvas caret(4, 28);
    caret.fill(roundRect(1, 1, 3, 27, 1), ink);
    atlas.add("TextCaret.png", caret);
    atlas.add("CursorArrow.png", arrowCursor());
    atlas.add("CursorHand.png", handCursor());
    atlas.add("CursorBusy.png", busyCursor());
}

void addParticleFrames(AtlasBuilder& atlas)
{
    Canvas sparkle(32, 32);
    // A faint warm glow under a star shape whose radial fill fades from white at the centre to
    // transparent.
    sparkle.draw(softDot(32, withAlpha(hex(0xFFF2B0), 0.7f), 0.1f), 0, 0);
    sparkle.fill(star(16, 16, 15, 2.5f, 4), radial(16, 16, 15, Rgba{1, 1, 1, 1}, withAlpha(hex(0xFFE07A), 0.0f)));
    atlas.add("Sparkle.png", sparkle);
    atlas.add("Glow.png", softDot(32, Rgba{1, 1, 1, 1}, 0.2f));
    atlas.add("Dust.png", softDot(24, withAlpha(hex(0xC8A878), 0.8f), 0.3f));

    Canvas smoke(48, 48);
    for (int i = 0; i < 5; ++i)
    {
        // Five dots spaced 1.256 radians (about a fifth of a turn) around a circle of radius 8; i
        // = 0 puts a 26-pixel dot at (19, 11), and every dot stays within the 48-pixel canvas.
        const float angle = float(i) * 1.256f;
        smoke.draw(softDot(26, withAlpha(hex(0xE8E4DE), 0.55f), 0.4f), 11 + int(std::lround(8 * std::cos(angle))),
                   11 + int(std::lround(8 * std::sin(angle))));
    }
    atlas.add("Smoke.png", smoke);

    Canvas leaf(20, 20);
    // The blade is the lens where two circles of radius 14, centred at opposite corners, overlap;
    // the vein runs along the diagonal between them.
    const Shape blade = intersect(circle(4, 16, 14), circle(16, 4, 14));
    leaf.fill(blade, litPaint(2, 18, green, 0.25f));
    leaf.stroke(capsule(5, 15, 15, 5, 0.4f), 0.8f, withAlpha(greenDark, 0.9f));
    leaf.stroke(blade, 1.0f, withAlpha(greenDark, 0.8f));
    atlas.add("Leaf.png", leaf);

    Canvas coin(20, 20);
    coin.fill(circle(10, 10, 8.5f), radial(8, 7, 11, lighten(gold, 0.4f), goldDark));
    coin.stroke(circle(10, 10, 8.5f), 1.2f, hex(0x6A4A08));
    coin.stroke(circle(10, 10, 5.5f), 1.0f, withAlpha(goldDark, 0.8f));
    atlas.add("Coin.png", coin);

    Canvas drop(6, 20);
    // The drop fades from nearly clear at the top to almost opaque at the bottom.
    drop.fill(capsule(3, 3, 3, 17, 1.6f), linear(0, 2, withAlpha(skyLight, 0.2f), 0, 18, withAlpha(skyLight, 0.9f)));
    atlas.add("Raindrop.png", drop);

    Canvas little(24, 24);
    little.fill(star(12, 12.5f, 11, 4.5f, 5), litPaint(1, 23, gold, 0.3f));
    little.stroke(star(12, 12.5f, 11, 4.5f, 5), 1.0f, goldDark);
    atlas.add("Star.png", little);
}

void addLoadingBarFiles(KitOutput& out)
{
    // The fill has the same 96 × 32 size as the groove, so its bar sits inside the groove's rim.
    out.addPng("scenes/Loading/ProgressBg.png", grooveBar(96, 32, 13));
    out.addPng("scenes/Loading/ProgressFill.png", glossyBar(96, 32, green));
    out.addPng("scenes/Loading/Panel.png", parchmentPanel(96, 96));
}
