/*
 * Covers BaseNode's tree links, event delivery, property rows, saving, cloning, casts, weak
 * pointers and user data. WidgetNode is a subclass with its own type id, a copied field and a
 * postLoad counter; it shows that casts, clone and copyFrom keep the subclass. CountedNode bumps
 * an outside counter in its destructor, so tests can see exactly when a node is freed. makeNode
 * returns a named node whose reference belongs to the parent when one is given and to the caller
 * otherwise, and childNames joins the direct children's names with commas for order checks.
 */
#include "engine/scene/BaseNode.h"
#include "NodeTestSupport.h"
#include "engine/core/Logger.h"
#include "engine/property/PropertySet.h"
#include "engine/property/PropertyValues.h"
#include "engine/scene/TemplateCollectionNode.h"

#include <gtest/gtest.h>

namespace
{
// A node class of its own kind, for casts, weak pointers and class-preserving clones.
class WidgetNode : public BaseNode
{
public:
    // A type id distinct from BaseNode's, so isKindOf and nodeCast can tell a WidgetNode apart.
    static constexpr s32 TypeId = 2001;
    using BaseNode::BaseNode;
    using BaseNode::clone;

    BaseNode* clone(BaseNode* parentNode, BaseNode* manager) const override
    {
        return cloneNodeAs<WidgetNode>(this, parentNode, manager);
    }
    s32 getTypeId() const override { return TypeId; }
    bool isKindOf(s32 id) const override { return id == TypeId || BaseNode::isKindOf(id); }
    // Copies extra only when the source really is a WidgetNode; from a plain node it keeps its own
    // value.
    void copyFrom(const BaseNode* other) override
    {
        BaseNode::copyFrom(other);
        if (const WidgetNode* widget = nodeCast<WidgetNode>(other))
            extra = widget->extra;
    }
    // Counts postLoad calls; the clone test expects exactly one per copy.
    void postLoad() override { ++postLoads; }

    s32 extra = 0;
    s32 postLoads = 0;
};

// Counts the destructions of its kind.
class CountedNode : public BaseNode
{
public:
    // No scene manager is passed; the name is set after construction.
    CountedNode(const char* name, BaseNode* parentNode, int* destroyedCount)
        : BaseNode(ContentRef(), parentNode, nullptr), destroyed(destroyedCount)
    {
        setName(nm(name));
    }
    // Writes through the stored pointer, so the counter must outlive every CountedNode made with
    // it.
    ~CountedNode() override { ++*destroyed; }
    int* destroyed;
};

// Without a parent the caller owns the creation reference, usually by handing it to a RefPtr; with
// one, the drop leaves the parent as sole owner.
BaseNode* makeNode(const char* name, BaseNode* parentNode = nullptr)
{
    BaseNode* node = new BaseNode(ContentRef(), parentNode, nullptr);
    node->setName(nm(name));
    if (parentNode)
        node->drop();
    return node;
}

// Direct children only, in list order; an empty string means no children.
std::string childNames(const BaseNode* node)
{
    std::string names;
    for (BaseNode* child : node->getChildren())
        names += (names.empty() ? "" : ",") + nameOf(child);
    return names;
}
} // namespace

TEST(BaseNodeTest, NewNodeHasTheDefaults)
{
    RefPtr<BaseNode> node(new BaseNode(ContentRef(), nullptr, nullptr));
    EXPECT_TRUE(node->getName().isEmpty());
    EXPECT_EQ(node->getScale(), Vector3(1, 1, 1));
    EXPECT_EQ(node->getBounds(), Vector3(100, 100, 0));
    EXPECT_EQ(node->getTintColor(), Color(0xFFFFFFFFu));
    EXPECT_TRUE(node->isVisible());
    EXPECT_TRUE(node->getCanBeHit());
    EXPECT_FALSE(node->isChildrenClipped());
    EXPECT_TRUE(node->isTransformDirty() && node->isSkewDirty() && node->isColorDirty());
    // Checks that these bits are all set, without requiring the rest of the mask to be clear.
    EXPECT_EQ(node->getEventMask() & 0x10A3u, 0x10A3u);
    EXPECT_EQ(node->getContentType(), ContentType::SceneNode);
    EXPECT_EQ(node->getFlags(), ContentSharing::Prototype);
    EXPECT_TRUE(node->getTypeName() == StringW("BaseNode"));
    EXPECT_TRUE(node->isKindOf(0));
    EXPECT_FALSE(node->isKindOf(6));
}

