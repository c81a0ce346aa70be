// Text layout on a small font built in memory: line breaking (hard breaks, word and character wrap,
// punctuation), glyph quads with alignment, justification, kerning and pages, the caret helpers at
// their edges, editing, drawing through a recording driver, and the property form.
#include "engine/nodes/TextNode.h"
#include "NodeWorld.h"

#include "engine/content/ContentLoad.h"
#include "engine/content/Font.h"
#include "engine/content/PropertyContentValues.h"
#include "engine/core/Logger.h"
#include "engine/property/PropertySet.h"
#include "tests/support/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string narrow(const StringW& text)
{
    return String(text.c_str()).c_str();
}

std::vector<std::string> linesOf(const TextNode& node)
{
    std::vector<std::string> out;
    for (const StringW& line : node.getLines())
        out.push_back(narrow(line));
    return out;
}

class TextNodeTest : public ::testing::Test
{
protected:
    RefPtr<TextNode> makeText(const char16_t* text, f32 width = 100.0f)
    {
        RefPtr<TextNode> node(new TextNode(ContentRef(), nullptr, nullptr));
        node->setBounds(Vector3(width, 100.0f, 0.0f));
        node->setFont(font.get());
        node->setText(StringW(text));
        return node;
    }

    f32 left(const TextNode& node, u32 quad) const { return node.getQuads()[quad].vertices[0].pos.x; }

    DictionaryScope dictionary;
    RefPtr<TestFont> font{new TestFont()};
};

struct BreakCase
{
    const char* name;
    const char16_t* text;
    f32 width;
    bool wordWrap;
    const char16_t* charWrap; // the dictionary's "IsCharWrapOn", or null for no entry
    const char16_t* marks;    // the dictionary's "PunctuationMarks", or null for no entry
    std::vector<std::string> lines;
    std::vector<bool> hard;
};
} // namespace

TEST_F(TextNodeTest, BreaksLines)
{
    const BreakCase cases[] = {
        {"LF", u"abc\ndef", 100, false, nullptr, nullptr, {"abc", "def"}, {true, false}},
        {"trailing LF", u"abc\n", 100, false, nullptr, nullptr, {"abc", ""}, {true, false}},
        {"CR LF is one break", u"ab\r\ncd", 100, false, nullptr, nullptr, {"ab", "cd"}, {true, false}},
        {"lone CR", u"ab\rcd", 100, false, nullptr, nullptr, {"ab", "cd"}, {true, false}},
        {"empty", u"", 100, false, nullptr, nullptr, {""}, {false}},
        {"too wide without wrap", u"hello world", 46, false, nullptr, nullptr, {"hello world"}, {false}},
        // "hello " is 44 wide; the 'w' overflows and the line is cut before the space.
        {"word wrap drops the space", u"hello world", 46, true, nullptr, nullptr, {"hello", "world"},
         {false, false}},
        {"two spaces both dropped", u"hello  world", 46, true, nullptr, nullptr, {"hello", "world"},
         {false, false}},
        {"no break keeping one character", u"a bcdefgh", 30, true, nullptr, nullptr, {"a bcdefgh"}, {false}},
        {"long word stays whole", u"abcdefghij", 30, true, nullptr, nullptr, {"abcdefghij"}, {false}},
        {"char wrap cuts after what fitted", u"abcdefghij", 30, true, u"true", nullptr,
         {"abc", "def", "ghi", "j"}, {false, false, false, false}},
        {"default marks break after the comma", u"ab,cd", 30, true, nullptr, nullptr, {"ab,", "cd"},
         {false, false}},
        {"the dictionary's marks replace the default", u"ab,cd", 30, true, nullptr, u";", {"ab,cd"}, {false}},
        {"hard break inside wrapped text", u"ab\ncd", 100, true, nullptr, nullptr, {"ab", "cd"}, {true, false}},
    };
    for (const BreakCase& c : cases)
    {
        DictionaryScope scope;
        if (c.charWrap)
            scope.set("IsCharWrapOn", c.charWrap);
        if (c.marks)
            scope.set("PunctuationMarks", c.marks);
        RefPtr<TextNode> node = makeText(u"", c.width);
        node->setWordWrap(c.wordWrap);
        node->setText(StringW(c.text));
        EXPECT_EQ(linesOf(*node), c.lines) << c.name;
        std::vector<bool> hard(node->getHardBreaks().begin(), node->getHardBreaks().end());
        EXPECT_EQ(hard, c.hard) << c.name;
        EXPECT_EQ(node->getLineWidths().getSize(), node->getLines().getSize()) << c.name;
    }
}

