/*
 * Exercises BaseNode's animation states through ProbeNode, whose instances write entries into one
 * shared EventLog that each test compares in exact order. StatesScene builds a TestScene on its
 * own CScheduler, and the scheduler only moves when run() ticks it. Nodes made under the scene
 * find that scheduler through it, so their state animators advance only when time is run. The
 * tests cover switching and restarting states, name fallbacks, group counting by
 * setStateRecursive, NextState chaining, instant-cycle detection, default states when a subtree
 * joins a scene, and the stop and clear calls.
 */
#include "NodeTestSupport.h"
#include "engine/core/Logger.h"
#include "engine/scene/BaseNode.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// A scene with a scheduler; nodes made under it share one event log.
struct StatesScene
{
    // Declared first so that it is built before, and destroyed after, the scheduler and scene that
    // hold a pointer to it; members are destroyed in reverse order.
    EventLog log;
    CScheduler scheduler;
    // Takes the scheduler and log by address, so both must outlive it, which the member order
    // above ensures.
    RefPtr<TestScene> scene{new TestScene("scene", &scheduler, &log)};

    StatesScene() { scene->setSceneLinks(nullptr, scene.get()); }

    // The node is created with the parent's reference added, so after the drop below the parent
    // holds the only one and the returned pointer is valid only while the node stays attached.
    ProbeNode* make(const char* name, BaseNode* parentNode)
    {
        ProbeNode* node = new ProbeNode(name, parentNode, &log);
        node->drop();
        return node;
    }

    void run(u32 ms)
    {
        // Advances in fixed 20 ms ticks, rounding up: run(40) gives two updates, while run(50)
        // updates at t = 0, 20 and 40, three ticks or 60 ms in all.
        for (u32 t = 0; t < ms; t += 20)
            scheduler.update(20);
    }
};

// Substitute names for a state the node lacks: Pressed falls back to Focus, Focus to Normal, and
// any other name gives an empty NameId, which ends the search.
NameId controlLikeFallback(NameId name)
{
    if (name == nm("Pressed"))
        return nm("Focus");
    if (name == nm("Focus"))
        return nm("Normal");
    return NameId();
}
} // namespace

// Setting a state while another runs detaches the old state's animator from the scheduler, setting
// the current name again restarts it, and an empty name leaves the current state in place.
TEST(BaseNodeStatesTest, SetStateStartsOnTheScenesSchedulerAndRestarts)
{
    StatesScene f;
    ProbeNode* node = f.make("node", f.scene.get());
    giveState(node, makeState("A", {40}));
    giveState(node, makeState("B", {40}));
    // No fallback and an empty third argument, so only a state named exactly A can start.
    node->setState(nm("A"), nullptr, NameId());
    CNodeState* a = node->getState(nm("A"));
    EXPECT_EQ(node->getCurrentState(), a);
    EXPECT_EQ(a->getAnimators()[0]->getScheduler(), &f.scheduler);

    // Switching stops the running state while it is still current, so the parent hears of it.
    f.log.clear();
    node->setState(nm("B"), nullptr, NameId());
    EXPECT_EQ(f.log, (EventLog{"node:77:A:i", "scene:80:A@node", "node:76:B"}));
    EXPECT_EQ(a->getAnimators()[0]->getScheduler(), nullptr);

    f.log.clear();
    node->setState(nm("B"), nullptr, NameId());
    // Re-setting B while B runs produces the same stop-then-start entries as a switch, so an
    // unchanged name is not skipped.
    EXPECT_EQ(f.log, (EventLog{"node:77:B:i", "scene:80:B@node", "node:76:B"}));

    node->setState(NameId(), nullptr, NameId());
    EXPECT_EQ(node->getCurrentState(), node->getState(nm("B")));
}

// Only Normal exists, so Pressed passes through the absent Focus to Normal, which becomes current;
// once its 40 ms end, the entries still carry Pressed, the name that was asked for.
TEST(BaseNodeStatesTest, FallbackRunsTheSubstituteUnderTheAskedName)
{
    StatesScene f;
    ProbeNode* node = f.make("node", f.scene.get());
    giveState(node, makeState("Normal", {40}));
    node->setState(nm("Pressed"), &controlLikeFallback, NameId());
    EXPECT_EQ(node->getCurrentState(), node->getState(nm("Normal")));
    f.log.clear();
    f.run(40);
    EXPECT_EQ(f.log, (EventLog{"node:77:Pressed", "scene:80:Pressed@node"}));
}

