/*
 * Holds a bitmap font's glyphs, pages and kerning pairs and measures text with them;
 * CBitmapFont::readXML fills them from an XML description. Glyph lookup falls back to a default
 * glyph. readXML chooses that default and computes the line height only after all glyphs are read.
 * Pages are loaded as atlas textures and held by reference until releaseTextures.
 */
#include "engine/content/Font.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/ImageTexture.h"
#include "engine/io/XMLReader.h"
#include "engine/property/PropertySet.h"
#include "engine/property/PropertyValues.h"
#include "engine/video/Texture.h"

#include <cmath>

CFont::CFont(const ContentRef& ref) : CContentObject(ref, ContentSharing::Shared) {}

CFont::~CFont()
{
    releaseTextures();
}

void CFont::releaseTextures()
{
    // Skips null entries left by pages that failed to load, then empties the list so a second call
    // does nothing.
    for (CAtlasTexture* texture : textures)
        if (texture)
            texture->drop();
    textures.clear();
}

void CFont::saveProperties(CPropertySet* set) const
{
    if (!set)
        return;
    // Only non-default values are written, so a font with zero kerning and baseline leaves the set
    // untouched.
    if (globalKerning.x != 0.0f || globalKerning.y != 0.0f)
        set->setVector2d("GlobalKerning", globalKerning);
    // The baseline uses a small tolerance, unlike the exact zero test for kerning.
    if (std::fabs(globalBaseline) > 1e-6f)
        set->setFloat("GlobalBaseline", globalBaseline);
}

void CFont::loadProperties(const CPropertySet* set)
{
    if (!set)
        return;
    // A missing key leaves the current value unchanged.
    if (set->indexOf("GlobalKerning") >= 0)
        globalKerning = getVector2dValue(set->get("GlobalKerning").get());
    if (set->indexOf("GlobalBaseline") >= 0)
        globalBaseline = getFloatValue(set->get("GlobalBaseline").get());
}

const FontGlyph& CFont::getGlyph(u16 character) const
{
    // A font without glyphs measures and draws every character as nothing.
    static const FontGlyph empty;
    if (glyphs.isEmpty())
        return empty;
    const auto* mapped = charMap.findNode(character);
    // An unmapped character falls back to defaultGlyph; an index outside the glyph list gives the
    // empty glyph.
    const s32 index = mapped ? mapped->value : defaultGlyph;
    return index >= 0 && u32(index) < glyphs.getSize() ? glyphs[u32(index)] : empty;
}

s32 CFont::getKerning(u16 first, u16 second) const
{
    const auto* pair = kerning.findNode(kerningKey(first, second));
    return pair ? pair->value : 0;
}

Vector2 CFont::getGlyphOffset(u16 character, bool sizeOnly) const
{
    const FontGlyph& glyph = getGlyph(character);
    if (sizeOnly)
        return Vector2(glyph.width, glyph.height);
    // Unlike measureText, this adds only the x of globalKerning and no pair kerning.
    return Vector2(glyph.width + glyph.after.x + glyph.before.x + globalKerning.x, glyph.height);
}

Vector2 CFont::measureText(const StringW& text, const Vector2& extraKerning) const
{
    // The spacing added per glyph combines the font's kerning with the caller's extra kerning.
    const f32 kx = globalKerning.x + extraKerning.x;
    const f32 ky = globalKerning.y + extraKerning.y;
    // Height starts at one line even for empty text, and each break adds ky plus another line.
    Vector2 size(0.0f, lineHeight);
    f32 width = 0.0f;
    u32 count = 0;
    const u32 length = text.length();
    auto lineBreak = [&]
    {
        size.y += ky + lineHeight;
        // The spacing after a line's last glyph is taken back; two glyphs of advance 5 with kx 1
        // give 5+1+5+1-1 = 11.
        if (count > 0)
            width -= kx;
        if (width > size.x)
            size.x = width;
        width = 0.0f;
        count = 0;
    };
    for (u32 i = 0; i < length; ++i)
    {
        const u16 c = text[i];
        if (c == 13)
        {
            // CR LF counts as one break, not two.
            if (i + 1 < length && text[i + 1] == 10)
                ++i;
            lineBreak();
        }
        else if (c == 10)
            lineBreak();
        else
        {
            const FontGlyph& glyph = getGlyph(c);
            width += glyph.before.x + glyph.width + glyph.after.x + kx;
            // The pair is looked up against the next character whatever it is, a line break
            // included.
            if (i + 1 < length)
                width += f32(getKerning(c, text[i + 1]));
            ++count;
        }
    }
    if (count > 0)
        width -= kx;
    if (width > size.x)
        size.x = width;
    return size;
}

