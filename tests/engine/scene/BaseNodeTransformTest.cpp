/*
 * Exercises BaseNode's transform building, its dirty-flag driven lazy refresh, tint
 * multiplication, render-list collection, scissor clipping during render and hit testing. Each
 * test builds a small tree and calls refreshIfDirty or collectRenderables to bring the cached
 * absolute transforms up to date. It then checks mapped points, matrix elements or recorded draws.
 * DrawNode is the only node here that adds render entries, and it logs each draw with the driver's
 * scissor state at that moment, so the ordering and clipping checks read that log. Nodes made by
 * child and DrawNode are dropped right after creation, so the parent's reference is what keeps
 * them alive.
 */
#include "NodeTestSupport.h"
#include "engine/core/ApplicationParams.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/NullVideoDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One entry in a DrawNode's log: the node that drew, plus the scissor rectangle and enabled flag
// the driver reported at that moment.
struct Drawn
{
    std::string node;
    Recti scissor;
    bool scissorOn;
};

// A node that puts itself on the render list with a batch key and writes down when it draws.
class DrawNode : public ProbeNode
{
public:
    // The log is not owned and must outlive every render call. The key defaults to 0.
    DrawNode(const char* name, BaseNode* parentNode, std::vector<Drawn>* drawLog, uintptr_t key = 0)
        : ProbeNode(name, parentNode), draws(drawLog), batchKey(key)
    {
    }

    // An invisible node returns before refreshing, so neither it nor its subtree is refreshed or
    // listed. Otherwise it refreshes before reading element 14, so the depth in its entry is
    // current. It appends itself ahead of its children, which gives entries in tree order.
    void collectRenderables(Array<RenderEntry>& list) override
    {
        if (!isVisible())
            return;
        refreshIfDirty();
        list.append(RenderEntry{this, batchKey, getAbsoluteTransform()[14]});
        BaseNode::collectRenderables(list);
    }

    void render(IVideoDriver* driver, u32 pass) override
    {
        // Recorded before the base render, so the logged scissor is the one in force while this
        // node itself draws.
        draws->push_back({nameOf(this), driver->getScissorRect(), driver->isScissorEnabled()});
        BaseNode::render(driver, pass);
    }

    std::vector<Drawn>* draws;
    uintptr_t batchKey;
};

BaseNode* child(const char* name, BaseNode* parentNode)
{
    // The parent takes a reference and the creation reference is dropped, so the returned pointer
    // is valid only while the parent holds the node.
    ProbeNode* node = new ProbeNode(name, parentNode);
    node->drop();
    return node;
}

Vector2 mapPoint(const BaseNode* node, Vector2 point)
{
    // transformVect2D rewrites its argument in place, and point is a by-value copy, so the
    // caller's vector is untouched.
    node->getAbsoluteTransform().transformVect2D(point);
    return point;
}

struct DriverHolder
{
    // Owns a null video driver for one scope and drops it in the destructor, so each clip case
    // starts with a fresh driver and fresh scissor state.
    DriverHolder() : driver(CNullVideoDriver::create(CApplicationParams{}, nullptr)) {}
    ~DriverHolder() { driver->drop(); }
    IVideoDriver* driver;
};
} // namespace

