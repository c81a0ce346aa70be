// The kit's scene files load through the content manager with the engine's and the game's node
// classes, and its message-box templates work as the game uses them: shown over a scene through the
// scene manager's hooks, filled from the kit's dictionary in the kit's fonts, and closed by a click
// on one of their buttons, whose index reaches the scene below. Every control of a scene lies below
// controls only, so that the pointer and the keys reach it.
#include "tests/assets/KitScenes.h"
#include "tests/engine/scene/FocusWalk.h"
#include "tests/support/GameRun.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/TextDictionary.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/Font.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/MessageBoxNode.h"
#include "engine/nodes/NineGridSpriteNode.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeState.h"
#include "game/nodes/GameTypeIds.h"
#include "game/shell/DebugStatsScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{
// Walks a scene file's elements beside the nodes made from them: every element became a node of its
// class, and every picture and font it names was found.
void expectNodesOf(const std::string& file, const XmlElement& element, const BaseNode* node)
{
    const std::string type = element.attr("Type");
    const std::string where = file + ": " + type + " " + propertyOf(element, "Name");
    EXPECT_EQ(std::string(String(node->getTypeName().c_str()).c_str()), type) << where;
    if (!propertyOf(element, "AtlasTexture").empty())
    {
        if (const SpriteNode* sprite = nodeCast<SpriteNode>(node))
        {
            EXPECT_TRUE(sprite->getAtlasTexture()) << where;
        }
        if (const NineGridSpriteNode* grid = nodeCast<NineGridSpriteNode>(node))
        {
            EXPECT_TRUE(grid->getAtlasTexture()) << where;
        }
    }
    if (const TextNode* text = nodeCast<TextNode>(node); text && !propertyOf(element, "Font").empty())
    {
        EXPECT_TRUE(text->getFont()) << where;
    }
    std::vector<const XmlElement*> elements;
    for (const XmlElement& child : element.children)
        if (child.name == "SceneNode")
            elements.push_back(&child);
    // A node may make children of its own (a list its items): each element is matched, in order, with
    // the next child of its class and name.
    const auto& children = node->getChildren();
    u32 next = 0;
    for (const XmlElement* child : elements)
    {
        const NameId name(propertyOf(*child, "Name").c_str());
        while (next < children.getSize() &&
               !(String(children[next]->getTypeName().c_str()) == String(child->attr("Type").c_str()) &&
                 children[next]->getName() == name))
            ++next;
        ASSERT_LT(next, children.getSize()) << where << " lacks its child " << child->attr("Type") << " "
                                            << propertyOf(*child, "Name");
        expectNodesOf(file, *child, children[next++]);
    }
}

// The controls below node whose way down from the scene passes a node that is not a control: input
// never reaches them, as only controls pass the pointer and the keys on to their children. The
// parallax backdrop is a control that follows the cursor's position and takes no input.
void collectCutOffControls(const BaseNode* node, bool reachable, const std::string& path,
                           std::vector<std::string>& cutOff)
{
    static const StringW parallax(u"GParallaxNode");
    for (const BaseNode* child : node->getChildren())
    {
        const bool control = nodeCast<ControlNode>(child) != nullptr;
        const std::string where = path + "/" + child->getName().getName().c_str();
        if (control && !reachable && child->getTypeName() != parallax)
            cutOff.push_back(where);
        collectCutOffControls(child, reachable && control, where, cutOff);
    }
}

double number(const std::string& list, size_t index)
{
    std::vector<double> values;
    std::string rest = list;
    for (size_t at = 0; values.size() <= index && !rest.empty(); rest = at == std::string::npos ? "" : rest.substr(at + 1))
    {
        at = rest.find(';');
        values.push_back(std::stod(rest.substr(0, at)));
    }
    return index < values.size() ? values[index] : 0.0;
}

// Each "Dim" below element, with its rectangle in the coordinates of the 1024 x 768 screen, where the
// element's own corner lies at origin.
void collectDims(const XmlElement& element, double originX, double originY,
                 std::vector<std::pair<std::string, std::vector<double>>>& dims)
{
    for (const XmlElement& child : element.children)
    {
        if (child.name != "SceneNode")
            continue;
        const std::string position = propertyOf(child, "Position");
        const double x = originX + (position.empty() ? 0.0 : number(position, 0));
        const double y = originY + (position.empty() ? 0.0 : number(position, 1));
        if (propertyOf(child, "Name") == "Dim")
        {
            const std::string bounds = propertyOf(child, "Bounds");
            dims.push_back({propertyOf(element, "Name"), {x, y, x + number(bounds, 0), y + number(bounds, 1)}});
        }
        collectDims(child, x, y, dims);
    }
}

std::string shown(const TextNode* text)
{
    return text ? std::string(String(text->getShownText().c_str()).c_str()) : std::string("unbound");
}

