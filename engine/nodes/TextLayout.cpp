// TextNode: breaking the shown text into lines, laying out one quad per glyph, line offsets, and
// the caret and editing helpers of the edit box.
#include "engine/content/AtlasTexture.h"
#include "engine/content/Font.h"
#include "engine/content/ImageTexture.h"
#include "engine/content/TextDictionary.h"
#include "engine/nodes/SpriteSupport.h"
#include "engine/nodes/TextNode.h"
#include "engine/video/Texture.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// The character codes that the line breaker tests: carriage return, line feed and space.
constexpr wchar kCR = 13;
constexpr wchar kLF = 10;
constexpr wchar kSpace = 32;

bool contains(const StringW& text, wchar c)
{
    // A linear scan; empty text contains nothing.
    for (u32 i = 0; i < text.length(); ++i)
    {
        if (text[i] == c)
            return true;
    }
    return false;
}

// The driver texture of a font page, or null when the page or its texture is missing.
CImageTexture* pageOf(const CFont* font, s32 index)
{
    const Array<CAtlasTexture*>& pages = font->getTextures();
    // An out-of-range or negative page index gives null, just like a page without a driver
    // texture.
    if (index < 0 || u32(index) >= pages.getSize())
        return nullptr;
    return drawablePage(pages[u32(index)]);
}
} // namespace

void TextNode::breakLines()
{
    // There is always at least one line, even an empty one. hardBreaks and lineStarts run parallel
    // to lines, and lineStarts holds positions in shownText.
    lines.clear();
    hardBreaks.clear();
    lineStarts.clear();
    lines.append(StringW());
    hardBreaks.append(false);
    lineStarts.append(0);

    // Read on every break, so that a dictionary switch takes effect with the next text.
    bool charWrap = false;
    StringW marks;
    if (CTextDictionary* dictionary = getSharedDictionary())
    {
        // Only the exact value "true" turns character wrapping on; without a dictionary, wrapping
        // is off and marks stays empty.
        charWrap = dictionary->lookup(String("IsCharWrapOn")) == u"true";
        marks = dictionary->lookup(String("PunctuationMarks"));
        // A lookup that comes back as the key in percent signs falls back to the built-in marks.
        if (marks == u"%PunctuationMarks%")
            marks = StringW(u"-.,;:!?");
    }

    const u32 n = shownText.length();
    // Wrapping needs a font; without one, only hard breaks split lines.
    const bool wrap = WordWrap && font;
    f32 width = 0.0f;
    // k = 0: no break point; else the line is cut to its first k + 1 characters and reading goes
    // on after position p.
    s32 k = 0;
    u32 p = 0;
    u32 i = 0;
    while (i < n)
    {
        wchar c = shownText[i];
        bool hard = false;
        if (c == kCR)
        {
            hardBreaks.getLast() = true;
            hard = true;
            if (i + 1 < n && shownText[i + 1] == kLF)
                ++i;
        }
        else if (c == kLF)
        {
            hardBreaks.getLast() = true;
            hard = true;
        }

        bool newLine = false;
        StringW& line = lines.getLast();
        if (wrap)
        {
            // Width grows by each character's scaled offset plus Kerning.x, including for break
            // characters.
            width += (Kerning.x + font->getGlyphOffset(shownText[i], false).x) * FontScale;
            // A cut needs a break point, so a run with none keeps growing past Bounds.x.
            if (width > Bounds.x && k != 0)
            {
                line = line.subString(0, k + 1);
                // Reading rewinds to the break point. Example "a-b": at '-' k is 1 and p is 1, so
                // an overflow at 'b' keeps "a-" and reading resumes at 'b'.
                i = p;
                newLine = true;
            }
            else if (hard)
            {
                newLine = true;
            }
            else
            {
                const s32 count = s32(line.length());
                if (c == kSpace)
                {
                    k = count - 1;
                    p = i;
                }
                else if (charWrap || contains(marks, c))
                {
                    k = count;
                    p = i;
                }
                line.append(c);
            }
        }
        else if (hard)
        {
            newLine = true;
        }
        else
        {
            line.append(c);
        }

        if (newLine)
        {
            lines.append(StringW());
            hardBreaks.append(false);
            width = 0.0f;
            k = 0;
            // One space after a break or cut is skipped.
            if (i + 1 < n && shownText[i + 1] == kSpace)
                ++i;
            // For a hard break i is on the LF, or the CR when it stands alone, so the next line
            // starts just after it; a CR LF pair was consumed as one.
            lineStarts.append(i + 1);
        }
        ++i;
    }

    // Only alignments 2 and 4 trim; trailing blanks are trimmed too, but only the leading ones
    // shift the start.
    if (TextHAlign == 2 || TextHAlign == 4)
    {
        for (u32 l = 0; l < lines.getSize(); ++l)
        {
            StringW& line = lines[l];
            // The blanks trimmed off the front no longer start the line.
            u32 leading = 0;
            while (leading < line.length() && (line[leading] == kSpace || line[leading] == 9 ||
                                               line[leading] == kLF || line[leading] == kCR))
                ++leading;
            lineStarts[l] += leading;
            line.trim();
        }
    }
}

