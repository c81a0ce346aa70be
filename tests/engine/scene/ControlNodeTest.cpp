/*
 * Drives ControlNode through a SceneFixture scene: mouse and key input, focus, hover, visual state
 * fallbacks, property save and load, and template instantiation. Input goes in through the
 * fixture's mouse and key helpers, whose result says whether the scene took the event. Notices are
 * queued and reach the log only after flush, and take returns the log as "code:name" lines, so
 * calling take alone discards earlier lines. Table tests rebuild the scene for each case by
 * calling TearDown and SetUp by hand.
 */
#include "SceneTestSupport.h"

#include "engine/property/PropertySet.h"
#include "engine/property/PropertyValues.h"
#include "engine/scene/PolygonNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "tests/engine/video/RecordingDriver.h"

#include <algorithm>

namespace
{
s32 countOf(const std::vector<std::string>& lines, const std::string& line)
{
    // Counts exact matches only, so "65:b" never matches a line naming another node.
    return s32(std::count(lines.begin(), lines.end(), line));
}

std::vector<std::string> only(const std::vector<std::string>& lines,
                              std::initializer_list<const char*> prefixes)
{
    // Keeps the lines that start with any given prefix, in their original order. The match is on
    // text, so a prefix like "53" would also pass "530:x".
    std::vector<std::string> out;
    for (const std::string& line : lines)
    {
        for (const char* prefix : prefixes)
        {
            // rfind from position 0 can only match at the start, so this tests starts-with.
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        }
    }
    return out;
}

NameId currentStateOf(const BaseNode* node)
{
    // Gives an empty NameId when no state is running, which the tests compare against names.
    return node->getCurrentState() ? node->getCurrentState()->getName() : NameId();
}

class ControlNodeTest : public SceneFixture
{
protected:
    // A fresh scene holding one plain control, "outer", for a case of a table.
    ControlNode* restartWithOuter()
    {
        // Discards the previous case's scene and builds a new one. Dropping outer's creation
        // reference leaves the scene as its holder.
        TearDown();
        SetUp();
        auto* outer = new ControlNode(ContentRef(), scene, nullptr);
        outer->drop();
        outer->setName(NameId("outer"));
        return outer;
    }
};
} // namespace