TEST(BaseNodeTest, ConstructingWithAParentAttachesAndAddsAReference)
{
    RefPtr<BaseNode> root(makeNode("root"));
    BaseNode* child = new BaseNode(ContentRef(), root.get(), nullptr);
    // Two references: the creation one and the one the parent takes on attaching; after the drop
    // the parent holds the only one.
    EXPECT_EQ(child->getRefCount(), 2);
    EXPECT_EQ(child->getParent(), root.get());
    child->drop();
    EXPECT_EQ(root->getChildCount(), 1u);
}

TEST(BaseNodeTest, AddChildMovesANodeAndIgnoresItselfAndNull)
{
    RefPtr<BaseNode> a(makeNode("a"));
    RefPtr<BaseNode> b(makeNode("b"));
    RefPtr<BaseNode> child(makeNode("c"));
    a->addChild(child.get());
    // Adding to b detaches the child from a first; the count of 2 is the RefPtr plus b's
    // reference, so a's was released.
    b->addChild(child.get());
    EXPECT_EQ(a->getChildCount(), 0u);
    EXPECT_EQ(childNames(b.get()), "c");
    EXPECT_EQ(child->getParent(), b.get());
    EXPECT_EQ(child->getRefCount(), 2);

    // A node as its own child, and null, are both ignored.
    b->addChild(b.get());
    b->addChild(nullptr);
    EXPECT_EQ(b->getChildCount(), 1u);
}

TEST(BaseNodeTest, AddingAnAncestorAsChildIsRefused)
{
    CLogCapture capture;
    RefPtr<BaseNode> root(makeNode("root"));
    BaseNode* mid = makeNode("mid", root.get());
    BaseNode* leaf = makeNode("leaf", mid);
    leaf->addChild(root.get());
    // Both the ancestor-as-child add and the insert are refused, and an error is logged.
    mid->insertChildAfter(root.get(), nullptr);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(leaf->getChildCount(), 0u);
    EXPECT_TRUE(capture.contains("ERR: "));

    // Reparenting under a descendant, or under itself, leaves the node where it was: with another
    // holder (no endless parent walk) and with none (no lost subtree).
    int destroyed = 0;
    CountedNode* held = new CountedNode("held", root.get(), &destroyed);
    CountedNode* below = new CountedNode("below", held, &destroyed);
    below->drop();
    for (bool otherHolder : {true, false})
    {
        // First with the creation reference, then with the parent's alone.
        SCOPED_TRACE(otherHolder);
        // Both moves are refused in each pass, so neither a parent cycle nor a freed subtree
        // results and destroyed stays 0.
        held->setParent(below);
        held->setParent(held);
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(held->getParent(), root.get());
        EXPECT_EQ(below->getParent(), held);
        EXPECT_EQ(below->getChildCount(), 0u);
        // below is still found from root at any depth, so the subtree is intact.
        EXPECT_EQ(root->findChild(NameId("below")), below);
        if (otherHolder)
            held->drop();
    }
}

TEST(BaseNodeTest, InsertChildAfterPlacesByTheSibling)
{
    RefPtr<BaseNode> root(makeNode("root"));
    BaseNode* a = makeNode("a", root.get());
    makeNode("b", root.get());
    RefPtr<BaseNode> stranger(makeNode("stranger"));
    struct Case
    {
        const char* name;
        BaseNode* sibling;
        const char* expected;
    } cases[] = {
        {"first", nullptr, "first,a,b"},
        {"afterA", a, "first,a,afterA,b"},
        {"last", stranger.get(), "first,a,afterA,b,last"},
    };
    for (const Case& c : cases)
    {
        RefPtr<BaseNode> node(makeNode(c.name));
        // A null sibling inserts at the front, and a sibling that is not a child (stranger)
        // appends at the end.
        root->insertChildAfter(node.get(), c.sibling);
        EXPECT_EQ(childNames(root.get()), c.expected) << c.name;
        EXPECT_EQ(node->getParent(), root.get());
    }
}

