// The self-destruct node: leaving its parent when its children finish the state as a group or its
// own state ends, the release kept until the running dispatch has returned, and its properties.
#include "game/nodes/SelfDestructNode.h"

#include "engine/property/PropertySet.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

namespace
{
// The same name the node saves as its default destruct state.
const NameId kDestruct("ForSelfDestruct");

// The parent is the only owner of the node after construction. The raw pointer stays valid only
// while something holds the node, and the weak pointer turns false once it is destroyed.
struct Tree
{
    RefPtr<BaseNode> parent{new BaseNode(ContentRef(), nullptr, nullptr)};
    GSelfDestructNode* node;
    NodeWeakPtr<BaseNode> watch;

    explicit Tree(u32 childCount)
    {
        node = new GSelfDestructNode(ContentRef(), parent.get(), nullptr);
        // Dropping the creating reference leaves the parent as the sole holder.
        node->drop();
        for (u32 i = 0; i < childCount; ++i)
            (new BaseNode(ContentRef(), node, nullptr))->drop();
        watch.assign(node);
    }
};
} // namespace

TEST(SelfDestructNodeTest, ChildrenFinishingTheStateRemoveTheNodeOnceDispatchReturned)
{
    // The children lack the state, so each reports it finished at once, inside the node's own
    // setStateRecursive: the node must outlive that call and go when it returns.
    Tree tree(3);
    {
        // Stands in for a caller holding the node during dispatch. The node is detached while this
        // is held, and destroyed when it goes out of scope.
        RefPtr<BaseNode> caller = RefPtr<BaseNode>::shared(tree.node);
        tree.node->setStateRecursive(kDestruct, nullptr, 1);
        EXPECT_EQ(tree.parent->getChildCount(), 0u);
        EXPECT_EQ(tree.node->getParent(), nullptr);
        EXPECT_TRUE(tree.watch);
    }
    EXPECT_FALSE(tree.watch);
}

TEST(SelfDestructNodeTest, ReleaseIsDeferredWithinItsOwnDispatch)
{
    Tree tree(1);
    // Nobody but the parent holds it: the event's own dispatch keeps it until it returns.
    RefPtr<CEvent> finished(new CAnimStateFinishedEvent(tree.node, kDestruct));
    EXPECT_TRUE(tree.node->onEvent(finished.get()));
    EXPECT_EQ(tree.parent->getChildCount(), 0u);
    EXPECT_FALSE(tree.watch);
}

TEST(SelfDestructNodeTest, OnlyTheConfiguredEndCounts)
{
    struct Case
    {
        bool listenToChildren;
        const char* stateName;
        s32 eventType; // 84 a group end, 77 an own state's end
        bool leaves;
    };
    // The node leaves only when the name matches and the event fits the mode. Listening to
    // children needs 84, and listening to its own state needs 77.
    const Case cases[] = {
        {true, "ForSelfDestruct", 84, true},   {true, "Other", 84, false},
        {false, "ForSelfDestruct", 84, false}, {false, "ForSelfDestruct", 77, true},
        {true, "ForSelfDestruct", 77, false},  {false, "Other", 77, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.stateName) + " " + std::to_string(c.eventType) +
                     (c.listenToChildren ? " children" : " own"));
        Tree tree(0);
        // Keeps the node alive after detaching, so the parent count and current state can still be
        // read.
        RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(tree.node);
        tree.node->setListenToChildren(c.listenToChildren);
        if (c.eventType == 84)
        {
            RefPtr<CEvent> finished(new CAnimStateFinishedEvent(tree.node, NameId(c.stateName)));
            EXPECT_EQ(tree.node->onEvent(finished.get()), c.leaves);
        }
        else
        {
            // The state names "Next" as its follower, so normal leaving would enter it.
            RefPtr<CNodeState> state(new CNodeState(NameId(c.stateName)));
            state->setNextState(NameId("Next"));
            tree.node->addState(state.get());
            RefPtr<CNodeState> next(new CNodeState(NameId("Next")));
            tree.node->addState(next.get());
            tree.node->setState(NameId(c.stateName), nullptr, NameId());
            ASSERT_EQ(tree.node->getCurrentState(), state.get());
            RefPtr<CEvent> left(new CStateLeftEvent(state.get(), NameId(c.stateName), false));
            const bool taken = tree.node->onEvent(left.get());
            EXPECT_EQ(taken, c.leaves);
            // The state's follower is entered only by the usual handling.
            EXPECT_EQ(tree.node->getCurrentState() == next.get(), !c.leaves);
        }
        EXPECT_EQ(tree.parent->getChildCount(), c.leaves ? 0u : 1u);
    }
}