// A rectangle of the play screen's upper panel, in the panel's coordinates.
struct Box
{
    std::string what;
    double left, top, right, bottom;
};

std::vector<double> numbersOf(std::string list)
{
    std::replace(list.begin(), list.end(), ',', ';');
    std::vector<double> values;
    for (size_t i = 0; !list.empty() && i <= size_t(std::count(list.begin(), list.end(), ';')); ++i)
        values.push_back(number(list, i));
    return values;
}

const XmlElement* elementNamed(const XmlElement& parent, const std::string& name)
{
    for (const XmlElement& child : parent.children)
        if (child.name == "SceneNode" && propertyOf(child, "Name") == name)
            return &child;
    return nullptr;
}

// The first node of the document with that name, at any depth.
const XmlElement* nodeNamed(const XmlElement& document, const std::string& name)
{
    const XmlElement* found = nullptr;
    document.visit([&](const XmlElement& e, const XmlElement*) {
        if (!found && e.name == "SceneNode" && propertyOf(e, "Name") == name)
            found = &e;
    });
    return found;
}

std::vector<double> positionOf(const XmlElement* element)
{
    std::vector<double> at = element ? numbersOf(propertyOf(*element, "Position")) : std::vector<double>();
    at.resize(3, 0.0);
    return at;
}

// Where the picture of a sprite element placed at (x, y) lands: its atlas frame without the margins
// the atlas trimmed off, at the sprite's scale.
Box pictureOf(const XmlElement* sprite, double x, double y)
{
    if (!sprite)
        return {"missing", 0, 0, 0, 0};
    const std::string frame = "scenes/" + propertyOf(*sprite, "AtlasTexture");
    std::vector<double> scale = numbersOf(propertyOf(*sprite, "Scale"));
    scale.resize(2, 1.0);
    const std::vector<double> at = positionOf(sprite);
    for (const char* atlas : {"atlases/Common.xml", "atlases/GameMenu.xml"})
        for (const XmlElement& t : readKitXml(atlas).children)
            if (t.name == "t" && t.attr("n") == frame)
            {
                const std::vector<double> r = numbersOf(t.attr("r"));
                std::vector<double> trimmed = numbersOf(t.attr("b"));
                trimmed.resize(2, 0.0);
                const double left = x + at[0] + trimmed[0] * scale[0];
                const double top = y + at[1] + trimmed[1] * scale[1];
                return {frame, left, top, left + (r[2] - r[0]) * scale[0], top + (r[3] - r[1]) * scale[1]};
            }
    return {"no frame " + frame, 0, 0, 0, 0};
}

// The ink of a text node placed at (x, y) showing the text.
Box inkOf(TextNode* text, const std::string& shownText, double x, double y)
{
    if (!text)
        return {"missing text", 0, 0, 0, 0};
    text->setText(wideText(shownText));
    const double left = x + text->getPosition().x + text->getLineX(0);
    const double top = y + text->getPosition().y + text->getLineY(0);
    return {shownText, left, top, left + text->getTextWidth(), top + text->getTextHeight()};
}

bool overlap(const Box& a, const Box& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
} // namespace

TEST(KitScenes, SceneFilesLoadWithEveryNodeTheyName)
{
    KitSceneWorld kit;
    ASSERT_TRUE(kit.mounted);
    for (const std::string& file : kitFiles())
    {
        if (file.size() < 5 || file.compare(file.size() - 5, 5, ".qscn") != 0)
            continue;
        // The root of these two is a scene class of the game shell's own.
        if (file == "scenes/LogosScene.qscn" || file == "scenes/IntroScene.qscn")
            continue;
        RefPtr<BaseNode> root = kit.loadScene(file);
        ASSERT_TRUE(root) << file;
        expectNodesOf(file, readKitXml(file), root.get());
    }
}

TEST(KitScenes, EveryControlOfASceneIsReachedByInput)
{
    KitSceneWorld kit;
    ASSERT_TRUE(kit.mounted);
    for (const std::string& file : kitFiles())
    {
        if (file.size() < 5 || file.compare(file.size() - 5, 5, ".qscn") != 0 ||
            file.find("TemplateCollection") != std::string::npos || file == "scenes/LogosScene.qscn" ||
            file == "scenes/IntroScene.qscn")
            continue;
        RefPtr<BaseNode> root = kit.loadScene(file);
        ASSERT_TRUE(root) << file;
        // A level's template collection is never on screen: its templates are cloned into controls.
        if (root->isKindOf(TemplateCollectionNode::TypeId))
            continue;
        std::vector<std::string> cutOff;
        collectCutOffControls(root.get(), nodeCast<ControlNode>(root.get()) != nullptr, "", cutOff);
        EXPECT_TRUE(cutOff.empty()) << file << ": " << ::testing::PrintToString(cutOff);
    }
}

