// The distortion sprite: its strip topology, grid-size rounding, the bilinear and perspective maps,
// margins and flips, the even-odd hit test and the caching of its solved map.
#include "game/nodes/DistortionSpriteNode.h"
#include "tests/game/nodes/GameNodeTestSupport.h"
#include "tests/engine/video/RecordingDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Each test gets a fresh recording driver and a distortion sprite with no content, no parent and
// no texture until the test sets one.
struct DistortionSpriteNodeTest : ::testing::Test
{
    RecordingDriver driver;
    RefPtr<GDistortionSpriteNode> node{new GDistortionSpriteNode(ContentRef(), nullptr, nullptr)};

    // Clears the driver's record, renders once and checks that exactly one draw came out. The
    // returned reference points into driver.draws, so the next call clears it; tests that compare
    // two draws copy the vertices first.
    const RecordedDraw& drawOnce()
    {
        driver.draws.clear();
        node->render(&driver, 0);
        EXPECT_EQ(driver.draws.size(), 1u);
        return driver.draws.back();
    }
};

// Only x and y are compared, each to within 1e-3; z never takes part.
void expectNear(const Vector3& actual, f32 x, f32 y)
{
    EXPECT_NEAR(actual.x, x, 1e-3f);
    EXPECT_NEAR(actual.y, y, 1e-3f);
}
} // namespace

// Vertices are numbered row by row, 0 to 2 along the top. The 13 indices give 13 - 2 = 11 strip
// triangles: the upper band run left to right, three of zero area, (5,2,5), (2,5,8) down the right
// column and (5,8,5), then the lower band run right to left.
TEST_F(DistortionSpriteNodeTest, ThreeByThreeGridIsOneStripJoinedByDegenerateTriangles)
{
    node->setTexture(makeFakeFrame(64, 64, Rectf(0, 0, 1, 1)).get());
    node->setGridSize(Vector2(3, 3));
    const RecordedDraw& draw = drawOnce();
    EXPECT_EQ(draw.primitiveType, PT_triangle_strip);
    EXPECT_EQ(draw.vertexCount, 9u);
    EXPECT_EQ(draw.primitiveCount, 11u);
    EXPECT_EQ(draw.indices, (std::vector<u16>{3, 0, 4, 1, 5, 2, 5, 8, 5, 7, 4, 6, 3}));
    EXPECT_EQ(draw.material.type, MT_sprite_color_modulate);
    EXPECT_TRUE(draw.material.backfaceCulling);
    EXPECT_TRUE(driver.world.isIdentity()); // set back after the draw
}

TEST_F(DistortionSpriteNodeTest, GridSizeRoundsAndClamps)
{
    // Each axis rounds to the nearest whole number and then clamps to 3 through 15: 2.4 rounds to
    // 2 and rises to 3, 7.49 gives 7, 7.5 gives 8, 15.5 rounds to 16 and falls to 15, and -4 rises
    // to 3.
    const struct
    {
        Vector2 in, out;
    } cases[] = {{{2.4f, 20.0f}, {3, 15}}, {{7.5f, 7.49f}, {8, 7}}, {{-4.0f, 15.5f}, {3, 15}}};
    for (const auto& c : cases)
    {
        node->setGridSize(c.in);
        EXPECT_EQ(node->getGridSize(), c.out);
    }
}

TEST_F(DistortionSpriteNodeTest, DefaultCornersFillTheSquareAndPerspectiveAgreesOnARectangle)
{
    // The frame covers u 0.25 to 0.75; with the default 5 x 5 grid over 0 to 100, vertex 6 (row 1,
    // column 1) lies at 25,25 and the last vertex takes the frame's right edge.
    node->setTexture(makeFakeFrame(64, 64, Rectf(0.25f, 0.0f, 0.75f, 0.5f)).get());
    const RecordedDraw& bilinear = drawOnce();
    ASSERT_EQ(bilinear.vertexCount, 25u);
    expectNear(bilinear.vertices[0].pos, 0, 0);
    expectNear(bilinear.vertices[6].pos, 25, 25);
    expectNear(bilinear.vertices[24].pos, 100, 100);
    EXPECT_NEAR(bilinear.vertices[24].tcoords.x, 0.75f, 1e-6f);

    // On a 200 x 50 rectangle perspective has nothing to foreshorten, so it must match the
    // bilinear map; the centre vertex 12 lands at 100,25.
    node->setUpperRightPoint(Vector2(200, 0));
    node->setLowerRightPoint(Vector2(200, 50));
    node->setLowerLeftPoint(Vector2(0, 50));
    // Copied, because the next drawOnce clears the draw this would point into.
    const std::vector<StandardVertex> expected = drawOnce().vertices;
    node->setPerspective(true);
    const std::vector<StandardVertex> actual = drawOnce().vertices;
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        expectNear(actual[i].pos, expected[i].pos.x, expected[i].pos.y);
    expectNear(actual[12].pos, 100, 25);
}