// Each case builds a parentless node, sets all five parts, refreshes and maps one point. For
// "pivot with rotation", (60,50) minus the pivot (50,50) is (10,0), which rotates by 90 to (0,10)
// and adds the position to give (100,110). The cases also show that x and y rotations are ignored
// and z scale leaves 2D points alone. Scale comes before rotation, and skew shifts by the tangent
// of its angle: tan 45 = 1 moves (0,10) to (10,10).
TEST(BaseNodeTransformTest, LocalTransformCases)
{
    struct Case
    {
        const char* name;
        Vector3 position, rotation, scale;
        Vector2 pivot, skew, point, expected;
    } cases[] = {
        {"identity", {}, {}, {1, 1, 1}, {}, {}, {10, 20}, {10, 20}},
        {"translation", {100, 50, 3}, {}, {1, 1, 1}, {}, {}, {10, 20}, {110, 70}},
        {"rotation 90", {}, {0, 0, 90}, {1, 1, 1}, {}, {}, {10, 0}, {0, 10}},
        {"rotation x and y ignored", {}, {45, 30, 0}, {1, 1, 1}, {}, {}, {10, 20}, {10, 20}},
        {"tiny rotation ignored", {}, {0, 0, 0.0000005f}, {1, 1, 1}, {}, {}, {10, 20}, {10, 20}},
        {"near-one scale ignored", {}, {}, {1.0000005f, 1, 1}, {}, {}, {10, 20}, {10, 20}},
        {"scale y only", {}, {}, {1, 2, 5}, {}, {}, {10, 20}, {10, 40}},
        {"scale before rotation", {}, {0, 0, 90}, {2, 1, 1}, {}, {}, {10, 0}, {0, 20}},
        {"skew x as tangent", {}, {}, {1, 1, 1}, {}, {45, 0}, {0, 10}, {10, 10}},
        {"skew y as tangent", {}, {}, {1, 1, 1}, {}, {0, 45}, {10, 0}, {10, 10}},
        {"pivot lands on position", {100, 100, 0}, {}, {1, 1, 1}, {50, 50}, {}, {50, 50}, {100, 100}},
        {"pivot origin", {100, 100, 0}, {}, {1, 1, 1}, {50, 50}, {}, {0, 0}, {50, 50}},
        {"pivot with rotation", {100, 100, 0}, {0, 0, 90}, {1, 1, 1}, {50, 50}, {}, {60, 50}, {100, 110}},
    };
    for (const Case& c : cases)
    {
        RefPtr<BaseNode> node(new BaseNode(ContentRef(), nullptr, nullptr));
        node->setPosition(c.position);
        node->setRotation(c.rotation);
        node->setScale(c.scale);
        node->setPivotPoint(c.pivot);
        node->setSkew(c.skew);
        node->refreshIfDirty();
        Vector2 p = mapPoint(node.get(), c.point);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.name;
        // Element 14 of the absolute matrix carries position.z, the node's depth, whatever the 2D
        // parts are.
        EXPECT_FLOAT_EQ(node->getAbsoluteTransform()[14], c.position.z) << c.name;
    }

    // The near-zero rotation and near-one scale must be dropped entirely, so the result compares
    // equal to a default Matrix4 and not merely close to it.
    RefPtr<BaseNode> exact(new BaseNode(ContentRef(), nullptr, nullptr));
    exact->setRotation(Vector3(0, 0, 0.0000005f));
    exact->setScale(Vector3(1.0000005f, 1, 1));
    exact->refreshIfDirty();
    EXPECT_EQ(exact->getAbsoluteTransform(), Matrix4());
}

