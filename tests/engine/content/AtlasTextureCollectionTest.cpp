/*
 * Tests loading an atlas description through the content manager. The XML lists page images in `a`
 * elements and named frames in `t` elements. Each page loads relative to the description, each
 * frame's pixel rectangle becomes UVs over its page texture, and each frame is cached under its
 * own name so later loads by that name return it. The fixture writes a 200 x 100 PNG and the
 * description into a scratch folder before every test. The tests cover UV maths, refused frames,
 * missing pages, a save round trip, size-capped devices and the rectangle parser.
 */
#include "engine/content/AtlasTextureCollection.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/ImageTexture.h"
#include "tests/support/ContentTestSupport.h"

#include <gtest/gtest.h>

namespace
{

// One 200 x 100 page (a 256 x 128 texture) in the folder of the description.
const char* const kDescription = R"(<?xml version="1.0"?>
<AtlasTextureCollection>
  <a f="p0.png"/>
  <t n="ui/ok" i="0" r="10,20,74,52" b="1;2" a="3;4"/>
  <t n="ui/space" r="0 0 64 32"/>
  <t n="ui/inverted" r="50 50 10 10"/>
  <t n="ui/page1" i="1" r="0,0,8,8"/>
  <t n="ui/negative" i="-1" r="0,0,8,8"/>
  <t r="0,0,8,8"/>
  <t n="ui/ok" r="0,0,1,1"/>
  <unknown n="ui/skipped"/>
</AtlasTextureCollection>
)";

class AtlasTextureCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both files sit in atlas/, so the description's page name p0.png has to resolve against
        // the description's folder to be found.
        folder.write("atlas/p0.png", pngBytes(200, 100));
        folder.write("atlas/ui.xml", kDescription);
    }

    RefPtr<AtlasTextureCollection> loadCollection(const char16_t* path)
    {
        return RefPtr<AtlasTextureCollection>(
            loadContentAs<AtlasTextureCollection>(world.manager.get(), StringW(path), false));
    }
    RefPtr<CAtlasTexture> frame(const char16_t* name)
    {
        return RefPtr<CAtlasTexture>(loadContentAs<CAtlasTexture>(world.manager.get(), StringW(name), false));
    }

    // Declared before world, so the folder is destroyed after the content world that reads from
    // it.
    ScratchFolder folder;
    ContentWorld world;
};

TEST_F(AtlasTextureCollectionTest, FramesAreCachedUnderTheirNamesWithUVsOfTheTexturesActualSize)
{
    RefPtr<AtlasTextureCollection> collection = loadCollection(u"atlas/ui.xml");
    ASSERT_TRUE(collection);
    ASSERT_EQ(collection->getPages().getSize(), 1u);
    EXPECT_NE(collection->getPages()[0], nullptr); // relative to the description: atlas/p0.png
    // Dropping the collection does not drop its frames: the loads below still find them in the
    // cache, since no file named ui/ok exists.
    collection.reset();

    RefPtr<CAtlasTexture> ok = frame(u"ui/ok");
    ASSERT_TRUE(ok);
    // UVs divide by the texture size, not the picture size: 10 / 256 = 0.0390625, while 20 / 128 =
    // 0.15625 on the other axis.
    EXPECT_FLOAT_EQ(ok->getUV().left, 10.0f / 256.0f);
    EXPECT_FLOAT_EQ(ok->getUV().top, 20.0f / 128.0f);
    EXPECT_FLOAT_EQ(ok->getUV().right, 74.0f / 256.0f);
    EXPECT_FLOAT_EQ(ok->getUV().bottom, 52.0f / 128.0f);
    // The b attribute "1;2" gives the margin before and a "3;4" the margin after, as x;y pairs.
    EXPECT_EQ(ok->getMarginBefore(), Vector2(1.0f, 2.0f));
    EXPECT_EQ(ok->getMarginAfter(), Vector2(3.0f, 4.0f));

    // Blank-separated numbers read like comma-separated ones.
    RefPtr<CAtlasTexture> space = frame(u"ui/space");
    ASSERT_TRUE(space);
    EXPECT_FLOAT_EQ(space->getUV().right, 64.0f / 256.0f);
    EXPECT_FLOAT_EQ(space->getUV().bottom, 32.0f / 128.0f);

    // An inverted rectangle covers the whole picture.
    RefPtr<CAtlasTexture> inverted = frame(u"ui/inverted");
    ASSERT_TRUE(inverted);
    EXPECT_FLOAT_EQ(inverted->getUV().left, 0.0f);
    // The rectangle 50,50 to 10,10 has right below left, so the frame takes the whole 200 x 100
    // picture, which ends at 200 / 256 = 0.78125 of the texture.
    EXPECT_FLOAT_EQ(inverted->getUV().right, 200.0f / 256.0f);
    EXPECT_FLOAT_EQ(inverted->getUV().bottom, 100.0f / 128.0f);
}

