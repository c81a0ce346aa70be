// Buttons, check boxes and back buttons through the control protocol in a scene: template parts,
// clicks, the check box's states and value-changed event, and going back from the current scene.
#include "engine/nodes/BackButtonNode.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/CheckBoxNode.h"
#include "engine/nodes/NineGridSpriteNode.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "NodeWorld.h"
#include "tests/engine/scene/NodeTestSupport.h"

#include "engine/property/PropertySet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class ButtonNodeTest : public ControlWorld
{
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        // A 40 x 20 look: a frame that takes the hits, a caption and an image.
        BaseNode* look = addTemplate("Look");
        look->setBounds(Vector3(40.0f, 20.0f, 0.0f));
        add<NineGridSpriteNode>(look, "Frame", Vector3(), Vector3(40.0f, 20.0f, 0.0f));
        add<TextNode>(look, "Text");
        add<SpriteNode>(look, "Image");
    }

    template <class T> T* addControl(const char* name, f32 x, f32 y)
    {
        T* control = add<T>(scene, name, Vector3(x, y, 0.0f), Vector3(40.0f, 20.0f, 0.0f));
        control->setTemplateName(NameId("Look"));
        return control;
    }

    std::string stateOf(const BaseNode* node) const
    {
        CNodeState* state = node->getCurrentState();
        return state ? std::string(state->getName().getName().c_str()) : std::string("none");
    }
};
} // namespace

TEST_F(ButtonNodeTest, HandsItsCaptionAndImageToTheTemplateParts)
{
    ButtonNode* button = addControl<ButtonNode>("ok", 10, 10);
    button->setText(StringW(u"Okay"));
    RefPtr<CImageTexture> page = makePage(8, 8);
    RefPtr<CAtlasTexture> frame = makeFrame(page.get(), Rectf(0, 0, 1, 1));
    button->setImage(frame.get());
    EXPECT_EQ(button->getTextChild(), nullptr); // not in a scene yet
    show();
    EXPECT_EQ(textOf(button->getTextChild()), "Okay");
    ASSERT_NE(button->getImageChild(), nullptr);
    EXPECT_EQ(button->getImageChild()->getAtlasTexture(), frame.get());

    // Instantiated again, the old parts are let go: the template root and the button hold the new.
    button->instantiateTemplate();
    button->instantiateTemplate();
    EXPECT_EQ(button->getTextChild()->getRefCount(), 2);
    EXPECT_EQ(button->getImageChild()->getRefCount(), 2);

    clickAt(20, 15);
    EXPECT_EQ(take(), (std::vector<std::string>{"65:ok", "67:ok"}));

    RefPtr<CPropertySet> saved(new CPropertySet());
    button->saveProperties(saved.get());
    EXPECT_EQ(String(saved->getText("Text").c_str()), String("Okay"));
    EXPECT_TRUE(saved->hasValue("Image"));
}

TEST_F(ButtonNodeTest, PartsOfAnotherClassAreNotBound)
{
    BaseNode* odd = addTemplate("Odd");
    add<SpriteNode>(odd, "Text");
    add<TextNode>(odd, "Image");
    ButtonNode* button = add<ButtonNode>(scene, "odd");
    button->setTemplateName(NameId("Odd"));
    show();
    EXPECT_EQ(button->getTextChild(), nullptr);
    EXPECT_EQ(button->getImageChild(), nullptr);
}

TEST_F(ButtonNodeTest, CheckBoxTogglesOnAcceptedClicksOnly)
{
    CheckBoxNode* box = addControl<CheckBoxNode>("check", 10, 10);
    EXPECT_TRUE(box->getFocusOnHover());
    // A "Press" state that runs for 100 ms keeps the first click pending.
    BaseNode* frame = collection->findChild(NameId("Frame"));
    giveState(frame, makeState("Press", {100}));
    show();

    ASSERT_TRUE(box->click());
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(box->click()); // refused while the first one's press runs
    EXPECT_TRUE(box->isChecked());
    flush();
    EXPECT_EQ(take(), (std::vector<std::string>{"65:check", "68:check"}));

    scene->getScheduler()->update(100);
    flush();
    EXPECT_EQ(take(), (std::vector<std::string>{"67:check"}));
    clickAt(20, 15);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(take(), (std::vector<std::string>{"65:check", "68:check"}));

    box->setChecked(true);
    flush();
    EXPECT_TRUE(take().empty());
}

TEST_F(ButtonNodeTest, CheckBoxPlaysItsStatesWithFallbacks)
{
    BaseNode* look = addTemplate("CheckLook");
    BaseNode* mark = add<BaseNode>(look, "Mark");
    giveState(mark, makeState("NormalCheck", {1000}));
    giveState(mark, makeState("Normal", {1000}));
    CheckBoxNode* box = add<CheckBoxNode>(scene, "check");
    box->setTemplateName(NameId("CheckLook"));
    show();
    BaseNode* shown = box->getTemplateRoot()->findChild(NameId("Mark"), 1);
    ASSERT_NE(shown, nullptr);

    box->setChecked(true);
    EXPECT_EQ(stateOf(shown), "NormalCheck");
    box->setFocused(true);
    box->setHovered(true);
    EXPECT_EQ(stateOf(shown), "NormalCheck"); // FocusCheckHover through NormalCheckHover
    box->setEnabled(false);
    EXPECT_EQ(stateOf(shown), "NormalCheck");
    box->setChecked(false);
    EXPECT_EQ(stateOf(shown), "Normal"); // FocusDisable through NormalDisable

    EXPECT_EQ(CheckBoxNode::fallbackState(NameId("FocusCheckHover")), NameId("NormalCheckHover"));
    EXPECT_EQ(CheckBoxNode::fallbackState(NameId("FocusCheckKillHover")), NameId("FocusCheck"));
    EXPECT_EQ(CheckBoxNode::fallbackState(NameId("FocusDisable")), NameId("NormalDisable"));
    EXPECT_EQ(CheckBoxNode::fallbackState(NameId("Other")), NameId());

    RefPtr<CPropertySet> saved(new CPropertySet());
    box->setChecked(true);
    box->saveProperties(saved.get());
    RefPtr<CheckBoxNode> loaded(new CheckBoxNode(ContentRef(), nullptr, nullptr));
    loaded->loadProperties(saved.get());
    EXPECT_TRUE(loaded->isChecked());
}

TEST_F(ButtonNodeTest, BackButtonTakesTheCurrentSceneBack)
{
    BackButtonNode* back = addControl<BackButtonNode>("back", 10, 10);
    show();
    LoggingScene* top = new LoggingScene("top", &log);
    ASSERT_TRUE(scene->pushScene(top, false));
    top->drop();
    flush();
    EXPECT_EQ(manager->getActiveScene(), top);
    take();

    // The button lies in the scene below; it acts on the scene on top.
    ASSERT_TRUE(back->click());
    flush();
    EXPECT_EQ(manager->getActiveScene(), scene);
    flush();
    std::vector<std::string> seen = take();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "67:back"), seen.end()); // the event travels on
}