TEST(BaseNodeTest, RemoveChildKeepsOrderAndReleases)
{
    int destroyed = 0;
    RefPtr<BaseNode> root(makeNode("root"));
    for (const char* name : {"a", "b", "c"})
        (new CountedNode(name, root.get(), &destroyed))->drop();
    BaseNode* b = root->findChild(nm("b"), 1);
    // Removing b frees it immediately (destroyed becomes 1) and keeps a before c.
    EXPECT_TRUE(root->removeChild(b));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(childNames(root.get()), "a,c");
    RefPtr<BaseNode> stranger(makeNode("stranger"));
    // A node that is not a child, and null, both give false.
    EXPECT_FALSE(root->removeChild(stranger.get()));
    EXPECT_FALSE(root->removeChild(nullptr));
}

TEST(BaseNodeTest, RemoveAllChildrenClearsOnlyTheDirectLinks)
{
    TestManager manager;
    RefPtr<BaseNode> root(new BaseNode(ContentRef(), nullptr, &manager));
    root->setSceneLinks(&manager, nullptr);
    // shared() adds a reference, so the child outlives its removal; the later count of 1 is that
    // RefPtr alone.
    RefPtr<BaseNode> child = RefPtr<BaseNode>::shared(makeNode("child", root.get()));
    BaseNode* grandchild = makeNode("grandchild", child.get());
    root->removeAllChildren();
    EXPECT_EQ(root->getChildCount(), 0u);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getSceneManager(), nullptr);
    // Only the direct child loses its manager link; the grandchild keeps the one it had.
    EXPECT_EQ(grandchild->getSceneManager(), &manager);
    EXPECT_EQ(child->getRefCount(), 1);
}

