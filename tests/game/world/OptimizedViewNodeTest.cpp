// The optimized view: which direct children it lets collect themselves, judged against an
// 800 x 600 screen by their transformed bounds or, for object nodes, their render rectangle.
#include "game/world/OptimizedViewNode.h"
#include "engine/app/NullApplication.h"
#include "game/world/ObjectNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A node of class Base that adds itself to the render list when asked to collect.
template <class Base> class Probe : public Base
{
public:
    using Base::Base;
    void collectRenderables(Array<RenderEntry>& list) override { list.append(RenderEntry{this, 0, 0.0f}); }
};

// The current application for one test, with the null driver's 800 x 600 screen.
class ScreenApplication : public CNullApplication
{
public:
    ScreenApplication() : CNullApplication(CApplicationParams()) { CApplication::setInstance(this); }
    ~ScreenApplication() override { CApplication::setInstance(nullptr); }
};

template <class T>
T* addNode(BaseNode* parent, const Vector3& position, const Vector3& bounds, f32 turn = 0.0f,
           const Vector3& scale = Vector3(1, 1, 1))
{
    T* node = new T(ContentRef(), parent, nullptr);
    node->setPosition(position);
    node->setBounds(bounds);
    node->setRotation(Vector3(0, 0, turn));
    node->setScale(scale);
    node->drop();
    return node;
}

// An object node whose "RenderRect" child sits at offset from it.
BaseNode* addObject(BaseNode* view, const Vector3& position, const Vector3& offset, f32 turn = 0.0f)
{
    auto* object = addNode<Probe<GObjectNode>>(view, position, Vector3(50, 50, 0), turn);
    BaseNode* rect = addNode<BaseNode>(object, offset, Vector3(50, 50, 0));
    rect->setName(NameId("RenderRect"));
    object->bindRenderRect();
    return object;
}

struct ChildCase
{
    const char* what;
    bool drawn;
    BaseNode* (*make)(BaseNode* view);
};

const Vector3 kSquare(50, 50, 0);

const ChildCase kCases[] = {
    {"inside", true,
     [](BaseNode* v) -> BaseNode* { return addNode<Probe<BaseNode>>(v, Vector3(100, 100, 0), kSquare); }},
    {"beside the right edge", false,
     [](BaseNode* v) -> BaseNode* { return addNode<Probe<BaseNode>>(v, Vector3(800, 100, 0), kSquare); }},
    {"touching the top from above", false,
     [](BaseNode* v) -> BaseNode* { return addNode<Probe<BaseNode>>(v, Vector3(100, -50, 0), kSquare); }},
    {"overlapping the left edge", true,
     [](BaseNode* v) -> BaseNode* { return addNode<Probe<BaseNode>>(v, Vector3(-40, 100, 0), kSquare); }},
    {"far below", false,
     [](BaseNode* v) -> BaseNode* { return addNode<Probe<BaseNode>>(v, Vector3(100, 2000, 0), kSquare); }},
    // Corners (30, 30) and (-20, -20): as they come the bottom lies above the screen.
    {"turned 180 degrees into the corner", true,
     [](BaseNode* v) -> BaseNode*
     { return addNode<Probe<BaseNode>>(v, Vector3(30, 30, 0), kSquare, 180.0f); }},
    {"flipped into the left edge", true,
     [](BaseNode* v) -> BaseNode*
     { return addNode<Probe<BaseNode>>(v, Vector3(30, 100, 0), kSquare, 0.0f, Vector3(-1, 1, 1)); }},
    // Its two corners share x = -30; the corner (50, 0) reaches x = 5.
    {"turned 45 degrees into the left edge", true,
     [](BaseNode* v) -> BaseNode*
     { return addNode<Probe<BaseNode>>(v, Vector3(-30, 100, 0), kSquare, 45.0f); }},
    {"turned 45 degrees off the left edge", false,
     [](BaseNode* v) -> BaseNode*
     { return addNode<Probe<BaseNode>>(v, Vector3(-40, 100, 0), kSquare, 45.0f); }},
    {"an object off screen whose render rectangle is on it", true,
     [](BaseNode* v) { return addObject(v, Vector3(900, 100, 0), Vector3(-850, 0, 0)); }},
    {"an object on screen whose render rectangle is off it", false,
     [](BaseNode* v) { return addObject(v, Vector3(100, 100, 0), Vector3(1000, 0, 0)); }},
    {"an object turned 180 degrees into the corner", true,
     [](BaseNode* v) { return addObject(v, Vector3(30, 30, 0), Vector3(), 180.0f); }},
};
} // namespace

TEST(OptimizedViewNodeTest, ChildrenAreCollectedOnlyWhenTheyMeetTheScreen)
{
    ScreenApplication application;
    for (const ChildCase& c : kCases)
    {
        SCOPED_TRACE(c.what);
        RefPtr<GOptimizedViewNode> view(new GOptimizedViewNode(ContentRef(), nullptr, nullptr));
        BaseNode* child = c.make(view.get());
        Array<RenderEntry> list;
        view->collectRenderables(list);
        EXPECT_EQ(list.getSize(), c.drawn ? 1u : 0u);
        if (c.drawn && list.getSize() == 1)
        {
            EXPECT_EQ(list[0].node, child);
        }
    }
}

TEST(OptimizedViewNodeTest, NestedViewsCullTheirOwnChildrenAndClippingIsIgnored)
{
    ScreenApplication application;
    RefPtr<GOptimizedViewNode> view(new GOptimizedViewNode(ContentRef(), nullptr, nullptr));
    view->setChildrenClipped(true);
    // The nested view lies far off screen; its first child lands back on it.
    auto* nested = addNode<GOptimizedViewNode>(view.get(), Vector3(5000, 0, 0), Vector3(10, 10, 0));
    BaseNode* back = addNode<Probe<BaseNode>>(nested, Vector3(-4900, 100, 0), kSquare);
    addNode<Probe<BaseNode>>(nested, Vector3(0, 100, 0), kSquare);
    BaseNode* moved = addNode<Probe<BaseNode>>(view.get(), Vector3(2000, 100, 0), kSquare);

    Array<RenderEntry> list;
    view->collectRenderables(list);
    ASSERT_EQ(list.getSize(), 1u);
    EXPECT_EQ(list[0].node, back);

    // A child moved since the last collection is judged where it is now.
    moved->setPosition(Vector3(200, 100, 0));
    list.clear();
    view->collectRenderables(list);
    ASSERT_EQ(list.getSize(), 2u);
    EXPECT_EQ(list[1].node, moved);

    view->setVisible(false);
    list.clear();
    view->collectRenderables(list);
    EXPECT_EQ(list.getSize(), 0u);
}