TEST(SelfDestructNodeTest, ANodeWithoutParentIsLeftAsItIs)
{
    RefPtr<GSelfDestructNode> node(new GSelfDestructNode(ContentRef(), nullptr, nullptr));
    RefPtr<CEvent> finished(new CAnimStateFinishedEvent(node.get(), kDestruct));
    // The event is still reported as handled, but nothing is released: the test's own reference is
    // the only one left.
    EXPECT_TRUE(node->onEvent(finished.get()));
    EXPECT_EQ(node->getRefCount(), 1);
}

TEST(SelfDestructNodeTest, BothPropertiesAreAlwaysWrittenAndCopied)
{
    RefPtr<GSelfDestructNode> node(new GSelfDestructNode(ContentRef(), nullptr, nullptr));
    RefPtr<CPropertySet> saved(new CPropertySet());
    node->saveProperties(saved.get());
    // Both keys are written even at their defaults, which are true and the default state name. The
    // key spelling is as the node uses it.
    EXPECT_TRUE(getBoolValue(saved->get("ListenToChildrens").get()));
    EXPECT_EQ(std::string(propertyToText(saved->get("DestructStateName").get()).c_str()), "ForSelfDestruct");

    RefPtr<CPropertySet> values(new CPropertySet());
    values->setBool("ListenToChildrens", false);
    values->setString("DestructStateName", String("Gone"));
    node->loadProperties(values.get());
    EXPECT_FALSE(node->getListenToChildren());
    EXPECT_EQ(node->getDestructStateName(), NameId("Gone"));
    // An int under the bool key loads as false, overriding the true set just before. An empty
    // string loads as an empty name.
    values->setInt("ListenToChildrens", 1);
    values->setString("DestructStateName", String(""));
    node->setListenToChildren(true);
    node->loadProperties(values.get());
    EXPECT_FALSE(node->getListenToChildren());
    EXPECT_TRUE(node->getDestructStateName().isEmpty());

    node->setDestructStateName(NameId("Gone"));
    RefPtr<BaseNode> copy(node->clone(nullptr, nullptr));
    GSelfDestructNode* cloned = nodeCast<GSelfDestructNode>(copy.get());
    ASSERT_TRUE(cloned);
    EXPECT_FALSE(cloned->getListenToChildren());
    EXPECT_EQ(cloned->getDestructStateName(), NameId("Gone"));
}

TEST(SelfDestructNodeTest, WithASceneManagerTheLastReleaseWaitsForItsNextFlush)
{
    RefPtr<SceneManager> manager(new SceneManager(ContentRef(), nullptr, nullptr));
    RefPtr<BaseNode> parent(new BaseNode(ContentRef(), nullptr, manager.get()));
    auto* node = new GSelfDestructNode(ContentRef(), parent.get(), manager.get());
    node->drop();
    (new BaseNode(ContentRef(), node, manager.get()))->drop();
    NodeWeakPtr<BaseNode> watch(node);
    // Nothing but the parent holds the node here. With a manager, the final release is queued
    // rather than done at once.
    node->setStateRecursive(kDestruct, nullptr, 1);
    EXPECT_EQ(parent->getChildCount(), 0u);
    EXPECT_TRUE(watch);
    // The queued release runs only on this flush.
    manager->flushEvents();
    EXPECT_FALSE(watch);
}
