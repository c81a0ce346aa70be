// The multi-textured sprite: its stretch modes and the repeating secondary image, the saved names,
// the blend types and their fallback, hits against the main image's alpha, sizes of zero, and the
// single screen-space fan it draws.
#include "engine/property/PropertySet.h"
#include "engine/video/MaterialRenderer.h"
#include "game/nodes/MultiTexturedSpriteNode.h"
#include "tests/game/nodes/GameNodeTestSupport.h"
#include "tests/engine/video/RecordingDriver.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets a fresh fixture, so the recording driver starts with no draws and the node with
// default settings.
struct MultiTexturedSpriteNodeTest : ::testing::Test
{
    RecordingDriver driver;
    // The node has no parent and no manager; the stretch-mode test replaces it once per case.
    RefPtr<GMultiTexturedSpriteNode> node{new GMultiTexturedSpriteNode(ContentRef(), nullptr, nullptr)};

    // refreshIfDirty runs right after the bound change, so getQuad reads geometry rebuilt for the
    // new size rather than the old one.
    void setBounds(f32 width, f32 height)
    {
        node->setBounds(Vector3(width, height, 0));
        node->refreshIfDirty();
    }
};
} // namespace

TEST_F(MultiTexturedSpriteNodeTest, StretchModesPlaceAndRepeatTheImages)
{
    struct Case
    {
        const char* label;
        s32 stretchX, wrap;
        Rectf frame;
        f32 nodeWidth;
        f32 right;  // main u at the right corners
        f32 x1;     // local x of the right corners
        f32 u2, v2; // secondary repeat
    };
    // Worked numbers: the secondary frame is 32 x 32 and the node 64 high, so v2 is 64 / 32 = 2
    // and u2 is the node width over 32 (256 / 32 = 8, or 32 / 32 = 1). With repeat (wrap 0), the
    // stretched main u reaches 256 / 64 = 4. Clamping or a half-width frame keeps it at the
    // frame's right edge.
    const Case cases[] = {
        {"natural size", 0, 1, Rectf(0, 0, 1, 1), 256, 1.0f, 64, 8, 2},
        {"stretched and repeated", 1, 0, Rectf(0, 0, 1, 1), 256, 4.0f, 256, 8, 2},
        {"stretched, clamped", 1, 1, Rectf(0, 0, 1, 1), 256, 1.0f, 256, 8, 2},
        {"cut at the middle", 3, 1, Rectf(0, 0, 1, 1), 32, 0.5f, 32, 1, 2},
        {"part frame never repeats", 1, 0, Rectf(0, 0, 0.5f, 1), 256, 0.5f, 256, 8, 2},
    };
    RefPtr<CAtlasTexture> secondary = makeFakeFrame(32, 32, Rectf(0, 0, 1, 1));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A new node per case keeps the previous case's wrap and stretch settings from carrying
        // over.
        node = RefPtr<GMultiTexturedSpriteNode>(new GMultiTexturedSpriteNode(ContentRef(), nullptr, nullptr));
        setBounds(c.nodeWidth, 64);
        node->setMainImageWrapType(c.wrap);
        node->setMainImageStretchX(c.stretchX);
        // Both slots are filled before the quad is read, since a main frame with no secondary
        // leaves the quad unbuilt, as the next test shows.
        node->setImageTexture(1, secondary.get());
        // The frame's temporary reference ends with this statement, so the node's own reference is
        // what keeps the frame alive for the checks below.
        node->setImageTexture(0, makeFakeFrame(64, 64, c.frame).get());
        const Standard2TVertex* quad = node->getQuad();
        EXPECT_FLOAT_EQ(quad[1].tcoords.x, c.right);
        EXPECT_FLOAT_EQ(quad[0].tcoords.x, c.frame.left);
        EXPECT_FLOAT_EQ(quad[2].pos.x, c.x1);
        EXPECT_FLOAT_EQ(quad[2].tcoords2.x, c.u2);
        EXPECT_FLOAT_EQ(quad[2].tcoords2.y, c.v2);
    }
}

TEST_F(MultiTexturedSpriteNodeTest, ModeTwoTakesTheFrameSizeAndAMissingSecondaryKeepsTheQuad)
{
    // Mode 2 on Y makes the height follow the frame: 64 pixels times the v range 0.5 gives 32.
    node->setMainImageStretchY(2);
    node->setImageTexture(0, makeFakeFrame(64, 64, Rectf(0, 0, 1, 0.5f)).get());
    // 100 is the default height, still in place because the quad is not rebuilt until both slots
    // hold a frame.
    EXPECT_EQ(node->getBounds().y, 100.0f); // no secondary yet: nothing rebuilt
    node->setImageTexture(1, makeFakeFrame(16, 16, Rectf(0, 0, 1, 1)).get());
    EXPECT_EQ(node->getBounds().y, 32.0f);
    node->refreshIfDirty();
    EXPECT_FALSE(node->isTransformDirty()); // a rebuild that changes nothing asks for no other
}

