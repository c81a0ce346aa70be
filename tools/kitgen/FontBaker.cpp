/*
 * Turns one FontStyle into a bitmap font. Each character of the fixed set is rendered by the
 * Typeface, padded, given its dilated outline and an offset shadow, and shelf-packed onto
 * 512-pixel pages. The pages are written as PNGs rounded up to powers of two. A ".qfnt" XML then
 * lists the page files, each character's rectangle and spacing, and every non-zero kerning pair.
 * bakeFont returns false if the face cannot be opened or a page PNG cannot be added.
 */
#include "tools/kitgen/FontBaker.h"

#include "tools/kitgen/Typeface.h"
#include "tools/kitgen/XmlText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Packing limit for each page side: a glyph that would cross it starts a new shelf or a new page.
constexpr int kPage = 512;

// Printable ASCII, then the printable Latin-1 letters and signs, so that typed names such as "Zoë"
// or "José" show; anything else draws as the space.
std::vector<uint32_t> fontCharacters()
{
    std::vector<uint32_t> characters;
    for (uint32_t c = 32; c <= 126; ++c)
        characters.push_back(c);
    for (uint32_t c = 0xA1; c <= 0xFF; ++c)
        if (c != 0xAD) // the soft hyphen is never drawn
            characters.push_back(c);
    return characters;
}

// Two bytes suffice because fontCharacters stops at 0xFF; for example 0xE9 gives 0xC3 (0xC0 | 3),
// then 0xA9 (0x80 | 0x29).
std::string utf8(uint32_t c)
{
    if (c < 0x80)
        return std::string(1, char(c));
    return std::string{char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
}
constexpr int kGap = 2;

struct BakedGlyph
{
    uint32_t character;
    Canvas picture;
    int beforeX, beforeY;
    int advance;
    int page = 0, x = 0, y = 0;
};

// Smallest power of two not below value: 300 gives 512, while 0 or 1 give 1.
int powerOfTwoAtLeast(int value)
{
    int p = 1;
    while (p < value)
        p <<= 1;
    return p;
}
} // namespace

