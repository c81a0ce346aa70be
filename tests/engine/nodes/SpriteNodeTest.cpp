// Sprite quads for each stretch mode, with margins, pivot and flips; hit tests through the drawn
// quad's mapping and the image's alpha; drawing alone or through the batch; the property form.
#include "engine/nodes/SpriteNode.h"
#include "NodeWorld.h"

#include "engine/content/PropertyContentValues.h"
#include "engine/property/PropertySet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Builds a detached sprite with the given bounds and frame, then refreshes so the quad is current
// before a test reads it. A null frame leaves the sprite without one. In the default stretch mode
// the frame resizes the node, so the given bounds may not survive.
RefPtr<SpriteNode> makeSprite(CAtlasTexture* frame, Vector3 bounds = Vector3(100.0f, 100.0f, 0.0f))
{
    RefPtr<SpriteNode> sprite(new SpriteNode(ContentRef(), nullptr, nullptr));
    sprite->setBounds(bounds);
    sprite->setAtlasTexture(frame);
    sprite->refreshIfDirty();
    return sprite;
}

// The tests read vertex 0 for the quad's left edge and vertex 1 for its right edge.
const StandardVertex& corner(const SpriteNode& sprite, u32 index)
{
    return sprite.getQuad().vertices[index];
}

// One horizontal stretch mode. It gives the node width before the frame is applied and the quad
// edges, u values and node width expected after.
struct StretchCase
{
    const char* name;
    s32 mode;
    f32 nodeWidth;
    f32 left, right, uLeft, uRight, width; // the quad's x edges and u, and the node's width after
};
} // namespace

// The frame with its margins makes a 38 pixel picture (4 + 32 + 2) on a 64 pixel page, so half the
// page is u 0.5.
TEST(SpriteNodeTest, StretchModesPlaceTheFrame)
{
    // A 32 wide frame (the page's left half) with 4 trimmed pixels before it and 2 after.
    RefPtr<CImageTexture> page = makePage(64, 32);
    RefPtr<CAtlasTexture> frame = makeFrame(page.get(), Rectf(0, 0, 0.5f, 1), Vector2(4, 0), Vector2(2, 0));
    // Natural keeps the frame at 4..36 and leaves the node alone. Stretch scales the picture by 76
    // / 38 = 2, so the quad is 8..72. Resize keeps 4..36 but sets the node to 38. Crop cuts at the
    // node's 20, showing 16 pixels, u 16 / 64 = 0.25.
    const StretchCase cases[] = {
        {"natural", 0, 100, 4, 36, 0, 0.5f, 100},
        {"stretch", 1, 76, 8, 72, 0, 0.5f, 76},
        {"resize", 2, 100, 4, 36, 0, 0.5f, 38},
        {"crop", 3, 20, 4, 20, 0, 0.25f, 20},
    };
    for (const StretchCase& c : cases)
    {
        // Modes are set before the frame arrives, so the frame is laid out under the case's mode.
        // Its height of 32 matches the frame with Y stretch off.
        RefPtr<SpriteNode> sprite = makeSprite(nullptr, Vector3(c.nodeWidth, 32.0f, 0.0f));
        sprite->setImageStretchX(c.mode);
        sprite->setImageStretchY(0);
        sprite->setAtlasTexture(frame.get());
        EXPECT_FLOAT_EQ(corner(*sprite, 0).pos.x, c.left) << c.name;
        EXPECT_FLOAT_EQ(corner(*sprite, 1).pos.x, c.right) << c.name;
        EXPECT_FLOAT_EQ(corner(*sprite, 0).tcoords.x, c.uLeft) << c.name;
        EXPECT_FLOAT_EQ(corner(*sprite, 1).tcoords.x, c.uRight) << c.name;
        EXPECT_FLOAT_EQ(sprite->getBounds().x, c.width) << c.name;
    }
}

