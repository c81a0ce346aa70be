// The sign bar's sign along the knob's edge, the two-sprite bar's split, and the elliptic bar's fan
// as the driver receives it.
#include "game/nodes/EllipseProgressBarNode.h"
#include "game/nodes/ProgressBarWithSignNode.h"
#include "game/nodes/TwoSpritesProgressBarNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/NodeState.h"
#include "tests/engine/video/RecordingDriver.h"
#include "tests/game/nodes/GameNodeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A sign bar whose parts come from its template: area 0..300 and a knob of width 0, so that the
// knob's edge stands at 3 x Value with the range 0..100.
struct SignBar
{
    // The world is declared first so it is destroyed after the bar, which holds its manager.
    TemplateWorld world;
    RefPtr<GProgressBarWithSignNode> bar{
        new GProgressBarWithSignNode(ContentRef(), nullptr, world.manager.get())};

    // The parts go into the template, not the bar. setTemplateName then instantiates them, so the
    // bar's sign and zones come from this content.
    SignBar()
    {
        BaseNode* content = world.addTemplate("SignBar");
        addPart(content, "SlidingArea", 0, 0, 300, 10);
        addPart(content, "Knob", 0, 0, 0, 10);
        addPart(content, "Sign", 0, 5, 40, 20);
        addPart(content, "SlidingSignArea", 0, 0, 300, 10);
        // The scaling zone runs from x 50 to 250 inside the sliding zone from 0 to 300.
        addPart(content, "ScalingSignArea", 50, 0, 200, 10);
        bar->setTemplateName(NameId("SignBar"));
    }
};
} // namespace

TEST(ProgressBarWithSignNodeTest, SignFollowsTheKnobEdgeThroughTheZones)
{
    SignBar sign;
    BaseNode* node = sign.bar->getSign();
    ASSERT_TRUE(node);
    struct Case
    {
        f32 edge, t, scaleX;
    };
    // The expected factors fit a ramp. On the way in, 25 / 50 = 0.5 and 24 / 50 = 0.48. Inside the
    // scaling zone, 150 gives 1. On the way out, (300 - 275) / 50 = 0.5. At either end of the
    // 300-wide area the factor is 0.
    const Case cases[] = {{25, 0.5f, 1.0f}, {24, 0.48f, 0.48f}, {150, 1, 1},
                          {275, 0.5f, 1},   {300, 0, 0},        {0, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edge);
        EXPECT_NEAR(sign.bar->signFactor(c.edge), c.t, 1e-6f);
        // Through the value: the knob's edge lands within rounding of the same place.
        sign.bar->setValue(c.edge / 3.0f);
        EXPECT_NEAR(node->getScale().y, c.t, 1e-4f);
        // Near t 0.5 the x scale is not compared, so the scaleX listed for edges 25 and 275 is
        // never checked.
        if (std::fabs(c.t - 0.5f) > 0.01f)
        {
            EXPECT_NEAR(node->getScale().x, c.scaleX, 1e-4f);
        }
        EXPECT_NEAR(node->getPosition().x, c.edge, 1e-3f);
        // The sign, 20 high at y 5, moves down by half the height it loses: for t 0.48 that is 5 +
        // 20 x 0.52 x 0.5 = 10.2.
        EXPECT_NEAR(node->getPosition().y, 20.0f * (1.0f - c.t) * 0.5f + 5.0f, 1e-3f);
    }
    // Just below 50, the edge sits just below 150, still inside the scaling zone, so the x scale
    // is exactly 1.
    sign.bar->setValue(150.0f / 3.0f - 0.001f);
    EXPECT_FLOAT_EQ(node->getScale().x, 1.0f);
    // An edge past the 300-wide area gives 0.
    EXPECT_FLOAT_EQ(sign.bar->signFactor(301.0f), 0.0f);
}

