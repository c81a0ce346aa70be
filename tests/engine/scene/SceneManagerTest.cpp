/*
 * Tests the scene manager's stack of scenes. It covers replacing, pushing and going back, with
 * transitions played as timed states on each scene's first child. The tests check the scene events
 * a RecordingScene logs, which scene holds focus and receives input, and when scenes are detached.
 * They also check the order of queued events and deferred deletions, the draw order of
 * renderables, and message boxes cloned from a template collection. Each test acts on the manager,
 * advances the scenes' schedulers by hand past the 100 ms states, flushes the queued events, and
 * then takes and filters the log.
 */
#include "SceneTestSupport.h"

#include "engine/core/ApplicationParams.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/video/NullVideoDriver.h"

#include <algorithm>

namespace
{
// Gives the node a state of each transition name, each running for 100 ms.
void giveTransitionStates(BaseNode* node)
{
    // The tests advance by 150 ms, which is more than these states last, so one advance ends any
    // of the four transitions.
    for (const char* name : {"NavTo", "NavFrom", "NavBackTo", "NavBackFrom"})
        giveState(node, makeState(name, {100}));
}

// A scene with one child that plays the transitions, and a clickable control.
RecordingScene* makeScene(const char* name, std::vector<std::string>* log, bool animated = true)
{
    auto* scene = new RecordingScene(name, log);
    // The stage is created before the button, so it is getChildren()[0], which the tests read as
    // stageA and stageB.
    auto* stage = new ProbeNode((std::string(name) + ".stage").c_str(), scene);
    stage->drop();
    // Without these states the scene arrives at once, as ScenesWithoutTheStateArriveAtOnce shows.
    if (animated)
        giveTransitionStates(stage);
    // The 10 x 10 control at (100, 100) contains the point (105, 105) that the input test presses.
    ControlNode* button = makeControl(scene, (std::string(name) + ".button").c_str(), 100, 100);
    button->setPressMode(1);
    return scene;
}

// A scene that the manager has not yet given a scheduler, or has detached again, has none, so the
// update is skipped rather than called on null.
void advance(SceneNode* scene, u32 ms)
{
    if (scene && scene->getScheduler())
        scene->getScheduler()->update(ms);
}

// Matches the needle anywhere in a line and keeps log order; for example ":4" keeps "A:46" and
// "A:48:2" but drops "65:A.button".
std::vector<std::string> only(const std::vector<std::string>& lines, const char* needle)
{
    std::vector<std::string> out;
    for (const std::string& line : lines)
    {
        if (line.find(needle) != std::string::npos)
            out.push_back(line);
    }
    return out;
}

class SceneManagerTest : public SceneFixture
{
protected:
    // The scenes made by make are released while the manager and its scheduler still exist, before
    // the fixture drops them.
    void TearDown() override
    {
        for (SceneNode* extra : extras)
            extra->drop();
        SceneFixture::TearDown();
    }

    // The creation reference goes into extras, so TearDown releases it even after the manager has
    // removed the scene from its children.
    RecordingScene* make(const char* name, bool animated = true)
    {
        RecordingScene* made = makeScene(name, &log, animated);
        extras.push_back(made);
        return made;
    }

    std::vector<SceneNode*> extras;
};
} // namespace

