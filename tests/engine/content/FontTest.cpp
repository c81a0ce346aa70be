/*
 * Checks bitmap fonts read from .qfnt XML through the content manager. The tests cover the glyphs
 * and pages the font reads and which entry wins among duplicate glyphs and kerning pairs. They
 * check how measureText adds glyph spacing, global and pair kerning, line breaks and extra
 * kerning, and which glyph stands in for a missing character. They also check saving and loading
 * the font-wide properties and how a font with no glyphs behaves. The font processor accepts only
 * a Font element of Type Bitmap, shares the fonts it loads and never saves them.
 */
#include "engine/content/Font.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/ImageTexture.h"
#include "engine/property/PropertySet.h"
#include "engine/property/PropertyValues.h"
#include "tests/support/ContentTestSupport.h"

#include <gtest/gtest.h>

namespace
{

// Advances: A 1 + 10 + 2 = 13, V 0 + 8 + 1 = 9, space 4; line height 12 + 1 + 1 = 14 (V);
// global kerning (1, 2).
const char* const kFont = R"(<?xml version="1.0"?>
<Font Type="Bitmap">
  <Properties>
    <vector2d Name="GlobalKerning" Value="1;2"/>
    <float Name="GlobalBaseline" Value="9"/>
  </Properties>
  <Texture Filename="page.png"/>
  <c c="A" i="0" r="0,0,10,12" b="1;0" a="2;0"/>
  <c c="V" r="10 0 18 12" b="0;1" a="1;1"/>
  <c c=" " r="18,0,22,12"/>
  <c c="A" r="30,0,31,1"/>
  <k c="AV" k="-2"/>
  <k c="VAX" k="5"/>
  <k c="VA" k="3"/>
  <k c="VA" k="4"/>
</Font>
)";

// Each test starts from kFont loaded out of fonts/, with its page image written beside it.
class FontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.write("fonts/page.png", pngBytes(64, 32));
        folder.write("fonts/test.qfnt", kFont);
        font.reset(loadContentAs<CFont>(world.manager.get(), StringW(u"fonts/test.qfnt"), false));
        ASSERT_TRUE(font);
    }

    ScratchFolder folder;
    ContentWorld world;
    RefPtr<CFont> font;
};

struct MeasureCase
{
    const char16_t* text;
    Vector2 extraKerning;
    Vector2 size;
};

TEST_F(FontTest, MeasuresLinesWithGlyphSpacingGlobalAndPairKerning)
{
    // Lines are 14 high, and the global kerning's y of 2 goes between lines. \r\n counts as one
    // break but \n\r as two, and the widest line sets the width: in A\nVV, VV gives 9 + 1 + 9 = 19
    // against 13 for A. VA uses the later VA entry, 4. Extra kerning of (1, 1) widens the gaps
    // between glyphs and between lines by 1 each: AV becomes 13 + 2 - 2 + 9 = 22 and A\nV becomes
    // 14 + 3 + 14 = 31.
    const MeasureCase cases[] = {
        {u"", {}, {0, 14}},
        {u"A", {}, {13, 14}},
        {u"AV", {}, {13 + 1 - 2 + 9, 14}},
        {u"VA", {}, {9 + 1 + 4 + 13, 14}},
        {u"A\nVV", {}, {9 + 1 + 9, 14 + 2 + 14}},
        {u"VV\r\nA", {}, {9 + 1 + 9, 14 + 2 + 14}},
        {u"\r\n", {}, {0, 14 + 2 + 14}},
        {u"\n", {}, {0, 14 + 2 + 14}},
        {u"\r", {}, {0, 14 + 2 + 14}},
        {u"\n\r", {}, {0, 14 + 2 + 14 + 2 + 14}},
        {u"Z", {}, {4, 14}}, // no glyph: the space glyph
        {u"AV", {1, 1}, {13 + 2 - 2 + 9, 14}},
        {u"A\nV", {1, 1}, {13, 14 + 3 + 14}},
    };
    for (const MeasureCase& c : cases)
    {
        const Vector2 size = font->measureText(StringW(c.text), c.extraKerning);
        EXPECT_FLOAT_EQ(size.x, c.size.x) << "case " << (&c - cases);
        EXPECT_FLOAT_EQ(size.y, c.size.y) << "case " << (&c - cases);
    }
}

