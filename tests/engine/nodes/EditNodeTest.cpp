// The edit box in a scene on an application whose clock the test moves: the caret through typing,
// navigation, joins of lines and word-wrapped lines, the input masks and the length limit, the
// input delay after setText, and the scene-file keys.
#include "engine/nodes/EditNode.h"
#include "engine/nodes/TextNode.h"
#include "NodeWorld.h"

#include "engine/app/NullApplication.h"
#include "engine/core/ApplicationParams.h"
#include "engine/property/PropertySet.h"

#include <gtest/gtest.h>

namespace
{
class EditNodeTest : public ControlWorld
{
protected:
    void SetUp() override
    {
        previous = CApplication::getInstance();
        application = new CNullApplication(CApplicationParams(), &clock);
        CApplication::setInstance(application);
        ControlWorld::SetUp();
        font = RefPtr<TestFont>(new TestFont());
        // A text part 200 x 40 with its cursor.
        BaseNode* look = addTemplate("Edit");
        TextNode* text = add<TextNode>(look, "Text", Vector3(), Vector3(200.0f, 40.0f, 0.0f));
        text->setFont(font.get());
        add<BaseNode>(text, "Cursor", Vector3(), Vector3(1.0f, 10.0f, 0.0f));
        edit = add<EditNode>(scene, "edit", Vector3(100.0f, 100.0f, 0.0f), Vector3(200.0f, 40.0f, 0.0f));
        edit->setTemplateName(NameId("Edit"));
        show();
        clock.now = 10000; // well past the delay of the text set at binding
    }

    void TearDown() override
    {
        ControlWorld::TearDown();
        CApplication::setInstance(previous);
        delete application;
    }

    // A key with its character; the queue delivered.
    bool press(u32 virtualKey, char16_t character = 0)
    {
        RefPtr<CEvent> event(new CKeyDownEvent(character, virtualKey, false, false, 0, false));
        const bool handled = edit->onEvent(event.get());
        flush();
        return handled;
    }

    void type(const char16_t* text)
    {
        for (const char16_t* c = text; *c; ++c)
            press(0x41, *c);
    }

    std::string text() const { return String(edit->getText().c_str()).c_str(); }
    std::pair<s32, s32> caret() const { return {edit->getCaretLine(), edit->getCaretColumn()}; }

    ManualClock clock;
    CApplication* previous = nullptr;
    CNullApplication* application = nullptr;
    RefPtr<TestFont> font;
    EditNode* edit = nullptr;
};

const std::vector<std::string> kEditChanged{"68:edit"};
using Caret = std::pair<s32, s32>;
} // namespace

TEST_F(EditNodeTest, MasksSelectCharacterClasses)
{
    struct Case
    {
        const char* mask;
        const char16_t* accepted;
        const char16_t* refused;
    } cases[] = {
        {"", u"aZ0 -.\u00eb\t\r\n", u"\x1b\x01\x7f\xd800"}, // every character but control codes
        {"0", u"0189", u"aZ -\u0663"},
        {"A0", u"aZ09\u00eb\u044f\u3042\u0663", u" -.\t"}, // letters of every script
        {"a", u"Zo\u00eb", u"1 "},
        {"R", u"\r\n", u"a0 \t"},
        {"s", u" \t\u3000", u"a0\u00a0\n"},
        {"T", u"\t", u" a"},
        {"?!", u"", u"a0 \t\n"}, // no class: nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        edit->setInputMask(String(c.mask));
        for (const char16_t* p = c.accepted; *p; ++p)
            EXPECT_TRUE(edit->acceptsChar(*p)) << u32(*p);
        for (const char16_t* p = c.refused; *p; ++p)
            EXPECT_FALSE(edit->acceptsChar(*p)) << u32(*p);
    }
    EXPECT_EQ(edit->getMaskFlags(), 0);
    edit->setInputMask(String());
    EXPECT_EQ(edit->getMaskFlags(), -1);

    // A refused character goes on to the control's keys: not handled, nothing changes.
    edit->setInputMask(String("0"));
    EXPECT_FALSE(press(0x41, u'a'));
    EXPECT_TRUE(press(0x31, u'1'));
    EXPECT_EQ(text(), "1");
    // Enter inserts a break only when the mask takes line feeds, but is swallowed either way.
    EXPECT_TRUE(press(13, 13));
    EXPECT_EQ(text(), "1");
}