TEST(KitScenes, APanelSceneGivesItsFocusToTheControlThatTakesTheKeys)
{
    const struct
    {
        const char* file;
        const char* focused;
    } scenes[] = {{"scenes/SelectPlayerInputNameScene.qscn", "NameEdit"}, {"scenes/SelectPlayerScene.qscn", "PlayersList"}};
    KitSceneWorld kit;
    ASSERT_TRUE(kit.mounted);
    for (const auto& scene : scenes)
    {
        RefPtr<BaseNode> root = kit.loadScene(scene.file);
        ControlNode* control = nodeCast<ControlNode>(root.get());
        ASSERT_TRUE(control) << scene.file;
        control->setFocused(true);
        const ControlNode* wanted = nodeCast<ControlNode>(root->findChild(NameId(scene.focused), -1));
        ASSERT_TRUE(wanted) << scene.file;
        EXPECT_TRUE(wanted->isFocused()) << scene.file;
    }
}

TEST(KitScenes, EveryProgressStateTheMapGivesALevelButtonHasANodeThatPlaysIt)
{
    // The map sets these on each level button's direct children, not on the button.
    KitSceneWorld kit;
    ASSERT_TRUE(kit.mounted);
    RefPtr<BaseNode> map = kit.loadScene("scenes/MapNewScene.qscn");
    ASSERT_TRUE(map);
    std::vector<const BaseNode*> buttons;
    std::vector<const BaseNode*> pending{map.get()};
    while (!pending.empty())
    {
        const BaseNode* node = pending.back();
        pending.pop_back();
        for (const BaseNode* child : node->getChildren())
        {
            if (child->isKindOf(GAME_TYPE_MAP_LOCATION_BUTTON))
                buttons.push_back(child);
            pending.push_back(child);
        }
    }
    ASSERT_EQ(buttons.size(), 45u);
    for (const BaseNode* button : buttons)
        for (const char* state : {"Locked", "Passed", "FirstPassed", "LastUnlocked"})
        {
            bool found = false;
            for (const BaseNode* child : button->getChildren())
                found = found || child->getState(NameId(state)) != nullptr;
            EXPECT_TRUE(found) << button->getName().getName().c_str() << " " << state;
        }
}

TEST(KitScenes, DimmingCoversTheStripsBesideTheScreenOfAWideWindow)
{
    // The widest window shows 16:9 around the 4:3 screen; a wider full-screen desktop is covered too.
    const double strip = (768.0 * 21 / 9 - 1024) / 2;
    std::vector<std::pair<std::string, std::vector<double>>> dims;
    for (const std::string& file : kitFiles())
    {
        if (file.size() < 5 || file.compare(file.size() - 5, 5, ".qscn") != 0)
            continue;
        const XmlElement root = readKitXml(file);
        if (file.find("TemplateCollection") == std::string::npos)
        {
            collectDims(root, 0, 0, dims);
            continue;
        }
        // A message box's template is placed at the centre of the screen.
        for (const XmlElement& box : root.children)
        {
            const std::string bounds = propertyOf(box, "Bounds");
            if (box.name == "SceneNode" && !bounds.empty())
                collectDims(box, (1024 - number(bounds, 0)) / 2, (768 - number(bounds, 1)) / 2, dims);
        }
    }
    ASSERT_GE(dims.size(), 5u);
    for (const auto& [where, r] : dims)
    {
        EXPECT_LE(r[0], -strip) << where;
        EXPECT_LE(r[1], 0.0) << where;
        EXPECT_GE(r[2], 1024 + strip) << where;
        EXPECT_GE(r[3], 768.0) << where;
    }
}

TEST(KitScenes, CreditsCoverTheOptionsAndTheirNextPassFollowsTheLastLine)
{
    const XmlElement options = readKitXml("scenes/OptionsScene.qscn");
    const XmlElement credits = readKitXml("scenes/CreditsScene.qscn");
    const auto rectOf = [](const XmlElement& scene, const char* name) {
        std::vector<double> r;
        scene.visit([&](const XmlElement& e, const XmlElement*) {
            if (r.empty() && e.name == "SceneNode" && propertyOf(e, "Name") == name)
            {
                const std::string p = propertyOf(e, "Position"), b = propertyOf(e, "Bounds");
                r = {number(p, 0), number(p, 1), number(p, 0) + number(b, 0), number(p, 1) + number(b, 1)};
            }
        });
        return r;
    };
    for (const char* part : {"Panel", "Ribbon"})
    {
        const std::vector<double> below = rectOf(options, part), above = rectOf(credits, part);
        ASSERT_EQ(below.size(), 4u);
        ASSERT_EQ(above.size(), 4u);
        EXPECT_LE(above[0], below[0]) << part;
        EXPECT_LE(above[1], below[1]) << part;
        EXPECT_GE(above[2], below[2]) << part;
        EXPECT_GE(above[3], below[3]) << part;
    }

    // The roll ends, and starts again from below, when the last line's bottom passes the top.
    double lastBottom = 0, endY = 1;
    credits.visit([&](const XmlElement& e, const XmlElement* parent) {
        if (e.name == "SceneNode" && parent && propertyOf(*parent, "Name") == "Credits")
            lastBottom = std::max(lastBottom, number(propertyOf(e, "Position"), 1) + number(propertyOf(e, "Bounds"), 1));
        if (e.name == "KeyFrame" && e.has("g"))
            endY = number(e.attr("Value0"), 1);
    });
    EXPECT_GT(lastBottom, 0.0);
    EXPECT_DOUBLE_EQ(endY, -lastBottom);
}

