/*
 * Paints three mock-up screens as PNGs: a loading screen, a main menu showing the four button
 * looks, and a quit message box laid over a darkened copy of that menu. Each screen starts from a
 * seeded landscape, then layers panels, bars, banners and buttons with nineGrid and text with
 * label. nineGrid cuts a source picture at fixed insets into nine patches and scales each into the
 * target box. label centres text in a box. button combines the two: a pill picture stretched to
 * size with a bold label on it.
 */
#include "tools/kitgen/Mockups.h"

#include "tools/kitgen/Landscape.h"
#include "tools/kitgen/MenuArt.h"
#include "tools/kitgen/Palette.h"
#include "tools/kitgen/Typeface.h"
#include "tools/kitgen/UiArt.h"

#include <algorithm>
#include <string>

using namespace palette;

namespace
{
// A picture stretched over a box as the nine-grid node draws it: corners kept, edges and centre stretched.
void nineGrid(Canvas& target, const Canvas& source, int x, int y, int width, int height, int left, int top, int right,
              int bottom)
{
    // Cut lines in source and target. For a 96-wide pill with insets 22 and 22 drawn 240 wide at x
    // 392, the source columns are 0, 22, 74, 96 and the target columns are 392, 414, 610, 632, so
    // only the middle 52 pixels stretch, to 196.
    const int sx[4] = {0, left, source.width() - right, source.width()};
    const int sy[4] = {0, top, source.height() - bottom, source.height()};
    const int tx[4] = {x, x + left, x + width - right, x + width};
    const int ty[4] = {y, y + top, y + height - bottom, y + height};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const int w = tx[column + 1] - tx[column], h = ty[row + 1] - ty[row];
            // A box narrower or shorter than its two insets gives the middle patch a negative
            // size, which is skipped; the corners are still drawn and overlap.
            if (w <= 0 || h <= 0)
                continue;
            const Canvas patch = source.crop(sx[column], sy[row], sx[column + 1] - sx[column], sy[row + 1] - sy[row]);
            target.draw(patch.scaled(w, h), tx[column], ty[row]);
        }
}

void label(Canvas& target, const std::string& text, const std::string& face, int size, int x, int y, int width,
           int height, const Rgba& colour, float outline)
{
    Typeface type(dejaVuFolder() + "/" + face, size);
    TextStyle style;
    style.fill = solid(colour);
    style.outline = outline;
    style.outlineColour = woodOutline;
    // The drop shadow only comes with an outline; unoutlined text gets a zero-offset, fully
    // transparent shadow.
    style.shadowDy = outline > 0 ? 2.0f : 0.0f;
    style.shadowColour = withAlpha(shadow, outline > 0 ? 0.55f : 0.0f);
    // Horizontally centred: half the space the measured text leaves is put on its left.
    const float left = float(x) + (float(width) - float(type.measure(text))) * 0.5f;
    // The baseline sits half the box height plus half the ascender-to-descender span below the box
    // top.
    const float baseline = float(y) + (float(height) + float(type.ascender() - type.descender())) * 0.5f;
    type.draw(target, text, left, baseline, style);
}

void button(Canvas& target, const Rgba& colour, ButtonLook look, const std::string& text, int x, int y, int w, int h)
{
    // The 96x56 pill keeps 22-pixel corners and a deeper 26-pixel bottom. The text box is inset 8
    // pixels each side and leaves 6 at the bottom, and a pressed button moves its text down 3
    // pixels.
    nineGrid(target, pillButton(96, 56, colour, look), x, y, w, h, 22, 22, 22, 26);
    label(target, text, "DejaVuSans-Bold.ttf", 24, x + 8, y + (look == ButtonLook::Pressed ? 3 : 0), w - 16, h - 6,
          look == ButtonLook::Disabled ? hex(0xD8D4CC) : Rgba{1, 1, 1, 1}, 2.0f);
}
} // namespace

void addMockups(KitOutput& out)
{
    LandscapeLook meadow;
    meadow.seed = 21;
    Canvas loading = paintLandscape(1024, 768, meadow);
    nineGrid(loading, parchmentPanel(96, 96), 232, 628, 560, 116, 26, 26, 26, 30);
    label(loading, "Loading...", "DejaVuSerif-Bold.ttf", 32, 262, 646, 500, 40, hex(0x4A3520), 0.0f);
    nineGrid(loading, grooveBar(96, 32, 13), 262, 692, 500, 32, 16, 16, 16, 16);
    // The fill is drawn over the groove from the same corner, 300 of its 500 pixels wide, so the
    // bar reads as about three fifths loaded.
    nineGrid(loading, glossyBar(96, 32, green), 262, 692, 300, 32, 16, 16, 16, 16);
    out.addPng("mockups/Loading.png", loading);

    LandscapeLook menuLook;
    menuLook.seed = 24;
    menuLook.warmth = 0.1f;
    Canvas menu = paintLandscape(1024, 768, menuLook);
    nineGrid(menu, parchmentPanel(96, 96), 372, 250, 280, 400, 26, 26, 26, 30);
    const char* entries[] = {"Play", "Options", "Players", "Quit"};
    const ButtonLook looks[] = {ButtonLook::Normal, ButtonLook::Hover, ButtonLook::Pressed, ButtonLook::Disabled};
    for (int i = 0; i < 4; ++i)
        button(menu, i == 3 ? red : green, looks[i], entries[i], 392, 290 + i * 84, 240, 64);
    out.addPng("mockups/Menu.png", menu);

    // The menu picture is copied, then covered by a half-transparent dark fill, so the dialog sits
    // over a dimmed menu.
    Canvas box = menu;
    box.fill(roundRect(0, 0, 1024, 768, 0), hex(0x201008, 0.5f));
    const int bx = 272, by = 249;
    nineGrid(box, parchmentPanel(96, 96), bx, by, 480, 270, 26, 26, 26, 30);
    // The banner starts 26 pixels above the panel so it straddles the panel's top edge.
    nineGrid(box, ribbonBanner(), bx + 70, by - 26, 340, 64, 44, 20, 44, 20);
    label(box, "Warning", "DejaVuSerif-Bold.ttf", 32, bx + 100, by - 22, 280, 48, cream, 2.5f);
    label(box, "Do you really want to quit?", "DejaVuSans.ttf", 24, bx + 40, by + 50, 400, 130, hex(0x4A3520), 0.0f);
    button(box, green, ButtonLook::Normal, "Yes", bx + 48, by + 182, 180, 60);
    button(box, red, ButtonLook::Hover, "No", bx + 252, by + 182, 180, 60);
    out.addPng("mockups/MessageBox.png", box);
}
