// The rectangle node: its fill and outline geometry, colours under the node's tint, what it adds to
// the render list, and its two properties in scene files and copies.
#include "game/nodes/RectangleNode.h"

#include "engine/property/PropertySet.h"
#include "tests/engine/video/RecordingDriver.h"

#include <gtest/gtest.h>

namespace
{
// Also records the world transforms set around each draw.
class TransformRecorder : public RecordingDriver
{
public:
    // Keeps only the matrices set for the world state, in the order they arrive. Other transform
    // states are dropped here and never reach the base recorder.
    void setTransform(s32 state, const Matrix4& matrix) override
    {
        if (state == TS_world)
            worlds.push_back(matrix);
    }
    // The first matrix is the node's own transform, set before drawing. The second is the one set
    // after drawing.
    std::vector<Matrix4> worlds;
};

// Builds a parentless rectangle from packed colours. It refreshes before returning, so the first
// render already has built geometry; tests that change more afterwards refresh again.
RefPtr<GRectangleNode> rectangle(f32 width, f32 height, u32 fill, u32 border)
{
    RefPtr<GRectangleNode> node(new GRectangleNode(ContentRef(), nullptr, nullptr));
    node->setBounds(Vector3(width, height, 0.0f));
    node->setFillColor(Color(fill));
    node->setBorderColor(Color(border));
    node->refreshIfDirty();
    return node;
}

// A child that always asks to be drawn, whatever its colour.
class AlwaysDrawn : public BaseNode
{
public:
    // A parent pointer hands the child to that node as soon as it is constructed.
    explicit AlwaysDrawn(BaseNode* parentNode) : BaseNode(ContentRef(), parentNode, nullptr) {}
    // Appends itself without looking at any colour. Its presence in a list therefore shows whether
    // the parent went on to collect its children.
    void collectRenderables(Array<RenderEntry>& list) override { list.append(RenderEntry{this, 0, 0.0f}); }
};

// Collects from an empty list, so the size counts only what this node and its subtree appended.
Array<RenderEntry> collect(BaseNode* node)
{
    Array<RenderEntry> list;
    node->collectRenderables(list);
    return list;
}
} // namespace

// At scale 1 the fill spans (1,1) to (width,height), while the outline starts at 0 and closes on a
// fifth vertex at (1,1).
TEST(RectangleNodeTest, FillIsAFanAndTheOutlineFourLinesFromOne)
{
    RefPtr<GRectangleNode> node = rectangle(40.0f, 30.0f, 0xFF102030u, 0xFFFFFFFFu);
    node->setPosition(Vector3(5.0f, 6.0f, 0.0f));
    node->refreshIfDirty();
    TransformRecorder driver;
    node->render(&driver, 0);
    // Two draws in order: the fill, then the outline.
    ASSERT_EQ(driver.draws.size(), 2u);

    const RecordedDraw& fill = driver.draws[0];
    EXPECT_EQ(fill.primitiveType, PT_triangle_fan);
    // Four vertices fanned from vertex 0 make two triangles, drawn without an index list.
    EXPECT_EQ(fill.primitiveCount, 2u);
    EXPECT_FALSE(fill.hadIndices);
    ASSERT_EQ(fill.vertices.size(), 4u);
    // Corners in fan order. For a 40 by 30 node they are (1,1), (40,1), (40,30) and (1,30).
    const f32 corners[4][2] = {{1, 1}, {40, 1}, {40, 30}, {1, 30}};
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(fill.vertices[i].pos.x, corners[i][0]);
        EXPECT_FLOAT_EQ(fill.vertices[i].pos.y, corners[i][1]);
        EXPECT_EQ(fill.vertices[i].color.color, 0xFF102030u);
    }
    // Vertex-alpha transparency, with no depth test or depth write, no lighting, flat shading and
    // one texture layer.
    EXPECT_EQ(fill.material.type, MT_trans_vertex_alpha);
    EXPECT_EQ(fill.material.zBuffer, 0);
    EXPECT_FALSE(fill.material.zWriteEnable);
    EXPECT_FALSE(fill.material.lighting);
    EXPECT_FALSE(fill.material.gouraudShading);
    EXPECT_EQ(fill.material.usedLayerCount, 1);

    const RecordedDraw& outline = driver.draws[1];
    EXPECT_EQ(outline.primitiveType, PT_lines);
    EXPECT_EQ(outline.primitiveCount, 4u);
    // Each pair of indices is one line. The last pair ends on vertex 4, a separate closing vertex,
    // not on index 0.
    EXPECT_EQ(outline.indices, (std::vector<u16>{0, 1, 1, 2, 2, 3, 3, 4}));
    ASSERT_EQ(outline.vertices.size(), 5u);
    EXPECT_FLOAT_EQ(outline.vertices[0].pos.x, 0.0f); // at scale 1 the top edge starts at 0
    EXPECT_FLOAT_EQ(outline.vertices[4].pos.x, 1.0f);
    EXPECT_FLOAT_EQ(outline.vertices[4].pos.y, 1.0f);

    // Drawn through the node's transform, which is put back to the identity afterwards.
    ASSERT_EQ(driver.worlds.size(), 2u);
    // Elements 12 and 13 of the world matrix carry the position (5,6) set above.
    EXPECT_FLOAT_EQ(driver.worlds[0][12], 5.0f);
    EXPECT_FLOAT_EQ(driver.worlds[0][13], 6.0f);
    EXPECT_TRUE(driver.worlds[1].isIdentity());
    // The render mode is switched once across both draws.
    EXPECT_EQ(driver.renderModeSwitches, 1u);
}

