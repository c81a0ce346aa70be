// The main menu's scene file: the nodes and states the menu looks for, where it looks for them, and
// button templates and texts that the menu's template collection and the dictionary hold.
#include "AssetTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Reads a scene node's name: the Value of the first entry under its Properties child whose Name
// attribute is "Name"; an empty string when there is no Properties child or no such entry.
std::string nameOf(const XmlElement& node)
{
    if (const XmlElement* properties = node.child("Properties"))
        for (const XmlElement& p : properties->children)
            if (p.attr("Name") == "Name")
                return p.attr("Value");
    return std::string();
}

// The same lookup for any property name, with the first match winning; an absent property reads as
// an empty string.
std::string propertyOf(const XmlElement& node, const std::string& name)
{
    if (const XmlElement* properties = node.child("Properties"))
        for (const XmlElement& p : properties->children)
            if (p.attr("Name") == name)
                return p.attr("Value");
    return std::string();
}

// The direct child node of that name, or null.
const XmlElement* directNode(const XmlElement& parent, const std::string& name)
{
    // Searches only the parent's direct children, and only the SceneNode elements among them, so a
    // node nested one level deeper is not found.
    for (const XmlElement& c : parent.children)
        if (c.name == "SceneNode" && nameOf(c) == name)
            return &c;
    return nullptr;
}

// The first node of that name anywhere below, or null.
const XmlElement* anyNode(const XmlElement& root, const std::string& name)
{
    const XmlElement* found = nullptr;
    // The visitor skips the root itself and keeps the first match in visit order; later matches
    // leave found unchanged.
    root.visit([&](const XmlElement& e, const XmlElement*) {
        if (!found && &e != &root && e.name == "SceneNode" && nameOf(e) == name)
            found = &e;
    });
    return found;
}

bool hasState(const XmlElement& node, const std::string& state)
{
    // Only states listed under the node's own States child count.
    if (const XmlElement* states = node.child("States"))
        for (const XmlElement& s : states->children)
            if (s.attr("Name") == state)
                return true;
    return false;
}
} // namespace

TEST(MainMenuSceneFile, HoldsTheNodesAndStatesTheMenuLooksFor)
{
    const XmlElement menu = readKitXml("scenes/MainMenuScene.qscn");
    EXPECT_EQ(menu.attr("Type"), "GMainMenuScene");
    const XmlElement* backdrop = directNode(menu, "BgScene");
    ASSERT_TRUE(backdrop);
    EXPECT_TRUE(hasState(*backdrop, "NavFromSlide") && hasState(*backdrop, "NavBackToSlide"));
    const XmlElement* parallax = directNode(*backdrop, "ParallaxBg");
    ASSERT_TRUE(parallax);
    EXPECT_EQ(parallax->attr("Type"), "GParallaxNode");
    const XmlElement* credits = directNode(*backdrop, "FinalCredits");
    ASSERT_TRUE(credits);
    EXPECT_TRUE(hasState(*credits, "Appear") && hasState(*credits, "Disappear"));
    const XmlElement* lines = anyNode(*credits, "Credits");
    ASSERT_TRUE(lines);
    EXPECT_TRUE(hasState(*lines, "Scrolling"));
    EXPECT_EQ(propertyOf(*lines, "BubbleAnimStateEvents"), "true");

    const XmlElement* bubble = directNode(menu, "Scene_bubl");
    ASSERT_TRUE(bubble);
    const XmlElement* welcome = directNode(*bubble, "WelcomeText");
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->attr("Type"), "TextNode");

    const XmlElement* buttons = directNode(menu, "Buttons");
    ASSERT_TRUE(buttons);
    std::map<std::string, std::string> texts;
    // Dictionary texts are keyed by each entry's n attribute; a repeated key keeps the last text.
    for (const XmlElement& s : readKitXml("strings/Dictionary.xml").children)
        texts[s.attr("n")] = s.text;
    const XmlElement templates = readKitXml("scenes/TemplateCollection_menu.qscn");
    for (const char* name : {"NewGameButton", "ChangePlayerButton", "OptionsButton", "AchievementsButton", "QuitButton"})
    {
        const XmlElement* button = anyNode(menu, name);
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->attr("Type"), "ButtonNode") << name;
        // A button without a TemplateName reads as an empty name, which can then match only an
        // unnamed node of the template collection.
        EXPECT_TRUE(directNode(templates, propertyOf(*button, "TemplateName"))) << name;
        const std::string caption = propertyOf(*button, "Text");
        // A caption wraps its key in one character on each side, as %Yes% wraps Yes; the size
        // check guards the substr below, which drops the first and last character. A key missing
        // from the dictionary reads as an empty text through operator[] and fails the check.
        ASSERT_GE(caption.size(), 3u) << name;
        EXPECT_FALSE(texts[caption.substr(1, caption.size() - 2)].empty()) << name << " shows " << caption;
    }
}