TEST_F(TextNodeTest, CentredAndJustifiedLinesAreTrimmedAtTheirLastBreak)
{
    RefPtr<TextNode> node = makeText(u"");
    node->setTextHAlign(2);
    node->setText(StringW(u" ab \n cd"));
    EXPECT_EQ(linesOf(*node), (std::vector<std::string>{"ab", "cd"}));
    // Alignment alone lays out again without breaking again.
    node->setTextHAlign(1);
    EXPECT_EQ(linesOf(*node), (std::vector<std::string>{"ab", "cd"}));
}

TEST_F(TextNodeTest, LaysOutGlyphsWithSpacingKerningAndScale)
{
    RefPtr<TextNode> node = makeText(u"ab");
    ASSERT_EQ(node->getQuads().getSize(), 2u);
    const QuadRecord& a = node->getQuads()[0];
    // Widened by half a pixel and half a texel.
    EXPECT_FLOAT_EQ(a.vertices[0].pos.x, -0.5f);
    EXPECT_FLOAT_EQ(a.vertices[2].pos.x, 8.5f);
    EXPECT_FLOAT_EQ(a.vertices[0].pos.y, -0.5f);
    EXPECT_FLOAT_EQ(a.vertices[2].pos.y, 10.5f);
    EXPECT_FLOAT_EQ(a.vertices[0].tcoords.x, -0.5f / 64.0f);
    EXPECT_FLOAT_EQ(a.vertices[2].tcoords.x, 8.5f / 64.0f);
    EXPECT_FLOAT_EQ(left(*node, 1), 7.5f);
    EXPECT_FLOAT_EQ(node->getTextWidth(), 16.0f);

    node->setText(StringW(u"av"));
    EXPECT_FLOAT_EQ(left(*node, 1), 5.5f); // the pair kerns by -2

    node->setText(StringW(u"ab"));
    node->setKerning(Vector2(2.0f, 0.0f));
    EXPECT_FLOAT_EQ(left(*node, 1), 9.5f);
    node->setKerning(Vector2());
    node->setFontScale(2.0f);
    EXPECT_FLOAT_EQ(left(*node, 1), 15.5f);
    EXPECT_FLOAT_EQ(node->getQuads()[0].vertices[2].pos.y, 20.5f);

    font->setGlobalBaseline(3.0f);
    node->setFontScale(1.0f);
    node->setBaseline(1.0f);
    EXPECT_FLOAT_EQ(node->getQuads()[0].vertices[0].pos.y, 3.5f);
}