f32 TextNode::getLineX(s32 line) const
{
    f32 width = 0.0f;
    // Only alignments 2 and 3 measure the line: 2 centres it and 3 puts it against the right edge.
    if ((TextHAlign == 2 || TextHAlign == 3) && font && line >= 0 && u32(line) < lines.getSize())
        width = FontScale * font->measureText(lines[u32(line)], Kerning).x;
    f32 offset = 0.0f;
    if (TextHAlign == 2)
        offset = (Bounds.x - width) * 0.5f;
    else if (TextHAlign == 3)
        offset = Bounds.x - width;
    // Rounds half up to a whole pixel. Example: Bounds.x 100 and width 37 give 31.5, which becomes
    // 32.
    return std::floor(offset + 0.5f);
}

f32 TextNode::getLineY(s32 line) const
{
    f32 height = 0.0f;
    f32 spacing = Kerning.y;
    if (font)
    {
        height = font->getLineHeight() * FontScale;
        spacing = FontScale * (Kerning.y + font->getGlobalKerning().y);
    }
    const u32 count = lines.getSize();
    f32 offset = 0.0f;
    if (TextVAlign == 2 || TextVAlign == 3)
    {
        // The first line counts its height, and each further line adds height plus spacing.
        // Example: 3 lines of height 20 with spacing 4 make 68.
        f32 block = height + (height + spacing) * f32(count > 0 ? count - 1 : 0);
        offset = TextVAlign == 2 ? (Bounds.y - block) * 0.5f : Bounds.y - block;
    }
    if (line >= 0 && u32(line) < count)
        return std::floor(offset + (height + spacing) * f32(line) + 0.5f);
    // An out-of-range line gets the block offset alone.
    return std::floor(offset + 0.5f);
}

f32 TextNode::getTextHeight() const
{
    const f32 count = f32(lines.getSize());
    if (!font)
        return count * FontScale * Kerning.y;
    // Unlike the block in getLineY, this adds the spacing for every line, the last one included.
    return count * (FontScale * (Kerning.y + font->getGlobalKerning().y) + FontScale * font->getLineHeight());
}