TEST_F(ControlNodeTest, MouseClicksFollowThePressMode)
{
    struct Step
    {
        s32 event; // 27 down, 30 up
        bool over;
        bool handled;
    };
    struct Case
    {
        const char* name;
        s32 mode;
        bool enabled;
        std::vector<Step> steps;
        s32 clicks;
    };
    const Case cases[] = {
        {"mode 0 press and release over", 0, true, {{27, true, true}, {30, true, false}}, 1},
        {"mode 0 release outside", 0, true, {{27, true, true}, {30, false, false}}, 0},
        {"mode 0 release without press", 0, true, {{30, true, false}}, 0},
        {"mode 1 clicks on the press", 1, true, {{27, true, true}, {30, true, false}}, 1},
        {"mode 2 clicks on the release", 2, true, {{27, true, true}, {30, true, true}}, 1},
        {"mode 2 press alone", 2, true, {{27, true, true}}, 0},
        {"mode 3 clicks on both", 3, true, {{27, true, true}, {30, true, true}}, 2},
        // The enclosing scene takes the press the disabled control refuses.
        {"disabled takes nothing", 0, false, {{27, true, true}, {30, true, false}}, 0},
        {"press outside", 1, true, {{27, false, false}}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Every case gets a fresh control. Mode 0 clicks on a release over the control after a
        // press on it, mode 1 clicks on the press, mode 2 on the release, and mode 3 on both,
        // giving two clicks. In modes 2 and 3 the release is taken as well.
        ControlNode* button = makeControl(scene, "b", 100, 100);
        button->setPressMode(c.mode);
        button->setEnabled(c.enabled);
        show();
        take();
        for (const Step& step : c.steps)
        {
            // x = 105 lies over b and 300 lies outside it; y stays 105.
            s32 x = step.over ? 105 : 300;
            EXPECT_EQ(step.handled, mouse(step.event, x, 105));
            flush();
        }
        std::vector<std::string> lines = take();
        // No "Press" state anywhere: every click completes at once.
        EXPECT_EQ(c.clicks, countOf(lines, "65:b"));
        EXPECT_EQ(c.clicks, countOf(lines, "67:b"));
        // After every sequence, including a press with no release, the control reports neither
        // pressed nor a click pending.
        EXPECT_FALSE(button->isPressed());
        EXPECT_FALSE(button->isClickPending());
    }
}

TEST_F(ControlNodeTest, PressAndReleaseNotificationsAreQueuedInOrder)
{
    makeControl(scene, "b", 100, 100);
    show();
    take();
    mouse(27, 105, 105);
    EXPECT_TRUE(take().empty()); // queued, not yet delivered
    flush();
    // b already has focus: the scene gave it to its last child on arrival.
    EXPECT_EQ((std::vector<std::string>{"53:b"}), only(take(), {"53", "55", "61", "65", "67"}));
    mouse(30, 300, 300);
    flush();
    // The release at (300,300) is off b, yet it still yields b's 55 line.
    EXPECT_EQ((std::vector<std::string>{"55:b"}), only(take(), {"53", "55", "65", "67"}));
}

TEST_F(ControlNodeTest, NoSecondClickWhileThePressStateRuns)
{
    ProbeNode* skin = nullptr;
    ControlNode* button = makeControl(scene, "b", 100, 100, &skin);
    giveState(skin, makeState("Press", {100}));
    show();
    take();
    mouse(27, 105, 105);
    mouse(30, 105, 105);
    flush();
    // While the Press state runs the click stays pending. A second press and release add no 67
    // line and queue no second click.
    EXPECT_TRUE(button->isClickPending());
    mouse(27, 105, 105);
    mouse(30, 105, 105);
    flush();
    std::vector<std::string> lines = take();
    EXPECT_EQ(1, countOf(lines, "65:b"));
    EXPECT_EQ(0, countOf(lines, "67:b"));

    // Advancing the scheduler by 150, past the 100 given to the Press state, completes the single
    // pending click.
    scene->getScheduler()->update(150);
    flush();
    EXPECT_FALSE(button->isClickPending());
    EXPECT_EQ(1, countOf(take(), "67:b"));
}

TEST_F(ControlNodeTest, HoverFollowsThePointer)
{
    ProbeNode* skin = nullptr;
    ControlNode* button = makeControl(scene, "b", 100, 100, &skin);
    button->setWantFocus(false); // the focused visuals would play otherwise
    giveState(skin, makeState("NormalHover", {1000}));
    giveState(skin, makeState("NormalKillHover", {1000}));
    show();
    take();
    // Event 26 over b is taken and starts NormalHover. The same event off b is not taken and
    // starts NormalKillHover.
    EXPECT_TRUE(mouse(26, 105, 105));
    flush();
    EXPECT_TRUE(button->isHovered());
    EXPECT_EQ(NameId("NormalHover"), currentStateOf(skin));
    EXPECT_FALSE(mouse(26, 300, 300));
    flush();
    EXPECT_FALSE(button->isHovered());
    EXPECT_EQ(NameId("NormalKillHover"), currentStateOf(skin));
    std::vector<std::string> lines = take();
    EXPECT_EQ(1, countOf(lines, "57:b"));
    EXPECT_EQ(1, countOf(lines, "59:b"));
    EXPECT_EQ(1, countOf(lines, "57:scene")); // the hover request passed up

    // Disabled: the flag follows, no visual plays.
    button->setEnabled(false);
    // Stopping all states gives a known current state, so any visual the hover started would show
    // as a change.
    skin->stopAllStates(false);
    NameId before = currentStateOf(skin);
    mouse(26, 105, 105);
    EXPECT_TRUE(button->isHovered());
    EXPECT_EQ(before, currentStateOf(skin));

    // Without hover tracking the pointer is ignored.
    button->setHoverTrack(false);
    EXPECT_FALSE(mouse(26, 300, 300));
    // The flag keeps its last value, true, because the event is no longer looked at.
    EXPECT_TRUE(button->isHovered());
}

TEST_F(ControlNodeTest, FocusMovesBetweenSiblings)
{
    ControlNode* a = makeControl(scene, "a", 100, 100);
    ControlNode* b = makeControl(scene, "b", 200, 100);
    show();
    take();
    mouse(27, 105, 105);
    mouse(30, 105, 105);
    flush();
    EXPECT_TRUE(a->isFocused());
    take();
    mouse(27, 205, 105);
    // A press alone on b is enough to move focus from a. The log has a's 63 line before b's 61
    // line, and the scene's focus holder follows.
    flush();
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(b->isFocused());
    EXPECT_EQ((std::vector<std::string>{"63:a", "61:b"}), only(take(), {"61", "63"}));
    EXPECT_EQ(b, scene->getFocusHolder());
}

TEST_F(ControlNodeTest, ArrowKeysMoveFocusToNamedSiblings)
{
    ControlNode* a = makeControl(scene, "a", 100, 100);
    ControlNode* b = makeControl(scene, "b", 200, 100);
    ControlNode* c = makeControl(scene, "c", 300, 100);
    a->setNavObjectName(1, NameId("b")); // right
    b->setNavObjectName(1, NameId("c"));
    b->setNavObjectName(0, NameId("a")); // left
    b->setNavObjectName(2, NameId("missing"));
    c->setWantFocus(false);
    // The default focus name makes a the focused control as soon as the scene is shown.
    scene->setDefaultFocusObjectName(NameId("a"));
    show();
    ASSERT_TRUE(a->isFocused());

    // Key 39 follows nav index 1 and key 37 index 0; the failing calls show key 40 using index 2
    // and key 38 index 3. Here a key returns true exactly when focus moved.
    EXPECT_TRUE(key(39));
    EXPECT_TRUE(b->isFocused());
    EXPECT_FALSE(a->isFocused());
    EXPECT_FALSE(key(39)); // c does not want focus
    EXPECT_FALSE(key(40)); // no such sibling
    EXPECT_FALSE(key(38)); // no name
    EXPECT_FALSE(key(65)); // not an arrow
    EXPECT_TRUE(key(37));
    EXPECT_TRUE(a->isFocused());
}

// Three controls under a fresh scene. A default name that resolves to a control refusing focus
// leaves every child unfocused, with no fallback to another child. An empty name picks the last
// child, c. In each case the scene itself is focused.
TEST_F(ControlNodeTest, GainingFocusFocusesTheDefaultChild)
{
    struct Case
    {
        const char* name;
        const char* defaultName;
        bool bWantsFocus;
        const char* focused; // "" for none
    };
    const Case cases[] = {
        {"named child", "b", true, "b"},
        {"named child refusing focus keeps the others out", "b", false, ""},
        {"no name: the last child", "", true, "c"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ControlNode* nodes[3] = {makeControl(scene, "a", 0, 0), makeControl(scene, "b", 20, 0),
                                 makeControl(scene, "c", 40, 0)};
        nodes[1]->setWantFocus(c.bWantsFocus);
        scene->setDefaultFocusObjectName(NameId(c.defaultName));
        show();
        EXPECT_TRUE(scene->isFocused());
        std::string focused;
        // Names are concatenated, so two focused controls would show as "ab" and fail the
        // comparison.
        for (ControlNode* node : nodes)
        {
            if (node->isFocused())
                focused += nameOf(node);
        }
        EXPECT_EQ(c.focused, focused);
    }
}

TEST_F(ControlNodeTest, VisualStatesFallBack)
{
    const struct
    {
        const char* state;
        const char* fallback;
    } table[] = {
        {"Focus", "Normal"},
        {"KillFocus", "Normal"},
        {"NormalDisable", "Normal"},
        {"FocusDisable", "NormalDisable"},
        {"Pressed", "Focus"},
        {"KillPressed", "Focus"},
        {"Press", "Focus"},
        {"NormalKillHover", "Normal"},
        {"FocusHover", "NormalHover"},
        {"FocusKillHover", "Focus"},
        {"Normal", ""},
        {"NormalHover", ""},
        {"Other", ""},
    };
    // fallbackState maps a state name to the next one to try, and an empty name means the chain
    // ends.
    for (const auto& row : table)
        EXPECT_EQ(NameId(row.fallback), ControlNode::fallbackState(NameId(row.state))) << row.state;

    ProbeNode* skin = nullptr;
    ControlNode* button = makeControl(scene, "b", 0, 0, &skin);
    giveState(skin, makeState("Normal", {1000}));
    show();
    // setStateRecursive walks the fallback chain until the skin has the state, so with only Normal
    // given, Pressed ends at Normal. The group counter reads 1 for Pressed, whose chain reached
    // Normal. It reads 0 for FocusHover, whose chain stops at NormalHover, which the skin lacks
    // and which has no fallback.
    button->setStateRecursive(NameId("Pressed"), &ControlNode::fallbackState, 1);
    EXPECT_EQ(NameId("Normal"), currentStateOf(skin)); // Pressed -> Focus -> Normal
    EXPECT_EQ(1u, button->getGroupStateCounter(NameId("Pressed")));
    button->setStateRecursive(NameId("FocusHover"), &ControlNode::fallbackState, 1);
    EXPECT_EQ(0u, button->getGroupStateCounter(NameId("FocusHover"))); // no NormalHover: finished
}

// A hover ends when the pointer leaves, even when the move never reaches the control: its parent
// was hidden under the pointer, or the pointer went to a control above that took the move. The
// leave comes before the hover the move begins, and the control's next hover is told again.
TEST_F(ControlNodeTest, AHoverTheMoveDoesNotReachEndsAndTheNextIsTold)
{
    const struct
    {
        const char* what;
        bool hideOuter;
        s32 toX, toY;
    } cases[] = {
        {"its parent hidden", true, 106, 106},
        {"onto a control that takes the move first", false, 305, 305},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ControlNode* outer = restartWithOuter();
        ControlNode* inner = makeControl(outer, "inner", 100, 100);
        inner->setWantFocus(false);
        makeControl(scene, "above", 300, 300)->setWantFocus(false); // the scene's last child: first to get a move
        show();
        mouse(26, 105, 105);
        flush();
        ASSERT_TRUE(inner->isHovered());
        take();

        // In the second case setVisible(true) changes nothing, so the cases differ only in hiding
        // outer or moving onto above.
        outer->setVisible(!c.hideOuter);
        mouse(26, c.toX, c.toY);
        flush();
        EXPECT_FALSE(inner->isHovered());
        std::vector<std::string> lines = take();
        // Exactly one 59 line for inner, whichever way the hover ended.
        EXPECT_EQ(1, countOf(lines, "59:inner"));
        // The leave is told before the hover the same move begins.
        if (!c.hideOuter)
        {
            EXPECT_LT(std::find(lines.begin(), lines.end(), "59:inner"), std::find(lines.begin(), lines.end(), "57:above"));
        }

        outer->setVisible(true);
        // Moving back over inner with outer restored must give a fresh 57 line: the ended hover
        // leaves nothing that holds back the next one.
        mouse(26, 105, 105);
        flush();
        EXPECT_TRUE(inner->isHovered());
        EXPECT_EQ(1, countOf(take(), "57:inner"));
    }
}

// A scene shown by a scene manager nested in the scene (a play field under its panels) queues its
// controls' notices on that manager, which flushes after the outer one: the leave of its control
// still comes before the hover the move begins on a control of the outer scene.
TEST_F(ControlNodeTest, ALeaveInANestedSceneManagerComesBeforeTheNextHover)
{
    // field is a SceneManager inside the outer scene, and fieldScene is shown through it rather
    // than as a child of scene. Its notices go out only on field->flushEvents, which each step
    // calls after the outer flush.
    auto* field = new SceneManager(ContentRef(), scene, nullptr);
    field->drop();
    field->setBounds(Vector3(800.0f, 600.0f, 0.0f));
    RefPtr<SceneNode> fieldScene(new SceneNode(ContentRef(), nullptr, nullptr));
    fieldScene->setBounds(Vector3(800.0f, 600.0f, 0.0f));
    ControlNode* house = makeControl(fieldScene.get(), "house", 100, 100);
    house->setWantFocus(false);
    // The panel's button is the scene's last child: the first to get a move.
    makeControl(scene, "button", 300, 300)->setWantFocus(false);
    show();
    ASSERT_TRUE(field->replaceScenes(fieldScene.get()));
    field->flushEvents();
    fieldScene->refreshIfDirty(); // the outer refresh does not reach it
    mouse(26, 105, 105);
    flush();
    field->flushEvents();
    ASSERT_TRUE(house->isHovered());
    take();

    // The field's queue is flushed last, yet house's 59 line must still come before button's 57
    // line.
    mouse(26, 305, 305);
    flush();
    field->flushEvents();
    std::vector<std::string> lines = take();
    ASSERT_EQ(1, countOf(lines, "59:house"));
    ASSERT_EQ(1, countOf(lines, "57:button"));
    EXPECT_LT(std::find(lines.begin(), lines.end(), "59:house"), std::find(lines.begin(), lines.end(), "57:button"));
}

TEST_F(ControlNodeTest, InputStopsAtDisabledOrHiddenControls)
{
    const struct
    {
        const char* what;
        void (*change)(ControlNode* outer);
        s32 innerClicks;
    } cases[] = {
        {"nothing in the way", [](ControlNode*) {}, 1},
        {"outer disabled", [](ControlNode* outer) { outer->setEnabled(false); }, 0},
        {"outer hidden", [](ControlNode* outer) { outer->setVisible(false); }, 0},
        {"outer not hittable", [](ControlNode* outer) { outer->setCanBeHit(false); }, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ControlNode* outer = restartWithOuter();
        // Each change on outer stops the press before it reaches inner. Disabled, hidden and
        // not-hittable parents all block their children, so inner counts a click only in the first
        // case.
        outer->setPressMode(2); // takes the press without acting on it
        ControlNode* inner = makeControl(outer, "inner", 100, 100);
        inner->setPressMode(1);
        c.change(outer);
        show();
        take();
        mouse(27, 105, 105);
        flush();
        EXPECT_EQ(c.innerClicks, countOf(take(), "65:inner"));
    }
}

TEST_F(ControlNodeTest, PropertiesUseTheirTableAndFileKeys)
{
    auto* control = new ControlNode(ContentRef(), nullptr, nullptr);
    // setPropertyByName takes the table name "DefaultFocusObject". The file key
    // "DefaultFocusObjectName" is refused there, though saving writes under it.
    EXPECT_TRUE(control->setPropertyByName("DefaultFocusObject", makeStringValue("ok")));
    EXPECT_EQ(NameId("ok"), control->getDefaultFocusObjectName());
    EXPECT_FALSE(control->setPropertyByName("DefaultFocusObjectName", makeStringValue("x")));
    // A press mode of 7 by property or -1 by setter leaves the mode at 0. Only 3 below is taken.
    control->setPropertyByName("PressMode", makeIntValue(7));
    EXPECT_EQ(0, control->getPressMode());
    control->setPressMode(-1);
    EXPECT_EQ(0, control->getPressMode());
    control->setPropertyByName("PressMode", makeIntValue(3));
    control->setPropertyByName("Enabled", makeBoolValue(false));
    control->setPropertyByName("HoverTrack", makeBoolValue(false));
    control->setNavObjectName(3, NameId("up"));

    RefPtr<CPropertySet> saved(new CPropertySet());
    control->saveProperties(saved.get());
    // Nav index 3 is saved under the key NavUpObjectName.
    EXPECT_EQ(String("ok"), saved->getText("DefaultFocusObjectName"));
    EXPECT_EQ(String("up"), saved->getText("NavUpObjectName"));
    EXPECT_EQ(3, saved->getInt("PressMode"));
    EXPECT_LT(saved->indexOf("WantFocus"), 0); // default values are not written

    auto* loaded = new ControlNode(ContentRef(), nullptr, nullptr);
    loaded->loadProperties(saved.get());
    EXPECT_EQ(NameId("ok"), loaded->getDefaultFocusObjectName());
    EXPECT_EQ(NameId("up"), loaded->getNavObjectName(3));
    EXPECT_EQ(3, loaded->getPressMode());
    EXPECT_FALSE(loaded->isEnabled());
    EXPECT_FALSE(loaded->getHoverTrack());
    // WantFocus was never written, so the loaded control keeps its default of true.
    EXPECT_TRUE(loaded->getWantFocus());
    // Neither control has a parent, so these drops balance the creation references.
    loaded->drop();
    control->drop();
}

namespace
{
// A collection with the named templates; each holds the given children.
TemplateCollectionNode* makeCollection()
{
    // The caller keeps the creation reference, and each test drops it at its end.
    return new TemplateCollectionNode(ContentRef(), nullptr, nullptr);
}

BaseNode* addTemplate(TemplateCollectionNode* collection, const char* name, Vector3 bounds)
{
    // The template is a named node directly under the collection, and the collection holds it
    // after the drop.
    auto* node = new BaseNode(ContentRef(), collection, nullptr);
    node->drop();
    node->setName(NameId(name));
    node->setBounds(bounds);
    return node;
}
} // namespace

TEST_F(ControlNodeTest, TemplatesFillTheTemplateRoot)
{
    TemplateCollectionNode* collection = makeCollection();
    BaseNode* face = addTemplate(collection, "Face", Vector3(40.0f, 20.0f, 0.0f));
    auto* skin = new HitNode(face);
    skin->drop();
    skin->setBounds(Vector3(40.0f, 20.0f, 0.0f));
    // Templates are filled in, then postLoad runs, then the collection goes to the manager. All
    // three template tests use this order.
    collection->postLoad();
    manager->setTemplateCollection(collection);

    auto* button = new ControlNode(ContentRef(), scene, nullptr);
    button->drop();
    button->setName(NameId("b"));
    button->setPosition(Vector3(100.0f, 100.0f, 0.0f));
    button->setTintColor(Color(0x80FFFFFFu));
    button->setPressMode(1);
    // Stored only: the control is not under a manager yet.
    button->setTemplateName(NameId("Face"));
    // The name is only stored here, so no template root exists yet.
    EXPECT_EQ(nullptr, button->getTemplateRoot());
    show(); // event 42 instantiates it
    // The template root is separate from the control's children. Button keeps zero children, while
    // the root gets Face's one child and Face's 40x20 bounds, and the button's position is
    // unchanged.
    ASSERT_NE(nullptr, button->getTemplateRoot());
    EXPECT_EQ(1u, button->getTemplateRoot()->getChildCount());
    EXPECT_TRUE(button->getTemplateRoot()->isGhost());
    EXPECT_EQ(0u, button->getChildCount());
    EXPECT_EQ(Vector3(40.0f, 20.0f, 0.0f), button->getTemplateRoot()->getBounds());
    EXPECT_EQ(Vector3(100.0f, 100.0f, 0.0f), button->getPosition());

    // The control is hit where its template content is.
    take();
    // (130,110) lies 30,10 into the button, inside the 40x20 template area, so the press lands on
    // the control.
    mouse(27, 130, 110);
    flush();
    EXPECT_EQ(1, countOf(take(), "65:b"));

    button->setTemplateName(NameId("Missing"));
    // An unknown name empties the template root but keeps the root itself.
    EXPECT_EQ(0u, button->getTemplateRoot()->getChildCount());
    collection->drop();
}

TEST_F(ControlNodeTest, ClippedDrawingPutsTheTemplateUnderTheChildren)
{
    TemplateCollectionNode* collection = makeCollection();
    BaseNode* face = addTemplate(collection, "Face", Vector3(40.0f, 20.0f, 0.0f));
    auto* skin = new PolygonNode(ContentRef(), face, nullptr);
    skin->drop();
    skin->setVertices(Array<Vector2>({Vector2(0, 0), Vector2(40, 0), Vector2(40, 20)}));
    skin->setVisibleInGame(true);
    collection->postLoad();
    manager->setTemplateCollection(collection);

    auto* button = new ControlNode(ContentRef(), scene, nullptr);
    button->drop();
    button->setPosition(Vector3(10.0f, 20.0f, 0.0f));
    button->setBounds(Vector3(50.0f, 30.0f, 0.0f));
    button->setChildrenClipped(true);
    button->setTemplateName(NameId("Face"));
    auto* label = new PolygonNode(ContentRef(), button, nullptr);
    label->drop();
    label->setVertices(Array<Vector2>({Vector2(1, 1), Vector2(2, 2)}));
    label->setVisibleInGame(true);
    show();
    refresh();

    // The scissor is set but never enabled. Render must switch it on for each draw and leave it
    // disabled afterwards.
    RecordingDriver driver;
    driver.setScissorRect(Recti(0, 0, 40, 600));
    Array<RenderEntry> list;
    scene->collectRenderables(list);
    ASSERT_EQ(list.getSize(), 1u); // the clipping control stands for its template and children
    // Rendering the single entry draws the whole subtree under the scissor: the 3-vertex template
    // skin first, then the 2-vertex label.
    list[0].node->render(&driver, 0);

    ASSERT_EQ(driver.draws.size(), 2u);
    EXPECT_EQ(driver.draws[0].vertexCount, 3u); // the template's skin first
    EXPECT_EQ(driver.draws[1].vertexCount, 2u);
    for (const RecordedDraw& draw : driver.draws)
    {
        // The control's screen rectangle (10, 20)-(60, 50) inside the scissor rectangle found.
        EXPECT_EQ(draw.scissor, Recti(10, 20, 40, 50));
        EXPECT_TRUE(draw.scissorOn);
    }
    EXPECT_EQ(driver.getScissorRect(), Recti(0, 0, 40, 600));
    EXPECT_FALSE(driver.isScissorEnabled());
    collection->drop();
}

TEST_F(ControlNodeTest, ATemplateThatContainsItselfIsInstantiatedOnce)
{
    TemplateCollectionNode* collection = makeCollection();
    // Loop holds a control whose template is Loop; A holds one of template B, and B one of A.
    const char* pairs[][2] = {{"Loop", "Loop"}, {"A", "B"}, {"B", "A"}};
    for (const auto& pair : pairs)
    {
        BaseNode* holder = addTemplate(collection, pair[0], Vector3(10.0f, 10.0f, 0.0f));
        auto* inner = new ControlNode(ContentRef(), holder, nullptr);
        inner->drop();
        inner->setName(NameId("inner"));
        inner->setTemplateName(NameId(pair[1]));
    }
    collection->postLoad();
    manager->setTemplateCollection(collection);
    // The scene is shown first, so each setTemplateName below instantiates at once, as the ASSERT
    // after it requires.
    show();

    for (const char* name : {"Loop", "A"})
    {
        SCOPED_TRACE(name);
        auto* control = new ControlNode(ContentRef(), scene, nullptr);
        control->drop();
        // A control whose template is already open above it keeps a template root but opens no
        // further level. That gives two levels for Loop and three for A, which goes through B and
        // back to A.
        control->setTemplateName(NameId(name));
        ASSERT_NE(nullptr, control->getTemplateRoot());
        // Walk down the nested template roots: the chain ends.
        u32 levels = 0;
        for (ControlNode* walk = control; walk && walk->getTemplateRoot(); ++levels)
        {
            ControlNode* root = walk->getTemplateRoot();
            // nodeCast yields null for a child that is not a ControlNode, which also ends the
            // walk. The ASSERT stops a runaway chain after five levels.
            walk = root->getChildCount() ? nodeCast<ControlNode>(root->getChildren()[0]) : nullptr;
            ASSERT_LT(levels, 5u);
        }
        EXPECT_EQ(std::string(name) == "Loop" ? 2u : 3u, levels);
    }
    collection->drop();
}