TEST_F(TextNodeTest, AlignsAndJustifiesLines)
{
    RefPtr<TextNode> node = makeText(u"ab");
    node->setTextHAlign(3);
    EXPECT_FLOAT_EQ(node->getLineX(0), 84.0f);
    EXPECT_FLOAT_EQ(left(*node, 0), 83.5f);
    node->setTextHAlign(2);
    EXPECT_FLOAT_EQ(node->getLineX(0), 42.0f);
    node->setTextHAlign(7); // lays out as left
    EXPECT_FLOAT_EQ(node->getLineX(0), 0.0f);

    // "ab cd" is 36 wide in a 40 wide node: its one space takes the 4 pixels of slack; the last
    // line and a hard-broken line stay as left-aligned lines.
    node = makeText(u"", 40.0f);
    node->setTextHAlign(4);
    node->setWordWrap(true);
    node->setText(StringW(u"ab cd ef gh"));
    ASSERT_EQ(linesOf(*node), (std::vector<std::string>{"ab cd", "ef gh"}));
    EXPECT_FLOAT_EQ(left(*node, 3), 23.5f); // 'c'
    EXPECT_FLOAT_EQ(node->getLineWidths()[0], 40.0f);
    EXPECT_FLOAT_EQ(left(*node, 8), 19.5f); // 'g'
    node->setWordWrap(false);
    node->setText(StringW(u"ab cd\nef"));
    EXPECT_FLOAT_EQ(left(*node, 3), 19.5f);
}

TEST_F(TextNodeTest, LineOffsetsAndHeight)
{
    RefPtr<TextNode> node = makeText(u"a\nb\nc");
    node->setFontScale(2.0f);
    EXPECT_FLOAT_EQ(node->getTextHeight(), 60.0f);
    EXPECT_FLOAT_EQ(node->getLineY(1), 20.0f);

    node->setText(StringW(u"a"));
    node->setTextVAlign(3);
    EXPECT_FLOAT_EQ(node->getLineY(0), 80.0f);
    node->setTextVAlign(2);
    EXPECT_FLOAT_EQ(node->getLineY(0), 40.0f);

    RefPtr<TextNode> bare(new TextNode(ContentRef(), nullptr, nullptr));
    bare->setKerning(Vector2(0.0f, 3.0f));
    bare->setText(StringW(u"a\nb"));
    EXPECT_FLOAT_EQ(bare->getTextHeight(), 6.0f);
    EXPECT_TRUE(bare->getQuads().isEmpty());
}

TEST_F(TextNodeTest, GlyphsOfSeveralPagesAreGroupedByMaterial)
{
    RefPtr<TextNode> node = makeText(u"aAbB");
    ASSERT_EQ(node->getSortedQuads().getSize(), 4u);
    const auto& sorted = node->getSortedQuads();
    EXPECT_EQ(sorted[0]->material, sorted[1]->material);
    EXPECT_EQ(sorted[2]->material, sorted[3]->material);
    EXPECT_NE(sorted[1]->material, sorted[2]->material);

    // A glyph whose page is missing gets neither a quad nor an advance.
    font->pages[1]->setTexture(nullptr);
    node->setText(StringW(u"aAb"));
    ASSERT_EQ(node->getQuads().getSize(), 2u);
    EXPECT_FLOAT_EQ(left(*node, 1), 7.5f);
}

// A device that caps textures below the 200 x 100 page holds the whole picture scaled in: glyphs map
// onto it through the picture's size, as atlas frames do; an uncapped page lies unscaled in the
// corner of its 256 x 128 texture.
TEST_F(TextNodeTest, GlyphsOfACappedPageMapOntoTheScaledPicture)
{
    struct Case
    {
        bool powerOfTwo;
        u32 maxSize; // 0: no cap
        f32 spanW, spanH;
    };
    for (const Case c : {Case{true, 0, 256, 128}, Case{true, 64, 200, 100}, Case{false, 150, 200, 100}})
    {
        SCOPED_TRACE(c.maxSize);
        ScratchFolder folder;
        folder.write("fonts/p.png", pngBytes(200, 100));
        folder.write("fonts/f.qfnt", R"(<Font Type="Bitmap"><Texture Filename="p.png"/>)"
                                     R"(<c c="x" r="10,20,18,30"/></Font>)");
        RefPtr<TexturingDriver> driver(new TexturingDriver(3, c.powerOfTwo));
        driver->maxTextureSize = c.maxSize;
        ContentWorld world(driver.get());
        RefPtr<CFont> loaded(loadContentAs<CFont>(world.manager.get(), StringW(u"fonts/f.qfnt"), false));
        ASSERT_TRUE(loaded);
        RefPtr<TextNode> node(new TextNode(ContentRef(), nullptr, nullptr));
        node->setFont(loaded.get());
        node->setText(StringW(u"x"));
        ASSERT_EQ(node->getQuads().getSize(), 1u);
        const QuadRecord& quad = node->getQuads()[0];
        EXPECT_FLOAT_EQ(quad.vertices[0].tcoords.x, 9.5f / c.spanW);
        EXPECT_FLOAT_EQ(quad.vertices[0].tcoords.y, 19.5f / c.spanH);
        EXPECT_FLOAT_EQ(quad.vertices[2].tcoords.x, 18.5f / c.spanW);
        EXPECT_FLOAT_EQ(quad.vertices[2].tcoords.y, 30.5f / c.spanH);
    }
}

