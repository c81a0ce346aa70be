// The building information panel: binding its parts under "BuildingInfo", the header and message
// block, the flow of the resource lines with the spacer's snapping, and the Guests line's place.
#include "game/nodes/BuildingInfoNode.h"

#include "tests/engine/nodes/NodeWorld.h"

#include "engine/nodes/TextNode.h"

#include <gtest/gtest.h>

namespace
{
const char* const kLines[5] = {"Gold", "Materials", "Food", "Crystal", "Guests"};

// A 200 x 100 panel with a 10-pixel font (letters 8 wide), icons 16 x 20 and arrows 6 x 8.
struct Panel
{
    DictionaryScope dictionary;
    RefPtr<TestFont> font{new TestFont()};
    RefPtr<GBuildingInfoNode> node{new GBuildingInfoNode(ContentRef(), nullptr, nullptr)};
    BaseNode* container = addNode<BaseNode>(node.get(), "BuildingInfo");
    TextNode* header = text("HeaderText");
    TextNode* message = text("MessageText");

    explicit Panel(f32 spacerWidth = 20, bool icons = true)
    {
        node->setBounds(Vector3(200, 100, 0));
        for (const char* line : kLines)
        {
            text((std::string(line) + "Text").c_str());
            if (icons)
                addNode<BaseNode>(container, (std::string(line) + "Icon").c_str(), Vector3(),
                                  Vector3(16, 20, 0));
            addNode<BaseNode>(container, (std::string(line) + "Arrow").c_str(), Vector3(), Vector3(6, 8, 0));
        }
        addNode<BaseNode>(container, "Spacer", Vector3(), Vector3(spacerWidth, 4, 0));
        node->postLoad();
        node->clearTexts();
        node->setAllVisible(false);
    }

    TextNode* text(const char* name)
    {
        TextNode* t = addNode<TextNode>(container, name, Vector3(), Vector3(200, 100, 0));
        t->setFont(font.get());
        return t;
    }

    BaseNode* part(const char* line, const char* suffix) const
    {
        return container->findChild(NameId((std::string(line) + suffix).c_str()), 1);
    }

    void showLine(const char* line, const char16_t* value, bool arrow = false)
    {
        node->setLineVisible(NameId(line), true);
        node->setLineText(NameId(line), StringW(value));
        node->setLineArrow(NameId(line), arrow);
    }
};
} // namespace

TEST(BuildingInfoNodeTest, BindsThePartsAndTheSpacer)
{
    Panel panel;
    EXPECT_EQ(panel.node->getHeaderNode(), panel.header);
    EXPECT_EQ(panel.node->getMessageNode(), panel.message);
    EXPECT_EQ(panel.node->getSnapStep(), 4);
    EXPECT_FLOAT_EQ(panel.node->getSpacerHeight(), 4.0f);
    EXPECT_FALSE(panel.container->findChild(NameId("Spacer"), 1)->isVisible());
    for (const BuildingInfoLine& line : panel.node->getLines())
        EXPECT_TRUE(line.textNode && line.iconNode && line.arrowNode) << line.name.getName().c_str();

    // A spacer narrower than 5 still snaps, to whole pixels.
    Panel narrow(4);
    EXPECT_EQ(narrow.node->getSnapStep(), 1);
    narrow.showLine("Gold", u"aaa");
    narrow.showLine("Food", u"aa");
    narrow.node->updateLayout();
    EXPECT_FLOAT_EQ(narrow.part("Food", "Icon")->getPosition().x, 44.0f); // 16 + 24 + 4
}