void TextNode::layoutGlyphs()
{
    quads.clear();
    sortedQuads.clear();
    lineWidths.clear();
    lineQuadStarts.clear();
    // Without a font no quads exist, and textWidth keeps its previous value.
    if (!font)
        return;

    const Vector2& globalKerning = font->getGlobalKerning();
    // The same line step that getLineY uses.
    const f32 step = FontScale * (font->getLineHeight() + globalKerning.y + Kerning.y);
    // Added to every glyph's top and bottom without FontScale.
    const f32 raise = font->getGlobalBaseline() + Baseline;
    // Quads carry the absolute colour as it is at layout time.
    const Color color = absoluteColor;
    f32 y = getLineY(0);
    textWidth = 0.0f;

    Array<f32> extras;
    for (u32 l = 0; l < lines.getSize(); ++l)
    {
        const StringW& line = lines[l];
        lineQuadStarts.append(quads.getSize());
        f32 pen = getLineX(s32(l));
        f32 lineWidth = 0.0f;

        // Justified lines spread their slack over their spaces.
        extras.clear();
        // Only lines that are neither the last nor ended by a hard break are justified.
        if (TextHAlign == 4 && l + 1 < lines.getSize() && !hardBreaks[l] && !line.empty())
        {
            u32 spaces = 0;
            for (u32 j = 0; j < line.length(); ++j)
                spaces += line[j] == kSpace ? 1 : 0;
            if (spaces > 0)
            {
                f32 slack = Bounds.x - FontScale * font->measureText(line, Vector2(0.0f, 0.0f)).x;
                // Each space takes the rounded share until the slack runs out; the last share
                // taken absorbs the remainder. Example: slack 10, 4 spaces, scale 1 gives extras
                // of 3, 3, 3 and 1.
                const f32 extra = std::floor(FontScale * (slack / f32(spaces)) + 0.5f);
                for (u32 s = 0; s < spaces; ++s)
                {
                    extras.append(extra);
                    slack -= extra;
                    if (slack <= 0.0f)
                    {
                        extras.getLast() += slack;
                        break;
                    }
                }
            }
        }
        u32 nextExtra = 0;

        for (u32 j = 0; j < line.length(); ++j)
        {
            const wchar c = line[j];
            const FontGlyph& glyph = font->getGlyph(c);
            CImageTexture* page = pageOf(font, glyph.texture);
            // A glyph whose page has no driver texture gets no quad and does not advance the pen.
            if (!page)
                continue;
            // One material per page, copied from glyphMaterial on first use; every quad of that
            // page points to it.
            Material& material = pageMaterials[page];
            if (material.getUsedLayerCount() == 0 || !material.layers[0].texture)
            {
                material = glyphMaterial;
                material.layers[0].texture = page;
            }
            // Glyph rectangles are pixels of the page's picture, which a capped texture holds scaled.
            const Vector2 span = textureSpan(*page->getTexture());
            const f32 invW = 1.0f / span.x;
            const f32 invH = 1.0f / span.y;
            // Widened by half a texel and half a pixel, so that neighbouring glyphs do not bleed.
            const f32 u0 = (glyph.x1 - 0.5f) * invW;
            const f32 u1 = (glyph.x2 + 0.5f) * invW;
            const f32 v0 = (glyph.y1 - 0.5f) * invH;
            const f32 v1 = (glyph.y2 + 0.5f) * invH;

            const f32 start = pen;
            pen += glyph.before.x * FontScale;
            // The same half-pixel widening as the texture coordinates, applied to the screen
            // rectangle.
            const f32 left = pen - 0.5f;
            const f32 right = pen + glyph.width * FontScale + 0.5f;
            const f32 top = y + glyph.before.y * FontScale - 0.5f + raise;
            const f32 bottom = y + glyph.before.y * FontScale + glyph.height * FontScale + 0.5f + raise;

            QuadRecord quad;
            quad.material = &material;
            quad.vertices[0] = StandardVertex{Vector3(left, top, 0.0f), color, Vector2(u0, v0)};
            quad.vertices[1] = StandardVertex{Vector3(right, top, 0.0f), color, Vector2(u1, v0)};
            quad.vertices[2] = StandardVertex{Vector3(right, bottom, 0.0f), color, Vector2(u1, v1)};
            quad.vertices[3] = StandardVertex{Vector3(left, bottom, 0.0f), color, Vector2(u0, v1)};

            // Pair kerning with the next character of the line; the last character has none.
            const s32 kern = j + 1 < line.length() ? font->getKerning(c, line[j + 1]) : 0;
            pen += FontScale * (Kerning.x + glyph.after.x + glyph.width + globalKerning.x + f32(kern));
            if (c == kSpace && TextHAlign == 4 && nextExtra < extras.getSize())
                pen += extras[nextExtra++];
            // The advance includes the glyph's leading offset, kerning and any justification
            // extra.
            lineWidth += pen - start;
            quads.append(quad);
        }
        lineWidths.append(lineWidth);
        textWidth = std::max(textWidth, lineWidth);
        y += step;
    }
    // A closing entry, so the quads of line l are those from lineQuadStarts[l] up to
    // lineQuadStarts[l + 1].
    lineQuadStarts.append(quads.getSize());

    // Quads of one page next to each other, so the batch flushes only when the page changes.
    for (const QuadRecord& quad : quads)
        sortedQuads.append(&quad);
    // sortedQuads points into quads, so it stays valid only until the next layout clears them. The
    // stable sort keeps reading order within a page.
    std::stable_sort(sortedQuads.begin(), sortedQuads.end(), [](const QuadRecord* a, const QuadRecord* b)
                     { return std::less<const Material*>()(a->material, b->material); });
}

// Caret helpers.

Rectf TextNode::getGlyphRect(s32 index) const
{
    if (index < 0 || u32(index) >= quads.getSize())
    {
        // Out of range gives an empty rectangle where the first line starts.
        const f32 x = getLineX(0);
        const f32 y = getLineY(0);
        return Rectf(x, y, x, y);
    }
    const QuadRecord& quad = quads[u32(index)];
    // Built from the top-left and bottom-right vertices.
    return Rectf(quad.vertices[0].pos.x, quad.vertices[0].pos.y, quad.vertices[2].pos.x, quad.vertices[2].pos.y);
}