TEST(KitScenes, MenusStartOnAButtonAndTheArrowsMoveTheFocus)
{
    const struct
    {
        const char* file;
        const char* first;
        u32 key;
        const char* next; // none on a screen of one button
    } menus[] = {{"scenes/MainMenuScene.qscn", "NewGameButton", 40, "ChangePlayerButton"},
                 {"scenes/InGameMenuScene.qscn", "ResumeButton", 40, "RestartButton"},
                 {"scenes/QuitConfirmationScene.qscn", "NoButton", 37, "YesButton"},
                 {"scenes/OptionsScene.qscn", "SoundSlider", 40, "MusicSlider"},
                 {"scenes/SelectModeScene.qscn", "OkButton", 38, "HeroicModeButton"},
                 {"scenes/MapNewScene.qscn", "PlayButton", 37, "SelectModeButton"},
                 {"scenes/CreditsScene.qscn", "BackButton", 0, nullptr},
                 {"scenes/LevelCompletedScene.qscn", "OkButton", 0, nullptr}};
    KitSceneWorld kit;
    ASSERT_TRUE(kit.mounted);
    for (const auto& menu : menus)
    {
        SCOPED_TRACE(menu.file);
        RefPtr<BaseNode> root = kit.loadScene(menu.file);
        ControlNode* scene = nodeCast<ControlNode>(root.get());
        ASSERT_TRUE(scene);
        scene->setFocused(true);
        EXPECT_EQ(focusedControlName(root.get()), menu.first);
        if (!menu.next)
            continue;
        // The arrow moves the focus to the named sibling, and the opposite arrow back.
        EXPECT_TRUE(pressArrow(root.get(), menu.key));
        EXPECT_EQ(focusedControlName(root.get()), menu.next);
        const u32 opposite = menu.key < 39 ? menu.key + 2 : menu.key - 2;
        EXPECT_TRUE(pressArrow(root.get(), opposite));
        EXPECT_EQ(focusedControlName(root.get()), menu.first);
    }
}

TEST(KitScenes, TheArrowsWalkTheMapAlongTheRoadAndDownToItsButtons)
{
    KitSceneWorld kit;
    ASSERT_TRUE(kit.mounted);
    RefPtr<BaseNode> root = kit.loadScene("scenes/MapNewScene.qscn");
    ControlNode* map = nodeCast<ControlNode>(root.get());
    ASSERT_TRUE(map);
    map->setFocused(true);
    ASSERT_EQ(focusedControlName(root.get()), "PlayButton");
    const struct
    {
        u32 key;
        int times;
        const char* focus;
    } steps[] = {
        {38, 1, "Level1"},           // up to the road, which starts at the first level
        {39, 6, "Level7"},           // right along the road and over to the next page
        {37, 2, "Level5"},           // and back
        {40, 1, "PlayButton"},       // down leaves the road for Play
        {38, 1, "Level5"},           // up returns to the level it left
        {37, 5, "LeftScrollButton"}, // past the first level, the scroll button on the left
        {40, 1, "MenuButton"},
        {39, 1, "SelectModeButton"},
        {38, 1, "Level1"},
        {39, 45, "RightScrollButton"}, // past the last level of the last page, the one on the right
        {37, 1, "Level45"},
        {13, 1, "Level45"}, // keys other than the arrows move nothing
    };
    for (const auto& step : steps)
    {
        for (int i = 0; i < step.times; ++i)
            EXPECT_EQ(pressArrow(root.get(), step.key), step.key != 13) << step.focus;
        EXPECT_EQ(focusedControlName(root.get()), step.focus);
    }
}

