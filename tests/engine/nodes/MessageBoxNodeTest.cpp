// Message boxes shown over a scene through the scene manager's real hooks: the template's texts and
// buttons, a press reaching the scene below as its result, and a box that leaves any other way.
#include "engine/nodes/MessageBoxNode.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/NineGridSpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "NodeWorld.h"

#include <gtest/gtest.h>

namespace
{
class MessageBoxNodeTest : public ControlWorld
{
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        BaseNode* look = addTemplate("ButtonLook");
        look->setBounds(Vector3(80.0f, 30.0f, 0.0f));
        add<NineGridSpriteNode>(look, "Frame", Vector3(), Vector3(80.0f, 30.0f, 0.0f));
        add<TextNode>(look, "Text");
    }

    // A 200 x 100 box: a title, a body and buttons 80 wide in a row at y 60, named as given.
    void addBox(const char* name, std::initializer_list<const char*> buttonNames)
    {
        BaseNode* box = addTemplate(name);
        box->setBounds(Vector3(200.0f, 100.0f, 0.0f));
        add<TextNode>(box, "TitleText");
        add<TextNode>(box, "BodyText");
        f32 x = 10.0f;
        for (const char* buttonName : buttonNames)
        {
            add<ButtonNode>(box, buttonName, Vector3(x, 60.0f, 0.0f), Vector3(80.0f, 30.0f, 0.0f))
                ->setTemplateName(NameId("ButtonLook"));
            x += 90.0f;
        }
    }

    MessageBoxNode* showBox(const char* templateName, std::initializer_list<const char16_t*> texts)
    {
        Array<StringW> buttonTexts;
        for (const char16_t* text : texts)
            buttonTexts.append(StringW(text));
        SceneNode* box = scene->showMessageBox(NameId(templateName), buttonTexts, StringW(u"%Warning%"),
                                               StringW(u"Sure?"));
        flush();
        return nodeCast<MessageBoxNode>(box);
    }
};
} // namespace

TEST_F(MessageBoxNodeTest, APressedButtonReachesTheSceneBelowAsTheResult)
{
    addBox("MessageBox2Buttons", {"Button", "Button"});
    show();
    MessageBoxNode* box = showBox("MessageBox2Buttons", {u"Yes", u"No"});
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(manager->getActiveScene(), box);
    EXPECT_EQ(box->getPosition(), Vector3(300.0f, 250.0f, 0.0f));
    EXPECT_EQ(textOf(box->getTitleText()), "%Warning%");
    EXPECT_EQ(textOf(box->getBodyText()), "Sure?");
    ASSERT_EQ(box->getButtons().getSize(), 2u);
    EXPECT_EQ(textOf(box->getButtons()[1]->getTextChild()), "No");
    EXPECT_EQ(box->getResult(), -1);

    clickAt(450, 320); // the second button
    flush();
    EXPECT_EQ(manager->getActiveScene(), scene);
    std::vector<std::string> seen = take();
    EXPECT_EQ(seen.back(), "scene:48:1");
}

TEST_F(MessageBoxNodeTest, ABoxLeftWithoutAPressReportsCancel)
{
    addBox("MessageBox1Button", {"Button"});
    show();
    MessageBoxNode* box = showBox("MessageBox1Button", {u"%OkBtn%"});
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->goBack(0));
    flush();
    EXPECT_EQ(take().back(), "scene:48:-1");
}

TEST_F(MessageBoxNodeTest, OnlyButtonsNamedButtonBelongToTheBox)
{
    addBox("Three", {"Button", "Other", "Button"});
    show();
    MessageBoxNode* box = showBox("Three", {u"first"});
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->getButtons().getSize(), 2u);
    EXPECT_EQ(textOf(box->getButtons()[0]->getTextChild()), "first");
    EXPECT_EQ(textOf(box->getButtons()[1]->getTextChild()), ""); // fewer texts than buttons

    // Instantiated again, the parts are bound anew in the template's order.
    box->instantiateTemplate();
    ASSERT_EQ(box->getButtons().getSize(), 2u);
    EXPECT_EQ(box->getButtons()[0]->getRefCount(), 2);

    clickAt(450, 320); // "Other"
    flush();
    EXPECT_EQ(manager->getActiveScene(), box);
    clickAt(530, 320); // the second "Button"
    flush();
    EXPECT_EQ(take().back(), "scene:48:1");
}

TEST_F(MessageBoxNodeTest, NoBoxWithoutItsTemplate)
{
    show();
    EXPECT_EQ(showBox("Missing", {u"Ok"}), nullptr);
    EXPECT_EQ(manager->getActiveScene(), scene);
}