TEST_F(SceneManagerTest, PushBackAndReplaceRunTransitionsAndSendSceneEvents)
{
    RecordingScene* a = make("A");
    RecordingScene* b = make("B");
    BaseNode* stageA = a->getChildren()[0];
    BaseNode* stageB = b->getChildren()[0];

    // The two events are logged at once, and stageA starts NavTo; A stays in transition until that
    // state ends.
    ASSERT_TRUE(manager->replaceScenes(a));
    EXPECT_EQ((std::vector<std::string>{"A:45", "A:47"}), take());
    EXPECT_EQ(NameId("NavTo"), stageA->getCurrentState()->getName());
    EXPECT_TRUE(manager->isInTransition(a));
    EXPECT_EQ(a, manager->getActiveScene());
    // 150 ms ends the 100 ms NavTo, and the flush then delivers the queued A:46 and focuses A;
    // only is used because a flush can log other lines.
    advance(a, 150);
    flush();
    EXPECT_EQ((std::vector<std::string>{"A:46"}), only(take(), ":4"));
    EXPECT_FALSE(manager->isInTransition(a));
    EXPECT_TRUE(a->isFocused());

    // Pushing with false makes A play NavFrom while B plays NavTo, which gives two transitions at
    // once, and A loses focus right away.
    ASSERT_TRUE(manager->pushScene(a, b, NameId(), NameId(), false));
    EXPECT_EQ((std::vector<std::string>{"A:45", "A:47", "B:45", "B:47"}), only(take(), ":4"));
    EXPECT_EQ(2u, manager->getTransitions().getSize());
    EXPECT_EQ(NameId("NavFrom"), stageA->getCurrentState()->getName());
    EXPECT_EQ(NameId("NavTo"), stageB->getCurrentState()->getName());
    EXPECT_FALSE(a->isFocused());
    EXPECT_EQ(a, b->getSceneBelow());
    EXPECT_EQ(b, manager->getActiveScene());
    EXPECT_FALSE(manager->pushScene(b, b, NameId(), NameId(), false)); // in transition
    // Each scene's transition runs on that scene's own scheduler, so both must be advanced.
    advance(a, 150);
    advance(b, 150);
    flush();
    EXPECT_EQ((std::vector<std::string>{"A:46", "B:46"}), only(take(), ":4"));
    // The last argument false hides the covered scene and disables its scheduler once the push
    // completes; the input test passes true and A stays visible.
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(a->getScheduler()->isEnabled());
    EXPECT_TRUE(b->isFocused());

    // goBack(0) returns to the scene directly below, and A is made visible and its scheduler
    // enabled before its NavBackTo runs.
    ASSERT_TRUE(b->goBack(0));
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(a->getScheduler()->isEnabled());
    EXPECT_EQ((std::vector<std::string>{"B:45", "A:45", "B:47", "A:47"}), only(take(), ":4"));
    EXPECT_EQ(NameId("NavBackFrom"), stageB->getCurrentState()->getName());
    EXPECT_EQ(NameId("NavBackTo"), stageA->getCurrentState()->getName());
    advance(a, 150);
    advance(b, 150);
    flush();
    EXPECT_EQ((std::vector<std::string>{"A:46", "B:46"}), only(take(), ":4"));
    EXPECT_EQ(nullptr, b->getParent()); // deleted after the flush
    EXPECT_EQ(1u, manager->getChildCount());

    // With no new scene A only leaves; its events are logged now, but its removal waits for the
    // flush.
    ASSERT_TRUE(manager->replaceScenes(nullptr));
    EXPECT_EQ((std::vector<std::string>{"A:45", "A:47"}), only(take(), ":4"));
    EXPECT_EQ(1u, manager->getChildCount()); // drawn until the next flush
    flush();
    EXPECT_EQ(0u, manager->getChildCount());
    EXPECT_EQ(nullptr, manager->getActiveScene());
}

TEST_F(SceneManagerTest, InputReachesOnlyTheActiveSceneAfterItsTransition)
{
    RecordingScene* a = make("A");
    RecordingScene* b = make("B");
    manager->replaceScenes(a);
    take();
    // A left press (27) at (105, 105), inside A's button; nothing is logged for it while A's NavTo
    // is still running.
    mouse(27, 105, 105);
    flush();
    EXPECT_TRUE(only(take(), "65:").empty()); // A still arriving

    advance(a, 150);
    flush();
    mouse(27, 105, 105);
    flush();
    EXPECT_EQ((std::vector<std::string>{"65:A.button"}), only(take(), "65:"));

    // The last argument true keeps A visible under B after the push.
    manager->pushScene(a, b, NameId(), NameId(), true);
    advance(a, 150);
    advance(b, 150);
    flush();
    EXPECT_TRUE(a->isVisible()); // kept visible
    take();
    // Only B's button is hit, though A's lies at the same place.
    mouse(27, 105, 105);
    flush();
    EXPECT_EQ((std::vector<std::string>{"65:B.button"}), only(take(), "65:"));
}