TEST_F(TextNodeTest, CaretHelpersStayInsideTheQuads)
{
    RefPtr<TextNode> node = makeText(u"ab\ncd");
    // One index per glyph: the first glyph of the second line is the third quad.
    EXPECT_EQ(node->getCaretRect(1, 0).left, left(*node, 2));
    EXPECT_EQ(node->getGlyphRect(3).left, left(*node, 3));
    // Before a line's first glyph, on an empty line or past the last line: no read outside.
    const Rectf before = node->getCaretRect(0, -2);
    EXPECT_EQ(before.left, 0.0f);
    EXPECT_EQ(before.left, before.right);
    const Rectf secondLine = node->getCaretRect(1, -1);
    EXPECT_EQ(secondLine.top, 10.0f);
    EXPECT_EQ(secondLine.top, secondLine.bottom);
    EXPECT_EQ(node->getCaretRect(7, 1).left, left(*node, 3));
    EXPECT_EQ(node->getCaretRect(0, 2).left, node->getQuads()[1].vertices[2].pos.x);
    EXPECT_EQ(node->getGlyphRect(-1).right, 0.0f);
    EXPECT_EQ(node->getGlyphRect(4).right, 0.0f);

    node->setText(StringW(u"ab\n"));
    EXPECT_EQ(node->getCaretRect(1, 0).left, 0.0f); // the empty last line
}

TEST_F(TextNodeTest, CharacterPositionsMatchTheCaret)
{
    RefPtr<TextNode> node = makeText(u"ab\ncd");
    s32 line = 9;
    s32 column = 9;
    // Lines are taken as centred: two lines of 10 start at y 40 in a 100 high node.
    EXPECT_EQ(node->getCharPosAt(Vector2(9.0f, 55.0f), line, column), 3);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(node->getCaretRect(line, column).left, left(*node, 2));
    EXPECT_EQ(node->getCharPosAt(Vector2(0.0f, 55.0f), line, column), 2);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(node->getCharPosAt(Vector2(0.0f, 10.0f), line, column), -1);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, -1);
    // Less than a line above the text the row truncates to the first line, column and all.
    EXPECT_EQ(node->getCharPosAt(Vector2(9.0f, 35.0f), line, column), 1);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(node->getCharPosAt(Vector2(0.0f, 90.0f), line, column), 4);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 1);

    // No line height: no division, line and column left as they were.
    line = 5;
    node->setFontScale(0.0f);
    EXPECT_EQ(node->getCharPosAt(Vector2(0.0f, 55.0f), line, column), -1);
    EXPECT_EQ(line, 5);
    // A tiny scale makes a huge quotient, limited before it becomes an integer.
    node->setFontScale(1e-30f);
    EXPECT_EQ(node->getCharPosAt(Vector2(0.0f, 1e30f), line, column), 4);
    EXPECT_EQ(line, 1);
}