TEST(KitScenes, MessageBoxesShowTheirTextsAndReportTheButtonPressed)
{
    const struct
    {
        const char* templateName;
        std::initializer_list<const char16_t*> buttons;
        size_t press;
    } boxes[] = {{"MessageBox1Button", {u"%OkBtn%"}, 0}, {"MessageBox2Buttons", {u"%Yes%", u"%No%"}, 1}};
    for (const char* collection : {"scenes/TemplateCollection.qscn", "scenes/TemplateCollection_menu.qscn",
                                   "scenes/TemplateCollection_map.qscn"})
    {
        for (const auto& box : boxes)
        {
            SCOPED_TRACE(std::string(collection) + " " + box.templateName);
            KitSceneWorld kit;
            ASSERT_TRUE(kit.mounted);
            ASSERT_TRUE(kit.show(collection));
            MessageBoxNode* shownBox = kit.showBox(box.templateName, box.buttons, u"%Warning%", u"%QuitConfirmation%");
            ASSERT_NE(shownBox, nullptr);
            kit.advance(400); // the way in
            EXPECT_EQ(kit.manager->getActiveScene(), shownBox);

            // Texts expanded from the dictionary and laid out in the kit's fonts.
            EXPECT_EQ(shown(shownBox->getTitleText()), "Warning");
            ASSERT_NE(shownBox->getBodyText(), nullptr);
            EXPECT_GT(shownBox->getBodyText()->getShownText().length(), 10u);
            EXPECT_FALSE(shownBox->getBodyText()->getQuads().isEmpty());
            ASSERT_EQ(shownBox->getButtons().getSize(), box.buttons.size());
            const ButtonNode* pressed = shownBox->getButtons()[u32(box.press)];
            ASSERT_NE(pressed->getTextChild(), nullptr);
            EXPECT_FALSE(pressed->getTextChild()->getQuads().isEmpty());
            // The box lies on the screen, centred over the scene.
            const Vector2 centre = KitSceneWorld::centreOf(shownBox);
            EXPECT_NEAR(centre.x, 400.0f, 1.0f);
            EXPECT_NEAR(centre.y, 300.0f, 1.0f);

            kit.clickAt(KitSceneWorld::centreOf(pressed));
            kit.advance(600); // the press, then the way out
            EXPECT_EQ(kit.manager->getActiveScene(), kit.scene.get());
            EXPECT_EQ(kit.log, (std::vector<std::string>{"48:" + std::to_string(box.press)}));
        }
    }
}

TEST(KitScenes, ThePlayScreensCountersStandBesideTheirIconsWithinTheUpperPanel)
{
    KitSceneWorld kit;
    ASSERT_TRUE(kit.mounted);
    RefPtr<BaseNode> root = kit.loadScene("scenes/GamePlayScene.qscn");
    ASSERT_TRUE(root);
    BaseNode* upper = root->findChild(NameId("UpperPanel"));
    ASSERT_NE(upper, nullptr);
    const XmlElement document = readKitXml("scenes/GamePlayScene.qscn");
    const XmlElement* panel = nodeNamed(document, "UpperPanel");
    ASSERT_NE(panel, nullptr);
    const auto text = [](BaseNode* parent, const char* name) {
        return parent ? nodeCast<TextNode>(parent->findChild(NameId(name), 1)) : nullptr;
    };

    // The widest figures the counters show, in digit groups.
    const struct
    {
        const char* resource;
        const char* counter;
        const char* widest;
    } counters[] = {{"Gold", "GoldAmountText", "999,999"},   {"Materials", "MaterialsAmountText", "99,999"},
                    {"Guests", "GuestsText", "Guests: 99,999"}, {"Stone", "StoneAmountText", "99,999"},
                    {"Crystal", "CrystalAmountText", "99,999"}, {"Food", "FoodAmountText", "99,999"}};
    std::vector<Box> boxes;
    const XmlElement* gold = elementNamed(*panel, "GoldNode");
    ASSERT_NE(gold, nullptr);
    const std::vector<double> goldAt = positionOf(gold), goldSize = numbersOf(propertyOf(*gold, "Bounds"));
    boxes.push_back({"GoldNode", goldAt[0], goldAt[1], goldAt[0] + goldSize[0], goldAt[1] + goldSize[1]});
    for (const auto& c : counters)
    {
        const Box icon = pictureOf(elementNamed(*panel, std::string(c.resource) + "Icon"), 0, 0);
        const Box ink = inkOf(text(upper, c.counter), c.widest, 0, 0);
        // Beside its icon: a little after it, on the same line.
        EXPECT_GE(ink.left - icon.right, 3.0) << c.counter << " against " << icon.what;
        EXPECT_LE(ink.left - icon.right, 16.0) << c.counter << " against " << icon.what;
        EXPECT_NEAR((ink.top + ink.bottom) / 2, (icon.top + icon.bottom) / 2, 6.0) << c.counter;
        boxes.push_back(icon);
        boxes.push_back(ink);
    }

    // The time bar's last marker stands at the bar's end, its time beside it.
    const XmlElement* timeNode = elementNamed(*panel, "TimeNode");
    const XmlElement* bar = timeNode ? elementNamed(*timeNode, "TimeProgressBar") : nullptr;
    const XmlElement* track = bar ? elementNamed(*bar, "SlidingArea") : nullptr;
    const XmlElement* checkpoint = bar ? elementNamed(*bar, "Checkpoint") : nullptr;
    ASSERT_TRUE(track && checkpoint);
    const double endX = positionOf(timeNode)[0] + positionOf(bar)[0] + positionOf(track)[0] +
                        numbersOf(propertyOf(*track, "Bounds"))[0] + positionOf(checkpoint)[0];
    const double endY = positionOf(timeNode)[1] + positionOf(bar)[1] + positionOf(checkpoint)[1];
    boxes.push_back(pictureOf(elementNamed(*checkpoint, "Flag"), endX, endY));
    BaseNode* marker = upper->findChild(NameId("Checkpoint"));
    boxes.push_back(inkOf(text(marker, "Time"), "9999", endX, endY));

    // Nothing overlaps, and all of it lies on the board (its picture ends in a shadow) within the
    // 4:3 screen.
    const XmlElement* board = elementNamed(*panel, "Bg");
    ASSERT_NE(board, nullptr);
    const double boardBottom = positionOf(board)[1] + numbersOf(propertyOf(*board, "Bounds"))[1] - 7;
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        const Box& a = boxes[i];
        EXPECT_TRUE(a.left >= 0 && a.right <= 1024 && a.top >= 0 && a.bottom <= boardBottom)
            << a.what << " at " << a.left << "," << a.top << " - " << a.right << "," << a.bottom;
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(overlap(a, boxes[j])) << a.what << " and " << boxes[j].what;
    }
}