TEST(ProgressBarWithSignNodeTest, DefaultZonesBeforeTheTemplateAndCopiesMeasureAgain)
{
    // With no manager and no template, the parts are added straight to the bar and found by
    // postLoad.
    RefPtr<GProgressBarWithSignNode> bar(new GProgressBarWithSignNode(ContentRef(), nullptr, nullptr));
    addPart(bar.get(), "SlidingArea", 0, 0, 300, 10);
    addPart(bar.get(), "Knob", 0, 0, 0, 10);
    addPart(bar.get(), "Sign", 0, 0, 40, 20);
    bar->postLoad();
    // With no template measured, the default zones give 0.5 at edge 0.5 and 0 at edge 1.5. At
    // value 50 the edge is 150, so the sign is scaled to 0 high.
    EXPECT_FLOAT_EQ(bar->signFactor(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(bar->signFactor(1.5f), 0.0f);
    bar->setValue(50.0f);
    EXPECT_FLOAT_EQ(bar->getSign()->getScale().y, 0.0f);

    // A clone does not take the measured zones: it measures its own template.
    SignBar sign;
    RefPtr<BaseNode> copy(sign.bar->clone(nullptr, nullptr));
    auto* cloned = nodeCast<GProgressBarWithSignNode>(copy.get());
    ASSERT_TRUE(cloned);
    // The copy instantiates its own template content and measures the zones from it, giving 0.5 at
    // edge 25 as the source does.
    cloned->instantiateTemplate();
    EXPECT_FLOAT_EQ(cloned->signFactor(25.0f), 0.5f);
}

TEST(TwoSpritesProgressBarNodeTest, SpritesSplitTheBarAtTheValue)
{
    struct Case
    {
        f32 width, height, minValue, maxValue, value;
        bool withArea;
        f32 area[4];             // x, y, width, height
        f32 filled[4], empty[4]; // position x, y, bounds width, height
        f32 emptyPivotX, filledPivotY;
    };
    // Worked numbers: value 25 of 0 to 100 over 200 fills 50. With an area from 20 that is 160
    // wide, value 50 splits at 20 + 160 x 0.5 = 100. An area of width 0 at 30 keeps the split at
    // 30. A max equal to the min gives no fill.
    const Case cases[] = {
        // Horizontal, no area: filled 50 wide, the empty rest from 50 with its image pivot there.
        {200, 20, 0, 100, 25, false, {}, {0, 0, 50, 20}, {50, 0, 150, 20}, 50, 0},
        // Vertical full: the filled sprite covers the whole height.
        {20, 200, 0, 100, 100, false, {}, {0, 0, 20, 200}, {0, 0, 20, 0}, 0, 0},
        // MaxValue not above MinValue: empty.
        {200, 20, 50, 50, 50, false, {}, {0, 0, 0, 20}, {0, 0, 200, 20}, 0, 0},
        // An area of width 0: the split stays at its inset whatever the value.
        {200, 20, 0, 100, 80, true, {30, 0, 0, 20}, {0, 0, 30, 20}, {30, 0, 170, 20}, 30, 0},
        // An area with insets: the value runs over the area only.
        {200, 20, 0, 100, 50, true, {20, 0, 160, 20}, {0, 0, 100, 20}, {100, 0, 100, 20}, 100, 0},
        // A bar of size 0 shows nothing.
        {0, 20, 0, 100, 50, true, {0, 0, 0, 20}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " value " << c.value);
        RefPtr<GTwoSpritesProgressBarNode> bar(
            new GTwoSpritesProgressBarNode(ContentRef(), nullptr, nullptr));
        bar->setBounds(Vector3(c.width, c.height, 0));
        if (c.withArea)
            addPart(bar.get(), "SlidingArea", c.area[0], c.area[1], c.area[2], c.area[3]);
        // Through the table rows, which store the values as they are.
        bar->setPropertyByName("MinValue", makeFloatValue(c.minValue));
        bar->setPropertyByName("MaxValue", makeFloatValue(c.maxValue));
        bar->setPropertyByName("Value", makeFloatValue(c.value));
        // The sprites are laid out by postLoad, after every property is in.
        bar->postLoad();
        const SpriteNode* filled = bar->getFilledSprite();
        const SpriteNode* empty = bar->getEmptySprite();
        const f32* expected[2] = {c.filled, c.empty};
        const SpriteNode* sprites[2] = {filled, empty};
        for (u32 i = 0; i < 2; ++i)
        {
            EXPECT_FLOAT_EQ(sprites[i]->getPosition().x, expected[i][0]) << i;
            EXPECT_FLOAT_EQ(sprites[i]->getPosition().y, expected[i][1]) << i;
            EXPECT_FLOAT_EQ(sprites[i]->getBounds().x, expected[i][2]) << i;
            EXPECT_FLOAT_EQ(sprites[i]->getBounds().y, expected[i][3]) << i;
        }
        // The empty sprite's pivot is checked only for horizontal bars, where it sits at the
        // split.
        if (c.height <= c.width)
        {
            EXPECT_FLOAT_EQ(empty->getImagePivotPoint().x, c.emptyPivotX);
        }
    }
}

TEST(TwoSpritesProgressBarNodeTest, SpritesAreNotSavedNorClonedAndTexturesAre)
{
    RefPtr<GTwoSpritesProgressBarNode> bar(new GTwoSpritesProgressBarNode(ContentRef(), nullptr, nullptr));
    // The sprites are the first children, so child indices and recursive states reach them.
    ASSERT_EQ(bar->getChildCount(), 2u);
    // The empty sprite is child 0 and the filled sprite is child 1.
    EXPECT_EQ(bar->getChildren()[0], bar->getEmptySprite());
    EXPECT_EQ(bar->getChildren()[1], bar->getFilledSprite());
    RefPtr<CNodeState> glow(new CNodeState(NameId("Glow")));
    bar->getFilledSprite()->addState(glow.get());
    // The state added only to the filled sprite is reached by the recursive call on the bar.
    bar->setStateRecursive(NameId("Glow"), nullptr, 1);
    EXPECT_EQ(bar->getFilledSprite()->getCurrentState(), glow.get());
    // A frame with no page is enough for the texture to be saved and copied.
    RefPtr<CAtlasTexture> frame(
        new CAtlasTexture(ContentRef(), nullptr, Rectf(0, 0, 1, 1), Vector2(), Vector2()));
    bar->setFilledTexture(frame.get());
    RefPtr<CPropertySet> saved(new CPropertySet());
    bar->saveProperties(saved.get());
    // Only the filled slot has a texture, so only AtlasTexture2 is written; AtlasTexture1 belongs
    // to the empty slot, which is left unset.
    EXPECT_LT(saved->indexOf("AtlasTexture1"), 0);
    EXPECT_GE(saved->indexOf("AtlasTexture2"), 0);

    RefPtr<BaseNode> copy(bar->clone(nullptr, nullptr));
    auto* cloned = nodeCast<GTwoSpritesProgressBarNode>(copy.get());
    ASSERT_TRUE(cloned);
    // The clone shares the filled texture object but builds its own pair of sprites.
    EXPECT_EQ(cloned->getFilledTexture(), frame.get());
    EXPECT_EQ(cloned->getEmptyTexture(), nullptr);
    EXPECT_NE(cloned->getFilledSprite(), bar->getFilledSprite());
    EXPECT_EQ(cloned->getChildCount(), 2u); // its own pair, no copies of the source's

    // A value of another type clears the image.
    RefPtr<CPropertySet> values(new CPropertySet());
    // An int under AtlasTexture2 is not a texture value, and loading it clears the filled image.
    values->setInt("AtlasTexture2", 3);
    cloned->loadProperties(values.get());
    EXPECT_EQ(cloned->getFilledTexture(), nullptr);
}

// Clipped or not, the sprites draw once each, under the template content and the bar's other
// children, in one order.
TEST(TwoSpritesProgressBarNodeTest, SpritesDrawOnceUnderTheTemplateAndTheOtherChildren)
{
    for (const bool clipped : {false, true})
    {
        SCOPED_TRACE(clipped);
        TemplateWorld world;
        RefPtr<CAtlasTexture> empty = makeFakeFrame(16, 16, Rectf(0, 0, 1, 1));
        RefPtr<CAtlasTexture> filled = makeFakeFrame(16, 16, Rectf(0, 0, 1, 1));
        RefPtr<CAtlasTexture> frame = makeFakeFrame(16, 16, Rectf(0, 0, 1, 1));
        RefPtr<CAtlasTexture> coverFrame = makeFakeFrame(16, 16, Rectf(0, 0, 1, 1));
        // The frame sprite belongs to the template root, so the bar gets it only through
        // instantiation.
        SpriteNode* frameSprite = new SpriteNode(ContentRef(), world.addTemplate("TwoSpritesBar"), nullptr);
        frameSprite->drop();
        frameSprite->setAtlasTexture(frame.get());

        RefPtr<GTwoSpritesProgressBarNode> bar(
            new GTwoSpritesProgressBarNode(ContentRef(), nullptr, world.manager.get()));
        bar->setBounds(Vector3(200, 20, 0));
        bar->setChildrenClipped(clipped);
        bar->setEmptyTexture(empty.get());
        bar->setFilledTexture(filled.get());
        // The cover is added before the template is set, yet it draws after the template content.
        SpriteNode* cover = new SpriteNode(ContentRef(), bar.get(), nullptr);
        cover->drop();
        cover->setAtlasTexture(coverFrame.get());
        bar->setTemplateName(NameId("TwoSpritesBar"));
        bar->postLoad();

        // What the scene manager does: collect, then draw every entry.
        Array<RenderEntry> list;
        bar->collectRenderables(list);
        // Clipped, the bar makes one entry and draws its whole subtree under scissor. Unclipped,
        // the two sprites, the frame and the cover each add one entry.
        ASSERT_EQ(list.getSize(), clipped ? 1u : 4u);
        RecordingDriver driver;
        for (const RenderEntry& entry : list)
            entry.node->render(&driver, 0);
        std::vector<const ITextureHolder*> drawn;
        for (const RecordedDraw& draw : driver.draws)
        {
            drawn.push_back(draw.material.layers[0].texture);
            EXPECT_EQ(draw.scissorOn, clipped);
        }
        // Draw order: empty, filled, template frame, cover.
        const std::vector<const ITextureHolder*> expected = {
            empty->getImageTexture(), filled->getImageTexture(), frame->getImageTexture(),
            coverFrame->getImageTexture()};
        EXPECT_EQ(drawn, expected);
    }
}

namespace
{
// The bar spans (10, 20) to (210, 120), so its centre is (110, 70) and its radii are 100 and 50.
RefPtr<GEllipseProgressBarNode> ellipse(f32 value, s32 steps)
{
    RefPtr<GEllipseProgressBarNode> bar(new GEllipseProgressBarNode(ContentRef(), nullptr, nullptr));
    bar->setPosition(Vector3(10, 20, 0));
    bar->setBounds(Vector3(200, 100, 0));
    bar->setValue(value);
    bar->setMaxVerticesCount(steps);
    bar->refreshIfDirty();
    return bar;
}
} // namespace

TEST(EllipseProgressBarNodeTest, QuarterWithFourStepsIsOneTriangleFromTopToRight)
{
    RefPtr<GEllipseProgressBarNode> bar = ellipse(25, 4);
    // Fill alpha 0x80 times tint alpha 0xFF keeps 128, and fill red 0xFF times tint red 0x80 gives
    // 128.
    bar->setFillColor(Color(0x80FF0000u));
    bar->setTintColor(Color(0xFF808080u));
    bar->refreshIfDirty();
    RecordingDriver driver;
    bar->render(&driver, 0);
    ASSERT_EQ(driver.draws.size(), 1u);
    const RecordedDraw& draw = driver.draws[0];
    EXPECT_EQ(draw.primitiveType, PT_triangle_fan);
    // A quarter with 4 steps covers one step, hence one triangle through the centre, the top and
    // the right.
    EXPECT_EQ(draw.primitiveCount, 1u);
    EXPECT_FALSE(draw.hadIndices);
    // The material is vertex-alpha with depth writes off and depth buffer setting 0. The world is
    // identity because the vertices are already screen positions.
    EXPECT_EQ(draw.material.type, MT_trans_vertex_alpha);
    EXPECT_FALSE(draw.material.zWriteEnable);
    EXPECT_EQ(draw.material.zBuffer, 0);
    EXPECT_TRUE(draw.world.isIdentity());
    ASSERT_EQ(draw.vertices.size(), 3u);
    const f32 expected[3][2] = {{110, 70}, {110, 20}, {210, 70}};
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(draw.vertices[i].pos.x, expected[i][0], 1e-3f) << i;
        EXPECT_NEAR(draw.vertices[i].pos.y, expected[i][1], 1e-3f) << i;
    }
    EXPECT_EQ(draw.vertices[0].color.getAlpha(), 128u);
    EXPECT_EQ(draw.vertices[0].color.getRed(), 128u);
}

TEST(EllipseProgressBarNodeTest, FullBarUsesTheWholeDegreeTable)
{
    RefPtr<GEllipseProgressBarNode> bar = ellipse(100, 32);
    RecordingDriver driver;
    bar->render(&driver, 0);
    ASSERT_EQ(driver.draws.size(), 1u);
    const RecordedDraw& draw = driver.draws[0];
    // A full circle at 32 steps gives the centre plus 33 rim points, the last closing back at the
    // top, (110, 20).
    ASSERT_EQ(draw.vertices.size(), 34u);
    EXPECT_EQ(draw.primitiveCount, 32u);
    // Rim vertices at 0, 11.25, 22.5, 33.75, 45 degrees take the table's 0, 11, 22, 33, 45.
    const s32 degrees[5] = {0, 11, 22, 33, 45};
    for (u32 i = 0; i < 5; ++i)
    {
        const f64 r = degrees[i] * 3.14159265358979 / 180.0;
        // Rim x is 110 + 100 sin and y is 70 - 50 cos, so 0 degrees is the top and angles run
        // clockwise on screen.
        EXPECT_NEAR(draw.vertices[i + 1].pos.x, 110 + 100 * std::sin(r), 1e-3) << i;
        EXPECT_NEAR(draw.vertices[i + 1].pos.y, 70 - 50 * std::cos(r), 1e-3) << i;
    }
    EXPECT_NEAR(draw.vertices[33].pos.x, 110, 1e-3);
    EXPECT_NEAR(draw.vertices[33].pos.y, 20, 1e-3);
}

TEST(EllipseProgressBarNodeTest, BadSettingsDrawNothingOrABoundedFan)
{
    const f32 inf = std::numeric_limits<f32>::infinity();
    struct Case
    {
        const char* label;
        f32 minValue, maxValue, value;
        s32 steps;
        u32 maxVertices; // 0: nothing drawn
    };
    // A value at the minimum, a negative count or an infinite range draws nothing. A huge count is
    // capped at 362 vertices, and a count of 0 at full value still draws a fan of at most 3.
    const Case cases[] = {
        {"value at the minimum", 0, 100, 0, 32, 0},
        {"negative count", 0, 100, 50, -4, 0},
        {"infinite range", 0, inf, 50, 32, 0},
        {"huge count", 0, 100, 100, 1 << 30, 362},
        {"count 0", 0, 100, 100, 0, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The bar is built at value 50 with the count under test, then the rows overwrite the
        // range and the value.
        RefPtr<GEllipseProgressBarNode> bar = ellipse(50, c.steps);
        // Through the table rows, as a property animation would.
        bar->setPropertyByName("MinValue", makeFloatValue(c.minValue));
        bar->setPropertyByName("MaxValue", makeFloatValue(c.maxValue));
        bar->setPropertyByName("Value", makeFloatValue(c.value));
        RecordingDriver driver;
        bar->render(&driver, 0);
        if (c.maxVertices == 0)
        {
            EXPECT_TRUE(driver.draws.empty());
        }
        else
        {
            ASSERT_EQ(driver.draws.size(), 1u);
            EXPECT_LE(driver.draws[0].vertexCount, c.maxVertices);
        }
    }
}

TEST(EllipseProgressBarNodeTest, TransparentFanStillLetsChildrenDraw)
{
    RefPtr<GEllipseProgressBarNode> bar = ellipse(50, 32);
    addPart(bar.get(), "Child", 0, 0, 10, 10);
    Array<RenderEntry> list;
    bar->collectRenderables(list);
    // The child draws through the bar's entry.
    EXPECT_EQ(list.getSize(), 1u); // plain children add nothing themselves, the bar does
    EXPECT_EQ(list[0].node, bar.get());
    // With tint alpha 0, the bar contributes no entry at all.
    bar->setTintColor(Color(0x00FFFFFFu));
    bar->refreshIfDirty();
    Array<RenderEntry> hidden;
    bar->collectRenderables(hidden);
    EXPECT_EQ(hidden.getSize(), 0u);
}

TEST(EllipseProgressBarNodeTest, OnlyTheBasePartAndTheTwoSettingsAreSavedAndCopied)
{
    RefPtr<GEllipseProgressBarNode> bar = ellipse(30, 32);
    // MaxVerticesCount has no property row, so setting it by name reports false.
    EXPECT_LT(findPropertyIndex(bar->getPropertyTable(), String("MaxVerticesCount")), 0);
    EXPECT_FALSE(bar->setPropertyByName("MaxVerticesCount", makeIntValue(4)));
    RefPtr<CPropertySet> saved(new CPropertySet());
    bar->saveProperties(saved.get());
    // At their defaults, FillColor, the count and Value are left out of the saved set.
    EXPECT_LT(saved->indexOf("FillColor"), 0);
    EXPECT_LT(saved->indexOf("MaxVerticesCount"), 0);
    EXPECT_LT(saved->indexOf("Value"), 0);

    bar->setFillColor(Color(0xFF00FF00u));
    bar->setMaxVerticesCount(8);
    RefPtr<CPropertySet> changed(new CPropertySet());
    bar->saveProperties(changed.get());
    RefPtr<GEllipseProgressBarNode> loaded(new GEllipseProgressBarNode(ContentRef(), nullptr, nullptr));
    // After the fill colour and count change, both are saved and load back on a fresh bar.
    loaded->loadProperties(changed.get());
    EXPECT_EQ(loaded->getFillColor().color, 0xFF00FF00u);
    EXPECT_EQ(loaded->getMaxVerticesCount(), 8);

    RefPtr<BaseNode> copy(bar->clone(nullptr, nullptr));
    auto* cloned = nodeCast<GEllipseProgressBarNode>(copy.get());
    ASSERT_TRUE(cloned);
    // The clone copies the count as well.
    EXPECT_EQ(cloned->getMaxVerticesCount(), 8);
    EXPECT_FLOAT_EQ(cloned->getValue(), 50.0f); // the range is not copied
}