TEST(BaseNodeTest, SetParentNullDestroysANodeOnlyItsParentHeld)
{
    int destroyed = 0;
    RefPtr<BaseNode> root(makeNode("root"));
    CountedNode* child = new CountedNode("child", root.get(), &destroyed);
    child->drop();
    RefPtr<BaseNode> other(makeNode("other"));
    // other takes a reference before root releases its own, so the move does not free the child.
    child->setParent(other.get());
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(child->getParent(), other.get());
    // The parent held the only reference, so detaching destroys the node.
    child->setParent(nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(other->getChildCount(), 0u);
}

TEST(BaseNodeTest, FindChildByDepth)
{
    // root: a(x: target), b, target(direct). The direct child wins over the deeper one.
    RefPtr<BaseNode> root(makeNode("root"));
    BaseNode* a = makeNode("a", root.get());
    BaseNode* deepX = makeNode("x", a);
    BaseNode* deep = makeNode("deep", deepX);
    BaseNode* b = makeNode("b", root.get());
    BaseNode* direct = makeNode("deep", root.get());
    BaseNode* onlyDeep = makeNode("onlyDeep", deepX);
    struct Case
    {
        const char* name;
        s32 depth;
        BaseNode* expected;
    } cases[] = {
        {"deep", -1, direct},      {"deep", 1, direct},       {"b", 1, b},
        {"x", 1, nullptr},         {"x", 2, deepX},           {"x", 0, deepX},
        {"onlyDeep", 2, nullptr},  {"onlyDeep", 3, onlyDeep}, {"onlyDeep", -1, onlyDeep},
        {"onlyDeep", 0, onlyDeep}, {"missing", -1, nullptr},
    };
    // Depth -1 and 0 search every level, and n searches n levels down. x is two levels below root,
    // so depth 1 misses it and 2 finds it; onlyDeep is three levels down.
    for (const Case& c : cases)
        EXPECT_EQ(root->findChild(nm(c.name), c.depth), c.expected) << c.name << " depth " << c.depth;
    (void)deep;
}

TEST(BaseNodeTest, GhostIsLinkedButNotAChild)
{
    TestManager manager;
    RefPtr<BaseNode> root(new BaseNode(ContentRef(), nullptr, &manager));
    root->setSceneLinks(&manager, root.get());
    RefPtr<ProbeNode> ghost(new ProbeNode("ghost"));
    ghost->setGhost(true);
    // With hittable set, the null hit result below comes from ghost not being a child, not from
    // the probe.
    ghost->hittable = true;
    root->addChild(ghost.get());
    EXPECT_EQ(ghost->getParent(), root.get());
    EXPECT_EQ(ghost->getSceneManager(), &manager);
    EXPECT_EQ(ghost->getScene(), root.get());
    EXPECT_EQ(root->getChildCount(), 0u);
    EXPECT_EQ(root->findChild(nm("ghost")), nullptr);
    EXPECT_EQ(root->findHitNode(Vector2(50, 50)), nullptr);
    EXPECT_EQ(ghost->getRefCount(), 2); // the attaching reference belongs to the owner
    ghost->drop();
}

TEST(BaseNodeTest, EventsTravelUpAndDownByMask)
{
    EventLog log;
    RefPtr<ProbeNode> root(new ProbeNode("root", nullptr, &log));
    ProbeNode* first = new ProbeNode("first", root.get(), &log);
    ProbeNode* second = new ProbeNode("second", root.get(), &log);
    ProbeNode* deaf = new ProbeNode("deaf", root.get(), &log);
    root->recorded.insert(44);
    for (ProbeNode* node : {first, second, deaf})
    {
        node->recorded.insert(44);
        node->drop();
    }
    // A zero mask makes the node skip the language-changed event, which is recorded as 44.
    deaf->setEventMask(0);

    RefPtr<CEvent> event(new CLanguageChangedEvent());
    // No listener handles it, so the call returns false after visiting every child that takes the
    // event.
    EXPECT_FALSE(root->forwardEventDown(DELIVER_HANDLE, event.get()));
    EXPECT_EQ(log, (EventLog{"second:44", "first:44"})); // last child first; the deaf one skipped

    log.clear();
    first->handled.insert(44);
    second->handled.insert(44);
    // Delivery stops at the first child that handles it, so first is never reached.
    EXPECT_TRUE(root->forwardEventDown(DELIVER_HANDLE, event.get()));
    EXPECT_EQ(log, (EventLog{"second:44"}));

    log.clear();
    // Going up reaches the parent only, and from root, which has no parent, nothing is delivered.
    EXPECT_FALSE(first->forwardEventUp(DELIVER_HANDLE, event.get()));
    EXPECT_EQ(log, (EventLog{"root:44"}));
    EXPECT_FALSE(root->forwardEventUp(DELIVER_HANDLE, event.get()));
}

TEST(BaseNodeTest, QueuedEventsGoToTheSceneManagerForListenersThatTakeThem)
{
    TestManager manager;
    RefPtr<BaseNode> root(new BaseNode(ContentRef(), nullptr, &manager));
    root->setSceneLinks(&manager, nullptr);
    BaseNode* a = makeNode("a", root.get());
    BaseNode* b = makeNode("b", root.get());
    RefPtr<CEvent> event(new CLanguageChangedEvent());

    root->queueEventToChildren(DELIVER_HANDLE_THEN_UP, event.get());
    a->queueEventToParent(DELIVER_HANDLE, event.get());
    // b was queued by the children call before this mask change; the later direct queue to b is
    // dropped because a mouse-only mask does not take this event, and the null listener is dropped
    // too.
    b->setEventMask(EVENT_CATEGORY_MOUSE);
    root->queueEvent(b, DELIVER_HANDLE, event.get());
    root->queueEvent(nullptr, DELIVER_HANDLE, event.get());
    ASSERT_EQ(manager.queue.size(), 3u);
    EXPECT_EQ(manager.queue[0].listener.get(), b); // last child first
    EXPECT_EQ(manager.queue[0].mode, DELIVER_HANDLE_THEN_UP);
    EXPECT_EQ(manager.queue[1].listener.get(), a);
    EXPECT_EQ(manager.queue[2].listener.get(), root.get());

    RefPtr<BaseNode> loose(makeNode("loose"));
    loose->queueEvent(loose.get(), DELIVER_HANDLE, event.get()); // no scene manager: nothing
    EXPECT_EQ(manager.queue.size(), 3u);
    manager.queue.clear();
}

TEST(BaseNodeTest, PropertyRowsSetAndGetByName)
{
    RefPtr<BaseNode> node(makeNode("n"));
    // Clears the dirty flags so the checks below show each set call raising its own flag again.
    node->refreshIfDirty();
    EXPECT_TRUE(node->setPropertyByName("Position", makeVector3dValue(Vector3(1, 2, 3))));
    EXPECT_EQ(node->getPosition(), Vector3(1, 2, 3));
    EXPECT_TRUE(node->isTransformDirty());
    node->setPropertyByName("Skew", makeVector2dValue(Vector2(10, 0)));
    EXPECT_TRUE(node->isSkewDirty());
    node->setPropertyByName("Name", makeStringValue("renamed"));
    EXPECT_EQ(node->getName(), nm("renamed"));
    node->setPropertyByName("DefaultState", makeStringValue("Idle"));
    EXPECT_EQ(node->getDefaultState(), nm("Idle"));
    node->setPropertyByName("Visible", makeBoolValue(false));
    EXPECT_FALSE(node->isVisible());
    // A value of another type stores the field's zero: a wrong-typed tint makes transparent black.
    node->setPropertyByName("TintColor", makeIntValue(5));
    EXPECT_EQ(node->getTintColor(), Color(0u));
    EXPECT_TRUE(node->isColorDirty());
    node->setPropertyByName("Bounds", makeBoolValue(true));
    // A bool into a vector row leaves the zero vector.
    EXPECT_EQ(node->getBounds(), Vector3(0, 0, 0));
    // NodeLayout has a setter but no row in the table, so setting it by name fails.
    EXPECT_FALSE(node->setPropertyByName("NodeLayout", makeIntValue(3)));

    const PropertyTable& table = node->getPropertyTable();
    const char* keys[] = {"Name",
                          "Visible",
                          "Position",
                          "Rotation",
                          "Scale",
                          "Bounds",
                          "PivotPoint",
                          "Skew",
                          "TintColor",
                          "DefaultState",
                          "ChildrenClipped",
                          "CanBeHit",
                          "DebugDataVisible",
                          "BubbleAnimStateEvents"};
    // Fourteen rows in this fixed order; the loop checks names by index.
    ASSERT_EQ(table.getSize(), 14u);
    for (u32 i = 0; i < 14; ++i)
        EXPECT_TRUE(table[i].name == keys[i]) << i;
    EXPECT_EQ(propertyToText(node->getPropertyByName("Name").get()), String("renamed"));
    EXPECT_EQ(getVector3dValue(node->getPropertyByName("Position").get()), Vector3(1, 2, 3));
}

TEST(BaseNodeTest, SavesAndLoadsItsOwnKeysAsEveryClassDoes)
{
    RefPtr<BaseNode> node(makeNode("n"));
    node->setVisible(false);
    RefPtr<CPropertySet> saved(new CPropertySet());
    node->saveProperties(saved.get());
    // Name and Visible are the only keys written for this node.
    ASSERT_EQ(saved->getCount(), 2u);
    EXPECT_EQ(saved->getText("Name"), String("n"));
    EXPECT_FALSE(saved->getBool("Visible"));

    RefPtr<BaseNode> loaded(makeNode("other"));
    loaded->loadProperties(saved.get());
    EXPECT_EQ(loaded->getName(), nm("n"));
    EXPECT_FALSE(loaded->isVisible());

    // A class without keys of its own still writes the base keys.
    RefPtr<TemplateCollectionNode> collection(new TemplateCollectionNode(ContentRef(), nullptr, nullptr));
    collection->setName(nm("menus"));
    RefPtr<CPropertySet> fromCollection(new CPropertySet());
    collection->saveProperties(fromCollection.get());
    // TemplateCollectionNode writes just the Name key here, with no keys of its own.
    EXPECT_EQ(fromCollection->getCount(), 1u);
}

TEST(BaseNodeTest, CloneCopiesFieldsChildrenAndStatesButNotGhostsOrLinks)
{
    TestManager manager;
    RefPtr<WidgetNode> source(new WidgetNode(ContentRef(), nullptr, &manager));
    source->setName(nm("source"));
    source->extra = 7;
    source->setPosition(Vector3(5, 6, 7));
    source->setSkew(Vector2(10, 0));
    source->setTintColor(Color(0x80808080u));
    source->setNodeLayout(3);
    source->setCanBeHit(false);
    source->setBubbleAnimStateEvents(true);
    source->setDebugDataVisible(true);
    source->refreshIfDirty();
    makeNode("kid", source.get());
    RefPtr<BaseNode> ghost(makeNode("ghost"));
    ghost->setGhost(true);
    source->addChild(ghost.get());
    ghost->drop();
    giveState(source.get(), makeState("Idle", {100}, "Next"));

    // With null parent and manager the copy still takes the source's manager, has no parent, and
    // its one reference belongs to the RefPtr.
    RefPtr<BaseNode> copy(source->clone(nullptr, nullptr));
    WidgetNode* widget = nodeCast<WidgetNode>(copy.get());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->extra, 7);
    EXPECT_EQ(widget->postLoads, 1);
    EXPECT_EQ(copy->getName(), nm("source"));
    EXPECT_EQ(copy->getPosition(), Vector3(5, 6, 7));
    EXPECT_EQ(copy->getAbsoluteTransform(), source->getAbsoluteTransform());
    EXPECT_EQ(copy->getTintColor(), Color(0x80808080u));
    EXPECT_EQ(copy->getNodeLayout(), 3);
    EXPECT_FALSE(copy->getCanBeHit());
    EXPECT_TRUE(copy->getBubbleAnimStateEvents());
    EXPECT_TRUE(copy->isDebugDataVisible());
    EXPECT_EQ(copy->getSceneManager(), &manager);
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getRefCount(), 1);
    // The ghost is not copied and kid is a new node, not the source's.
    EXPECT_EQ(childNames(copy.get()), "kid");
    EXPECT_NE(copy->getChildren()[0], source->getChildren()[0]);
    CNodeState* state = copy->getState(nm("Idle"));
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state, source->getState(nm("Idle")));
    // The copied state points at the copy, and its animator targets the copy and is owned by the
    // new state.
    EXPECT_EQ(state->getNode(), copy.get());
    EXPECT_EQ(state->getNextState(), nm("Next"));
    ASSERT_EQ(state->getAnimators().getSize(), 1u);
    EXPECT_EQ(state->getAnimators()[0]->getTarget(), copy.get());
    EXPECT_EQ(state->getAnimators()[0]->getOwner(), state);

    // With a parent the parent holds the only reference.
    RefPtr<BaseNode> holder(makeNode("holder"));
    BaseNode* attached = source->clone(holder.get(), nullptr);
    EXPECT_EQ(attached->getParent(), holder.get());
    // The test never drops attached; holder owns its only reference.
    EXPECT_EQ(attached->getRefCount(), 1);

    // The content object's clone gives the same kind of copy.
    RefPtr<CContentObject> content(static_cast<const CContentObject*>(source.get())->clone());
    EXPECT_NE(nodeCast<WidgetNode>(static_cast<BaseNode*>(content.get())), nullptr);
}

