// Bitmap fonts: glyph rectangles on atlas pages with per-glyph spacing, kerning pairs, a line height
// and two font-wide values; CFont measures text, CBitmapFont reads the ".qfnt" description.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2.h"
#include "engine/io/ContentObject.h"
#include "engine/property/PropertySerializable.h"

class CAtlasTexture;
class IXMLReader;
class IXMLWriter;

struct FontGlyph
{
    // Index into the font's textures.
    s32 texture = 0;
    f32 x1 = 0.0f;
    f32 y1 = 0.0f;
    f32 x2 = 0.0f;
    f32 y2 = 0.0f;
    Vector2 before;
    Vector2 after;
    f32 width = 0.0f;
    f32 height = 0.0f;
};

class CFont : public IPropertySerializable, public CContentObject
{
public:
    static constexpr u32 kContentType = ContentType::Font;

    ~CFont() override;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    u32 getContentType() const override { return kContentType; }

    // "GlobalKerning" when not (0, 0), "GlobalBaseline" when not 0.
    void saveProperties(CPropertySet* set) const override;
    void loadProperties(const CPropertySet* set) override;

    // The glyph's size (sizeOnly), else its advance (before + width + after + global kerning) and height.
    virtual Vector2 getGlyphOffset(u16 character, bool sizeOnly) const;
    // Width of the widest line and height of all lines; CR, LF and CR LF break lines.
    virtual Vector2 measureText(const StringW& text, const Vector2& extraKerning) const;
    virtual void readXML(IXMLReader* reader) = 0;
    virtual void writeXML(IXMLWriter* writer) const = 0;

    // The character's glyph, else the default glyph; an all-zero glyph for a font without glyphs.
    const FontGlyph& getGlyph(u16 character) const;
    // Extra spacing between two successive characters; 0 without a pair.
    s32 getKerning(u16 first, u16 second) const;

    const Vector2& getGlobalKerning() const { return globalKerning; }
    f32 getGlobalBaseline() const { return globalBaseline; }
    f32 getLineHeight() const { return lineHeight; }
    // Entries may be null (pages that did not load).
    const Array<CAtlasTexture*>& getTextures() const { return textures; }
    const Array<FontGlyph>& getGlyphs() const { return glyphs; }
    const Map<u16, s32>& getCharMap() const { return charMap; }
    s32 getDefaultGlyph() const { return defaultGlyph; }

protected:
    explicit CFont(const ContentRef& ref);

    static u32 kerningKey(u16 first, u16 second) { return (u32(first) << 16) | second; }
    void releaseTextures();

    Vector2 globalKerning;
    f32 globalBaseline = 0.0f;
    f32 lineHeight = 0.0f;
    Array<CAtlasTexture*> textures;
    Array<FontGlyph> glyphs;
    Map<u16, s32> charMap;
    // (first << 16) | second, so the map runs in pair order.
    Map<u32, s32> kerning;
    s32 defaultGlyph = 0;
};

class CBitmapFont : public CFont
{
public:
    explicit CBitmapFont(const ContentRef& ref) : CFont(ref) {}

    // Reads every element up to the end of the document; page files are relative to the path prefix.
    void readXML(IXMLReader* reader) override;
    // Fonts are authored, never saved.
    void writeXML(IXMLWriter*) const override {}
};