TEST_F(TextNodeTest, EditsTheRawText)
{
    RefPtr<TextNode> node = makeText(u"ab\r\ncd");
    node->insertCharAt(u'x', 1, 0);
    EXPECT_EQ(narrow(node->getText()), "ab\r\nxcd");
    node->insertCharAt(u'y', 1, 3); // appends
    EXPECT_EQ(narrow(node->getText()), "ab\r\nxcdy");
    node->insertCharAt(u'z', 1, 9); // beyond the end
    EXPECT_EQ(narrow(node->getText()), "ab\r\nxcdy");
    node->eraseCharAt(1, -1); // the break before the line, both of its characters
    EXPECT_EQ(narrow(node->getText()), "abxcdy");
    EXPECT_EQ(linesOf(*node), (std::vector<std::string>{"abxcdy"}));
    node->eraseCharAt(0, -1);
    node->eraseCharAt(0, 6);
    EXPECT_EQ(narrow(node->getText()), "abxcdy");
    node->eraseCharAt(0, 0);
    EXPECT_EQ(narrow(node->getText()), "bxcdy");
}

TEST_F(TextNodeTest, ShowsTheDictionaryExpansionOfTheText)
{
    dictionary.set("Greeting", u"hello");
    RefPtr<TextNode> node = makeText(u"%Greeting% you");
    EXPECT_EQ(narrow(node->getShownText()), "hello you");
    EXPECT_EQ(narrow(node->getText()), "%Greeting% you");
    // The same text again changes nothing, even after the dictionary changed.
    dictionary.set("Greeting", u"bye");
    node->setText(StringW(u"%Greeting% you"));
    EXPECT_EQ(narrow(node->getShownText()), "hello you");
}

TEST_F(TextNodeTest, DrawsThroughTheBatchInNodeSpace)
{
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    RefPtr<TextNode> node = makeText(u"aA");
    node->setPosition(Vector3(10.4f, 20.0f, 5.0f));
    node->setTintColor(Color(0x80FF0000u));
    Array<RenderEntry> list;
    node->collectRenderables(list);
    ASSERT_EQ(list.getSize(), 1u);
    EXPECT_EQ(node->getQuads()[0].vertices[0].color, Color(0x80FF0000u));

    node->render(driver.get(), 0);
    ASSERT_EQ(driver->draws.size(), 2u); // one run per page
    EXPECT_FLOAT_EQ(driver->draws[0].world[12], 10.0f);
    EXPECT_FLOAT_EQ(driver->draws[0].world[14], 0.0f);
    EXPECT_TRUE(driver->world.isIdentity());
    EXPECT_EQ(driver->draws[0].vertexCount + driver->draws[1].vertexCount, 8u);

    driver->draws.clear();
    node->setPixelSnap(false);
    const Rectf clip(12.4f, 25.0f, 30.4f, 40.0f);
    node->renderClipped(driver.get(), &clip);
    EXPECT_FLOAT_EQ(driver->draws[0].world[12], 10.4f);
    EXPECT_FLOAT_EQ(driver->clipPlanes[0].d, -5.0f);
    EXPECT_NEAR(driver->clipPlanes[2].d, -2.0f, 1e-5f);
    EXPECT_NEAR(driver->clipPlanes[3].d, 20.0f, 1e-5f);
    EXPECT_FALSE(driver->clipEnabled[0] || driver->clipEnabled[3]);
}