TEST(BaseNodeTest, CopyFromKeepsExistingChildrenAndStates)
{
    RefPtr<BaseNode> other(makeNode("other"));
    makeNode("o1", other.get());
    makeNode("o2", other.get());
    giveState(other.get(), makeState("Shared", {}, "FromOther"));
    giveState(other.get(), makeState("OnlyOther", {}));

    RefPtr<BaseNode> target(makeNode("target"));
    makeNode("own", target.get());
    giveState(target.get(), makeState("Shared", {}, "Own"));
    // Children are appended after the existing ones, a state whose name already exists keeps its
    // own NextState, new states are added, and the name is overwritten.
    target->copyFrom(other.get());
    EXPECT_EQ(childNames(target.get()), "own,o1,o2");
    EXPECT_EQ(target->getState(nm("Shared"))->getNextState(), nm("Own"));
    EXPECT_NE(target->getState(nm("OnlyOther")), nullptr);
    EXPECT_EQ(target->getName(), nm("other"));
}

TEST(BaseNodeTest, CloningANodeIntoItsOwnSubtreeEnds)
{
    RefPtr<BaseNode> root(makeNode("root"));
    BaseNode* child = makeNode("child", root.get());
    makeNode("leaf", child);
    // The copy lands inside the tree it copies; the branch that holds it is not copied again.
    BaseNode* copy = child->clone(child, nullptr);
    EXPECT_EQ(childNames(child), "leaf,child");
    EXPECT_EQ(childNames(copy), "leaf");
    root->cloneContentsInto(copy);
    // Copying root's contents into a node inside root's own tree leaves copy's children as they
    // were.
    EXPECT_EQ(childNames(copy), "leaf");
}