// A frame covering the whole page sizes the node to the page in the default mode. Stretched wider
// with wrap type 0, the u coordinate runs past 1 and tiles.
TEST(SpriteNodeTest, DefaultModeSizesTheNodeAndAWholePageTiles)
{
    RefPtr<CImageTexture> page = makePage(64, 32);
    RefPtr<CAtlasTexture> whole = makeFrame(page.get(), Rectf(0, 0, 1, 1));
    RefPtr<SpriteNode> sprite = makeSprite(whole.get());
    EXPECT_EQ(sprite->getBounds(), Vector3(64.0f, 32.0f, 0.0f));

    sprite->setBounds(Vector3(128.0f, 32.0f, 0.0f));
    sprite->setWrapType(0);
    sprite->setImageStretchX(1);
    // 128 / 64 = 2 repeats of the page across the node.
    EXPECT_FLOAT_EQ(corner(*sprite, 1).tcoords.x, 2.0f);
    // Values outside the known wrap types leave the stored one unchanged.
    sprite->setWrapType(9); // ignored
    EXPECT_EQ(sprite->getWrapType(), 0);

    // A frame of no size stretched over a node: nothing is divided by zero.
    RefPtr<CAtlasTexture> empty = makeFrame(page.get(), Rectf(0.5f, 0, 0.5f, 1));
    // The frame's width is 0 (u from 0.5 to 0.5); the quad still spans the node's 128.
    sprite->setAtlasTexture(empty.get());
    EXPECT_FALSE(std::isnan(corner(*sprite, 1).pos.x));
    EXPECT_FLOAT_EQ(corner(*sprite, 1).pos.x, 128.0f);
}

TEST(SpriteNodeTest, FlipsAndPivotMoveTheQuadAndItsMapping)
{
    RefPtr<CImageTexture> page = makePage(64, 32);
    RefPtr<CAtlasTexture> frame = makeFrame(page.get(), Rectf(0, 0, 0.5f, 1), Vector2(4, 0), Vector2(2, 0));
    RefPtr<SpriteNode> sprite = makeSprite(frame.get());
    sprite->setImageStretchX(0);
    // Mirroring swaps the u ends (0.5 at the left, 0 at the right).
    sprite->setFlipX(true);
    // The margins swap roles: the frame starts after the 2 pixels trimmed from the other side.
    EXPECT_FLOAT_EQ(corner(*sprite, 0).pos.x, 2.0f);
    EXPECT_FLOAT_EQ(corner(*sprite, 0).tcoords.x, 0.5f);
    EXPECT_FLOAT_EQ(corner(*sprite, 1).tcoords.x, 0.0f);

    sprite->setFlipY(true);
    EXPECT_FLOAT_EQ(corner(*sprite, 0).tcoords.y, 1.0f);
    // The pivot is subtracted from the position: 100 - 10 + 2 = 92 in x and 50 - 5 = 45 in y.
    sprite->setImagePivotPoint(Vector2(10.0f, 5.0f));
    sprite->setPosition(Vector3(100.0f, 50.0f, 0.0f));
    sprite->refreshIfDirty();
    EXPECT_FLOAT_EQ(corner(*sprite, 0).pos.x, 92.0f);
    EXPECT_FLOAT_EQ(corner(*sprite, 0).pos.y, 45.0f);
}