Rectf TextNode::getCaretRect(s32 line, s32 column) const
{
    // Fewer than two entries means there was no layout, for example without a font.
    if (lineQuadStarts.getSize() < 2)
        return getGlyphRect(-1);
    // A caret left behind by a re-break stays on the last line.
    const s32 last = s32(lineQuadStarts.getSize()) - 2;
    line = std::clamp(line, 0, last);
    const u32 first = lineQuadStarts[u32(line)];
    const u32 count = lineQuadStarts[u32(line) + 1] - first;
    // A column inside the line gets that glyph's rectangle.
    if (column >= 0 && u32(column) < count)
        return getGlyphRect(s32(first + u32(column)));
    const f32 y = getLineY(line);
    f32 x = getLineX(line);
    // Otherwise, a column of -1 or an empty line gets the line start, and a column past the end
    // gets the right edge of the last glyph.
    if (column >= 0 && count > 0)
        x = quads[first + count - 1].vertices[2].pos.x;
    return Rectf(x, y, x, y);
}

s32 TextNode::getCharPosAt(const Vector2& point, s32& line, s32& column) const
{
    if (!font)
        return -1;
    const f32 height = font->getLineHeight() * FontScale;
    // The negated test also rejects a NaN height.
    if (!(height > 0.0f))
        return -1;
    const u32 count = lineQuadStarts.getSize() > 0 ? lineQuadStarts.getSize() - 1 : 0;
    // Limited before it becomes an integer: a tiny scale makes the quotient huge.
    f32 row = (point.y - (Bounds.y - f32(count) * height) * 0.5f) / height;
    // The row truncates toward zero: less than a line above the text is still the first line.
    if (count == 0 || !(row > -1.0f))
    {
        line = 0;
        column = -1;
        return -1;
    }
    // A point below the text puts the caret after the last glyph of the last line and returns the
    // index at the end.
    if (row >= f32(count))
    {
        line = s32(count - 1);
        column = s32(lineQuadStarts[count] - lineQuadStarts[count - 1]) - 1;
        return s32(lineQuadStarts[count]);
    }
    line = s32(row);
    const u32 first = lineQuadStarts[u32(line)];
    const u32 end = lineQuadStarts[u32(line) + 1];
    u32 passed = 0;
    while (first + passed < end)
    {
        const QuadRecord& quad = quads[first + passed];
        const f32 left = quad.vertices[0].pos.x;
        const f32 right = quad.vertices[2].pos.x;
        // Stops at the first glyph whose centre is at or right of the point. The column is the
        // glyph before it, -1 at the line start.
        if (left + (right - left) * 0.5f >= point.x)
            break;
        ++passed;
    }
    column = s32(passed) - 1;
    return s32(first + passed);
}

// Editing.

s32 TextNode::getRawIndex(s32 line, s32 column) const
{
    // Where each line starts is kept by the break, so the breaks and spaces it skipped count too.
    if (lineStarts.isEmpty())
        return column;
    // The line is clamped and the column added to its start: start 6 and column 2 give 8.
    const u32 l = u32(std::clamp(line, 0, s32(lineStarts.getSize()) - 1));
    return s32(lineStarts[l]) + column;
}

void TextNode::getLineColumnOf(s32 position, s32& line, s32& column) const
{
    line = 0;
    column = -1;
    for (u32 l = 0; l < lines.getSize() && l < lineStarts.getSize(); ++l)
    {
        const s32 start = s32(lineStarts[l]);
        const s32 length = s32(lines[l].length());
        line = s32(l);
        // The column is counted from the line start minus one, and never below -1. The first line
        // whose end reaches the position is taken; past the end, the last line is kept with column
        // length - 1.
        column = std::max(position - start - 1, -1);
        if (position <= start + length)
            return;
        column = length - 1;
    }
}

void TextNode::eraseCharAt(s32 line, s32 column)
{
    const s32 index = getRawIndex(line, column);
    const u32 length = rawText.length();
    if (index < 0 || u32(index) >= length)
        return;
    u32 at = u32(index);
    u32 count = 1;
    // A line break of two characters goes as one.
    if (rawText[at] == kCR && at + 1 < length && rawText[at + 1] == kLF)
        count = 2;
    else if (rawText[at] == kLF && at > 0 && rawText[at - 1] == kCR)
    {
        --at;
        count = 2;
    }
    rawText.erase(at, count);
    // The shown text and the lines are derived again from rawText, in that order.
    expandText();
    rebreak();
}

void TextNode::insertCharAt(wchar character, s32 line, s32 column)
{
    const s32 index = getRawIndex(line, column);
    // An index equal to the length appends; a negative one or one beyond the end is ignored.
    if (index < 0 || u32(index) > rawText.length())
        return;
    if (u32(index) == rawText.length())
        rawText.append(character);
    else
        rawText.insert(character, u32(index));
    expandText();
    rebreak();
}