TEST(BuildingInfoNodeTest, HeaderAndMessageWithoutLines)
{
    struct Case
    {
        const char16_t* header;
        const char16_t* message;
        bool headerShown, messageShown;
        f32 headerY, messageY;
        bool headerWraps;
    };
    const Case cases[] = {
        {u"aa", u"bbbb", true, true, 40, 50, false},  // stacked as one block, centred in 100
        {u"aa", u"", true, false, 45, 0, true},       // the header alone, wrapped across the width
        {u"%Empty%", u"", false, false, 0, 0, false}, // a key expanding to nothing hides it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.headerY);
        Panel panel;
        panel.dictionary.set("Empty", u"");
        panel.node->setHeaderVisible(true);
        panel.node->setMessageVisible(true);
        panel.node->setHeaderText(StringW(c.header));
        panel.node->setMessageText(StringW(c.message));
        panel.node->updateLayout();
        EXPECT_FALSE(panel.node->isLayoutDirty());
        EXPECT_EQ(panel.header->isVisible(), c.headerShown);
        EXPECT_EQ(panel.message->isVisible(), c.messageShown);
        if (!c.headerShown)
            continue;
        EXPECT_EQ(panel.header->getPosition(), Vector3(0, c.headerY, 0));
        EXPECT_EQ(panel.header->getBounds(), Vector3(200, 10, 100));
        EXPECT_EQ(panel.header->getWordWrap(), c.headerWraps);
        EXPECT_EQ(panel.header->getTextHAlign(), 2);
        if (c.messageShown)
        {
            EXPECT_EQ(panel.message->getPosition(), Vector3(0, c.messageY, 0));
            EXPECT_TRUE(panel.message->getWordWrap());
        }
    }
}

TEST(BuildingInfoNodeTest, LinesFlowInRowsSnappedToTheSpacerStep)
{
    Panel panel;
    panel.part("Gold", "Icon")->setBounds(Vector3(17.5f, 20, 0));
    panel.showLine("Gold", u"aaaaa");         // 17.5 + 40 = 57.5, then + 20 and snapped: 76.5
    panel.showLine("Food", u"aaaaaaa", true); // 16 + 56 + 6 = 78: ends at 154.5, fits in 200
    panel.showLine("Crystal", u"aa");         // from 174.5 + 16 + 16 it does not fit: a new row
    panel.node->setHeaderVisible(true);
    panel.node->setHeaderText(StringW(u"hh"));
    panel.node->updateLayout();

    EXPECT_EQ(panel.header->getPosition(), Vector3(0, 0, 0));
    // Rows start below the header and its spacer; icons centred on the text line.
    EXPECT_EQ(panel.part("Gold", "Icon")->getPosition(), Vector3(0, 14 - 5, 0.01f));
    EXPECT_EQ(panel.part("Gold", "Text")->getPosition(), Vector3(17.5f, 14, 0.01f));
    EXPECT_EQ(panel.part("Food", "Icon")->getPosition(), Vector3(76.5f, 9, 0.01f));
    EXPECT_EQ(panel.part("Food", "Text")->getPosition(), Vector3(92.5f, 14, 0.01f));
    EXPECT_EQ(panel.part("Food", "Arrow")->getPosition(), Vector3(148.5f, 15, 0.01f));
    EXPECT_TRUE(panel.part("Food", "Arrow")->isVisible());
    EXPECT_FALSE(panel.part("Gold", "Arrow")->isVisible());
    // Lines joining a row keep its depth; the next row starts below its tallest part and the
    // spacer, at the depth the row began with.
    EXPECT_EQ(panel.part("Crystal", "Icon")->getPosition(), Vector3(0, 38 - 5, 0.01f));
    EXPECT_EQ(panel.part("Crystal", "Text")->getPosition(), Vector3(16, 38, 0.01f));
    // Hidden lines keep their nodes hidden.
    EXPECT_FALSE(panel.part("Materials", "Text")->isVisible());
    EXPECT_FALSE(panel.part("Materials", "Icon")->isVisible());
}