TEST_F(AtlasTextureCollectionTest, RefusedFramesAndRepeatedNames)
{
    RefPtr<AtlasTextureCollection> collection = loadCollection(u"atlas/ui.xml");
    ASSERT_TRUE(collection);
    // ui/ok twice, ui/space, ui/inverted: no page 1, no negative page, no nameless frame.
    ASSERT_EQ(collection->getFrames().getSize(), 4u);
    // The description has only page 0, so a frame on page 1 is refused and never cached, as is one
    // on page -1; the unknown element is skipped.
    EXPECT_FALSE(frame(u"ui/page1"));
    EXPECT_FALSE(frame(u"ui/negative"));
    EXPECT_FALSE(frame(u"ui/skipped"));
    // The first ui/ok stays cached; the second is kept by the collection only.
    RefPtr<CAtlasTexture> cached = frame(u"ui/ok");
    // Frames keep description order: ui/ok, ui/space, ui/inverted, then the second ui/ok at index
    // 3.
    EXPECT_EQ(cached.get(), collection->getFrames()[0]);
    EXPECT_NE(cached.get(), collection->getFrames()[3]);
    // Only frames are left in the cache; the collection itself is not cached under its own type.
    EXPECT_EQ(world.manager->getCachedCount(ContentType::AtlasCollection), 0u);
}

TEST_F(AtlasTextureCollectionTest, MissingPageLeavesANullEntryAndMakesNoFrames)
{
    folder.write("atlas/broken.xml", R"(<AtlasTextureCollection><a f="gone.png"/><a/>
        <t n="lost" r="0,0,4,4"/><t n="lost2" i="1" r="0,0,4,4"/></AtlasTextureCollection>)");
    RefPtr<AtlasTextureCollection> collection = loadCollection(u"atlas/broken.xml");
    ASSERT_TRUE(collection);
    ASSERT_EQ(collection->getPages().getSize(), 2u);
    // Both a missing file and an `a` element without f leave a null page slot, so page indices
    // still line up with the description.
    EXPECT_EQ(collection->getPages()[0], nullptr);
    EXPECT_EQ(collection->getPages()[1], nullptr);
    // Frames on null pages are dropped, whether they point at page 0 or page 1.
    EXPECT_TRUE(collection->getFrames().isEmpty());
}

TEST_F(AtlasTextureCollectionTest, SavedCollectionReadsBackWithTheSameFrames)
{
    RefPtr<AtlasTextureCollection> collection = loadCollection(u"atlas/ui.xml");
    ASSERT_TRUE(collection);
    ASSERT_TRUE(world.manager->save(ContentType::AtlasCollection, collection.get(),
                                    StringW(u"atlas/copy.xml"), nullptr));
    // The entries are copied before the collection is released, so they survive the reset below.
    const Array<AtlasTextureCollection::FrameEntry> written = collection->getFrameEntries();
    collection.reset();
    // Clearing the cache removes the frames cached by the first load, so the ui/ok loaded at the
    // end can only come from the copy.
    world.manager->clearCache();

    RefPtr<AtlasTextureCollection> copy = loadCollection(u"atlas/copy.xml");
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->getPages().getSize(), 1u);
    // Page files are saved relative to the description, so the copy in the same folder still finds
    // p0.png.
    EXPECT_TRUE(copy->getPageFiles()[0] == StringW(u"p0.png"));
    EXPECT_NE(copy->getPages()[0], nullptr);
    ASSERT_EQ(copy->getFrameEntries().getSize(), written.getSize());
    for (u32 i = 0; i < written.getSize(); ++i)
    {
        const AtlasTextureCollection::FrameEntry& a = written[i];
        const AtlasTextureCollection::FrameEntry& b = copy->getFrameEntries()[i];
        EXPECT_TRUE(a.name == b.name);
        EXPECT_EQ(a.page, b.page);
        EXPECT_EQ(a.rect, b.rect);
        EXPECT_EQ(a.marginBefore, b.marginBefore);
        EXPECT_EQ(a.marginAfter, b.marginAfter);
    }
    RefPtr<CAtlasTexture> ok = frame(u"ui/ok");
    ASSERT_TRUE(ok);
    EXPECT_FLOAT_EQ(ok->getUV().right, 74.0f / 256.0f);
    EXPECT_EQ(ok->getMarginAfter(), Vector2(3.0f, 4.0f));
}