TEST(KitScenes, TheTownCelebratesTheLevelsEndWithWordsAndFireworks)
{
    KitSceneWorld kit;
    ASSERT_TRUE(kit.mounted);
    ASSERT_TRUE(kit.show("scenes/TemplateCollection.qscn"));
    RefPtr<BaseNode> root = kit.loadScene("scenes/GamePlayScene.qscn");
    ASSERT_TRUE(root);
    kit.scene->addChild(root.get());
    root->setSceneLinks(kit.manager.get(), kit.scene.get());
    BaseNode* menu = root->findChild(NameId("GameMenu"));
    ASSERT_NE(menu, nullptr);
    // The play screen's state when the last stage is done, as the level's end gives it.
    menu->setStateRecursive(NameId("LvlPreEnd"), nullptr, 1);
    kit.advance(600);
    auto* banner = nodeCast<TextNode>(menu->findChild(NameId("StageBanner"), 1));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getShownText(), StringW(u"Well done! The town celebrates"));
    EXPECT_GT(banner->getTintColor().getAlpha(), 200u);
    int bursts = 0;
    for (BaseNode* child : menu->getChildren())
    {
        if (std::string(child->getName().getName().c_str()).rfind("Fireworks", 0) != 0)
            continue;
        ++bursts;
        ASSERT_FALSE(child->getChildren().isEmpty());
        const CNodeState* state = child->getChildren()[0]->getCurrentState();
        ASSERT_NE(state, nullptr) << child->getName().getName().c_str();
        EXPECT_EQ(state->getName(), NameId("LvlPreEnd"));
    }
    EXPECT_GE(bursts, 3);
}

namespace
{
// The coverage (alpha above one half) of a picture fitted into a square of the given size, as the
// kit fits the counters' icons into the hints'.
std::vector<bool> silhouette(const Screenshot& image, int x0, int y0, int width, int height, int left, int top,
                             int fullWidth, int fullHeight, int size)
{
    std::vector<bool> mask(size_t(size * size), false);
    const double scale = double(size) / double(std::max(fullWidth, fullHeight));
    const double offsetX = (size - fullWidth * scale) / 2, offsetY = (size - fullHeight * scale) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // The source pixel under this one's middle.
            const int sx = int((x + 0.5 - offsetX) / scale) - left, sy = int((y + 0.5 - offsetY) / scale) - top;
            if (sx >= 0 && sy >= 0 && sx < width && sy < height)
                mask[size_t(y * size + x)] = (image.pixel(x0 + sx, y0 + sy) >> 24) > 127;
        }
    return mask;
}
} // namespace