TEST(BuildingInfoNodeTest, AMessageWiderThanThePanelWrapsInsideItAndTheLinesFollowBelow)
{
    struct Case
    {
        const char16_t* message;
        bool wraps;
        f32 messageHeight;
        Vector3 goldIcon; // where the line after the message goes
    };
    const Case cases[] = {
        {u"bbbb", false, 10, Vector3(52, -5, 0.01f)},                                // 32 + 20: on its row
        {u"aaaa bbbb cccc dddd eeee ffff gggg hhhh", true, 20, Vector3(0, 24 - 5, 0.01f)}, // 284 wide
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.wraps);
        Panel panel;
        panel.node->setMessageVisible(true);
        panel.node->setMessageText(StringW(c.message));
        panel.showLine("Gold", u"aa");
        panel.node->updateLayout();
        EXPECT_EQ(panel.message->getWordWrap(), c.wraps);
        // Within the panel's 200 less the spacer's 20.
        EXPECT_LE(panel.message->getTextWidth(), 180.0f);
        EXPECT_LE(panel.message->getBounds().x, 180.0f);
        EXPECT_FLOAT_EQ(panel.message->getTextHeight(), c.messageHeight);
        EXPECT_EQ(panel.message->getPosition(), Vector3(0, 0, 0));
        EXPECT_EQ(panel.part("Gold", "Icon")->getPosition(), c.goldIcon);
    }
}

TEST(BuildingInfoNodeTest, ALineExactlyFillingTheRowStartsANewOne)
{
    Panel panel;
    panel.showLine("Gold", u"aa");                // ends at 16 + 16 = 32, snapped from 52 to 52
    panel.showLine("Food", u"aaaaaaaaaaaaaaaaa"); // 52 + 16 + 136 = 204 > 200: new row
    panel.node->setBounds(Vector3(204, 100, 0));
    panel.node->updateLayout();
    EXPECT_FLOAT_EQ(panel.part("Food", "Icon")->getPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(panel.part("Food", "Text")->getPosition().y, 24.0f);

    panel.node->setBounds(Vector3(204.5f, 100, 0));
    panel.node->setLineVisible(NameId("Gold"), true);
    panel.node->updateLayout();
    EXPECT_FLOAT_EQ(panel.part("Food", "Icon")->getPosition().x, 52.0f);
}

TEST(BuildingInfoNodeTest, GuestsLineFirstOrLastOthersInOrder)
{
    Panel panel;
    auto names = [&]
    {
        std::vector<std::string> out;
        for (const BuildingInfoLine& line : panel.node->getLines())
            out.push_back(line.name.getName().c_str());
        return out;
    };
    panel.node->setGuestsLineFirst(true);
    panel.node->setGuestsLineFirst(true);
    EXPECT_EQ(names(), (std::vector<std::string>{"Guests", "Gold", "Materials", "Food", "Crystal"}));
    panel.node->setGuestsLineFirst(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"Gold", "Materials", "Food", "Crystal", "Guests"}));
    panel.node->setGuestsLineFirst(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"Gold", "Materials", "Food", "Crystal", "Guests"}));
}

TEST(BuildingInfoNodeTest, ALineWithoutIconIsNotPlacedAndLayoutWaitsForAChange)
{
    Panel panel(20, false);
    panel.showLine("Gold", u"aa");
    BaseNode* text = panel.part("Gold", "Text");
    text->setPosition(Vector3(7, 7, 0));
    panel.node->updateLayout();
    EXPECT_EQ(text->getPosition(), Vector3(7, 7, 0));
    EXPECT_TRUE(text->isVisible());

    // Nothing happens again until a setter marks the panel, and a draw lays it out.
    text->setPosition(Vector3(1, 1, 0));
    panel.node->updateLayout();
    EXPECT_EQ(text->getBounds(), Vector3(16, 10, 100));
    panel.node->setLineText(NameId("Gold"), StringW(u"aaa"));
    EXPECT_TRUE(panel.node->isLayoutDirty());
    Array<RenderEntry> list;
    panel.node->collectRenderables(list);
    EXPECT_FALSE(panel.node->isLayoutDirty());
    EXPECT_EQ(text->getBounds(), Vector3(24, 10, 100));

    // A copy takes the spacer and the lines without their nodes.
    RefPtr<BaseNode> copy(panel.node->clone(nullptr, nullptr));
    auto* cloned = nodeCast<GBuildingInfoNode>(copy.get());
    ASSERT_TRUE(cloned);
    EXPECT_EQ(cloned->getSnapStep(), 4);
    EXPECT_EQ(cloned->getLines()[0].text, StringW(u"aaa"));
}