bool bakeFont(const FontStyle& style, KitOutput& out)
{
    Typeface face(dejaVuFolder() + "/" + style.faceFile, style.pixelSize);
    if (!face.isOpen())
        return false;

    // Room for the outline on every side and the shadow below and to the right.
    const int pad = int(std::ceil(style.outline)) + 1;
    // The shadow is shifted by this many pixels both down and right, so each glyph picture grows
    // by it in both directions.
    const int shadowReach = int(std::ceil(style.shadowDy));
    const int lineTop = face.ascender() + pad;
    // Line height shared by every glyph entry; afterY below is derived so that beforeY + height +
    // afterY equals it.
    const int lineHeight = face.ascender() + face.descender() + 2 * pad + shadowReach;

    const std::vector<uint32_t> characters = fontCharacters();
    std::vector<BakedGlyph> glyphs;
    for (uint32_t c : characters)
    {
        const GlyphMask mask = face.render(c);
        BakedGlyph glyph{c, Canvas(), 0, 0, mask.advance};
        if (mask.width == 0 || mask.height == 0)
        {
            // The space: an empty rectangle in the page's transparent corner.
            glyph.beforeX = 0;
            glyph.beforeY = 0;
            glyphs.push_back(std::move(glyph));
            continue;
        }
        // The mask sits pad pixels in from the top-left, leaving pad plus shadowReach on the far
        // sides. For example, a 10x12 mask with outline 1.5 (pad 3) and shadowDy 2 gives an 18x20
        // picture.
        const int w = mask.width + 2 * pad + shadowReach, h = mask.height + 2 * pad + shadowReach;
        std::vector<float> fill(size_t(w) * size_t(h), 0.0f);
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                fill[size_t(y + pad) * size_t(w) + size_t(x + pad)] =
                    mask.coverage[size_t(y) * size_t(mask.width) + size_t(x)];
        Canvas picture(w, h);
        // Without an outline the outer mask is the glyph itself, so the shadow then has the
        // glyph's own shape.
        const std::vector<float> outer = style.outline > 0.0f ? Typeface::dilate(fill, w, h, style.outline) : fill;
        if (style.shadowColour.a > 0.0f)
        {
            std::vector<float> shadow(outer.size(), 0.0f);
            for (int y = shadowReach; y < h; ++y)
                for (int x = shadowReach; x < w; ++x)
                    shadow[size_t(y) * size_t(w) + size_t(x)] =
                        outer[size_t(y - shadowReach) * size_t(w) + size_t(x - shadowReach)];
            // Drawn first, so the outline and then the white body composite over it.
            picture.drawMask(shadow, w, h, 0, 0, solid(style.shadowColour));
        }
        if (style.outline > 0.0f)
            picture.drawMask(outer, w, h, 0, 0, solid(style.outlineColour));
        picture.drawMask(fill, w, h, 0, 0, solid(Rgba{1.0f, 1.0f, 1.0f, 1.0f}));
        glyph.picture = std::move(picture);
        glyph.beforeX = mask.left - pad;
        // The picture begins pad pixels left of and above the mask, so both offsets subtract pad
        // to keep the mask where the face placed it.
        glyph.beforeY = lineTop - mask.top - pad;
        glyphs.push_back(std::move(glyph));
    }

    // Shelf packing by height; the top-left corner stays empty for the space.
    std::vector<size_t> order(glyphs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Tallest first keeps shelves even; stable_sort keeps character order among equal heights, so
    // each run gives the same layout.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return glyphs[a].picture.height() > glyphs[b].picture.height(); });
    std::vector<std::pair<int, int>> extents;
    // Each page's first shelf starts at x = 4 rather than kGap, leaving free the corner that the
    // spaces' empty rectangles at 0,0 refer to.
    int page = 0, x = kGap * 2, y = kGap, shelf = 0, usedWidth = 0;
    for (size_t index : order)
    {
        BakedGlyph& g = glyphs[index];
        if (g.picture.empty())
            continue;
        const int w = g.picture.width() + kGap, h = g.picture.height() + kGap;
        // The glyph would cross the right edge, so a new shelf starts below the tallest glyph of
        // the current one.
        if (x + w > kPage)
        {
            x = kGap;
            y += shelf;
            shelf = 0;
        }
        // The glyph would cross the bottom edge, so this page is closed with its used width and
        // height and the next page begins.
        if (y + h > kPage)
        {
            extents.emplace_back(usedWidth, y + shelf);
            ++page;
            x = kGap * 2;
            y = kGap;
            shelf = usedWidth = 0;
        }
        g.page = page;
        g.x = x;
        g.y = y;
        x += w;
        shelf = std::max(shelf, h);
        usedWidth = std::max(usedWidth, x);
    }
    // The last page's extent; page numbers follow the order in which extents are recorded.
    extents.emplace_back(usedWidth, y + shelf);

    XmlText xml;
    xml.open("Font", {{"Type", "Bitmap"}});
    if (style.letterSpacing != 0)
    {
        xml.open("Properties");
        xml.leaf("vector2d", {{"Name", "GlobalKerning"}, {"Value", std::to_string(style.letterSpacing) + ";0"}});
        xml.close();
    }
    for (size_t p = 0; p < extents.size(); ++p)
    {
        const std::string file = style.name + "_" + std::to_string(p) + ".png";
        // For example, a page that uses 300x140 pixels becomes a 512x256 sheet.
        Canvas sheet(powerOfTwoAtLeast(extents[p].first), powerOfTwoAtLeast(extents[p].second));
        for (const BakedGlyph& g : glyphs)
            if (!g.picture.empty() && g.page == int(p))
                sheet.place(g.picture, g.x, g.y, 0);
        if (!out.addPng("fonts/" + file, sheet))
            return false;
        xml.leaf("Texture", {{"Filename", file}});
    }
    for (const BakedGlyph& g : glyphs)
    {
        const int w = g.picture.width(), h = g.picture.height();
        // A glyph's height plus its spacing above and below is the line height, for every glyph.
        const int beforeY = w == 0 ? 0 : g.beforeY;
        // The part of the advance that the picture and its left offset leave over; it goes
        // negative when the padded picture is wider than the advance.
        const int afterX = g.advance - g.beforeX - w;
        const int afterY = lineHeight - beforeY - h;
        xml.leaf("c", {{"c", utf8(g.character)},
                       {"i", std::to_string(g.page)},
                       {"r", std::to_string(g.x) + "," + std::to_string(g.y) + "," + std::to_string(g.x + w) + "," +
                                 std::to_string(g.y + h)},
                       {"b", std::to_string(g.beforeX) + "," + std::to_string(beforeY)},
                       {"a", std::to_string(afterX) + "," + std::to_string(afterY)}});
    }
    // 189 characters give 35,721 ordered pairs to ask the face about; only non-zero amounts are
    // written.
    for (uint32_t first : characters)
        for (uint32_t second : characters)
            if (const int amount = face.kerning(first, second))
                xml.leaf("k", {{"c", utf8(first) + utf8(second)}, {"k", std::to_string(amount)}});
    xml.close();
    out.addText("fonts/" + style.name + ".qfnt", xml.str());
    return true;
}