TEST(BaseNodeStatesTest, MissingStateIsReportedFinishedAtOnce)
{
    StatesScene f;
    ProbeNode* node = f.make("node", f.scene.get());
    ProbeNode* leaf = f.make("leaf", node);
    giveState(leaf, makeState("Other", {}));
    leaf->setState(nm("Pressed"), &controlLikeFallback, NameId());
    // Both entries appear inside the setState call with no time run, and both are logged by the
    // parent, with the leaf named after the @.
    EXPECT_EQ(f.log, (EventLog{"node:78:Pressed", "node:80:Pressed@leaf"}));
    EXPECT_EQ(leaf->getCurrentState(), nullptr);

    // Bubbling passes the report on from the parent to the first ancestor that handles it.
    f.log.clear();
    // With bubbling on, the scene logs each report too, right after the parent does.
    leaf->setBubbleAnimStateEvents(true);
    leaf->setState(nm("Missing"), nullptr, NameId());
    EXPECT_EQ(f.log, (EventLog{"node:78:Missing", "scene:78:Missing", "node:80:Missing@leaf",
                               "scene:80:Missing@leaf"}));
}

TEST(BaseNodeStatesTest, GroupWithoutChildrenReportsToItselfAtOnce)
{
    StatesScene f;
    ProbeNode* node = f.make("node", f.scene.get());
    // A depth of -1 on a node with no children leaves nothing to wait for, so the group reports to
    // itself within the call.
    node->setStateRecursive(nm("Go"), nullptr, -1);
    EXPECT_EQ(f.log, (EventLog{"node:82:Go", "node:84:Go@node"}));
}

TEST(BaseNodeStatesTest, GroupFinishesWhenEveryChildHasAtDifferentTimes)
{
    // group: fast (ends at 40), slow (ends at 100), absent (no state: reports at once),
    // nested (its own children end at 60 and 120). Depth 1 leaves nested's children alone.
    StatesScene f;
    ProbeNode* group = f.make("group", f.scene.get());
    ProbeNode* fast = f.make("fast", group);
    ProbeNode* slow = f.make("slow", group);
    f.make("absent", group);
    ProbeNode* nested = f.make("nested", group);
    ProbeNode* inner1 = f.make("inner1", nested);
    ProbeNode* inner2 = f.make("inner2", nested);
    giveState(fast, makeState("Go", {40}));
    giveState(slow, makeState("Go", {100}));
    giveState(nested, makeState("Go", {20}));
    giveState(inner1, makeState("Go", {60}));
    giveState(inner2, makeState("Go", {120}));

    // Depth 1 starts only the four direct children. The count of 3 is those four less absent, and
    // inner1 stays idle because depth 1 does not reach nested's children.
    group->setStateRecursive(nm("Go"), nullptr, 1);
    EXPECT_EQ(group->getGroupStateCounter(nm("Go")), 3u); // the absent child already counted down
    EXPECT_EQ(inner1->getCurrentState(), nullptr);
    f.log.clear();
    // Five ticks: nested ends at 20, fast at 40 and slow at 100. slow's report brings the counter
    // to 0, and group then logs its own 84, which reaches the scene.
    f.run(100);
    EXPECT_EQ(f.log, (EventLog{"nested:77:Go", "group:80:Go@nested", "fast:77:Go", "group:80:Go@fast",
                               "slow:77:Go", "group:80:Go@slow", "group:84:Go@group", "scene:84:Go@group"}));
    EXPECT_EQ(group->getGroupStateCounter(nm("Go")), 0u);

    // All levels: nested counts its own children and the outer group waits for nested's state only.
    f.log.clear();
    // With depth -1 nested gets its own counter over inner1 and inner2, so it ends only when
    // inner2's 120 ms are up.
    group->setStateRecursive(nm("Go"), nullptr, -1);
    EXPECT_EQ(nested->getGroupStateCounter(nm("Go")), 2u);
    f.run(120);
    // nested finishes last and passes its 84 to the group, which does not count it.
    ASSERT_GE(f.log.size(), 2u);
    EXPECT_EQ(f.log[f.log.size() - 2], "nested:84:Go@nested");
    EXPECT_EQ(f.log.back(), "group:84:Go@nested");
    // Exactly one group-level 84 reaches the scene for the whole run, although nested's own 84
    // arrives at group afterwards.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "scene:84:Go@group"), 1);

    // A second 84 never comes from a counter already at 0.
    f.log.clear();
    RefPtr<CEvent> late(new CChildAnimStateFinishedEvent(fast, nm("Go")));
    // A report from a child whose Go has already ended, and one from a grandchild, are each logged
    // as an 80 only; neither produces another 84 from group.
    group->onEvent(late.get());
    RefPtr<CEvent> stranger(new CChildAnimStateFinishedEvent(inner1, nm("Go")));
    group->onEvent(stranger.get());
    EXPECT_EQ(f.log, (EventLog{"group:80:Go@fast", "group:80:Go@inner1"}));
}