TEST_F(FontTest, ReadsGlyphsPagesKerningAndFontWideValues)
{
    EXPECT_EQ(font->getGlobalKerning(), Vector2(1, 2));
    EXPECT_FLOAT_EQ(font->getGlobalBaseline(), 9.0f);
    EXPECT_FLOAT_EQ(font->getLineHeight(), 14.0f);
    // Four glyphs: A, V, the space and the second A.
    ASSERT_EQ(font->getGlyphs().getSize(), 4u);
    // The second A stays in the glyphs without a character.
    EXPECT_FLOAT_EQ(font->getGlyph(u'A').width, 10.0f);
    // Only three characters are mapped; the width of 10 above shows the first A holds the
    // character.
    EXPECT_EQ(font->getCharMap().getSize(), 3u);
    // The space is glyph 2, and it stands in for characters without a glyph.
    EXPECT_EQ(font->getDefaultGlyph(), 2);
    // Of the two VA entries the later one, 4, is kept.
    EXPECT_EQ(font->getKerning(u'V', u'A'), 4);
    EXPECT_EQ(font->getKerning(u'A', u'V'), -2);
    // A pair without an entry gives 0.
    EXPECT_EQ(font->getKerning(u'V', u'V'), 0);

    // The advance adds the global kerning but not a pair's.
    EXPECT_EQ(font->getGlyphOffset(u'A', false), Vector2(10 + 2 + 1 + 1, 12));
    // With true only the 10 by 12 glyph rectangle is given.
    EXPECT_EQ(font->getGlyphOffset(u'A', true), Vector2(10, 12));

    // The page is relative to the font file and keeps no software image.
    ASSERT_EQ(font->getTextures().getSize(), 1u);
    CAtlasTexture* page = font->getTextures()[0];
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->getSource().getPath() == StringW(u"fonts/page.png"));
    EXPECT_EQ(page->getImageTexture()->image(), nullptr);
}

TEST_F(FontTest, SavesAndLoadsItsFontWideProperties)
{
    RefPtr<CPropertySet> set(new CPropertySet());
    font->saveProperties(set.get());
    EXPECT_EQ(getVector2dValue(set->get("GlobalKerning").get()), Vector2(1, 2));
    EXPECT_FLOAT_EQ(getFloatValue(set->get("GlobalBaseline").get()), 9.0f);

    RefPtr<CPropertySet> wrong(new CPropertySet());
    wrong->setInt("GlobalKerning", 5);
    font->loadProperties(wrong.get());
    // A GlobalKerning stored as an int is not taken as a vector, so the kerning falls back to (0,
    // 0); GlobalBaseline is absent from the set and keeps 9.
    EXPECT_EQ(font->getGlobalKerning(), Vector2(0, 0));
    EXPECT_FLOAT_EQ(font->getGlobalBaseline(), 9.0f);

    RefPtr<CPropertySet> empty(new CPropertySet());
    font->saveProperties(empty.get());
    // With the kerning now (0, 0), saving writes no GlobalKerning entry.
    EXPECT_EQ(empty->indexOf("GlobalKerning"), -1);
}

TEST(Font, WithoutGlyphsMeasuresNothingInsteadOfReadingPastItsGlyphs)
{
    ScratchFolder folder;
    folder.write("empty.qfnt", R"(<Font Type="Bitmap"><k c="ab" k="3"/></Font>)");
    ContentWorld world;
    RefPtr<CFont> font(loadContentAs<CFont>(world.manager.get(), StringW(u"empty.qfnt"), false));
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->getGlyphs().isEmpty());
    // With no glyphs there is no line height, and even text with a line break measures (0, 0).
    EXPECT_FLOAT_EQ(font->getLineHeight(), 0.0f);
    EXPECT_EQ(font->measureText(StringW(u"xy\nz"), Vector2()), Vector2(0, 0));
    EXPECT_EQ(font->getGlyphOffset(u'a', true), Vector2(0, 0));
}

TEST(Font, WithoutASpaceGlyphUsesTheFirstGlyph)
{
    ScratchFolder folder;
    folder.write("f.qfnt", R"(<Font Type="Bitmap"><c c="x" r="0,0,5,5"/><c c="y" r="0,0,7,5"/></Font>)");
    ContentWorld world;
    RefPtr<CFont> font(loadContentAs<CFont>(world.manager.get(), StringW(u"f.qfnt"), false));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getDefaultGlyph(), 0);
    // '?' has no glyph and falls back to x, which is 5 wide, and the line is 5 high.
    EXPECT_EQ(font->measureText(StringW(u"?"), Vector2()), Vector2(5, 5));
}

TEST(FontProcessor, OnlyABitmapFontElementMakesAFont)
{
    ScratchFolder folder;
    folder.write("vector.qfnt", R"(<Font Type="Vector"><c c="x" r="0,0,5,5"/></Font>)");
    folder.write("none.qfnt", R"(<Fonts><c c="x"/></Fonts>)");
    // The processor passes over a Vector font and takes the Bitmap Font element that follows it.
    folder.write("later.qfnt", R"(<Font Type="Vector"/><Font Type="Bitmap"><c c="x" r="0,0,5,5"/></Font>)");
    ContentWorld world;
    // A Font of Type Vector and a root that is not Font both give null.
    EXPECT_EQ(world.manager->load(ContentType::Font, StringW(u"vector.qfnt"), false), nullptr);
    EXPECT_EQ(world.manager->load(ContentType::Font, StringW(u"none.qfnt"), false), nullptr);
    RefPtr<CFont> later(loadContentAs<CFont>(world.manager.get(), StringW(u"later.qfnt"), false));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->getGlyphs().getSize(), 1u);
    // Fonts are shared and are never saved.
    RefPtr<CFont> again(loadContentAs<CFont>(world.manager.get(), StringW(u"later.qfnt"), false));
    EXPECT_EQ(again.get(), later.get());
    EXPECT_FALSE(world.manager->save(ContentType::Font, later.get(), StringW(u"out.qfnt"), nullptr));
}

} // namespace
