// The parallax node: layers centred on whole pixels, moved by depth over the camera distance for a
// pointer position, a transform that cannot be inverted, a camera at distance 0, and its three
// properties in scene files and copies.
#include "game/nodes/ParallaxNode.h"

#include "engine/property/PropertySet.h"
#include "engine/property/PropertyValues.h"

#include <gtest/gtest.h>

namespace
{
// A 200 x 100 node at (50, 40) with layers of 100 x 50 at the given depths.
struct Stage
{
    explicit Stage(std::initializer_list<f32> depths) : node(new GParallaxNode(ContentRef(), nullptr, nullptr))
    {
        node->setPosition(Vector3(50.0f, 40.0f, 0.0f));
        node->setBounds(Vector3(200.0f, 100.0f, 0.0f));
        for (f32 depth : depths)
        {
            BaseNode* layer = new BaseNode(ContentRef(), node.get(), nullptr);
            layer->setBounds(Vector3(100.0f, 50.0f, 0.0f));
            layer->setPosition(Vector3(0.0f, 0.0f, depth));
            layer->drop();
        }
        node->postLoad();
        node->refreshIfDirty();
    }
    Vector3 layer(u32 index) const { return node->getChildren()[index]->getPosition(); }

    RefPtr<GParallaxNode> node;
};
} // namespace

TEST(ParallaxNodeTest, LayersMoveByTheirDepthOverTheCameraDistance)
{
    Stage stage({0.0f, 500.0f, -250.0f});
    // Centre of the node on screen: (150, 90); every layer centred at (50, 25).
    stage.node->scrollToScreenPoint(150, 90);
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(stage.layer(i).x, 50.0f);
        EXPECT_FLOAT_EQ(stage.layer(i).y, 25.0f);
    }
    // 40 right and 20 up of the centre.
    stage.node->scrollToScreenPoint(190, 70);
    EXPECT_FLOAT_EQ(stage.layer(0).x, 50.0f);
    EXPECT_FLOAT_EQ(stage.layer(0).y, 25.0f);
    EXPECT_NEAR(stage.layer(1).x, 90.0f, 1e-3f);
    EXPECT_NEAR(stage.layer(1).y, 5.0f, 1e-3f);
    EXPECT_NEAR(stage.layer(2).x, 30.0f, 1e-3f);
    EXPECT_NEAR(stage.layer(2).y, 35.0f, 1e-3f);
    EXPECT_FLOAT_EQ(stage.layer(2).z, -250.0f);
}

TEST(ParallaxNodeTest, SnappingRoundsTheShiftAndCentringRoundsToWholePixels)
{
    Stage stage({100.0f});
    stage.node->getChildren()[0]->setBounds(Vector3(101.0f, 51.0f, 0.0f));
    stage.node->centerLayers();
    EXPECT_FLOAT_EQ(stage.layer(0).x, 50.0f);
    EXPECT_FLOAT_EQ(stage.layer(0).y, 25.0f);
    // Offset 7 at depth 100 over 500: 1.4 pixels, 1 when snapped.
    stage.node->setViewOffset(Vector2(7.0f, 0.0f), true);
    EXPECT_FLOAT_EQ(stage.layer(0).x, 51.0f);
    stage.node->setViewOffset(Vector2(7.0f, 0.0f), false);
    EXPECT_NEAR(stage.layer(0).x, 51.4f, 1e-3f);
}

TEST(ParallaxNodeTest, AFlatTransformAndACameraAtZeroKeepTheLayersFinite)
{
    Stage flat({500.0f});
    // A scale of 0 cannot be inverted: the local point is (0, 0), the offset minus half the size.
    flat.node->setScale(Vector3(0.0f, 0.0f, 1.0f));
    flat.node->refreshIfDirty();
    flat.node->scrollToScreenPoint(300, 300);
    EXPECT_NEAR(flat.layer(0).x, 50.0f - 100.0f, 1e-3f);
    EXPECT_NEAR(flat.layer(0).y, 25.0f - 50.0f, 1e-3f);

    Stage stage({500.0f});
    stage.node->setCameraDistance(0.0f);
    stage.node->scrollToScreenPoint(190, 70);
    EXPECT_FLOAT_EQ(stage.layer(0).x, 50.0f);
    EXPECT_FLOAT_EQ(stage.layer(0).y, 25.0f);
}

TEST(ParallaxNodeTest, LayersRemovedLaterAreSkipped)
{
    Stage stage({500.0f, 500.0f});
    stage.node->removeChild(stage.node->getChildren()[0]);
    stage.node->scrollToScreenPoint(190, 70);
    EXPECT_EQ(stage.node->getLayerCount(), 2u);
    EXPECT_NEAR(stage.layer(0).x, 90.0f, 1e-3f);
}

TEST(ParallaxNodeTest, PropertiesAreAlwaysSavedAndCopied)
{
    RefPtr<GParallaxNode> node(new GParallaxNode(ContentRef(), nullptr, nullptr));
    RefPtr<CPropertySet> saved(new CPropertySet());
    node->saveProperties(saved.get());
    EXPECT_FLOAT_EQ(getFloatValue(saved->get("CameraDistance").get()), 500.0f);
    EXPECT_FLOAT_EQ(getFloatValue(saved->get("StartVelocity").get()), 70.0f);
    EXPECT_FLOAT_EQ(getFloatValue(saved->get("Acceleration").get()), 20.0f);

    RefPtr<CPropertySet> loaded(new CPropertySet());
    loaded->setFloat("CameraDistance", 250.0f);
    loaded->setInt("StartVelocity", 3);
    node->loadProperties(loaded.get());
    EXPECT_FLOAT_EQ(node->getCameraDistance(), 250.0f);
    EXPECT_FLOAT_EQ(node->getStartVelocity(), 0.0f); // another kind than float gives 0
    EXPECT_FLOAT_EQ(node->getAcceleration(), 20.0f);

    BaseNode* layer = new BaseNode(ContentRef(), node.get(), nullptr);
    layer->drop();
    RefPtr<BaseNode> copy(node->clone(nullptr, nullptr));
    GParallaxNode* parallax = nodeCast<GParallaxNode>(copy.get());
    ASSERT_NE(parallax, nullptr);
    EXPECT_FLOAT_EQ(parallax->getCameraDistance(), 250.0f);
    EXPECT_EQ(parallax->getLayerCount(), 1u);
    EXPECT_TRUE(parallax->isKindOf(GAME_TYPE_PARALLAX_NODE) && parallax->isKindOf(6) && !parallax->isKindOf(7));
}
