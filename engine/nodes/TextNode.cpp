// TextNode: identity, setters, properties, copying and drawing. Breaking, layout and the caret
// helpers are in TextLayout.cpp.
#include "engine/nodes/TextNode.h"

#include "engine/content/ContentLoad.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Font.h"
#include "engine/content/TextDictionary.h"
#include "engine/core/Logger.h"
#include "engine/nodes/SpriteSupport.h"
#include "engine/content/PropertyContentValues.h"
#include "engine/property/PropertySet.h"
#include "engine/video/VideoDriver.h"

#include <cmath>

// Builds, copies, saves and draws the text node. Setting the text expands it through the shared
// dictionary, or takes it as it is when there is none, and cuts it at MaxShownLength. Each setter
// that changes glyph sizes or line content then calls breakLines followed by layoutGlyphs, while
// the alignment setters only lay the existing lines out again. The node holds one reference to its
// font: setFont, copyFrom and the destructor grab the new font before dropping the old one, and
// clear the per-page materials when the font changes. Drawing flushes the 2D batch, sets the
// node's world transform, can map a screen-space clip rectangle into node space as four clip
// planes, and submits the sorted quads.
TextNode::TextNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
    initSpriteMaterial(glyphMaterial, 3);
}

TextNode::~TextNode()
{
    if (font)
        font->drop();
    font = nullptr;
}

const PropertyTable& TextNode::getPropertyTable() const
{
    // Built once, on the first call, and shared by every TextNode. It extends the base table with
    // rows that go through the getters and setters, so editing a property breaks and lays out the
    // text exactly as a direct setter call does.
    static const PropertyTable table = buildPropertyTable(
        BaseNode::getPropertyTable(),
        {
            makeAccessorRow<&TextNode::getKerning, &TextNode::setKerning>("Kerning"),
            makeAccessorRow<&TextNode::getBaseline, &TextNode::setBaseline>("Baseline"),
            makeAccessorRow<&TextNode::getFontScale, &TextNode::setFontScale>("FontScale"),
            makeAccessorRow<&TextNode::getTextHAlign, &TextNode::setTextHAlign>("TextHAlign"),
            makeAccessorRow<&TextNode::getTextVAlign, &TextNode::setTextVAlign>("TextVAlign"),
            makeAccessorRow<&TextNode::getWordWrap, &TextNode::setWordWrap>("WordWrap"),
            makeAccessorRow<&TextNode::getText, &TextNode::setText>("Text"),
            makeAccessorRow<&TextNode::getFont, &TextNode::setFont>("Font"),
        });
    return table;
}

BaseNode* TextNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<TextNode>(this, parentNode, manager);
}

const StringW& TextNode::getTypeName() const
{
    static const StringW name("TextNode");
    return name;
}

const StringW& TextNode::getClassName() const
{
    return getTypeName();
}

s32 TextNode::getTypeId() const
{
    return TypeId;
}

bool TextNode::isKindOf(s32 id) const
{
    // A TextNode answers true for its own id and for every id its base class accepts.
    return id == TypeId || BaseNode::isKindOf(id);
}

// Setters.

void TextNode::expandText()
{
    // One character past the bound tells a text that fills it from one that is cut.
    CTextDictionary* dictionary = getSharedDictionary();
    // The dictionary expands entries only up to the bound, and without a dictionary the raw text
    // is cut to the same bound. For example, a plain 70000-character text gives 65537 characters
    // here, which is more than MaxShownLength, so it is cut to 65536 and logged.
    shownText = dictionary ? dictionary->expandUpTo(rawText, MaxShownLength + 1)
                           : rawText.subString(0, s32(MaxShownLength + 1));
    // A text of exactly MaxShownLength shown characters stays whole and logs nothing.
    if (shownText.length() <= MaxShownLength)
        return;
    shownText = shownText.subString(0, s32(MaxShownLength));
    String line("A text of ");
    // The logged count is the raw text's length, which differs from the expanded length when the
    // text names dictionary entries.
    line.append(rawText.length()).append(" characters is shown up to its first ").append(MaxShownLength);
    line.append("; the rest is cut");
    CLogger::getInstance()->log(line, 2);
}

void TextNode::rebreak()
{
    // Layout places glyphs from the lines that breakLines produces, so breaking must come first.
    breakLines();
    layoutGlyphs();
}