TEST(BaseNodeStatesTest, GroupOfChildrenThatAllReportAtOnceFinishesBeforeDescending)
{
    StatesScene f;
    ProbeNode* group = f.make("group", f.scene.get());
    ProbeNode* a = f.make("a", group);
    f.make("aChild", a);
    f.make("b", group);
    // Neither child has a state, so each reports at once and group finishes and tells the scene
    // before the call moves a level down. a then runs its own group over aChild and tells group,
    // and b, with no children, reports to itself.
    group->setStateRecursive(nm("Go"), nullptr, 2);
    EXPECT_EQ(f.log, (EventLog{"group:82:Go", "group:78:Go", "group:80:Go@a", "group:78:Go", "group:80:Go@b",
                               "group:84:Go@group", "scene:84:Go@group", "a:82:Go", "a:78:Go",
                               "a:80:Go@aChild", "a:84:Go@a", "group:84:Go@a", "b:82:Go", "b:84:Go@b"}));
}

// B follows A only when the end reaches the parent unhandled and A ran its full time instead of
// being stopped.
TEST(BaseNodeStatesTest, NextStateChainsOnlyAfterAnUnhandledEndOnItsOwn)
{
    struct Case
    {
        const char* name;
        bool parentHandles;
        bool interrupt;
        const char* expectedState;
    } cases[] = {
        {"chains", false, false, "B"},
        {"parent handled", true, false, "A"},
        {"interrupted", false, true, "A"},
    };
    for (const Case& c : cases)
    {
        StatesScene f;
        ProbeNode* node = f.make("node", f.scene.get());
        giveState(node, makeState("A", {40}, "B"));
        giveState(node, makeState("B", {40}));
        if (c.parentHandles)
            f.scene->handled.insert(80);
        node->setState(nm("A"), nullptr, NameId());
        // Stopped before any time runs, so no NextState follows. A stays current because stopState
        // does not clear it.
        if (c.interrupt)
            node->stopState(nm("A"), false);
        f.run(40);
        ASSERT_NE(node->getCurrentState(), nullptr) << c.name;
        EXPECT_EQ(node->getCurrentState()->getName(), nm(c.expectedState)) << c.name;
    }
}

TEST(BaseNodeStatesTest, BubblingLetsAGrandparentHandleTheEnd)
{
    StatesScene f;
    ProbeNode* mid = f.make("mid", f.scene.get());
    ProbeNode* leaf = f.make("leaf", mid);
    // A ends after one 20 ms tick and chains to B, which has no animators and so ends within its
    // own start; B has no NextState, so the chain stops there.
    giveState(leaf, makeState("A", {20}, "B"));
    giveState(leaf, makeState("B", {}));
    f.scene->handled.insert(80);
    leaf->setState(nm("A"), nullptr, NameId());
    f.run(20);
    // mid does not handle 80, so B follows, and the scene, although it handles 80, never sees a
    // report without bubbling.
    EXPECT_EQ(f.log, (EventLog{"leaf:76:A", "leaf:77:A", "mid:80:A@leaf", "leaf:76:B", "leaf:77:B",
                               "mid:80:B@leaf"}));

    f.log.clear();
    leaf->setBubbleAnimStateEvents(true);
    leaf->setState(nm("A"), nullptr, NameId());
    f.run(20);
    // The grandparent sees it, but only the parent's answer decides the chain: B still follows.
    EXPECT_EQ(f.log, (EventLog{"leaf:76:A", "leaf:77:A", "mid:80:A@leaf", "scene:80:A@leaf", "leaf:76:B",
                               "leaf:77:B", "mid:80:B@leaf", "scene:80:B@leaf"}));
}