TEST_F(MultiTexturedSpriteNodeTest, FlipShowsOnlyAtTheNextRebuild)
{
    node->setImageTexture(1, makeFakeFrame(32, 32, Rectf(0, 0, 1, 1)).get());
    node->setImageTexture(0, makeFakeFrame(64, 64, Rectf(0, 0, 0.5f, 1)).get());
    // Setting the flip through the property row does not rebuild the quad, so the left u keeps the
    // unflipped 0 until something else dirties the node.
    node->setPropertyByName("MainImageFlipX", makeBoolValue(true));
    EXPECT_FLOAT_EQ(node->getQuad()[0].tcoords.x, 0.0f);
    node->setPosition(Vector3(10, 20, 0));
    // Moving the node dirties it. After the refresh, the left corners take the frame's right u
    // 0.5, and the corners carry the node position (10, 20) itself.
    node->refreshIfDirty();
    EXPECT_FLOAT_EQ(node->getQuad()[0].tcoords.x, 0.5f);
    EXPECT_FLOAT_EQ(node->getQuad()[0].pos.x, 10.0f);
    EXPECT_FLOAT_EQ(node->getQuad()[0].pos.y, 20.0f);
}

TEST_F(MultiTexturedSpriteNodeTest, DrawsOneScreenSpaceFanWithTheFallbackBlend)
{
    node->setImageTexture(1, makeFakeFrame(32, 32, Rectf(0, 0, 1, 1)).get());
    node->setImageTexture(0, makeFakeFrame(64, 64, Rectf(0, 0, 1, 1)).get());
    // Blend type 1, with no material renderer registered in the driver, falls back to the plain
    // modulate material checked on the draw.
    node->setBlendType(1);
    // An identity world is set so the recorded draw's world can be compared; the quad already
    // holds screen positions.
    driver.world = Matrix4::identity();
    node->render(&driver, 0);
    ASSERT_EQ(driver.draws.size(), 1u);
    EXPECT_EQ(driver.draws[0].primitiveType, PT_triangle_fan);
    EXPECT_EQ(driver.draws[0].vertexType, VT_standard_2t);
    // Two triangles over the four quad corners, drawn as a fan without an index buffer.
    EXPECT_EQ(driver.draws[0].primitiveCount, 2u);
    EXPECT_FALSE(driver.draws[0].hadIndices);
    EXPECT_TRUE(driver.draws[0].world.isIdentity());
    EXPECT_EQ(driver.draws[0].material.type, MT_sprite_2t_alpha_modulate_color_modulate);
    EXPECT_EQ(node->getBlendType(), 1); // what is saved stays

    // A driver with a renderer for the type draws with it.
    for (s32 i = 0; i <= MT_sprite_2t_alpha_modulate_color_add; ++i)
        driver.addMaterialRenderer(i, RefPtr<CMaterialRenderer>(new CMaterialRenderer()).get());
    // Once renderers exist for every type up to the additive one, blend type 1 draws with
    // MT_sprite_2t_alpha_modulate_color_add.
    node->render(&driver, 0);
    EXPECT_EQ(driver.draws.back().material.type, MT_sprite_2t_alpha_modulate_color_add);

    const Recti clip(1, 2, 30, 40);
    // The clip rect (1, 2, 30, 40) becomes clip planes: plane 0 ends with d -2 and plane 3 with d
    // 30. Every plane is disabled again once the draw returns.
    node->renderClipped(&driver, &clip);
    EXPECT_FLOAT_EQ(driver.clipPlanes[0].d, -2.0f);
    EXPECT_FLOAT_EQ(driver.clipPlanes[3].d, 30.0f);
    for (bool enabled : driver.clipEnabled)
        EXPECT_FALSE(enabled);
}

TEST_F(MultiTexturedSpriteNodeTest, BlendTypesOutsideTheThreeBecomeZero)
{
    // Each round sets 2 first, so reading 0 shows the out-of-range value replaced rather than
    // ignored.
    for (s32 value : {5, -1, 3})
    {
        node->setBlendType(2);
        node->setBlendType(value);
        EXPECT_EQ(node->getBlendType(), 0) << value;
        EXPECT_EQ(node->getMaterial().type, MT_sprite_2t_alpha_modulate_color_modulate);
    }
    node->setMainImageWrapType(0);
    for (s32 value : {7, -2})
    {
        // Through the property row, wrap types 7 and -2 also read back as 0.
        node->setPropertyByName("MainImageWrapType", makeIntValue(value));
        EXPECT_EQ(node->getMainImageWrapType(), 0) << value;
    }
}

