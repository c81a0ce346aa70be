/*
 * Wraps a FreeType library and face in the Typeface class. The constructor opens a font file at a
 * pixel size, render turns one character code into a float coverage mask, and the metric queries
 * convert the face's 26.6 fixed-point values to whole pixels. measure and draw walk a string byte
 * by byte, taking each byte as one character code, and add each glyph's advance plus the kerning
 * to the next byte. draw pads each glyph's mask, grows it with dilate for an outline, blurs a copy
 * for the shadow, and composites shadow, outline and fill in that order. Every query gives an
 * empty or zero result when the face did not open.
 */
#include "tools/kitgen/Typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Both handles stay null when the matching FreeType call fails, so the destructor and isOpen can
// tell what was opened.
struct Typeface::Face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

std::string dejaVuFolder()
{
    // A set, non-empty environment variable wins; an empty value falls back to the fixed folder.
    const char* folder = std::getenv("KITGEN_FONT_FOLDER");
    return folder && *folder ? std::string(folder) : std::string("/usr/share/fonts/truetype/dejavu");
}

Typeface::Typeface(const std::string& file, int pixelSize) : face(new Face)
{
    // When either step fails the constructor returns early and leaves face->face null, so isOpen
    // reports false.
    if (FT_Init_FreeType(&face->library) != 0)
    {
        face->library = nullptr;
        return;
    }
    if (FT_New_Face(face->library, file.c_str(), 0, &face->face) != 0)
    {
        std::fprintf(stderr, "kitgen: cannot open the font %s\n", file.c_str());
        face->face = nullptr;
        return;
    }
    // A width of 0 tells FreeType to use the height for both, so pixelSize sets the em height.
    FT_Set_Pixel_Sizes(face->face, 0, FT_UInt(pixelSize));
}

Typeface::~Typeface()
{
    if (face->face)
        FT_Done_Face(face->face);
    if (face->library)
        FT_Done_FreeType(face->library);
}

bool Typeface::isOpen() const
{
    return face->face != nullptr;
}

GlyphMask Typeface::render(uint32_t character) const
{
    GlyphMask glyph;
    if (!isOpen())
        return glyph;
    const FT_UInt index = FT_Get_Char_Index(face->face, character);
    // FT_LOAD_RENDER produces an anti-aliased 8-bit bitmap in the slot; a missing character maps
    // to index 0 and renders that glyph.
    if (FT_Load_Glyph(face->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
        return glyph;
    const FT_GlyphSlot slot = face->face->glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = int(slot->bitmap.width);
    glyph.height = int(slot->bitmap.rows);
    // Advances are in 1/64 pixel; adding 32 before the shift rounds to the nearest pixel, e.g. 608
    // (9.5 px) gives 640 >> 6 = 10.
    glyph.advance = int((slot->advance.x + 32) >> 6);
    glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.height));
    // Rows are read with the bitmap's pitch, which may exceed its width, and each byte is scaled
    // from 0..255 to 0..1.
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            glyph.coverage[size_t(y) * size_t(glyph.width) + size_t(x)] =
                float(slot->bitmap.buffer[y * slot->bitmap.pitch + x]) / 255.0f;
    return glyph;
}

int Typeface::ascender() const
{
    return isOpen() ? int((face->face->size->metrics.ascender + 32) >> 6) : 0;
}

int Typeface::descender() const
{
    // FreeType's descender is negative below the baseline; it is negated so the result is a
    // positive pixel count.
    return isOpen() ? int((-face->face->size->metrics.descender + 32) >> 6) : 0;
}

int Typeface::lineHeight() const
{
    return isOpen() ? int((face->face->size->metrics.height + 32) >> 6) : 0;
}