TEST(BaseNodeStatesTest, ANodeReleasedWhileItsEndIsHandledDoesNotChain)
{
    StatesScene f;
    ProbeNode* node = f.make("node", f.scene.get());
    giveState(node, makeState("A", {20}, "B"));
    giveState(node, makeState("B", {}));
    TestScene* scene = f.scene.get();
    // The hook captures a raw node pointer; removal releases the only reference, since make()
    // dropped the creation one.
    f.scene->hook = [scene, node](CEvent* event)
    {
        if (event->getTypeId() == 80)
            scene->removeChild(node);
    };
    node->setState(nm("A"), nullptr, NameId());
    f.run(20);
    EXPECT_EQ(f.scene->getChildCount(), 0u);
    // The node is gone after its end is handled, and the test expects no start entry for B.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "node:76:B"), 0);
}

TEST(BaseNodeStatesTest, InstantStateCyclesAreStoppedAndLogged)
{
    // Each state has no animators, so it ends inside its own start.
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> states; // name, NextState
        const char* finalState;
        int entries;
    } cases[] = {
        {"self", {{"A", "A"}}, "A", 1},
        {"two", {{"A", "B"}, {"B", "A"}}, "B", 2},
        {"three", {{"A", "B"}, {"B", "C"}, {"C", "B"}}, "C", 3},
    };
    for (const Case& c : cases)
    {
        CLogCapture capture;
        StatesScene f;
        ProbeNode* node = f.make("node", f.scene.get());
        for (const auto& [state, next] : c.states)
            giveState(node, makeState(state, {}, next));
        node->setState(nm("A"), nullptr, NameId());
        EXPECT_EQ(node->getCurrentState()->getName(), nm(c.finalState)) << c.name;
        EXPECT_EQ(std::count_if(f.log.begin(), f.log.end(),
                                [](const std::string& line) { return line.rfind("node:76", 0) == 0; }),
                  c.entries)
            << c.name;
        EXPECT_TRUE(capture.contains("ERR: State chain of node \"node\" returns to state")) << c.name;
    }
}

TEST(BaseNodeStatesTest, StatesWithTimeBetweenThemMayLoopForever)
{
    // A with no animators, B running 40 ms: the loop passes through the scheduler each round.
    CLogCapture capture;
    StatesScene f;
    ProbeNode* node = f.make("node", f.scene.get());
    giveState(node, makeState("A", {}, "B"));
    giveState(node, makeState("B", {40}, "A"));
    node->setState(nm("A"), nullptr, NameId());
    f.run(200);
    // A starts at t = 0 and again each time B's 40 ms end, at 40, 80, 120, 160 and 200, giving six
    // starts with no error logged.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "node:76:A"), 6);
    EXPECT_FALSE(capture.contains("ERR: "));

    // The same state again after time has passed is no cycle either.
    StatesScene g;
    ProbeNode* looping = g.make("looping", g.scene.get());
    giveState(looping, makeState("L", {40}, "L"));
    looping->setState(nm("L"), nullptr, NameId());
    g.run(120);
    // L restarts at 0, 40, 80 and 120 ms, four entries.
    EXPECT_EQ(std::count(g.log.begin(), g.log.end(), "looping:76:L"), 4);
}