TEST_F(MultiTexturedSpriteNodeTest, SavesTexturesUnderTheirFileNames)
{
    node->setImageTexture(0, makeFakeFrame(64, 64, Rectf(0, 0, 1, 1)).get());
    node->setBlendType(2);
    node->setSecondaryImageWrapType(4);
    RefPtr<CPropertySet> saved(new CPropertySet());
    // Only a main frame is set, so only the main texture is written, under MainImageTexture. The
    // atlas key and the empty secondary slot are left out.
    node->saveProperties(saved.get());
    EXPECT_GE(saved->indexOf("MainImageTexture"), 0);
    EXPECT_LT(saved->indexOf("MainAtlasTexture"), 0);
    EXPECT_LT(saved->indexOf("SecondaryImageTexture"), 0);
    RefPtr<GMultiTexturedSpriteNode> loaded(new GMultiTexturedSpriteNode(ContentRef(), nullptr, nullptr));
    // Loading that name on a fresh node yields the same main texture object, along with blend type
    // 2 and secondary wrap 4.
    loaded->loadProperties(saved.get());
    EXPECT_EQ(loaded->getMainTexture(), node->getMainTexture());
    EXPECT_EQ(loaded->getBlendType(), 2);
    EXPECT_EQ(loaded->getSecondaryImageWrapType(), 4);
}

TEST_F(MultiTexturedSpriteNodeTest, HitsFollowTheMainImageAlphaAndZeroSizesNeverHit)
{
    // An 8 x 8 opaque image whose texel (1, 1) has alpha 0x10. The node is 8 x 8 too, so local
    // points map one-to-one onto texels.
    RefPtr<CSoftwareImage> image(new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(8, 8)));
    image->fill(Color(0xFFFFFFFFu));
    image->setPixel(1, 1, Color(0x10FFFFFFu));
    node->setImageTexture(1, makeFakeFrame(8, 8, Rectf(0, 0, 1, 1)).get());
    node->setImageTexture(0, makeFakeFrame(8, 8, Rectf(0, 0, 1, 1), Vector2(), Vector2(), image.get()).get());
    setBounds(8, 8);
    EXPECT_TRUE(node->hitTest(Vector2(2.5f, 2.5f)));
    EXPECT_FALSE(node->hitTest(Vector2(1.5f, 1.5f)));
    // x 8.5 lies past the 8-wide node and misses, although the image is opaque there.
    EXPECT_FALSE(node->hitTest(Vector2(8.5f, 2.5f)));

    node->setMainImageStretchX(1);
    setBounds(16, 8);
    // Stretched to 16 wide, x maps to texels at half rate: 15 lands on 7.5, which is opaque, and
    // 3.5 on 1.75, which is the transparent texel 1.
    EXPECT_TRUE(node->hitTest(Vector2(15.0f, 2.5f)));
    EXPECT_FALSE(node->hitTest(Vector2(3.5f, 1.5f))); // the stretched transparent texel
    setBounds(0, 8);
    // A width of 0 gives no hit, even at x 0.
    EXPECT_FALSE(node->hitTest(Vector2(0.0f, 2.5f)));

    // A frame of no width: no repeat, no cut, no hit.
    RefPtr<GMultiTexturedSpriteNode> empty(new GMultiTexturedSpriteNode(ContentRef(), nullptr, nullptr));
    empty->setMainImageStretchX(3);
    // Both frames span u 0.5 to 0.5, a width of zero; both coordinate sets must still come out
    // finite.
    empty->setImageTexture(1, makeFakeFrame(8, 8, Rectf(0.5f, 0, 0.5f, 1)).get());
    empty->setImageTexture(0, makeFakeFrame(8, 8, Rectf(0.5f, 0, 0.5f, 1)).get());
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(std::isfinite(empty->getQuad()[i].tcoords.x));
        EXPECT_TRUE(std::isfinite(empty->getQuad()[i].tcoords2.x));
    }
    EXPECT_FALSE(empty->hitTest(Vector2(0.0f, 1.0f)));
}

TEST_F(MultiTexturedSpriteNodeTest, ASlotSetToNoneDrawsWithoutTheReleasedPage)
{
    // The node holds the only references, as once the content cache lets the frames go.
    node->setImageTexture(1, makeFakeFrame(32, 32, Rectf(0, 0, 1, 1)).get());
    node->setImageTexture(0, makeFakeFrame(64, 64, Rectf(0, 0, 1, 1)).get());
    const Standard2TVertex corner = node->getQuad()[2];
    // Clearing slot 1 empties only its material layer; the main layer and the quad built earlier
    // stay.
    node->setImageTexture(1, nullptr);
    EXPECT_EQ(node->getMaterial().layers[1].texture, nullptr);
    EXPECT_NE(node->getMaterial().layers[0].texture, nullptr);
    EXPECT_FLOAT_EQ(node->getQuad()[2].pos.x, corner.pos.x); // the quad keeps its geometry

    node->render(&driver, 0);
    ASSERT_EQ(driver.draws.size(), 1u);
    // A driver binds whatever the layers name when it draws.
    for (const MaterialLayer& layer : driver.draws[0].material.layers)
    {
        // Null layers are skipped; any layer that still names a holder must resolve to a live
        // driver texture.
        if (layer.texture)
        {
            EXPECT_NE(layer.texture->getTexture(), nullptr);
        }
    }
    EXPECT_EQ(driver.draws[0].material.layers[1].texture, nullptr);
}