TEST_F(SceneManagerTest, PushDuringArrivalCompletesTheArrivalFirst)
{
    RecordingScene* a = make("A");
    RecordingScene* b = make("B");
    manager->replaceScenes(a);
    take();
    // The push comes while A's NavTo is running; the manager completes A's arrival first, so A:46
    // is logged exactly once and A is then covered.
    ASSERT_TRUE(manager->pushScene(a, b, NameId(), NameId(), false));
    EXPECT_FALSE(a->isFocused()); // focused by the completed arrival, then covered
    flush();
    EXPECT_EQ(1, s32(std::count(log.begin(), log.end(), "A:46")));
    // The two transitions are A's NavFrom and B's NavTo; A's completed arrival is no longer
    // counted.
    EXPECT_EQ(2u, manager->getTransitions().getSize());
}

TEST_F(SceneManagerTest, ScenesWithoutTheStateArriveAtOnce)
{
    RecordingScene* a = make("A", false);
    // The stage lacks "NavTo", so the arrival completes inside replaceScenes: not in transition
    // and already focused.
    manager->replaceScenes(a);
    EXPECT_FALSE(manager->isInTransition(a));
    EXPECT_TRUE(a->isFocused());
    EXPECT_TRUE(only(take(), ":46").empty()); // queued
    flush();
    EXPECT_EQ((std::vector<std::string>{"A:46"}), only(take(), ":46"));
}

TEST_F(SceneManagerTest, PopOverThreeLevelsDeletesTheMiddleAtOnceAndTheTopAfterItsState)
{
    RecordingScene* a = make("A", false);
    RecordingScene* b = make("B", false);
    RecordingScene* c = make("C");
    manager->replaceScenes(a);
    manager->pushScene(a, b, NameId(), NameId(), true);
    // A was covered with true, but both lower scenes are hidden once C, pushed with false, has
    // arrived.
    manager->pushScene(b, c, NameId(), NameId(), false);
    advance(c, 150);
    flush();
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    take();

    EXPECT_FALSE(manager->popToScene(a, c)); // c is not below a
    // goBack(1) skips B and lands on A.
    ASSERT_TRUE(c->goBack(1));
    // B plays no state, so the flush detaches it at once and logs nothing for it, while C stays
    // attached until its leaving state ends.
    flush();
    EXPECT_EQ(nullptr, b->getParent());
    EXPECT_EQ(manager, c->getParent()); // still leaving
    EXPECT_TRUE(only(take(), "B:").empty());
    advance(c, 150);
    flush();
    EXPECT_EQ(nullptr, c->getParent());
    EXPECT_EQ(a, manager->getActiveScene());
}

TEST_F(SceneManagerTest, QueuedEventsFlushInOrderAndDeletionsFollow)
{
    std::vector<std::string> order;
    // The hook checks that the scene stays attached throughout the first flush; it is cleared
    // before the later scheduled flush, which runs after the scene has been detached.
    bool attached = true;
    // The target is a child of the scene, not of the manager, so its deleteLater is ignored.
    auto* target = new ProbeNode("t", scene);
    target->drop();
    show();
    auto queue = [&](char label)
    {
        RefPtr<CEvent> event;
        switch (label)
        {
        case 'A':
            event = RefPtr<CEvent>(new CNodeStateReportEvent<4101>(nullptr, NameId("A")));
            break;
        case 'B':
            event = RefPtr<CEvent>(new CNodeStateReportEvent<4102>(nullptr, NameId("B")));
            break;
        case 'C':
            event = RefPtr<CEvent>(new CNodeStateReportEvent<4103>(nullptr, NameId("C")));
            break;
        default:
            event = RefPtr<CEvent>(new CNodeStateReportEvent<4104>(nullptr, NameId("D")));
            break;
        }
        manager->queueEvent(target, DELIVER_HANDLE, event.get());
    };
    target->hook = [&](CEvent* event)
    {
        // Events outside 4101 to 4104 may also reach the probe and are ignored; the label is
        // derived from the id, so 4103 gives 'A' + 2, which is 'C'.
        s32 id = event->getTypeId();
        if (id < 4101 || id > 4104)
            return;
        order.push_back(std::string(1, char('A' + id - 4101)));
        if (id == 4101)
        {
            queue('C');
            queue('D');
            // Removed only once the whole queue, C and D included, is delivered; twice is harmless.
            manager->deleteLater(scene);
            manager->deleteLater(scene);
            manager->deleteLater(target); // not a direct child: left alone
        }
        EXPECT_EQ(attached, scene->getParent() == manager);
    };
    queue('A');
    queue('B');
    EXPECT_EQ(2u, manager->getQueuedEventCount());
    // The expected A, D, C, B shows that C and D, queued while A is handled, go ahead of B, with
    // the later-queued D delivered first.
    manager->flushEvents();
    attached = false;
    EXPECT_EQ((std::vector<std::string>{"A", "D", "C", "B"}), order);
    EXPECT_EQ(0u, manager->getQueuedEventCount());
    // The duplicate and the ignored request leave no pending deletion behind.
    EXPECT_EQ(0u, manager->getPendingDeletionCount());
    EXPECT_EQ(nullptr, scene->getParent());
    EXPECT_EQ(nullptr, scene->getScheduler()); // detached with the scene
    // The target stays a child of the detached scene.
    EXPECT_EQ(scene, target->getParent());

    // The flush is the manager's scheduled callback.
    queue('B');
    order.clear();
    // One millisecond is enough; B is then delivered with the scene already detached, which is
    // what the hook now expects.
    flushScheduler->update(1);
    EXPECT_EQ((std::vector<std::string>{"B"}), order);
}