TEST_F(EditNodeTest, TypingMovesTheCaretAndPostsEachEdit)
{
    type(u"ab");
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(take(), (std::vector<std::string>{"68:edit", "68:edit"}));
    EXPECT_EQ(caret(), Caret(0, 1));
    // The cursor stands at the caret's right edge: after two 8-wide glyphs.
    const f32 end = edit->getCursorPart()->getPosition().x;
    EXPECT_FLOAT_EQ(end, edit->getTextPart()->getCaretRect(0, 1).right);
    press(37);
    press(37);
    EXPECT_EQ(caret(), Caret(0, -1));
    EXPECT_FLOAT_EQ(edit->getCursorPart()->getPosition().x, edit->getTextPart()->getCaretRect(0, 0).left);
    EXPECT_LT(edit->getCursorPart()->getPosition().x, end - 15.0f);
    press(37); // nothing before the first line
    EXPECT_EQ(caret(), Caret(0, -1));
    type(u"x");
    EXPECT_EQ(text(), "xab");
    take();
    // Backspace at the very start does nothing and posts nothing; navigation posts nothing.
    press(36);
    EXPECT_TRUE(press(8));
    EXPECT_EQ(text(), "xab");
    EXPECT_TRUE(take().empty());
    // Delete after the last character posts without a change.
    press(35);
    EXPECT_EQ(caret(), Caret(0, 2));
    press(46);
    EXPECT_EQ(text(), "xab");
    EXPECT_EQ(take(), kEditChanged);
    press(8);
    EXPECT_EQ(text(), "xa");
    EXPECT_EQ(caret(), Caret(0, 1));

    // At the limit neither a letter nor Enter changes anything or posts.
    edit->setMaxTextLength(3);
    type(u"c");
    take();
    clock.now += 1000;
    type(u"d");
    EXPECT_TRUE(press(13, 13));
    EXPECT_EQ(text(), "xac");
    EXPECT_TRUE(take().empty());
    // Up on the first line and Down on the last are left to the control.
    EXPECT_FALSE(press(38));
    EXPECT_FALSE(press(40));
}

TEST_F(EditNodeTest, BreaksAndJoinsLines)
{
    type(u"ab");
    press(13, 13);
    EXPECT_EQ(caret(), Caret(1, -1));
    type(u"cd");
    EXPECT_EQ(text(), "ab\ncd");
    EXPECT_EQ(caret(), Caret(1, 1));
    // Up keeps the column, limited to the shorter line; Right at a line's end goes to the next.
    press(38);
    EXPECT_EQ(caret(), Caret(0, 1));
    press(39);
    EXPECT_EQ(caret(), Caret(1, -1));
    press(37); // and Left at a line's start back to the end of the previous
    EXPECT_EQ(caret(), Caret(0, 1));
    // Left off a later line's first character goes to the end of the previous line as well.
    press(40);
    press(36);
    press(39);
    EXPECT_EQ(caret(), Caret(1, 0));
    press(37);
    EXPECT_EQ(caret(), Caret(0, 1));
    press(40);
    EXPECT_EQ(caret(), Caret(1, 1));
    EXPECT_FLOAT_EQ(edit->getCursorPart()->getPosition().y, edit->getTextPart()->getLineY(1));

    // Backspace at the start of the second line joins it to the first, the caret at the join.
    press(36);
    press(8);
    EXPECT_EQ(text(), "abcd");
    EXPECT_EQ(caret(), Caret(0, 1));
    type(u"X");
    EXPECT_EQ(text(), "abXcd");

    // A text set from code puts the caret after its last character, on its last line.
    edit->setText(StringW(u"one\ntwo"));
    EXPECT_EQ(caret(), Caret(1, 2));
    clock.now += 1000;
    press(46);
    type(u"s");
    EXPECT_EQ(text(), "one\ntwos");
}