TEST(RectangleNodeTest, OutlineStartDependsOnTheHorizontalScale)
{
    // Pairs of horizontal scale and expected outline start x. Scales of 1 and 0.95 keep the start
    // at 0, while 0.9 and 0.5 move it to 1.
    const std::pair<f32, f32> cases[] = {{1.0f, 0.0f}, {0.95f, 0.0f}, {0.9f, 1.0f}, {0.5f, 1.0f}};
    for (auto [scale, start] : cases)
    {
        // A fill colour of 0 leaves only the outline, so draws[0] is the outline.
        RefPtr<GRectangleNode> node = rectangle(10.0f, 10.0f, 0, 0xFF00FF00u);
        node->setScale(Vector3(scale, 1.0f, 1.0f));
        node->refreshIfDirty();
        RecordingDriver driver;
        node->render(&driver, 0);
        ASSERT_EQ(driver.draws.size(), 1u);
        EXPECT_FLOAT_EQ(driver.draws[0].vertices[0].pos.x, start) << scale;
    }
}

TEST(RectangleNodeTest, ColoursAreMultipliedByTheNodesTint)
{
    // Worked per channel as product over 255. Alpha is 0x80 by 0x80, giving 64. Red is 255 by 255,
    // giving 255. Green is 0x40 by 0x80 (64 by 128), giving 32. Blue is 0x20 by 0, giving 0.
    RefPtr<GRectangleNode> node = rectangle(10.0f, 10.0f, 0x80FF4020u, 0);
    node->setTintColor(Color(0x80FF8000u));
    node->refreshIfDirty();
    RecordingDriver driver;
    node->render(&driver, 0);
    ASSERT_EQ(driver.draws.size(), 1u);
    const Color drawn = driver.draws[0].vertices[0].color;
    EXPECT_EQ(drawn.getAlpha(), 64u); // 128 x 128 / 255
    EXPECT_EQ(drawn.getRed(), 255u);
    EXPECT_EQ(drawn.getGreen(), 32u);
    EXPECT_EQ(drawn.getBlue(), 0u);
}