namespace
{
// Draws itself by writing its name into the shared log.
class ManagedDrawNode : public BaseNode
{
public:
    ManagedDrawNode(const char* name, BaseNode* parentNode, f32 z, uintptr_t texture,
                    std::vector<std::string>* drawLog)
        : BaseNode(ContentRef(), parentNode, nullptr), key(texture), log(drawLog)
    {
        setName(NameId(name));
        setPosition(Vector3(0.0f, 0.0f, z));
    }
    // A hidden node adds neither itself nor its subtree. The transform is refreshed first so that
    // element 14 is current; for child, at 30 under back at -10, that gives the depth 20. The
    // node's own entry comes before its children's.
    void collectRenderables(Array<RenderEntry>& list) override
    {
        if (!Visible)
            return;
        refreshIfDirty();
        list.append(RenderEntry{this, key, absoluteTransform[14]});
        BaseNode::collectRenderables(list);
    }
    // The driver and the second argument are ignored; only the order of the render calls matters.
    void render(IVideoDriver*, u32) override { log->push_back(nameOf(this)); }

    // The batch key used when two entries have the same depth.
    uintptr_t key;
    std::vector<std::string>* log;
};
} // namespace

TEST_F(SceneManagerTest, RenderOrderIsDepthThenBatchKey)
{
    std::vector<std::string> drawn;
    auto add = [&](const char* name, BaseNode* parentNode, f32 z, uintptr_t key)
    {
        auto* node = new ManagedDrawNode(name, parentNode, z, key, &drawn);
        node->drop();
        return node;
    };
    ManagedDrawNode* back = add("back", scene, -10.0f, 0);
    add("child", back, 30.0f, 5); // depth 20
    add("front", scene, 25.0f, 1);
    // The large key makes texB sort after texA at the same depth, although texB is added first.
    add("texB", scene, 5.0f, 0xF0000000u);
    add("texA", scene, 5.0f, 2);
    ManagedDrawNode* hidden = add("hidden", scene, 1.0f, 0);
    hidden->setVisible(false);
    show();

    CApplicationParams params;
    // The null driver exists only so that renderScenes has a driver to pass on.
    RefPtr<IVideoDriver> driver(CNullVideoDriver::create(params, nullptr));
    ASSERT_TRUE(driver);
    manager->renderScenes(driver.get());
    // Unsorted, the entries follow tree order, with each child after its parent; the hidden node
    // is missing.
    EXPECT_EQ((std::vector<std::string>{"back", "child", "front", "texB", "texA"}), drawn);

    drawn.clear();
    manager->setSortByDepth(true);
    manager->renderScenes(driver.get());
    // Sorted by ascending depth: -10, 5, 5, 20, 25; the tie at 5 is broken by key, 2 before
    // 0xF0000000.
    EXPECT_EQ((std::vector<std::string>{"back", "texA", "texB", "child", "front"}), drawn);
    manager->renderScenes(nullptr); // nothing without a driver
}

