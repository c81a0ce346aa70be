// The node for displayed text: keeps the text as set (which may name dictionary entries between two
// '%'), shows its dictionary expansion broken into lines (hard breaks, word wrap with punctuation and
// character-wrap rules) and lays out one quad per glyph of a bitmap font, drawn through the quad
// batch. The edit box edits through the character and caret helpers.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Vector2.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatch.h"

class CFont;
class CImageTexture;

class TextNode : public BaseNode
{
public:
    static constexpr s32 TypeId = 2;
    // The most characters a text node shows, lays out and draws: many screens full of the
    // smallest font, while a text of any size costs no more than that.
    static constexpr u32 MaxShownLength = 65536;

    TextNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~TextNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    void collectRenderables(Array<RenderEntry>& list) override;
    void render(IVideoDriver* driver, u32 pass) override;
    // Draws the quads in node space; with a clip rectangle (screen space) through four clip planes.
    void renderClipped(IVideoDriver* driver, const Rectf* clip);
    bool hitTest(const Vector2& point) override;
    void updateAbsoluteColor() override;
    void copyFrom(const BaseNode* other) override;
    // A language change: the text is expanded again and the font loaded again by its path.
    bool onDictionaryChanged(CEvent* event) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Nothing when the text is the current one; otherwise expands and breaks it again. The text is
    // kept whole; its expansion is cut after MaxShownLength characters, with a log line.
    void setText(const StringW& text);
    const StringW& getText() const { return rawText; }
    const StringW& getShownText() const { return shownText; }
    // Keeps a reference to the font.
    void setFont(CFont* newFont);
    CFont* getFont() const { return font; }
    void setKerning(const Vector2& value);
    const Vector2& getKerning() const { return Kerning; }
    void setBaseline(f32 value);
    f32 getBaseline() const { return Baseline; }
    void setFontScale(f32 value);
    f32 getFontScale() const { return FontScale; }
    void setWordWrap(bool value);
    bool getWordWrap() const { return WordWrap; }
    // 1 left, 2 centre, 3 right, 4 justify; lays the lines out again without breaking them.
    void setTextHAlign(s32 value);
    s32 getTextHAlign() const { return TextHAlign; }
    // 1 top, 2 centre, 3 bottom.
    void setTextVAlign(s32 value);
    s32 getTextVAlign() const { return TextVAlign; }
    void setPixelSnap(bool value) { pixelSnap = value; }
    bool getPixelSnap() const { return pixelSnap; }

    // Layout results.
    f32 getTextWidth() const { return textWidth; }
    f32 getTextHeight() const;
    const Array<StringW>& getLines() const { return lines; }
    const Array<bool>& getHardBreaks() const { return hardBreaks; }
    const Array<f32>& getLineWidths() const { return lineWidths; }
    const Array<QuadRecord>& getQuads() const { return quads; }
    const Array<const QuadRecord*>& getSortedQuads() const { return sortedQuads; }
    f32 getLineX(s32 line) const;
    f32 getLineY(s32 line) const;

    // Glyph indices count the drawn glyphs in layout order, one per glyph and nothing per line.
    // The glyph's quad corners; an index outside the quads gives the empty rectangle at the start
    // of the first line.
    Rectf getGlyphRect(s32 index) const;
    // The glyph at column of line (the line limited to the last one). A column before the line's
    // first glyph gives the empty rectangle at the line's start, one past its last glyph the empty
    // rectangle at its end.
    Rectf getCaretRect(s32 line, s32 column) const;
    // The glyph index at a node-space point, with its line and the column of the glyph left of the
    // point (-1 before the first). -1 without a font or line height, leaving line and column as they
    // were; -1 with line 0, column -1 more than a line above the text.
    s32 getCharPosAt(const Vector2& point, s32& line, s32& column) const;
    // The index into the text of the character at column of line (column -1: the one before the
    // line); the line limited to the lines there are.
    s32 getRawIndex(s32 line, s32 column) const;
    // The caret after position characters of the text as line and column (-1 at a line's start);
    // past the end, at the end of the last line.
    void getLineColumnOf(s32 position, s32& line, s32& column) const;
    void eraseCharAt(s32 line, s32 column);
    void insertCharAt(wchar character, s32 line, s32 column);

    void breakLines();
    void layoutGlyphs();

protected:
    CFont* font = nullptr; // one reference
    Vector2 Kerning;
    f32 Baseline = 0.0f;
    f32 FontScale = 1.0f;
    StringW rawText;
    f32 textWidth = 0.0f;
    s32 TextHAlign = 1;
    s32 TextVAlign = 1;
    bool WordWrap = false;
    bool pixelSnap = true;
    StringW shownText;
    Array<StringW> lines;
    Array<f32> lineWidths;
    Array<bool> hardBreaks;
    Material glyphMaterial;
    Array<QuadRecord> quads;
    Array<const QuadRecord*> sortedQuads;
    Map<CImageTexture*, Material> pageMaterials;
    // Per line, the index of its first quad; one more entry holds the quad count.
    Array<u32> lineQuadStarts;
    // Per line, the index into the shown text of its first character.
    Array<u32> lineStarts;

private:
    void rebreak();
    void expandText();
};