TEST(SpriteNodeTest, HitsFollowTheDrawnPixels)
{
    // The page's left half is opaque, its right half transparent; one column has alpha 20 and the
    // next 21.
    RefPtr<CImageTexture> page = makePage(64, 32, 0xFF112233u);
    // Alpha 0x14 (20) misses and 0x15 (21) hits, which fixes the alpha cutoff between them.
    CSoftwareImage* image = page->image();
    for (u32 y = 0; y < 32; ++y)
    {
        for (u32 x = 32; x < 64; ++x)
            image->setPixel(x, y, Color(0x00FFFFFFu));
        image->setPixel(10, y, Color(0x14FFFFFFu));
        image->setPixel(11, y, Color(0x15FFFFFFu));
    }
    RefPtr<CAtlasTexture> whole = makeFrame(page.get(), Rectf(0, 0, 1, 1));
    RefPtr<SpriteNode> sprite = makeSprite(whole.get());
    sprite->setPosition(Vector3(100.0f, 0.0f, 0.0f));
    sprite->refreshIfDirty();
    // At x 100 the page's column is x - 100: column 5 is opaque, 50 is transparent, 10 misses, 11
    // hits, and 99 lies left of the quad.
    EXPECT_TRUE(sprite->hitTest(Vector2(105.0f, 5.0f)));
    EXPECT_FALSE(sprite->hitTest(Vector2(150.0f, 5.0f)));
    EXPECT_FALSE(sprite->hitTest(Vector2(110.5f, 5.0f)));
    EXPECT_TRUE(sprite->hitTest(Vector2(111.5f, 5.0f)));
    EXPECT_FALSE(sprite->hitTest(Vector2(99.0f, 5.0f)));

    // Mirrored, the opaque half is drawn on the right; the pivot shifts where it is drawn.
    sprite->setFlipX(true);
    // With the 20 pixel pivot the quad spans 80..144. Mirrored, the opaque columns land at
    // 112..144.
    sprite->setImagePivotPoint(Vector2(20.0f, 0.0f));
    sprite->refreshIfDirty();
    EXPECT_FALSE(sprite->hitTest(Vector2(85.0f, 5.0f)));
    EXPECT_TRUE(sprite->hitTest(Vector2(130.0f, 5.0f)));
    EXPECT_FALSE(sprite->hitTest(Vector2(150.0f, 5.0f)));

    // A tint alpha of 20 makes even the opaque pixel miss.
    sprite->setTintColor(Color(0x14FFFFFFu));
    EXPECT_FALSE(sprite->hitTest(Vector2(130.0f, 5.0f)));
    sprite->setTintColor(Color(0xFFFFFFFFu));
    sprite->setCanBeHit(false);
    EXPECT_FALSE(sprite->hitTest(Vector2(130.0f, 5.0f)));
}

// A device that caps textures at half this page's size holds the picture scaled down: frames keep
// the picture's pixel size and hit tests read the kept picture where the frame is drawn.
TEST(SpriteNodeTest, ACappedPageKeepsThePicturesPixelSize)
{
    // Reports half the source's size (32 x 16) as the texture size while keeping the full image as
    // its source.
    class HalvedTexture : public FakeTexture
    {
    public:
        explicit HalvedTexture(CSoftwareImage* source)
            : FakeTexture(source), halved(source->getWidth() / 2, source->getHeight() / 2)
        {
        }
        const Dimension2D<u32>& getSize() const override { return halved; }
        Dimension2D<u32> halved;
    };
    RefPtr<CSoftwareImage> image(new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(64, 32)));
    image->fill(Color(0xFF112233u));
    for (u32 y = 0; y < 32; ++y)
        for (u32 x = 32; x < 64; ++x)
            image->setPixel(x, y, Color(0x00FFFFFFu));
    RefPtr<ITexture> texture(new HalvedTexture(image.get()));
    RefPtr<CImageTexture> page(new CImageTexture(ContentRef(), StringW(u"page"), texture.get()));
    RefPtr<CAtlasTexture> left = makeFrame(page.get(), Rectf(0, 0, 0.5f, 1), Vector2(4, 0), Vector2(2, 0));
    RefPtr<SpriteNode> sprite = makeSprite(left.get());
    // Bounds stay 38 x 32 from the picture's pixels, not the 32 x 16 texture.
    EXPECT_EQ(sprite->getBounds(), Vector3(38.0f, 32.0f, 0.0f));
    EXPECT_FLOAT_EQ(corner(*sprite, 1).pos.x, 36.0f);

    RefPtr<CAtlasTexture> whole = makeFrame(page.get(), Rectf(0, 0, 1, 1));
    sprite->setAtlasTexture(whole.get());
    sprite->refreshIfDirty();
    EXPECT_EQ(sprite->getBounds(), Vector3(64.0f, 32.0f, 0.0f));
    // Column 30 is opaque and 34 lies in the transparent half of the kept picture.
    EXPECT_TRUE(sprite->hitTest(Vector2(30.0f, 5.0f)));
    EXPECT_FALSE(sprite->hitTest(Vector2(34.0f, 5.0f)));
}

