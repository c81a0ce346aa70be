// The spline node through scene files: "Vertices" as text both ways, the rounding factor, the
// table rows that do nothing or reset, copies and what saving leaves out.
#include "game/nodes/SplineNode.h"

#include "engine/property/PropertySet.h"
#include "tests/game/support/SceneText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A tree read from scene-file text, with the spline node known to the factory.
RefPtr<BaseNode> parse(const std::string& text)
{
    // The factory must know the class name, or the scene text could not build the child node.
    RefPtr<CNodeFactory> factory(new CNodeFactory());
    factory->registerNodeClass(StringW(u"GSplineNode"), &createNodeOf<GSplineNode>);
    return parseSceneText(text, factory.get());
}

RefPtr<GSplineNode> splineFrom(const std::string& properties)
{
    // Wraps the given properties in a BaseNode root with a single spline child.
    RefPtr<BaseNode> root = parse("<SceneNode Type=\"BaseNode\"><SceneNode Type=\"GSplineNode\"><Properties>" +
                                  properties + "</Properties></SceneNode></SceneNode>");
    EXPECT_TRUE(root);
    // A failed parse or any child count but one gives an empty pointer, which the callers' ASSERTs
    // catch.
    if (!root || root->getChildCount() != 1)
        return RefPtr<GSplineNode>();
    GSplineNode* node = nodeCast<GSplineNode>(root->getChildren()[0]);
    // grab adds the reference the returned RefPtr takes over, so the node outlives root when this
    // function returns.
    return RefPtr<GSplineNode>(node ? (node->grab(), node) : nullptr);
}

std::string savedText(const GSplineNode* node, const char* key)
{
    RefPtr<CPropertySet> saved(new CPropertySet());
    node->saveProperties(saved.get());
    // "<absent>" stands for a key saveProperties did not write, so tests can tell a missing row
    // from empty text.
    return saved->indexOf(key) < 0 ? std::string("<absent>") : std::string(saved->getText(key).c_str());
}
} // namespace

TEST(SplineNodeTest, VerticesReadAndWrittenAsText)
{
    struct Case
    {
        const char* text;
        std::initializer_list<Vector2> points;
        const char* written;
    };
    // Points are "x;y" pairs split by commas and read as floats, but written as whole numbers:
    // 10.6 becomes 11 and -0.5 becomes 0; an empty pair reads as (0, 0), a value out of float
    // range as 0, "x=3 y=-4.5" as (3, -4.5), and a lone "7" as (7, 0).
    const Case cases[] = {
        {"18.4;10.6,-0.5;3", {{18.4f, 10.6f}, {-0.5f, 3}}, "18;11,0;3"},
        {"59;68,,0;33", {{59, 68}, {0, 0}, {0, 33}}, "59;68,0;0,0;33"},
        {"1e999;5,2;-1e999", {{0, 5}, {2, 0}}, "0;5,2;0"},
        {"x=3 y=-4.5", {{3, -4.5f}}, "3;-4"},
        {"7", {{7, 0}}, "7;0"},
    };
    for (const Case& c : cases)
    {
        RefPtr<GSplineNode> node = splineFrom(std::string("<string Name=\"Vertices\" Value=\"") + c.text + "\"/>");
        ASSERT_TRUE(node) << c.text;
        const Spline2D& s = node->getSpline();
        ASSERT_EQ(s.getPointCount(), c.points.size()) << c.text;
        u32 i = 0;
        for (const Vector2& p : c.points)
        {
            EXPECT_FLOAT_EQ(s.getPoint(i).x, p.x) << c.text << " " << i;
            EXPECT_FLOAT_EQ(s.getPoint(i).y, p.y) << c.text << " " << i;
            ++i;
        }
        // The written text is compared after reading, so each case checks both directions at once.
        EXPECT_EQ(savedText(node.get(), "Vertices"), c.written) << c.text;
    }

    // No "Vertices": an empty spline, and nothing written.
    RefPtr<GSplineNode> empty = splineFrom("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getSpline().getPointCount(), 0u);
    EXPECT_EQ(savedText(empty.get(), "Vertices"), "<absent>");

    // Another type counts as empty text.
    RefPtr<GSplineNode> typed = splineFrom("<int Name=\"Vertices\" Value=\"3\"/>");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->getSpline().getPointCount(), 0u);
}

TEST(SplineNodeTest, SavingHoldsCoordinatesToTheIntRange)
{
    RefPtr<GSplineNode> node(new GSplineNode(ContentRef(), nullptr, nullptr));
    // 3e9 is held to 2147483647 and -3e9 to -2147483648 when written, NaN writes 0, and 2.5 rounds
    // to 3.
    node->getSpline().addPoint(Vector2(3e9f, -3e9f));
    node->getSpline().addPoint(Vector2(std::numeric_limits<f32>::quiet_NaN(), 2.5f));
    EXPECT_EQ(savedText(node.get(), "Vertices"), "2147483647;-2147483648,0;3");
}