// A device with a size limit scales the whole 200 x 100 page into its smaller texture: the frames
// map onto the scaled picture, the whole-image frame onto all of it.
TEST(AtlasTextureCollection, FramesOfATextureCappedBelowItsPageMapOntoTheScaledPage)
{
    struct Case
    {
        bool powerOfTwo;
        u32 maxSize; // 256 x 128 capped to 64 x 64; 200 x 100 capped to 150 x 100
    };
    // SCOPED_TRACE labels any failure with the case's size limit.
    for (const Case c : {Case{true, 64}, Case{false, 150}})
    {
        SCOPED_TRACE(c.maxSize);
        ScratchFolder folder;
        folder.write("atlas/p0.png", pngBytes(200, 100));
        folder.write("atlas/ui.xml", kDescription);
        RefPtr<TexturingDriver> capped(new TexturingDriver(3, c.powerOfTwo));
        capped->maxTextureSize = c.maxSize;
        // The world is built on the capped driver, so page textures are made under that limit.
        ContentWorld world(capped.get());
        RefPtr<AtlasTextureCollection> collection(
            loadContentAs<AtlasTextureCollection>(world.manager.get(), StringW(u"atlas/ui.xml"), false));
        ASSERT_TRUE(collection);
        RefPtr<CAtlasTexture> ok(loadContentAs<CAtlasTexture>(world.manager.get(), StringW(u"ui/ok"), false));
        ASSERT_TRUE(ok);
        // The scaled texture holds exactly the page with no padding, so UVs divide by the page
        // size: 10 / 200 = 0.05, and 20 / 100 = 0.2.
        EXPECT_FLOAT_EQ(ok->getUV().left, 10.0f / 200.0f);
        EXPECT_FLOAT_EQ(ok->getUV().top, 20.0f / 100.0f);
        EXPECT_FLOAT_EQ(ok->getUV().right, 74.0f / 200.0f);
        EXPECT_FLOAT_EQ(ok->getUV().bottom, 52.0f / 100.0f);

        RefPtr<CAtlasTexture> whole(
            loadContentAs<CAtlasTexture>(world.manager.get(), StringW(u"atlas/p0.png"), false));
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->getUV(), Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    }
}

TEST(AtlasTextureCollection, WithoutAContentManagerNothingIsRead)
{
    // A ContentRef with no manager leaves readXML nothing to load through.
    RefPtr<AtlasTextureCollection> collection(new AtlasTextureCollection(ContentRef()));
    collection->readXML(nullptr);
    EXPECT_TRUE(collection->getPageFiles().isEmpty());
}

TEST(AtlasTextureCollection, IntegerRectanglesSkipAnyOtherCharacter)
{
    EXPECT_EQ(parseIntRectW(u"10,20,74,52"), Recti(10, 20, 74, 52));
    // Letters and semicolons are skipped, a minus sign binds to the following digits, and missing
    // values stay 0.
    EXPECT_EQ(parseIntRectW(u"x-5;y 7"), Recti(-5, 7, 0, 0));
    EXPECT_EQ(parseIntRectW(u"- - 3"), Recti(0, 0, 3, 0)); // a lone sign reads 0
    // Only the first four numbers are read; a fifth is ignored.
    EXPECT_EQ(parseIntRectW(u"1 2 3 4 5"), Recti(1, 2, 3, 4));
    EXPECT_EQ(parseIntRectW(u""), Recti());
}

} // namespace