void CBitmapFont::readXML(IXMLReader* reader)
{
    releaseTextures();
    glyphs.clear();
    charMap.clear();
    if (!reader)
        return;
    // The owning manager loads the pages and backs the property set.
    CContentManager* owner = source.owner;
    while (reader->read())
    {
        if (reader->getNodeType() != XmlNodeType::Element)
            continue;
        const StringW& name = reader->getNodeName();
        if (name == u"Properties")
        {
            RefPtr<CPropertySet> set(new CPropertySet(owner));
            set->readXml(reader, true, StringW(u"Properties"));
            loadProperties(set.get());
        }
        else if (name == u"Texture")
        {
            // A page that fails to load is still appended as null, so glyph texture indices keep
            // matching the order of Texture elements.
            CAtlasTexture* page =
                loadContentAs<CAtlasTexture>(owner, reader->getAttributeValue(StringW(u"Filename")), true);
            // Font pages are drawn only: their software images are not kept.
            if (page && page->getImageTexture() && page->getImageTexture()->getTexture())
                page->getImageTexture()->getTexture()->dropImage();
            textures.append(page);
        }
        else if (name == u"c")
        {
            FontGlyph glyph;
            f32 rect[4];
            // r holds x1, y1, x2, y2; the width and height below are derived from it.
            parseFloat4W(reader->getAttributeValue(StringW(u"r")).c_str(), rect);
            glyph.x1 = rect[0];
            glyph.y1 = rect[1];
            glyph.x2 = rect[2];
            glyph.y2 = rect[3];
            glyph.before = parseVector2dW(reader->getAttributeValue(StringW(u"b")).c_str());
            glyph.after = parseVector2dW(reader->getAttributeValue(StringW(u"a")).c_str());
            glyph.texture = reader->getAttributeValueAsInt(StringW(u"i"), 0);
            glyph.width = glyph.x2 - glyph.x1;
            glyph.height = glyph.y2 - glyph.y1;
            const StringW& character = reader->getAttributeValue(StringW(u"c"));
            // Only the first character of c is used; an empty attribute maps character 0.
            const u16 c = character.empty() ? 0 : character[0];
            // Each map entry is the glyph's index in glyphs; insert keeps the earlier entry for a
            // character seen twice.
            charMap.insert(c, s32(glyphs.getSize()));
            glyphs.append(glyph);
        }
        else if (name == u"k")
        {
            const StringW& pair = reader->getAttributeValue(StringW(u"c"));
            // A pair must be exactly two characters, others are ignored, and a repeated pair takes
            // the later value.
            if (pair.length() == 2)
                kerning[kerningKey(pair[0], pair[1])] = reader->getAttributeValueAsInt(StringW(u"k"), 0);
        }
    }

    const auto* space = charMap.findNode(u16(0x20));
    // The space glyph becomes the fallback for unmapped characters, else glyph 0.
    defaultGlyph = space ? space->value : 0;
    lineHeight = 0.0f;
    for (u32 i = 0; i < glyphs.getSize(); ++i)
    {
        const FontGlyph& g = glyphs[i];
        const f32 h = (g.y2 - g.y1) + g.before.y + g.after.y;
        // The first glyph sets the value even if negative, so the line height is the tallest glyph
        // including before.y and after.y, and 0 for a font without glyphs.
        if (i == 0 || h > lineHeight)
            lineHeight = h;
    }
}