TEST(BaseNodeTest, WeakPointersClearWhenTheNodeGoes)
{
    BaseNode* node = makeNode("n");
    WidgetNode* widget = new WidgetNode(ContentRef(), nullptr, nullptr);
    NodeWeakPtr<BaseNode> first(node);
    NodeWeakPtr<BaseNode> second;
    second.assign(node);
    NodeWeakPtr<WidgetNode> typed;
    typed.assign(node); // not a widget: stays null
    EXPECT_FALSE(typed);
    typed.assign(widget);
    EXPECT_EQ(typed.get(), widget);
    // A copied pointer registers on its own and is cleared along with the original.
    NodeWeakPtr<BaseNode> copy(first);
    EXPECT_EQ(copy.get(), node);

    // Resetting one holder clears only that one.
    second.reset();
    EXPECT_EQ(second.get(), nullptr);
    node->drop();
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    widget->drop();
    EXPECT_EQ(typed.get(), nullptr);

    // A holder that goes away first unregisters itself.
    RefPtr<BaseNode> survivor(makeNode("survivor"));
    {
        // This holder is destroyed before the node, which must still clear later ones correctly
        // when it goes.
        NodeWeakPtr<BaseNode> scoped(survivor.get());
    }
    NodeWeakPtr<BaseNode> later(survivor.get());
    survivor.reset();
    EXPECT_EQ(later.get(), nullptr);
}

TEST(BaseNodeTest, NodeCastChecksTheKind)
{
    RefPtr<BaseNode> plain(makeNode("plain"));
    RefPtr<WidgetNode> widget(new WidgetNode(ContentRef(), nullptr, nullptr));
    EXPECT_EQ(nodeCast<WidgetNode>(plain.get()), nullptr);
    EXPECT_EQ(nodeCast<WidgetNode>(static_cast<BaseNode*>(nullptr)), nullptr);
    EXPECT_EQ(nodeCast<WidgetNode>(static_cast<BaseNode*>(widget.get())), widget.get());
    EXPECT_EQ(nodeCast<BaseNode>(static_cast<BaseNode*>(widget.get())), widget.get());
}

TEST(BaseNodeTest, UserDataIsHeldUntilReplacedOrDestroyed)
{
    CBaseUserData* data = new CBaseUserData();
    {
        RefPtr<BaseNode> node(makeNode("n"));
        node->setUserData(data);
        // Setting the same object twice holds one reference, not two; destroying the node releases
        // it, leaving the caller's own.
        node->setUserData(data);
        EXPECT_EQ(data->getRefCount(), 2);
    }
    EXPECT_EQ(data->getRefCount(), 1);
    data->drop();
}