TEST_F(EditNodeTest, FollowsTheCaretThroughWordWrappedLines)
{
    // 40 wide: "aaaa " fills the first line, the next word wraps.
    TextNode* part = edit->getTextPart();
    part->setBounds(Vector3(40.0f, 40.0f, 0.0f));
    part->setWordWrap(true);
    type(u"aaaa b");
    ASSERT_EQ(part->getLines().getSize(), 2u);
    EXPECT_EQ(caret(), Caret(1, 0));
    type(u"bb");
    EXPECT_EQ(caret(), Caret(1, 2));
    press(37);
    type(u"X"); // inserted where the caret stands, not shifted by the skipped space
    EXPECT_EQ(text(), "aaaa bbXb");
    EXPECT_EQ(caret(), Caret(1, 2));
    // Backspace at the wrapped line's start takes the space: the words join and the caret stays
    // after the last "a".
    press(36);
    press(8);
    EXPECT_EQ(text(), "aaaabbXb");
    EXPECT_EQ(caret(), Caret(0, 3));
    // A re-break from outside leaves the caret past the lines: keys clamp it first.
    type(u" c");
    part->setWordWrap(false);
    press(35);
    EXPECT_EQ(caret().first, 0);
    type(u"!");
    EXPECT_EQ(text(), "aaaa cbbXb!");
}

TEST_F(EditNodeTest, IgnoresKeysForTheInputDelayAfterSetText)
{
    clock.now = 50000;
    edit->setText(StringW(u"hi"));
    clock.now += 100; // inclusive
    EXPECT_TRUE(press(0x41, u'a'));
    EXPECT_EQ(text(), "hi");
    EXPECT_TRUE(press(36)); // navigation too
    EXPECT_EQ(caret(), Caret(0, 1));
    clock.now += 1;
    type(u"a");
    type(u"b"); // the delay counts from setText, not from the last key
    EXPECT_EQ(text(), "hiab");
}

TEST_F(EditNodeTest, PointerPlacesTheCaretAndTheCursorFollowsTheFocus)
{
    type(u"abc");
    EXPECT_TRUE(edit->getCursorPart()->isVisible()); // the scene's default focus
    edit->setFocused(false);
    EXPECT_FALSE(edit->getCursorPart()->isVisible());
    refresh();
    // Through the edit box's place in the scene into the text part's space.
    s32 line = 0, column = 0;
    edit->getTextPart()->getCharPosAt(Vector2(5.0f, 5.0f), line, column);
    RefPtr<CEvent> down(new CMouseLeftDownEvent(105, 105, 0));
    EXPECT_TRUE(edit->onEvent(down.get()));
    EXPECT_EQ(caret(), Caret(line, column));
    EXPECT_TRUE(edit->isFocused());
    EXPECT_TRUE(edit->getCursorPart()->isVisible());
}

TEST_F(EditNodeTest, SceneFileKeys)
{
    RefPtr<CPropertySet> empty(new CPropertySet());
    edit->setText(StringW());
    edit->saveProperties(empty.get());
    EXPECT_LT(empty->indexOf("MaxTextLength"), 0);
    EXPECT_LT(empty->indexOf("Text"), 0);
    EXPECT_LT(empty->indexOf("InputMask"), 0);

    edit->setText(StringW(u"name"));
    edit->setMaxTextLength(64);
    edit->setInputMask(String("AS"));
    RefPtr<CPropertySet> saved(new CPropertySet());
    edit->saveProperties(saved.get());
    RefPtr<EditNode> copy(new EditNode(ContentRef(), nullptr, nullptr));
    copy->loadProperties(saved.get());
    EXPECT_EQ(copy->getMaxTextLength(), 64);
    EXPECT_EQ(copy->getText(), StringW(u"name"));
    EXPECT_EQ(copy->getMaskFlags(), EditNode::kMaskLetters | EditNode::kMaskBlanks);
    // Through the property table by name.
    copy->setPropertyByName(String("InputMask"), makeStringValue(String("0")));
    EXPECT_EQ(copy->getMaskFlags(), EditNode::kMaskDigits);
}