TEST(BaseNodeTransformTest, AbsoluteTransformComposesLocalFirstAndSumsDepth)
{
    RefPtr<BaseNode> root(new BaseNode(ContentRef(), nullptr, nullptr));
    root->setPosition(Vector3(100, 0, 1));
    root->setRotation(Vector3(0, 0, 90));
    BaseNode* mid = child("mid", root.get());
    mid->setPosition(Vector3(10, 0, 2));
    mid->setScale(Vector3(2, 2, 1));
    BaseNode* leaf = child("leaf", mid);
    leaf->setPosition(Vector3(5, 0, 0.5f));
    // One refresh on the root also rebuilds mid and leaf and clears leaf's dirty flag. Leaf's
    // depth sums along the chain: 1 + 2 + 0.5 = 3.5.
    root->refreshIfDirty();

    // leaf origin: (5,0) in mid -> scaled (10,0) + (10,0) = (20,0) in root -> rotated (0,20) + (100,0).
    Vector2 p = mapPoint(leaf, Vector2(0, 0));
    EXPECT_NEAR(p.x, 100.0f, 1e-4f);
    EXPECT_NEAR(p.y, 20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(leaf->getAbsoluteTransform()[14], 3.5f);
    EXPECT_FALSE(leaf->isTransformDirty());
}

TEST(BaseNodeTransformTest, DirtyFlagsAndLazyRefresh)
{
    std::vector<Drawn> draws;
    RefPtr<BaseNode> root(new BaseNode(ContentRef(), nullptr, nullptr));
    BaseNode* kid = child("kid", root.get());
    Array<RenderEntry> list;
    // The first collection leaves every flag on root and kid clear.
    root->collectRenderables(list);
    EXPECT_FALSE(root->isTransformDirty() || root->isSkewDirty() || root->isColorDirty());
    EXPECT_FALSE(kid->isTransformDirty() || kid->isSkewDirty() || kid->isColorDirty());

    // A parent's change rebuilds the subtree at the next collection.
    root->setPosition(Vector3(10, 0, 0));
    EXPECT_TRUE(root->isTransformDirty());
    // Kid's own flag stays clear: the parent's change reaches it through root's refresh, which
    // puts 10 into kid's translation element 12.
    EXPECT_FALSE(kid->isTransformDirty());
    root->collectRenderables(list);
    EXPECT_FLOAT_EQ(kid->getAbsoluteTransform()[12], 10.0f);

    // Visible, CanBeHit and the other flags mark nothing.
    kid->setVisible(false);
    kid->setChildrenClipped(true);
    EXPECT_FALSE(kid->isTransformDirty());

    // An invisible subtree is not refreshed.
    kid->setVisible(true);
    root->setVisible(false);
    root->setPosition(Vector3(20, 0, 0));
    kid->setTintColor(Color(0xFF000000u));
    // With root hidden the collection returns before any refresh. Root therefore stays dirty,
    // kid's colour flag stays set, and kid keeps translation 10 rather than 20.
    root->collectRenderables(list);
    EXPECT_TRUE(root->isTransformDirty());
    EXPECT_TRUE(kid->isColorDirty());
    EXPECT_FLOAT_EQ(kid->getAbsoluteTransform()[12], 10.0f);

    // A descendant's skew applies when its own refresh runs.
    root->setVisible(true);
    kid->setChildrenClipped(false);
    kid->setSkew(Vector2(45, 0));
    // Refreshing root alone leaves kid's skew flag set. The collection after it clears the flag,
    // and element 4 then reads 1, the tangent of 45 degrees.
    root->refreshIfDirty();
    EXPECT_TRUE(kid->isSkewDirty());
    root->collectRenderables(list);
    EXPECT_FALSE(kid->isSkewDirty());
    EXPECT_NEAR(kid->getAbsoluteTransform()[4], 1.0f, 1e-5f);
    EXPECT_TRUE(list.isEmpty()); // plain nodes add no entries
}

TEST(BaseNodeTransformTest, ColourIsTheProductOfTheTints)
{
    RefPtr<BaseNode> root(new BaseNode(ContentRef(), nullptr, nullptr));
    root->setTintColor(Color(0x80FFFFFFu));
    BaseNode* kid = child("kid", root.get());
    kid->setTintColor(Color(0xFF808080u));
    BaseNode* grandkid = child("grandkid", kid);
    // Each absolute colour multiplies the node's tint by its parent's absolute colour. The
    // grandkid has no tint of its own, so it shows kid's result unchanged.
    root->refreshIfDirty();
    EXPECT_EQ(root->getAbsoluteColor(), Color(0x80FFFFFFu));
    EXPECT_EQ(kid->getAbsoluteColor(), Color(0x80808080u));
    EXPECT_EQ(grandkid->getAbsoluteColor(), Color(0x80808080u));
}

// The clipping node with children is listed once and stands for its subtree, so inClip gets no
// entry of its own. The childless clipping node is not listed and the hidden DrawNode is skipped.
// Entries follow tree order, and clip's depth is its own position.z of 4.
TEST(BaseNodeTransformTest, CollectionAddsClippingNodesOnceAndDrawingNodesInTreeOrder)
{
    std::vector<Drawn> draws;
    RefPtr<BaseNode> root(new BaseNode(ContentRef(), nullptr, nullptr));
    BaseNode* emptyClip = child("emptyClip", root.get());
    emptyClip->setChildrenClipped(true);
    BaseNode* clip = child("clip", root.get());
    clip->setChildrenClipped(true);
    clip->setPosition(Vector3(0, 0, 4));
    (new DrawNode("inClip", clip, &draws))->drop();
    DrawNode* a = new DrawNode("a", root.get(), &draws, 7);
    a->drop();
    a->setPosition(Vector3(0, 0, 1));
    DrawNode* hidden = new DrawNode("hidden", root.get(), &draws);
    hidden->drop();
    hidden->setVisible(false);

    Array<RenderEntry> list;
    root->collectRenderables(list);
    // ASSERT ends the test before the indexing below could run past the end.
    ASSERT_EQ(list.getSize(), 2u);
    EXPECT_EQ(list[0].node, clip);
    EXPECT_FLOAT_EQ(list[0].depth, 4.0f);
    EXPECT_EQ(list[0].batchKey, 0u);
    EXPECT_EQ(list[1].node, a);
    EXPECT_EQ(list[1].batchKey, 7u);
}

// Depth compares first, and equal depths fall back to the batch key compared as unsigned. So the
// all-ones key sorts after 5, and a deeper entry sorts after any key at a lower depth. The order
// is strict: no entry is less than itself.
TEST(BaseNodeTransformTest, RenderEntriesOrderByDepthThenUnsignedBatchKey)
{
    RenderEntry low{nullptr, 5, 1.0f};
    RenderEntry highKey{nullptr, ~uintptr_t(0), 1.0f};
    RenderEntry deeper{nullptr, 0, 2.0f};
    EXPECT_TRUE(low < highKey);
    EXPECT_FALSE(highKey < low);
    EXPECT_TRUE(highKey < deeper);
    EXPECT_FALSE(low < low);
}

// Clip sits at (10,10) with 100x50 bounds, giving the screen rectangle (10,10)-(110,60). Its
// children draw with that rectangle intersected with the driver's saved one, and render restores
// the saved rectangle and flag afterwards. The saved rectangle still intersects while disabled,
// and no overlap collapses to the empty point (110,60). With sorting, b at depth 1 draws before a
// at depth 2.
TEST(BaseNodeTransformTest, ClippedChildrenDrawInsideTheScissorIntersection)
{
    struct Case
    {
        const char* name;
        bool sort;
        Recti saved;
        bool savedOn;
        Recti expected;
        const char* order;
    } cases[] = {
        {"no saved rectangle, tree order", false, Recti(1, 1, 0, 0), false, Recti(10, 10, 110, 60), "a,b"},
        {"intersected, sorted", true, Recti(0, 0, 80, 200), true, Recti(10, 10, 80, 60), "b,a"},
        {"saved used while disabled", false, Recti(20, 0, 500, 30), false, Recti(20, 10, 110, 30), "a,b"},
        {"no overlap collapses", false, Recti(200, 200, 300, 300), true, Recti(110, 60, 110, 60), "a,b"},
    };
    for (const Case& c : cases)
    {
        DriverHolder holder;
        IVideoDriver* driver = holder.driver;
        TestManager manager;
        // The manager's sortByDepth flag picks the draw order of the clipped children: tree order
        // when false, depth order when true.
        manager.sortByDepth = c.sort;
        std::vector<Drawn> draws;
        RefPtr<BaseNode> clip(new BaseNode(ContentRef(), nullptr, &manager));
        clip->setChildrenClipped(true);
        clip->setPosition(Vector3(10, 10, 0));
        clip->setBounds(Vector3(100, 50, 0));
        DrawNode* a = new DrawNode("a", clip.get(), &draws);
        a->setPosition(Vector3(0, 0, 2));
        a->drop();
        DrawNode* b = new DrawNode("b", clip.get(), &draws);
        b->setPosition(Vector3(0, 0, 1));
        b->drop();
        clip->refreshIfDirty();
        // Render must put back exactly this rectangle and enable flag, as the checks after the
        // loop require.
        driver->setScissorRect(c.saved);
        driver->enableScissor(c.savedOn);

        clip->render(driver, 0);
        std::string order;
        for (const Drawn& d : draws)
        {
            order += (order.empty() ? "" : ",") + d.node;
            EXPECT_EQ(d.scissor, c.expected) << c.name;
            // Scissoring is on for every child's draw, even when the saved state had it off.
            EXPECT_TRUE(d.scissorOn) << c.name;
        }
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_EQ(driver->getScissorRect(), c.saved) << c.name;
        EXPECT_EQ(driver->isScissorEnabled(), c.savedOn) << c.name;
    }
}

// A rotated rectangle cannot be scissored exactly, so the clip uses the axis-aligned box around
// its four transformed corners.
TEST(BaseNodeTransformTest, RotatedClipUsesTheBoundingRectangle)
{
    DriverHolder holder;
    std::vector<Drawn> draws;
    RefPtr<BaseNode> clip(new BaseNode(ContentRef(), nullptr, nullptr));
    clip->setChildrenClipped(true);
    clip->setPosition(Vector3(100.7f, 50, 0));
    clip->setRotation(Vector3(0, 0, 90));
    clip->setBounds(Vector3(40, 20, 0));
    (new DrawNode("a", clip.get(), &draws))->drop();
    clip->refreshIfDirty();
    clip->render(holder.driver, 0);
    ASSERT_EQ(draws.size(), 1u);
    // Corners x in [80.7, 100.7], y in [50, 90]; truncated toward zero.
    EXPECT_EQ(draws[0].scissor, Recti(80, 50, 100, 90));

    // A plain node without clipping draws nothing of its own.
    draws.clear();
    clip->setChildrenClipped(false);
    clip->render(holder.driver, 0);
    // The DrawNode child logs nothing either: without clipping, rendering the parent does not
    // reach its children.
    EXPECT_TRUE(draws.empty());
}

// The node covers (10,10)-(110,60) on screen. A point on any edge, such as x = 10 or y = 60, is
// outside; only points strictly between the edges count, as (11,11) and (109.9,59.9) show.
TEST(BaseNodeTransformTest, PointInBoundsIsStrictAndNeedsAnInvertibleTransform)
{
    RefPtr<BaseNode> node(new BaseNode(ContentRef(), nullptr, nullptr));
    node->setPosition(Vector3(10, 10, 0));
    node->setBounds(Vector3(100, 50, 0));
    node->refreshIfDirty();
    struct Case
    {
        Vector2 point;
        bool inside;
    } cases[] = {{{60, 35}, true},  {{10, 35}, false}, {{110, 35}, false},     {{60, 10}, false},
                 {{60, 60}, false}, {{11, 11}, true},  {{109.9f, 59.9f}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(node->isPointInBounds(c.point), c.inside) << c.point.x << "," << c.point.y;

    // Zero x scale makes the transform singular. With no inverse the test answers false, even for
    // a point on the collapsed node's line x = 10.
    node->setScale(Vector3(0, 1, 1));
    node->refreshIfDirty();
    EXPECT_FALSE(node->isPointInBounds(Vector2(10, 35)));
}

// The search asks children in order and returns the first answer. A node that hits itself is
// returned before its descendants are asked, and a node whose hittable field is false passes the
// search on to its children. Hiding a node or turning off its CanBeHit cuts off its whole subtree:
// secondLeaf is not found once second has either.
TEST(BaseNodeTransformTest, FindHitNodeOrderAndBlocking)
{
    RefPtr<ProbeNode> root(new ProbeNode("root"));
    auto make = [](const char* name, BaseNode* parentNode, bool hittable)
    {
        ProbeNode* node = new ProbeNode(name, parentNode);
        node->hittable = hittable;
        node->drop();
        return node;
    };
    ProbeNode* first = make("first", root.get(), false);
    ProbeNode* firstLeaf = make("firstLeaf", first, true);
    ProbeNode* second = make("second", root.get(), true);
    ProbeNode* secondLeaf = make("secondLeaf", second, true);
    root->refreshIfDirty();
    const Vector2 point(50, 50);

    EXPECT_EQ(root->findHitNode(point), firstLeaf); // the earlier subtree answers
    firstLeaf->setCanBeHit(false);
    EXPECT_EQ(root->findHitNode(point), second); // its own hit wins over its descendants
    // hittable is a plain ProbeNode field, read at search time with no refresh needed.
    second->hittable = false;
    EXPECT_EQ(root->findHitNode(point), secondLeaf);
    second->setVisible(false);
    EXPECT_EQ(root->findHitNode(point), nullptr);
    second->setVisible(true);
    second->setCanBeHit(false);
    EXPECT_EQ(root->findHitNode(point), nullptr);
    second->setCanBeHit(true);
    EXPECT_EQ(root->findHitNode(Vector2(150, 50)), nullptr);
    root->setCanBeHit(false);
    EXPECT_EQ(root->findHitNode(point), nullptr);
}