void TextNode::setText(const StringW& text)
{
    // The comparison is against the raw text, so setting the same text again does not re-expand it
    // even if the dictionary has changed; onDictionaryChanged calls expandText itself for that
    // case.
    if (text == rawText)
        return;
    rawText = text;
    expandText();
    rebreak();
}

void TextNode::setFont(CFont* newFont)
{
    if (newFont == font)
        return;
    // newFont differs from font here; the node ends up holding exactly one reference, to the new
    // font, or none when it is null.
    if (newFont)
        newFont->grab();
    if (font)
        font->drop();
    font = newFont;
    // The materials are keyed by the old font's page textures, so none of them can stay.
    pageMaterials.clear();
    // This also runs with a null font, so the lines and quads match the node's current state.
    rebreak();
}

void TextNode::setKerning(const Vector2& value)
{
    // Unlike setText and setFont, these setters do not compare with the current value, so each
    // call breaks and lays out the text again.
    Kerning = value;
    rebreak();
}

void TextNode::setBaseline(f32 value)
{
    Baseline = value;
    rebreak();
}

void TextNode::setFontScale(f32 value)
{
    FontScale = value;
    rebreak();
}

void TextNode::setWordWrap(bool value)
{
    WordWrap = value;
    rebreak();
}

void TextNode::setTextHAlign(s32 value)
{
    TextHAlign = value;
    // Alignment only moves the lines, so the breaks are kept and only layout runs.
    layoutGlyphs();
}

void TextNode::setTextVAlign(s32 value)
{
    TextVAlign = value;
    layoutGlyphs();
}

// Node operations.

void TextNode::collectRenderables(Array<RenderEntry>& list)
{
    // An invisible node also skips its children.
    if (!Visible)
        return;
    // The node is brought up to date before its transform and colour are read below.
    refreshIfDirty();
    // A node is queued only when it has a font, non-empty text and non-zero alpha. Its children
    // are visited either way, and element 14 of the absolute transform serves as its sort key.
    if (font && !rawText.empty() && absoluteColor.getAlpha() != 0)
        list.append(RenderEntry{this, 0, absoluteTransform[14]});
    for (BaseNode* child : children)
        child->collectRenderables(list);
}

void TextNode::render(IVideoDriver* driver, u32)
{
    // The pass number is not used.
    renderClipped(driver, nullptr);
}

void TextNode::renderClipped(IVideoDriver* driver, const Rectf* clip)
{
    if (!driver)
        return;
    QuadBatch* batch = driver->get2DRenderer();
    // Quads queued under the previous transform are drawn before the world transform changes.
    if (batch)
        batch->flush();
    Matrix4 world = absoluteTransform;
    if (pixelSnap)
    {
        // Rounds the translation to the nearest whole pixel, e.g. 10.5 becomes 11 and -2.5 becomes
        // -2.
        world[12] = std::floor(world[12] + 0.5f);
        world[13] = std::floor(world[13] + 0.5f);
    }
    // The depth translation used for sorting is dropped for drawing.
    world[14] = 0.0f;
    driver->setTransform(TS_world, world);
    if (clip)
    {
        // A singular world matrix collapses the clip to node-space zeros.
        Matrix4 inverse;
        if (!world.getInverse(inverse))
        {
            for (u32 i = 0; i < 16; ++i)
                inverse[i] = 0.0f;
        }
        // The clip corners are mapped into node space; the four planes below take the mapped top,
        // bottom, left and right edges in that order.
        Vector2 a(clip->left, clip->top);
        Vector2 b(clip->right, clip->bottom);
        inverse.transformVect2D(a);
        inverse.transformVect2D(b);
        driver->setClipPlane(0, ClipPlane{0.0f, 1.0f, 0.0f, -a.y}, true);
        driver->setClipPlane(1, ClipPlane{0.0f, -1.0f, 0.0f, b.y}, true);
        driver->setClipPlane(2, ClipPlane{1.0f, 0.0f, 0.0f, -a.x}, true);
        driver->setClipPlane(3, ClipPlane{-1.0f, 0.0f, 0.0f, b.x}, true);
    }
    if (batch)
    {
        // Quads are added in sortedQuads order and flushed here, so they draw under this transform
        // and clip before both are reset.
        for (const QuadRecord* quad : sortedQuads)
            batch->addQuad(*quad);
        batch->flush();
    }
    // The identity is restored for whatever draws next.
    driver->setTransform(TS_world, Matrix4());
    if (clip)
    {
        // Turns off exactly the four planes enabled above.
        for (u32 i = 0; i < 4; ++i)
            driver->enableClipPlane(i, false);
    }
}