TEST_F(TextNodeTest, StaysOutOfTheRenderListWithNothingToShow)
{
    RefPtr<TextNode> empty = makeText(u"");
    RefPtr<TextNode> clear = makeText(u"a");
    clear->setTintColor(Color(0x00FFFFFFu));
    RefPtr<TextNode> fontless(new TextNode(ContentRef(), nullptr, nullptr));
    fontless->setText(StringW(u"a"));
    Array<RenderEntry> list;
    for (TextNode* node : {empty.get(), clear.get(), fontless.get()})
        node->collectRenderables(list);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(TextNodeTest, PropertiesSaveNonDefaultsAndLoadThroughTheSetters)
{
    RefPtr<TextNode> node = makeText(u"ab");
    node->setName(NameId("caption"));
    node->setFontScale(2.0f);
    node->setTextHAlign(3);
    node->setWordWrap(true);
    RefPtr<CPropertySet> saved(new CPropertySet());
    node->saveProperties(saved.get());
    const char* keys[] = {"Name", "FontScale", "TextHAlign", "WordWrap", "Font", "Text"};
    ASSERT_EQ(saved->getCount(), 6u);
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(std::string(saved->getNameAt(i).c_str()), keys[i]);

    RefPtr<TextNode> loaded(new TextNode(ContentRef(), nullptr, nullptr));
    loaded->loadProperties(saved.get());
    EXPECT_EQ(loaded->getFont(), font.get());
    EXPECT_EQ(narrow(loaded->getText()), "ab");
    EXPECT_EQ(loaded->getQuads().getSize(), 2u);
    EXPECT_FLOAT_EQ(left(*loaded, 1), left(*node, 1));

    // Another type gives the zero; a text row takes any value's text.
    loaded->setPropertyByName("FontScale", makeIntValue(3));
    EXPECT_EQ(loaded->getFontScale(), 0.0f);
    loaded->setPropertyByName("Text", makeIntValue(42));
    EXPECT_EQ(narrow(loaded->getText()), "42");

    RefPtr<BaseNode> copy(node->clone(nullptr, nullptr));
    TextNode* text = nodeCast<TextNode>(copy.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getQuads().getSize(), 2u);
    EXPECT_EQ(text->getTextHAlign(), 3);
}

TEST_F(TextNodeTest, AHugeTextIsShownUpToTheBoundWithOneLogLine)
{
    constexpr u32 bound = TextNode::MaxShownLength;
    constexpr u32 huge = 20u * 1024u * 1024u; // characters: 40 MB of text
    // A key whose text is itself large, as a dictionary document may hold.
    dictionary.set("Big", std::u16string(1024u * 1024u, u'b').c_str());
    auto repeat = [](const std::u16string& piece, u32 length)
    {
        std::u16string text;
        text.reserve(length);
        while (text.size() + piece.size() <= length)
            text += piece;
        return StringW(text.c_str());
    };
    struct Case
    {
        const char* label;
        StringW text;
        bool cut;
    };
    const Case cases[] = {
        {"words", repeat(u"word abc, ", huge), true},
        {"escaped percent signs", repeat(u"%%", huge), true},
        {"large dictionary texts", repeat(u"%Big%", huge), true},
        {"exactly the bound", repeat(u"a", bound), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        RefPtr<TextNode> node = makeText(u"", 300.0f);
        node->setWordWrap(true);
        CLogCapture log;
        // Through the property, as a scene or script document hands it over.
        ASSERT_TRUE(node->setPropertyByName("Text", makeStringWValue(c.text)));
        EXPECT_EQ(node->getText().length(), c.text.length()); // the text itself is kept whole
        EXPECT_EQ(node->getShownText().length(), std::min(bound, c.text.length()));
        EXPECT_LE(node->getQuads().getSize(), bound);
        EXPECT_LE(node->getLines().getSize(), bound + 1);
        const std::string text = log.getText();
        const size_t first = text.find("the rest is cut");
        EXPECT_EQ(first != std::string::npos, c.cut) << text;
        if (first != std::string::npos)
        {
            EXPECT_EQ(text.find("the rest is cut", first + 1), std::string::npos) << text;
        }

        // A copy shows the same, without a second line.
        RefPtr<BaseNode> copy(node->clone(nullptr, nullptr));
        EXPECT_EQ(nodeCast<TextNode>(copy.get())->getShownText().length(), node->getShownText().length());
        EXPECT_EQ(log.getText(), text);
    }
}