TEST(SplineNodeTest, ResetVerticesGivesTheLoopOnce)
{
    RefPtr<GSplineNode> node = splineFrom("<string Name=\"Vertices\" Value=\"1;2,3;4\"/>");
    ASSERT_TRUE(node);
    // Two resets still give nine points, so a reset replaces the points instead of adding to them.
    EXPECT_TRUE(node->setPropertyByName("ResetVertices", makeBoolValue(true)));
    EXPECT_TRUE(node->setPropertyByName("ResetVertices", makeBoolValue(true)));
    EXPECT_EQ(node->getSpline().getPointCount(), 9u);
    // The first and last points are equal, which fits the recomputed spline reporting itself
    // closed.
    EXPECT_EQ(savedText(node.get(), "Vertices"), "59;68,19;54,0;33,18;11,57;0,89;11,111;33,96;52,59;68");
    // The row acts when set and reads back false afterwards.
    EXPECT_FALSE(getBoolValue(node->getPropertyByName("ResetVertices").get()));
    node->getSpline().recompute();
    EXPECT_TRUE(node->getSpline().isClosed());

    // False and "AdjustToVertices" change nothing.
    node->setPropertyByName("ResetVertices", makeBoolValue(false));
    EXPECT_TRUE(node->setPropertyByName("AdjustToVertices", makeBoolValue(true)));
    // This row is accepted but changes nothing, and it reads back false too.
    EXPECT_FALSE(getBoolValue(node->getPropertyByName("AdjustToVertices").get()));
    EXPECT_EQ(node->getSpline().getPointCount(), 9u);
    EXPECT_EQ(node->getSpline().getPoint(4), Vector2(57, 0));
}

TEST(SplineNodeTest, SettingsSaveOnlyWhenTheyDifferAndCopy)
{
    RefPtr<GSplineNode> plain = splineFrom("");
    ASSERT_TRUE(plain);
    RefPtr<CPropertySet> saved(new CPropertySet());
    plain->saveProperties(saved.get());
    // A fresh node writes none of these rows, so defaults and an empty point list never reach the
    // file.
    for (const char* key : {"VisibleInGame", "ShowVertices", "AutoAdjust", "Vertices", "RoundingFactor",
                            "ResetVertices", "AdjustToVertices"})
        EXPECT_LT(saved->indexOf(key), 0) << key;
    // AutoAdjust defaults to true, so only a false value is written, as the next node shows.
    EXPECT_TRUE(plain->getAutoAdjust());
    EXPECT_EQ(plain->getTypeId(), 2025);
    EXPECT_TRUE(plain->isKindOf(0));
    EXPECT_FALSE(plain->isKindOf(2022));

    RefPtr<GSplineNode> node = splineFrom("<bool Name=\"VisibleInGame\" Value=\"true\"/>"
                                          "<bool Name=\"ShowVertices\" Value=\"true\"/>"
                                          "<bool Name=\"AutoAdjust\" Value=\"false\"/>"
                                          "<float Name=\"RoundingFactor\" Value=\"0.5\"/>"
                                          "<string Name=\"Vertices\" Value=\"0;0,10;0,20;0\"/>");
    ASSERT_TRUE(node);
    EXPECT_FLOAT_EQ(node->getRoundingFactor(), 0.5f);
    // The rounding factor is stored, but at 0.5 it leaves the spline's tangent scale at 1.
    EXPECT_FLOAT_EQ(node->getSpline().getTangentScale(), 1.0f);
    // Both flags are true here and write the same text.
    EXPECT_EQ(savedText(node.get(), "VisibleInGame"), savedText(node.get(), "ShowVertices"));
    EXPECT_NE(savedText(node.get(), "AutoAdjust"), "<absent>");
    EXPECT_FLOAT_EQ(std::stof(savedText(node.get(), "RoundingFactor")), 0.5f);

    RefPtr<BaseNode> copy(node->clone(nullptr, nullptr));
    GSplineNode* spline = nodeCast<GSplineNode>(copy.get());
    ASSERT_NE(spline, nullptr);
    EXPECT_TRUE(spline->isVisibleInGame());
    EXPECT_TRUE(spline->getShowVertices());
    EXPECT_FALSE(spline->getAutoAdjust());
    EXPECT_FLOAT_EQ(spline->getRoundingFactor(), 0.5f);
    EXPECT_EQ(spline->getSpline().getPointCount(), 3u);
    // Straight, even spacing over x 0, 10, 20 would give 5 at t 0.25; 4.375 shows the copy carries
    // the curve itself.
    EXPECT_NEAR(spline->getSpline().getPointAt(0.25f).x, 4.375f, 1e-4f);

    // A row set with another type stores false.
    EXPECT_TRUE(spline->setPropertyByName("ShowVertices", makeIntValue(1)));
    EXPECT_FALSE(spline->getShowVertices());
}

TEST(SplineNodeTest, CollectsItselfOnlyWhenItCanShow)
{
    RefPtr<GSplineNode> node(new GSplineNode(ContentRef(), nullptr, nullptr));
    node->setPosition(Vector3(1, 2, 7));
    // Refreshed first; collecting then gives one entry whose depth equals the node's z of 7.
    node->refreshIfDirty();
    Array<RenderEntry> list;
    node->collectRenderables(list);
    ASSERT_EQ(list.getSize(), 1u);
    EXPECT_FLOAT_EQ(list[0].depth, 7.0f);
    // A hidden node adds nothing to the list.
    node->setVisible(false);
    Array<RenderEntry> none;
    node->collectRenderables(none);
    EXPECT_TRUE(none.isEmpty());
}