TEST(KitScenes, TheHintsShowTheCountersOwnPictures)
{
    // Where each counter's picture lies in the Common atlas.
    Screenshot atlas;
    ASSERT_TRUE(atlas.load(kitFolder() + "/atlases/Common_0.png"));
    std::map<std::string, const XmlElement*> frames;
    const XmlElement common = readKitXml("atlases/Common.xml");
    for (const XmlElement& frame : common.children)
        frames[frame.attr("n")] = &frame;
    // The picture a hint shows for a resource: its state on the hint cell's icon.
    std::map<std::string, std::string> hintPictures;
    const XmlElement templates = readKitXml("scenes/TemplateCollection.qscn");
    const XmlElement* cell = nodeNamed(templates, "GameHint1");
    ASSERT_NE(cell, nullptr);
    cell->visit([&](const XmlElement& part, const XmlElement*) {
        if (part.name != "State")
            return;
        part.visit([&](const XmlElement& value, const XmlElement*) {
            if (value.attr("Name") == "AtlasTexture")
                hintPictures[part.attr("Name")] = value.attr("Value");
        });
    });
    for (const char* resource : {"Gold", "Materials", "Guests", "Stone", "Crystal", "Food"})
    {
        SCOPED_TRACE(resource);
        ASSERT_EQ(hintPictures.count(resource), 1u);
        Screenshot hint;
        ASSERT_TRUE(hint.load(kitFolder() + "/scenes/" + hintPictures[resource]));
        const XmlElement* frame = frames[std::string("scenes/Common/Icon") + resource + ".png"];
        ASSERT_NE(frame, nullptr);
        const std::vector<double> r = numbersOf(frame->attr("r"));
        const std::vector<double> before = frame->has("b") ? numbersOf(frame->attr("b")) : std::vector<double>{0, 0};
        const std::vector<double> after = frame->has("a") ? numbersOf(frame->attr("a")) : std::vector<double>{0, 0};
        const int width = int(r[2] - r[0]), height = int(r[3] - r[1]);
        const std::vector<bool> counter =
            silhouette(atlas, int(r[0]), int(r[1]), width, height, int(before[0]), int(before[1]),
                       width + int(before[0] + after[0]), height + int(before[1] + after[1]), hint.width);
        const std::vector<bool> shown = silhouette(hint, 0, 0, hint.width, hint.height, 0, 0, hint.width,
                                                   hint.height, hint.width);
        size_t both = 0, either = 0;
        for (size_t i = 0; i < counter.size(); ++i)
        {
            both += counter[i] && shown[i];
            either += counter[i] || shown[i];
        }
        ASSERT_GT(either, 0u);
        EXPECT_GT(double(both) / double(either), 0.8) << hintPictures[resource];
    }
}

TEST(KitScenes, EveryOrderHintHasItsTitle)
{
    // The title of an order's hint is its action's description in the objects configuration.
    CTextDictionary* dictionary = nullptr;
    KitSceneWorld kit;
    ASSERT_TRUE(kit.mounted);
    dictionary = CServiceRegistry::getInstance()->getDictionary();
    ASSERT_NE(dictionary, nullptr);
    int actions = 0;
    for (const XmlElement& building : readKitXml("levels/common/BuildingsConfiguration.xml").children)
        for (const XmlElement& part : building.children)
        {
            if (part.name != "Build" && part.name != "Repair" && part.name != "PutOutFire" && part.name != "Load" &&
                part.name != "Destroy")
                continue;
            ++actions;
            const XmlElement* description = part.child("Description");
            ASSERT_NE(description, nullptr) << part.name;
            const StringW title = dictionary->expand(wideText(description->attr("Value").c_str()));
            EXPECT_FALSE(title.empty()) << part.name;
            EXPECT_NE(String(title.c_str()), String(description->attr("Value").c_str())) << part.name;
        }
    EXPECT_GT(actions, 0);
}

TEST(KitScenes, AHintsCostRowKeepsItsAmountsOnItsSheetAndItsArrowBelowThem)
{
    const XmlElement templates = readKitXml("scenes/TemplateCollection.qscn");
    const XmlElement* cell = nodeNamed(templates, "GameHint1");
    const XmlElement* arrow = nodeNamed(templates, "GameHintMainArrow");
    ASSERT_TRUE(cell && arrow);
    const XmlElement* sheet = elementNamed(*cell, "Bg");
    const XmlElement* amount = elementNamed(*cell, "Text");
    ASSERT_TRUE(sheet && amount);
    // The parchment's picture ends in its shadow: its sheet stops 30 of its height's units above
    // the bottom of the frame as the panels draw it (their bottom nine-grid border).
    const double sheetBottom = positionOf(sheet)[1] + numbersOf(propertyOf(*sheet, "Bounds"))[1] - 12;
    const double amountBottom = positionOf(amount)[1] + numbersOf(propertyOf(*amount, "Bounds"))[1];
    EXPECT_LE(amountBottom, sheetBottom);
    // The arrow's picture, turned to point down, reaches up from its position by its length: it
    // must stay inside the arrow's own box, which the row stands above.
    const XmlElement* picture = elementNamed(*arrow, "Picture");
    ASSERT_NE(picture, nullptr);
    const double length = 64 * numbersOf(propertyOf(*picture, "Scale"))[0];
    EXPECT_GE(positionOf(picture)[1] - length, 0.0);
    EXPECT_LE(positionOf(picture)[1], numbersOf(propertyOf(*arrow, "Bounds"))[1]);
}