// A looping idle animation: a KeyFrame state whose next state is itself. Each pass ends at the last
// key, which takes the item out of the scheduler, and the end report starts the next pass at once.
TEST(BaseNodeStatesTest, AKeyFrameStateThatFollowsItselfKeepsPlaying)
{
    StatesScene f;
    ProbeNode* node = f.make("node", f.scene.get());
    CNodeState* state = new CNodeState(nm("L"));
    state->setNextState(nm("L"));
    // Two keys move Position from 0 to 100 along x over 100 ms.
    RefPtr<KeyFrame> item = readKeyFrame("<Animator Type=\"KeyFrame\"><Properties>"
                                         "<vector3d Name=\"Position\" Value=\"0;0;0\"/></Properties>"
                                         "<KeyFrame t=\"0\" Value0=\"0;0;0\"/>"
                                         "<KeyFrame t=\"100\" i=\"0\" Value0=\"100;0;0\"/></Animator>");
    state->addAnimator(item.get());
    giveState(node, state);
    node->setState(nm("L"), nullptr, NameId());
    f.run(600);
    // Passes start at 0, 100, 200 and so on up to 600 ms, seven in all.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "node:76:L"), 7);
    // After the last restart the item is back on the scene's scheduler.
    EXPECT_EQ(item->getScheduler(), &f.scheduler);
    const f32 before = node->getPosition().x;
    f.run(40);
    // The position is still changing 40 ms later, so playback did not stop after the last pass.
    EXPECT_NE(node->getPosition().x, before);
}

TEST(BaseNodeStatesTest, DefaultStatesStartWhenASubtreeJoinsAScene)
{
    StatesScene f;
    // top has no parent or scene, so setting a default state on it starts nothing yet.
    RefPtr<ProbeNode> top(new ProbeNode("top", nullptr, &f.log));
    ProbeNode* inner = new ProbeNode("inner", top.get(), &f.log);
    inner->drop();
    for (ProbeNode* node : {top.get(), inner})
    {
        giveState(node, makeState("Idle", {40}));
        node->setDefaultState(nm("Idle"));
    }
    EXPECT_EQ(top->getCurrentState(), nullptr); // no scene yet
    f.scene->addChild(top.get());
    // Adding the subtree starts the default states top-down, parent before child.
    EXPECT_EQ(f.log, (EventLog{"top:76:Idle", "inner:76:Idle"}));
    EXPECT_EQ(inner->getCurrentState()->getAnimators()[0]->getScheduler(), &f.scheduler);

    // Leaving the scene does not enter it again; the property row only stores the name.
    f.log.clear();
    f.scene->removeChild(top.get());
    top->setPropertyByName("DefaultState", makeStringValue("Other"));
    // A DefaultState row set after leaving the scene only stores the name and logs nothing.
    EXPECT_TRUE(f.log.empty());
}

TEST(BaseNodeStatesTest, StopAndClearOperations)
{
    StatesScene f;
    ProbeNode* parentNode = f.make("parent", f.scene.get());
    ProbeNode* a = f.make("a", parentNode);
    ProbeNode* b = f.make("b", parentNode);
    for (ProbeNode* node : {a, b})
    {
        giveState(node, makeState("X", {100}));
        giveState(node, makeState("Y", {100}));
        node->setState(nm("X"), nullptr, NameId());
    }
    f.log.clear();
    // Stops each child's running state in child order, a then b; each stop is reported to the
    // parent and clears the child's current state.
    parentNode->stopChildrenStates(false);
    EXPECT_EQ(a->getCurrentState(), nullptr);
    EXPECT_EQ(f.log, (EventLog{"a:77:X:i", "parent:80:X@a", "b:77:X:i", "parent:80:X@b"}));

    b->setState(nm("Y"), nullptr, NameId());
    f.log.clear();
    b->stopState(nm("Y"), false);
    EXPECT_EQ(b->getCurrentState(), b->getState(nm("Y"))); // stopState leaves currentState
    // clearStates after stopAllStates removes every state, so lookups by name return null and
    // nothing is left current.
    b->stopAllStates(false);
    b->clearStates();
    EXPECT_EQ(b->getCurrentState(), nullptr);
    EXPECT_TRUE(b->getStates().isEmpty());
    EXPECT_EQ(b->getState(nm("X")), nullptr);
}