bool TextNode::hitTest(const Vector2& point)
{
    return Visible && isPointInBounds(point);
}

void TextNode::updateAbsoluteColor()
{
    BaseNode::updateAbsoluteColor();
    // Every vertex takes the node's absolute colour, overwriting whatever colour layout gave it.
    for (QuadRecord& quad : quads)
    {
        for (StandardVertex& vertex : quad.vertices)
            vertex.color = absoluteColor;
    }
}

void TextNode::copyFrom(const BaseNode* other)
{
    // The base state is copied first, even when other is not a TextNode or is this node.
    BaseNode::copyFrom(other);
    const TextNode* text = nodeCast<TextNode>(other);
    if (!text || text == this)
        return;
    Kerning = text->Kerning;
    Baseline = text->Baseline;
    FontScale = text->FontScale;
    TextHAlign = text->TextHAlign;
    TextVAlign = text->TextVAlign;
    WordWrap = text->WordWrap;
    glyphMaterial = text->glyphMaterial;
    // Taken as they are: the copy shows what the original shows.
    rawText = text->rawText;
    shownText = text->shownText;
    // Uses the same grab-before-drop order as setFont, but inline, so that rebreak runs only once,
    // at the end.
    if (text->font != font)
    {
        if (text->font)
            text->font->grab();
        if (font)
            font->drop();
        font = text->font;
        pageMaterials.clear();
    }
    rebreak();
}

bool TextNode::onDictionaryChanged(CEvent*)
{
    // The content manager that loaded this node; without it or a font nothing is done. Every path
    // returns false.
    CContentManager* manager = getSource().owner;
    if (!manager || !font)
        return false;
    expandText();
    // A language may bring its own font under the same path.
    StringW path(font->getSource().getPath());
    // Removing the font from the cache makes the load below read it again instead of returning the
    // cached object.
    manager->removeFromCache(font);
    // The caller owns one reference to the loaded font; it is dropped at the end, after setFont
    // has taken its own.
    CFont* reloaded = loadContentAs<CFont>(manager, path, false);
    // When the same object comes back, only the freshly expanded text needs breaking. Otherwise
    // setFont swaps the fonts and rebreaks, and a failed load leaves the node with no font.
    if (reloaded == font)
        rebreak();
    else
        setFont(reloaded);
    if (reloaded)
        reloaded->drop();
    return false;
}

void TextNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    // Defaults are left out: zero kerning, zero baseline, scale 1, alignment 1 and no word wrap. A
    // FontScale within 1e-6 of 1, such as 1.0000005, is not saved and reloads as 1.
    if (Kerning.x != 0.0f || Kerning.y != 0.0f)
        properties->setVector2d("Kerning", Kerning);
    if (std::fabs(Baseline) > 1e-6f)
        properties->setFloat("Baseline", Baseline);
    // Written as a negation so that a NaN scale, which fails both comparisons, is still saved.
    if (!(FontScale >= 1.0f - 1e-6f && FontScale <= 1.0f + 1e-6f))
        properties->setFloat("FontScale", FontScale);
    if (TextHAlign != 1)
        properties->setInt("TextHAlign", TextHAlign);
    if (TextVAlign != 1)
        properties->setInt("TextVAlign", TextVAlign);
    if (WordWrap)
        properties->setBool("WordWrap", true);
    if (font)
        properties->set("Font", makeFontValue(font));
    if (!rawText.empty())
        properties->setStringW("Text", rawText);
}

void TextNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    // Only keys that are present are applied, each through its setter, so a full load breaks the
    // lines several times. The text comes last, after the font it is laid out with.
    if (PropertyRef value = properties->get("Kerning"))
        setKerning(getVector2dValue(value.get()));
    if (PropertyRef value = properties->get("Baseline"))
        setBaseline(getFloatValue(value.get()));
    if (PropertyRef value = properties->get("FontScale"))
        setFontScale(getFloatValue(value.get()));
    if (PropertyRef value = properties->get("TextHAlign"))
        setTextHAlign(getIntValue(value.get()));
    if (PropertyRef value = properties->get("TextVAlign"))
        setTextVAlign(getIntValue(value.get()));
    if (PropertyRef value = properties->get("WordWrap"))
        setWordWrap(getBoolValue(value.get()));
    if (PropertyRef value = properties->get("Font"))
        setFont(getFontValue(value.get()));
    if (PropertyRef value = properties->get("Text"))
        setText(value->toWideText());
}