int Typeface::kerning(uint32_t first, uint32_t second) const
{
    if (!isOpen() || !FT_HAS_KERNING(face->face))
        return 0;
    FT_Vector amount{};
    FT_Get_Kerning(face->face, FT_Get_Char_Index(face->face, first), FT_Get_Char_Index(face->face, second),
                   FT_KERNING_DEFAULT, &amount);
    // Unlike the metrics, kerning rounds with floor(x / 64 + 0.5), so -32 (-0.5 px) gives 0.
    return int(std::floor(double(amount.x) / 64.0 + 0.5));
}

int Typeface::measure(const std::string& text) const
{
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Each glyph is rendered only for its advance; kerning applies between neighbours only,
        // never after the last byte.
        width += render(uint8_t(text[i])).advance;
        if (i + 1 < text.size())
            width += kerning(uint8_t(text[i]), uint8_t(text[i + 1]));
    }
    return width;
}

std::vector<float> Typeface::dilate(const std::vector<float>& mask, int width, int height, float radius)
{
    std::vector<float> result(mask.size(), 0.0f);
    // One pixel beyond ceil(radius) so that the half-pixel soft edge of the falloff is still
    // sampled.
    const int reach = int(std::ceil(radius)) + 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float best = 0.0f;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx)
                {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                        continue;
                    // Full weight up to radius - 0.5, fading to zero at radius + 0.5; for radius
                    // 1.5 a diagonal neighbour (distance 1.414) gets 0.586 and a neighbour at
                    // distance 2 gets 0.
                    const float falloff =
                        std::clamp(radius + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
                    best = std::max(best, mask[size_t(sy) * size_t(width) + size_t(sx)] * falloff);
                }
            result[size_t(y) * size_t(width) + size_t(x)] = best;
        }
    return result;
}

float Typeface::draw(Canvas& canvas, const std::string& text, float x, float baseline, const TextStyle& style) const
{
    // Padding leaves room for the outline and about 1.5 blur radii of shadow, e.g. outline 2 and
    // blur 2 give ceil(5) + 2 = 7 pixels on each side.
    const int pad = int(std::ceil(style.outline + style.shadowBlur * 1.5f)) + 2;
    float pen = x;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const GlyphMask glyph = render(uint8_t(text[i]));
        if (glyph.width > 0 && glyph.height > 0)
        {
            const int w = glyph.width + 2 * pad, h = glyph.height + 2 * pad;
            std::vector<float> mask(size_t(w) * size_t(h), 0.0f);
            for (int gy = 0; gy < glyph.height; ++gy)
                for (int gx = 0; gx < glyph.width; ++gx)
                    mask[size_t(gy + pad) * size_t(w) + size_t(gx + pad)] =
                        glyph.coverage[size_t(gy) * size_t(glyph.width) + size_t(gx)];
            // The padded mask's corner is placed so that the glyph itself lands at the pen and
            // baseline rounded to whole pixels.
            const int left = int(std::lround(pen)) + glyph.left - pad;
            const int top = int(std::lround(baseline)) - glyph.top - pad;
            // The shadow is built from the grown mask so it also falls behind the outline.
            const std::vector<float> outer = style.outline > 0.0f ? dilate(mask, w, h, style.outline) : mask;
            if (style.shadowColour.a > 0.0f)
            {
                std::vector<float> soft = outer;
                blurMask(soft, w, h, style.shadowBlur);
                // The shadow is painted on its own canvas and then drawn shifted, so the offset
                // can move it outside the padded mask.
                Canvas shade(w, h);
                shade.drawMask(soft, w, h, 0, 0, solid(style.shadowColour));
                canvas.draw(shade, left + int(std::lround(style.shadowDx)), top + int(std::lround(style.shadowDy)));
            }
            if (style.outline > 0.0f)
                canvas.drawMask(outer, w, h, left, top, solid(style.outlineColour));
            canvas.drawMask(mask, w, h, left, top, style.fill);
        }
        // The pen moves on even for glyphs with empty bitmaps, such as spaces.
        pen += float(glyph.advance);
        if (i + 1 < text.size())
            pen += float(kerning(uint8_t(text[i]), uint8_t(text[i + 1])));
    }
    return pen;
}