TEST(RectangleNodeTest, RenderListHoldsTheNodeOnlyWhenItCanShow)
{
    RefPtr<GRectangleNode> node = rectangle(10.0f, 10.0f, 0, 0);
    // The drop releases the creating reference, leaving the node as the child's holder.
    auto* child = new AlwaysDrawn(node.get());
    child->drop();
    node->setChildrenClipped(true); // children are collected one by one all the same
    node->refreshIfDirty();
    // The node and its child give two entries, even though both of the node's colours are 0.
    EXPECT_EQ(collect(node.get()).getSize(), 2u);

    // Nothing to draw with both colours 0, and the children still draw.
    RecordingDriver driver;
    node->render(&driver, 0);
    EXPECT_TRUE(driver.draws.empty());

    // A tint with alpha 0 removes the node's own entry but not its child's.
    node->setTintColor(Color(0x00FFFFFFu));
    node->refreshIfDirty();
    Array<RenderEntry> list = collect(node.get());
    ASSERT_EQ(list.getSize(), 1u);
    EXPECT_EQ(list[0].node, child);

    node->setVisible(false);
    // An invisible node contributes nothing, not even its children.
    EXPECT_EQ(collect(node.get()).getSize(), 0u);
}

TEST(RectangleNodeTest, PropertiesSaveOnlyColoursThatAreSet)
{
    RefPtr<GRectangleNode> node = rectangle(10.0f, 10.0f, 0, 0);
    // The node reports its own type id and also counts as kind 0, but not as kind 1.
    EXPECT_EQ(node->getTypeId(), 2042);
    EXPECT_TRUE(node->isKindOf(2042));
    EXPECT_TRUE(node->isKindOf(0));
    EXPECT_FALSE(node->isKindOf(1));
    EXPECT_TRUE(node->getClassName() == u"GRectangleNode");

    RefPtr<CPropertySet> saved(new CPropertySet());
    node->saveProperties(saved.get());
    // Colours still at 0 are left out of the saved set entirely.
    EXPECT_LT(saved->indexOf("FillColor"), 0);
    EXPECT_LT(saved->indexOf("BorderColor"), 0);

    node->setFillColor(Color(0xFF112233u));
    RefPtr<CPropertySet> withFill(new CPropertySet());
    node->saveProperties(withFill.get());
    EXPECT_EQ(getColorValue(withFill->get("FillColor").get()).color, 0xFF112233u);
    EXPECT_LT(withFill->indexOf("BorderColor"), 0);

    // Loading: absent keys stay, a colour sets, any other type clears.
    RefPtr<GRectangleNode> loaded = rectangle(10.0f, 10.0f, 0, 0xFF0000FFu);
    RefPtr<CPropertySet> values(new CPropertySet());
    values->setColor("FillColor", Color(0xFFABCDEFu));
    loaded->loadProperties(values.get());
    EXPECT_EQ(loaded->getFillColor().color, 0xFFABCDEFu);
    EXPECT_EQ(loaded->getBorderColor().color, 0xFF0000FFu);
    // A non-colour value under the key resets the fill to 0 rather than keeping the old value.
    values->setInt("FillColor", 7);
    loaded->loadProperties(values.get());
    EXPECT_EQ(loaded->getFillColor().color, 0u);

    // The property rows follow the node's own.
    EXPECT_TRUE(loaded->setPropertyByName("BorderColor", makeColorValue(Color(0xFF445566u))));
    EXPECT_EQ(getColorValue(loaded->getPropertyByName("BorderColor").get()).color, 0xFF445566u);
    // A string is still accepted (true is returned) but clears the border to 0.
    EXPECT_TRUE(loaded->setPropertyByName("BorderColor", makeStringValue(String("red"))));
    EXPECT_EQ(loaded->getBorderColor().color, 0u);
}

TEST(RectangleNodeTest, CloneCopiesBothColours)
{
    RefPtr<GRectangleNode> node = rectangle(12.0f, 8.0f, 0xFF010203u, 0xFF040506u);
    // The clone is checked through nodeCast, so it must be a rectangle node carrying both colours
    // and the bounds.
    RefPtr<BaseNode> copy(node->clone(nullptr, nullptr));
    GRectangleNode* rect = nodeCast<GRectangleNode>(copy.get());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->getFillColor().color, 0xFF010203u);
    EXPECT_EQ(rect->getBorderColor().color, 0xFF040506u);
    EXPECT_FLOAT_EQ(rect->getBounds().x, 12.0f);
}