TEST(SpriteNodeTest, DrawsAloneOrThroughTheBatch)
{
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    RefPtr<CImageTexture> page = makePage(64, 32);
    RefPtr<CAtlasTexture> whole = makeFrame(page.get(), Rectf(0, 0, 1, 1));
    RefPtr<SpriteNode> sprite = makeSprite(whole.get());
    // Blend type 7 gives the modulate material and 1 the additive one.
    sprite->setBlendType(7);
    EXPECT_EQ(sprite->getMaterial().type, MT_sprite_color_modulate);
    sprite->setBlendType(1);
    EXPECT_EQ(sprite->getMaterial().type, MT_sprite_color_add);

    Array<RenderEntry> list;
    sprite->collectRenderables(list);
    ASSERT_EQ(list.getSize(), 1u);
    // The batch key is the page, so sprites on one page can share a batch.
    EXPECT_EQ(list[0].batchKey, reinterpret_cast<uintptr_t>(page.get()));

    // Drawn alone, the sprite is one four-vertex fan on the page texture with its current
    // material.
    sprite->render(driver.get(), 0);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].primitiveType, PT_triangle_fan);
    EXPECT_EQ(driver->draws[0].vertexCount, 4u);
    EXPECT_EQ(driver->draws[0].material.layers[0].texture, page.get());
    EXPECT_EQ(driver->draws[0].material.type, MT_sprite_color_add);

    // Batched, rendering only queues the quad; the draw appears when the 2D renderer flushes.
    sprite->setBatched(true);
    sprite->render(driver.get(), 0);
    EXPECT_EQ(driver->draws.size(), 1u);
    driver->get2DRenderer()->flush();
    EXPECT_EQ(driver->draws.size(), 2u);

    // Without a frame the sprite is not collected.
    RefPtr<SpriteNode> bare = makeSprite(nullptr);
    list.clear();
    bare->collectRenderables(list);
    EXPECT_TRUE(list.isEmpty());
}

TEST(SpriteNodeTest, PropertiesSaveNonDefaultsAndLoadAsTheyAreGiven)
{
    RefPtr<CImageTexture> page = makePage(64, 32);
    RefPtr<CAtlasTexture> whole = makeFrame(page.get(), Rectf(0, 0, 1, 1));
    RefPtr<SpriteNode> sprite = makeSprite(whole.get());
    sprite->setImageStretchY(1);
    sprite->setFlipX(true);
    sprite->setWrapType(0);
    RefPtr<CPropertySet> saved(new CPropertySet());
    // Only values that differ from the defaults are written.
    sprite->saveProperties(saved.get());
    // Bounds (set by the frame), then the sprite's keys in table order.
    const char* keys[] = {"Bounds", "ImageStretchY", "WrapType", "FlipX", "AtlasTexture"};
    ASSERT_EQ(saved->getCount(), 5u);
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(std::string(saved->getNameAt(i).c_str()), keys[i]);

    RefPtr<SpriteNode> loaded = makeSprite(nullptr);
    // A bool where the wrap type's int is expected loads as 0, the repeat type set above.
    saved->setBool("WrapType", true); // another type gives repeat
    loaded->loadProperties(saved.get());
    EXPECT_EQ(loaded->getAtlasTexture(), whole.get());
    EXPECT_TRUE(loaded->getFlipX());
    EXPECT_EQ(loaded->getImageStretchY(), 1);
    EXPECT_EQ(loaded->getWrapType(), 0);

    // The stretch row given 0x13 stores 3.
    loaded->setPropertyByName("ImageStretchX", makeIntValue(0x13));
    EXPECT_EQ(loaded->getImageStretchX(), 3);
    // The clone keeps the frame and the stretch mode.
    RefPtr<BaseNode> copy(loaded->clone(nullptr, nullptr));
    SpriteNode* clone = nodeCast<SpriteNode>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getAtlasTexture(), whole.get());
    EXPECT_EQ(clone->getImageStretchX(), 3);
}