TEST_F(DistortionSpriteNodeTest, PerspectiveForeshortensATrapezoid)
{
    node->setTexture(makeFakeFrame(64, 64, Rectf(0, 0, 1, 1)).get());
    // The upper edge, 25 to 75, is half as wide as the lower edge, 0 to 100; vertex 4 is the
    // grid's centre and stays at x 50 by symmetry.
    node->setGridSize(Vector2(3, 3));
    node->setUpperLeftPoint(Vector2(25, 0));
    node->setUpperRightPoint(Vector2(75, 0));
    node->setPerspective(true);
    const RecordedDraw& draw = drawOnce();
    expectNear(draw.vertices[0].pos, 25, 0);
    expectNear(draw.vertices[8].pos, 100, 100);
    // The image's middle lies a third of the way down: the far (narrow) half is shorter on screen.
    EXPECT_NEAR(draw.vertices[4].pos.y, 100.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(draw.vertices[4].pos.x, 50.0f, 1e-3f);
}

TEST_F(DistortionSpriteNodeTest, MarginsPlaceATrimmedFrameAndTradeSidesWhenFlipped)
{
    // A 32 x 32 frame trimmed 32 pixels on the left of a 64 x 32 image: it fills the right half.
    node->setTexture(makeFakeFrame(64, 64, Rectf(0, 0, 0.5f, 0.5f), Vector2(32, 0), Vector2()).get());
    node->setGridSize(Vector2(3, 3));
    // A left margin of 32 out of an untrimmed width of 64 is half, so on the 100 wide quad the
    // frame starts at 50.
    const RecordedDraw& plain = drawOnce();
    expectNear(plain.vertices[0].pos, 50, 0);
    expectNear(plain.vertices[2].pos, 100, 0);

    // Flipping moves the margin to the right: the frame fills 0 to 50 and its texture coordinates
    // run backwards.
    node->setFlipX(true);
    const RecordedDraw& flipped = drawOnce();
    expectNear(flipped.vertices[0].pos, 0, 0);
    expectNear(flipped.vertices[2].pos, 50, 0);
    EXPECT_FLOAT_EQ(flipped.vertices[0].tcoords.x, 0.5f); // column 0 takes the frame's right edge
    EXPECT_FLOAT_EQ(flipped.vertices[2].tcoords.x, 0.0f);
}

TEST_F(DistortionSpriteNodeTest, ResetTakesTheUntrimmedSize)
{
    // The frame is 0.5 x 64 = 32 by 0.25 x 64 = 16 pixels; adding margins 2 + 4 and 3 + 5 gives
    // the untrimmed 38 x 24 that reset(true) puts at the lower right corner.
    node->setTexture(makeFakeFrame(64, 64, Rectf(0, 0, 0.5f, 0.25f), Vector2(2, 3), Vector2(4, 5)).get());
    node->reset(true);
    EXPECT_EQ(node->getLowerRightPoint(), Vector2(38, 24));
    EXPECT_EQ(node->getBounds(), Vector3(38, 24, 100));
    node->setTexture(nullptr);
    // Without a texture, reset still moves the upper left corner back to the origin.
    RefPtr<GDistortionSpriteNode> bare(new GDistortionSpriteNode(ContentRef(), nullptr, nullptr));
    bare->setUpperLeftPoint(Vector2(9, 9));
    bare->reset(true);
    EXPECT_EQ(bare->getUpperLeftPoint(), Vector2(0, 0));
}

TEST_F(DistortionSpriteNodeTest, MapIsSolvedOncePerChangeAndEachNodeKeepsItsOwn)
{
    node->setTexture(makeFakeFrame(64, 64, Rectf(0, 0, 1, 1)).get());
    drawOnce();
    // Repeated draws with nothing changed leave the solve count where the first draw put it.
    const u32 solves = node->getSolveCount();
    drawOnce();
    drawOnce();
    EXPECT_EQ(node->getSolveCount(), solves);

    // Another node with its own corners renders in between, and this node's count still grows only
    // by the one solve its own changes cause.
    RefPtr<GDistortionSpriteNode> other(new GDistortionSpriteNode(ContentRef(), nullptr, nullptr));
    other->setTexture(node->getTexture());
    other->setLowerRightPoint(Vector2(300, 300));
    other->render(&driver, 0);
    // A singular system (all corners on one point) keeps this node's last map.
    node->setUpperRightPoint(Vector2(0, 0));
    node->setLowerLeftPoint(Vector2(0, 0));
    node->setLowerRightPoint(Vector2(0, 0));
    node->setPerspective(true);
    const RecordedDraw& draw = drawOnce();
    EXPECT_EQ(node->getSolveCount(), solves + 1);
    for (const StandardVertex& vertex : draw.vertices)
    {
        EXPECT_TRUE(std::isfinite(vertex.pos.x) && std::isfinite(vertex.pos.y));
    }
}

TEST_F(DistortionSpriteNodeTest, HitsFollowTheEvenOddRuleOverABowTie)
{
    node->setTexture(makeFakeFrame(64, 64, Rectf(0, 0, 1, 1)).get());
    // With the other two corners at 0,0 and 0,100, the outline UL, UR, LR, LL crosses itself at
    // 50,50: the left and right triangles are inside, the wedges above and below the crossing are
    // outside.
    node->setUpperRightPoint(Vector2(100, 100));
    node->setLowerRightPoint(Vector2(100, 0));
    // No render has run yet, so the node's state is brought up to date before hit testing.
    node->refreshIfDirty();
    const struct
    {
        Vector2 point;
        bool hit;
    } cases[] = {{{50, 20}, false}, {{50, 80}, false}, {{20, 50}, true}, {{80, 50}, true}, {{150, 50}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(node->hitTest(c.point), c.hit) << c.point.x << "," << c.point.y;
    // With the tint's alpha byte at 2, a point inside the outline no longer hits.
    node->setTintColor(Color(0x02FFFFFFu));
    EXPECT_FALSE(node->hitTest(Vector2(20, 50)));
}

TEST_F(DistortionSpriteNodeTest, WithoutADrawableTextureNothingIsListedOrDrawn)
{
    Array<RenderEntry> list;
    node->collectRenderables(list);
    EXPECT_EQ(list.getSize(), 0u);
    node->render(&driver, 0);
    EXPECT_TRUE(driver.draws.empty());
    EXPECT_FALSE(node->hitTest(Vector2(50, 50)));

    node->setTexture(makeFakeFrame(64, 64, Rectf(0, 0, 1, 1)).get());
    node->setTintColor(Color(0x00FFFFFFu));
    auto* child = new GDistortionSpriteNode(ContentRef(), node.get(), nullptr);
    child->setTexture(node->getTexture());
    child->drop();
    node->collectRenderables(list);
    ASSERT_EQ(list.getSize(), 0u); // the child inherits the transparent tint
    node->setTintColor(Color(0xFFFFFFFFu));
    // Once the tint is opaque, both node and child are collected into the still empty list.
    node->collectRenderables(list);
    EXPECT_EQ(list.getSize(), 2u);
}

TEST_F(DistortionSpriteNodeTest, SavesItsSettingsAndACloneDrawsTheSame)
{
    node->setTexture(makeFakeFrame(64, 64, Rectf(0, 0, 1, 1)).get());
    // The clone must carry grid size, flip, back side rendering and the moved corner, so its draw
    // matches this node's positions and texture coordinates.
    node->setGridSize(Vector2(4, 6));
    node->setFlipY(true);
    node->setRenderBackSide(true);
    node->setUpperLeftPoint(Vector2(10, 10));
    RefPtr<BaseNode> copy(node->clone(nullptr, nullptr));
    auto* twin = nodeCast<GDistortionSpriteNode>(copy.get());
    ASSERT_TRUE(twin);
    EXPECT_FALSE(twin->getMaterial().backfaceCulling);
    const std::vector<StandardVertex> mine = drawOnce().vertices;
    driver.draws.clear();
    twin->render(&driver, 0);
    ASSERT_EQ(driver.draws.size(), 1u);
    ASSERT_EQ(driver.draws[0].vertices.size(), mine.size());
    for (size_t i = 0; i < mine.size(); ++i)
    {
        expectNear(driver.draws[0].vertices[i].pos, mine[i].pos.x, mine[i].pos.y);
        EXPECT_EQ(driver.draws[0].vertices[i].tcoords, mine[i].tcoords);
    }
}
