// PolygonNode: the point test, thinning, the "Vertices" text form, properties and copies.
#include "engine/scene/PolygonNode.h"
#include "engine/property/PropertySet.h"
#include "tests/engine/video/RecordingDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
RefPtr<PolygonNode> polygon(std::initializer_list<Vector2> points)
{
    // Built with null parent and manager, so the shape depends only on the vertices given.
    RefPtr<PolygonNode> node(new PolygonNode(ContentRef(), nullptr, nullptr));
    node->setVertices(Array<Vector2>(points));
    return node;
}

RefPtr<PolygonNode> square()
{
    // A 10 by 10 square with one corner at the origin.
    return polygon({Vector2(0, 0), Vector2(10, 0), Vector2(10, 10), Vector2(0, 10)});
}
} // namespace

TEST(PolygonNodeTest, ContainsPointByCrossings)
{
    RefPtr<PolygonNode> node = square();
    struct Case
    {
        Vector2 point;
        bool inside;
    } cases[] = {
        {Vector2(5, 5), true}, {Vector2(15, 5), false}, {Vector2(10, 5), false},
        {Vector2(0, 5), true}, {Vector2(-1, 5), false}, {Vector2(5, 10.5f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(node->containsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;

    // A concave shape: the notch is outside.
    RefPtr<PolygonNode> notch =
        polygon({Vector2(0, 0), Vector2(10, 0), Vector2(10, 10), Vector2(5, 2), Vector2(0, 10)});
    // (5, 8) lies in the notch above the inward vertex (5, 2), so it is outside although it is
    // within the bounding box.
    EXPECT_FALSE(notch->containsPoint(Vector2(5, 8)));
    EXPECT_TRUE(notch->containsPoint(Vector2(2, 3)));

    // Two points enclose no area, so nothing is inside.
    EXPECT_FALSE(polygon({Vector2(0, 0), Vector2(10, 10)})->containsPoint(Vector2(5, 5)));
}

TEST(PolygonNodeTest, HitTestTakesThePointIntoTheNodeSpace)
{
    RefPtr<PolygonNode> node = square();
    node->setPosition(Vector3(100, 50, 0));
    node->setScale(Vector3(2, 2, 1));
    node->refreshIfDirty();
    // Position (100, 50) and scale 2 map (115, 65) to (7.5, 7.5) in node space, inside the square;
    // (5, 5) maps far outside.
    EXPECT_TRUE(node->hitTest(Vector2(115, 65)));
    EXPECT_FALSE(node->hitTest(Vector2(5, 5)));
    node->setScale(Vector3(0, 0, 1));
    node->refreshIfDirty();
    // With zero scale, even the node's own position is no hit.
    EXPECT_FALSE(node->hitTest(Vector2(100, 50)));
}

TEST(PolygonNodeTest, OptimizeRemovesNearlyStraightVerticesOnly)
{
    RefPtr<PolygonNode> bent =
        polygon({Vector2(0, 0), Vector2(5, 0.1f), Vector2(10, 0), Vector2(10, 10), Vector2(0, 10)});
    // (5, 0.1) lies only 0.1 off the line from (0, 0) to (10, 0), within the tolerance of 1, so it
    // goes and (10, 0) moves to index 1.
    bent->optimize(1.0f);
    ASSERT_EQ(bent->getVertices().getSize(), 4u);
    EXPECT_FLOAT_EQ(bent->getVertices()[1].pos.x, 10.0f);

    RefPtr<PolygonNode> box = square();
    box->optimize(1.0f);
    // Square corners are far from straight, so none is removed.
    EXPECT_EQ(box->getVertices().getSize(), 4u);

    // Through the property row; the row reads false. Never thinner than a triangle.
    RefPtr<PolygonNode> line =
        polygon({Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(3, 0), Vector2(4, 0)});
    // A tolerance of 100 would remove every vertex on the straight line, but thinning stops at
    // three.
    line->setOptimizationTolerance(100.0f);
    EXPECT_TRUE(line->setPropertyByName("OptimizePolygon", makeBoolValue(true)));
    EXPECT_EQ(line->getVertices().getSize(), 3u);
    // Setting the row runs the thinning once; reading the row back always gives false.
    EXPECT_FALSE(getBoolValue(line->getPropertyByName("OptimizePolygon").get()));
}

TEST(PolygonNodeTest, VerticesTextRoundsAndKeepsEmptyPieces)
{
    RefPtr<PolygonNode> node = polygon({Vector2(10.5f, -0.5f), Vector2(3, 4), Vector2(-7.4f, 2)});
    RefPtr<CPropertySet> saved(new CPropertySet());
    node->saveProperties(saved.get());
    // Each vertex is written as "x;y" with vertices joined by commas, and halves round upward:
    // 10.5 gives 11, -0.5 gives 0, -7.4 gives -7.
    EXPECT_EQ(std::string(saved->getText("Vertices").c_str()), "11;0,3;4,-7;2");
    // VisibleInGame is left out of the saved set while it is false.
    EXPECT_LT(saved->indexOf("VisibleInGame"), 0);

    // Coordinates past the range of int are written whole and read back; no number is written as 0.
    polygon({Vector2(3e9f, -5e9f), Vector2(INFINITY, 2147483520.0f)})->saveProperties(saved.get());
    // Values beyond int are written in full, and an infinite coordinate is written as 0.
    EXPECT_EQ(std::string(saved->getText("Vertices").c_str()), "3000000000;-5000000000,0;2147483520");
    RefPtr<PolygonNode> far(new PolygonNode(ContentRef(), nullptr, nullptr));
    far->loadProperties(saved.get());
    ASSERT_EQ(far->getVertices().getSize(), 2u);
    EXPECT_FLOAT_EQ(far->getVertices()[0].pos.x, 3e9f);
    EXPECT_FLOAT_EQ(far->getVertices()[0].pos.y, -5e9f);

    RefPtr<CPropertySet> text(new CPropertySet());
    // The empty piece after the last comma still makes a vertex, read as x = 0.
    text->setString("Vertices", "1;2,30;4,");
    text->setBool("VisibleInGame", true);
    text->setInt("ShowVertices", 1);
    RefPtr<PolygonNode> loaded(new PolygonNode(ContentRef(), nullptr, nullptr));
    loaded->setShowVertices(true);
    loaded->loadProperties(text.get());
    ASSERT_EQ(loaded->getVertices().getSize(), 3u);
    EXPECT_FLOAT_EQ(loaded->getVertices()[1].pos.x, 30.0f);
    EXPECT_FLOAT_EQ(loaded->getVertices()[2].pos.x, 0.0f);
    // Loading recomputes the bounding box from the new vertices.
    EXPECT_FLOAT_EQ(loaded->getBoundingBox().maxX, 30.0f);
    EXPECT_TRUE(loaded->isVisibleInGame());
    // Loading turns ShowVertices off, even though it was on and the set holds 1.
    EXPECT_FALSE(loaded->getShowVertices());
}

TEST(PolygonNodeTest, CloneCopiesTheShapeButNotTheTolerance)
{
    RefPtr<PolygonNode> node = square();
    node->setVisibleInGame(true);
    node->setOptimizationTolerance(5.0f);
    RefPtr<BaseNode> copy(node->clone(nullptr, nullptr));
    PolygonNode* polygonCopy = nodeCast<PolygonNode>(copy.get());
    ASSERT_NE(polygonCopy, nullptr);
    EXPECT_EQ(polygonCopy->getVertices().getSize(), 4u);
    EXPECT_TRUE(polygonCopy->isVisibleInGame());
    // The copy gets the default tolerance of 1, not the 5 set on the source.
    EXPECT_FLOAT_EQ(polygonCopy->getOptimizationTolerance(), 1.0f);
    EXPECT_TRUE(polygonCopy->containsPoint(Vector2(5, 5)));
    EXPECT_EQ(polygonCopy->getTypeName(), StringW("PolygonNode"));
}

TEST(PolygonNodeTest, CollectsItselfWhenVisibleAndNotTransparent)
{
    RefPtr<PolygonNode> node = square();
    Array<RenderEntry> list;
    node->collectRenderables(list);
    EXPECT_EQ(list.getSize(), 1u);
    // A tint with zero alpha keeps the node out of the render list.
    node->setTintColor(Color(0x00FFFFFFu));
    list.clear();
    node->collectRenderables(list);
    EXPECT_EQ(list.getSize(), 0u);
    node->setTintColor(Color(0x80FF0000u));
    node->refreshIfDirty();
    // Refreshing bakes the tint, multiplied by white, into each vertex colour.
    EXPECT_EQ(node->getVertices()[0].color.color, Color(0x80FF0000u).multiply(Color(0xFFFFFFFFu)).color);
}

TEST(PolygonNodeTest, DrawsItsOutlineInItsTransformAndMarkersOnScreen)
{
    RecordingDriver driver;
    RefPtr<PolygonNode> node = polygon({Vector2(0, 0), Vector2(20, 0), Vector2(0, 10)});
    node->setPosition(Vector3(100, 50, 0));
    node->setVisibleInGame(true);
    node->setShowVertices(true);
    node->refreshIfDirty();
    node->render(&driver, 0);

    // One outline draw, then one marker draw for each of the three vertices.
    ASSERT_EQ(driver.draws.size(), 4u);
    const RecordedDraw& outline = driver.draws[0];
    EXPECT_EQ(outline.primitiveType, PT_line_loop);
    EXPECT_EQ(outline.vertexCount, 3u);
    EXPECT_EQ(outline.primitiveCount, 3u);
    EXPECT_FALSE(outline.hadIndices);
    // Outline vertices stay in local coordinates, and the node's absolute transform is set as the
    // world matrix.
    EXPECT_EQ(outline.vertices[1].pos, Vector3(20, 0, 0)); // local: the transform places it
    EXPECT_EQ(outline.world, node->getAbsoluteTransform());
    EXPECT_EQ(outline.material, node->getMaterial());
    // A 10-sided outline of radius 4 around each vertex on screen, its first corner straight below.
    const Vector2 centres[] = {Vector2(100, 50), Vector2(120, 50), Vector2(100, 60)};
    for (u32 k = 0; k < 3; ++k)
    {
        const RecordedDraw& marker = driver.draws[1 + k];
        EXPECT_EQ(marker.primitiveCount, 10u) << k;
        EXPECT_EQ(marker.world, Matrix4::identity()) << k;
        // Markers are drawn in screen coordinates with the identity world matrix, and the first
        // corner lies 4 below the vertex.
        EXPECT_EQ(marker.vertices[0].pos, Vector3(centres[k].x, centres[k].y + 4.0f, 0)) << k;
        EXPECT_EQ(marker.vertices[0].color.color, Color(0xFF00FF00u).color) << k;
    }
    // The driver's world matrix is left at identity after rendering.
    EXPECT_EQ(driver.world, Matrix4::identity());

    // Nothing without vertices, when hidden or when not shown in the game.
    const struct
    {
        const char* what;
        void (*change)(PolygonNode*);
    } silent[] = {
        {"hidden", [](PolygonNode* p) { p->setVisible(false); }},
        {"not shown in the game", [](PolygonNode* p) { p->setVisibleInGame(false); }},
        {"no vertices", [](PolygonNode* p) { p->setVertices(Array<Vector2>()); }},
    };
    // Each case changes one thing on an otherwise drawable triangle, so an empty draw list shows
    // that this change alone silences render.
    for (const auto& c : silent)
    {
        RefPtr<PolygonNode> quiet = polygon({Vector2(0, 0), Vector2(20, 0), Vector2(0, 10)});
        quiet->setVisibleInGame(true);
        c.change(quiet.get());
        driver.draws.clear();
        quiet->render(&driver, 0);
        EXPECT_TRUE(driver.draws.empty()) << c.what;
    }
}