namespace
{
// Stands in for the message box class of the ready-made nodes.
class TestBox : public SceneNode
{
public:
    TestBox() : SceneNode(ContentRef(), nullptr, nullptr) {}
    s32 getTypeId() const override { return 8; }
    // Kind 8 is added to whatever the base SceneNode reports.
    bool isKindOf(s32 id) const override { return id == 8 || SceneNode::isKindOf(id); }
    // The value that the closing event carries, which the log shows as "A:48:2".
    s32 result = 2;
    StringW title;
};

SceneNode* createTestBox()
{
    return new TestBox();
}

// Only the title is kept; the buttons and the body are ignored.
void setTestBoxContents(SceneNode* box, const Array<StringW>&, const StringW& title, const StringW&)
{
    static_cast<TestBox*>(box)->title = title;
}

s32 testBoxResult(const SceneNode* box)
{
    return static_cast<const TestBox*>(box)->result;
}
} // namespace

TEST_F(SceneManagerTest, MessageBoxesOpenOverTheirParentAndReportTheirResult)
{
    MessageBoxHooks hooks;
    hooks.create = &createTestBox;
    hooks.setContents = &setTestBoxContents;
    hooks.getResult = &testBoxResult;
    // The hooks are static and shared by every manager, so the test resets them at its end.
    SceneManager::setMessageBoxHooks(hooks);

    RecordingScene* a = make("A", false);
    a->setPosition(Vector3(10.0f, 20.0f, 3.0f));
    a->setBounds(Vector3(800.0f, 600.0f, 0.0f));
    manager->replaceScenes(a);
    flush();
    Array<StringW> buttons;
    // With no template collection, no box can be made.
    EXPECT_EQ(nullptr,
              a->showMessageBox(NameId("Box"), buttons, StringW("t"), StringW("b"))); // no collection

    // A collection with one template, "Box", of 200 x 100 and one child, "part".
    TemplateCollectionNode* collection = new TemplateCollectionNode(ContentRef(), nullptr, nullptr);
    auto* boxTemplate = new BaseNode(ContentRef(), collection, nullptr);
    boxTemplate->drop();
    boxTemplate->setName(NameId("Box"));
    boxTemplate->setBounds(Vector3(200.0f, 100.0f, 0.0f));
    auto* part = new ProbeNode("part", boxTemplate);
    part->drop();
    collection->postLoad();
    manager->setTemplateCollection(collection);
    // An unknown template name also gives null and leaves A focused.
    EXPECT_EQ(nullptr, a->showMessageBox(NameId("Nothing"), buttons, StringW("t"), StringW("b")));
    EXPECT_TRUE(a->isFocused());

    SceneNode* box = a->showMessageBox(NameId("Box"), buttons, StringW("Title"), StringW("b"));
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(StringW("Title") == static_cast<TestBox*>(box)->title);
    // The box is centred in A: (800 - 200) / 2 = 300 and (600 - 100) / 2 = 250 are added to A's
    // position, and z stays 3.
    EXPECT_EQ(Vector3(10.0f + 300.0f, 20.0f + 250.0f, 3.0f), box->getPosition());
    // The template's single child is copied into the box.
    EXPECT_EQ(1u, box->getTemplateRoot()->getChildCount());
    EXPECT_FALSE(a->isFocused());
    EXPECT_EQ(box, manager->getActiveScene());
    EXPECT_TRUE(box->isFocused()); // no child has "NavTo": arrived at once
    flush();
    take();

    // Closing a box logs nothing right away; the flush then sends A the box's result, 2, and
    // removes the box, leaving A alone and active.
    ASSERT_TRUE(box->goBack(0));
    EXPECT_TRUE(only(take(), ":4").empty()); // no 45 or 47 for a box
    flush();
    EXPECT_EQ((std::vector<std::string>{"A:48:2"}), only(take(), ":4"));
    EXPECT_EQ(1u, manager->getChildCount());
    EXPECT_EQ(a, manager->getActiveScene());
    SceneManager::setMessageBoxHooks(MessageBoxHooks{});
    collection->drop();
}