TEST(KitScenes, TheDeveloperOverlayLeavesThePlayScreensGoldAndCountersFree)
{
    KitSceneWorld kit;
    ASSERT_TRUE(kit.mounted);
    // The overlay's text as it draws it in the screen's corner: two lines of the caption font.
    RefPtr<CFont> font(loadContentAs<CFont>(kit.world.manager.get(), StringW(u"fonts/Caption.qfnt"), false));
    ASSERT_TRUE(font);
    RefPtr<TextNode> overlay(new TextNode(ContentRef(), nullptr, nullptr));
    overlay->setFont(font.get());
    overlay->setFontScale(GDebugStatsScene::getTextScale());
    overlay->setText(GDebugStatsScene::composeText(60, GReplayStatus()));
    const Box text{"overlay", 0, 0, overlay->getTextWidth(), overlay->getTextHeight()};
    ASSERT_GT(text.right, 0.0);

    const XmlElement document = readKitXml("scenes/GamePlayScene.qscn");
    const XmlElement* panel = nodeNamed(document, "UpperPanel");
    ASSERT_NE(panel, nullptr);
    const XmlElement* gold = elementNamed(*panel, "GoldNode");
    ASSERT_NE(gold, nullptr);
    const std::vector<double> goldAt = positionOf(gold);
    for (const Box& part : {pictureOf(elementNamed(*gold, "Icon"), goldAt[0], goldAt[1]),
                            pictureOf(elementNamed(*panel, "GoldIcon"), 0, 0)})
        EXPECT_FALSE(overlap(text, part)) << part.what << " " << part.left << ";" << part.top << " under the overlay "
                                          << text.right << " x " << text.bottom;
}

TEST(KitScenes, ATutorialArrowAtAGroupButtonCoversNoOtherButton)
{
    // The order panel's page of an empty place: its buttons, in screen units.
    const XmlElement document = readKitXml("scenes/GamePlayScene.qscn");
    const XmlElement* tabs = nodeNamed(document, "ActionsTabScene");
    ASSERT_NE(tabs, nullptr);
    const XmlElement* page = elementNamed(*tabs, "Tab5");
    ASSERT_NE(page, nullptr);
    const std::vector<double> origin = positionOf(tabs);
    std::vector<Box> buttons;
    for (const XmlElement& child : page->children)
        if (child.name == "SceneNode" && propertyOf(child, "Name").find("Button") != std::string::npos)
        {
            const std::vector<double> at = positionOf(&child);
            buttons.push_back({propertyOf(child, "Name"), origin[0] + at[0], origin[1] + at[1], origin[0] + at[0] + 150,
                               origin[1] + at[1] + 48});
        }
    ASSERT_GE(buttons.size(), 4u);
    int pointing = 0;
    for (const XmlElement& hint : readKitXml("levels/level1/Tutorial.xml").children)
    {
        const XmlElement* hole = hint.child("Hole");
        const XmlElement* arrows = hint.child("Arrows");
        if (!hole || !arrows)
            continue;
        // The hole's centre and size: the control the step shows.
        const std::vector<double> centre = numbersOf(hole->attr("Position")), size = numbersOf(hole->attr("Size"));
        const Box shown{"hole", centre[0] - size[0] / 2, centre[1] - size[1] / 2, centre[0] + size[0] / 2,
                        centre[1] + size[1] / 2};
        for (const XmlElement& arrow : arrows->children)
        {
            // The arrow's picture (64 by 40) lies behind its tip, turned by its rotation.
            const std::vector<double> tip = numbersOf(arrow.attr("Position"));
            const double turn = std::stod(arrow.attr("Rotation")) * 3.14159265358979 / 180.0;
            const double dx = std::cos(turn), dy = std::sin(turn);
            Box body{"arrow", 1e9, 1e9, -1e9, -1e9};
            for (double along : {0.0, 64.0})
                for (double across : {-20.0, 20.0})
                {
                    const double x = tip[0] + along * dx - across * dy, y = tip[1] + along * dy + across * dx;
                    body = {"arrow", std::min(body.left, x), std::min(body.top, y), std::max(body.right, x),
                            std::max(body.bottom, y)};
                }
            for (const Box& button : buttons)
            {
                if (overlap(button, shown))
                {
                    ++pointing;
                    continue;
                }
                if (std::any_of(buttons.begin(), buttons.end(), [&](const Box& b) { return overlap(b, shown); }))
                {
                    EXPECT_FALSE(overlap(body, button)) << button.what;
                }
            }
        }
    }
    EXPECT_GT(pointing, 0);
}
