/*
 * Checks particle emitters read from XML files through the content manager. A collection file
 * keeps only named emitters of registered types, and only the first of each name. Each kept
 * emitter is cached under its name as a prototype, while the collection itself is never cached,
 * and saving writes the emitters in name order so that they read back. A single emitter file gives
 * the first emitter of a known type, cached under its path and its name, and every load hands out
 * a new clone. Texture paths are read and written relative to the emitter file.
 */
#include "engine/content/ParticleCollection.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/BaseEmitter.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/PointEmitter.h"
#include "tests/support/ContentTestSupport.h"

#include <gtest/gtest.h>

namespace
{

// Five emitters: Smoke as a point, Spiral of an unregistered type, Fire as an ellipse, a second
// Smoke as a rectangle and an unnamed point, with a Comment element among them.
const char* const kCollection = R"(<?xml version="1.0"?>
<ParticleCollection>
  <ParticleEmitter Type="PointEmitter">
    <Properties><string Name="Name" Value="Smoke"/><vector2d Name="PPSRange" Value="1;2"/></Properties>
  </ParticleEmitter>
  <ParticleEmitter Type="SpiralEmitter">
    <Properties><string Name="Name" Value="Spiral"/></Properties>
  </ParticleEmitter>
  <Comment/>
  <ParticleEmitter Type="EllipseEmitter">
    <Properties><string Name="Name" Value="Fire"/><vector2d Name="XRange" Value="3;4"/></Properties>
  </ParticleEmitter>
  <ParticleEmitter Type="RectangleEmitter">
    <Properties><string Name="Name" Value="Smoke"/><vector2d Name="PPSRange" Value="7;7"/></Properties>
  </ParticleEmitter>
  <ParticleEmitter Type="PointEmitter">
    <Properties><vector2d Name="PPSRange" Value="9;9"/></Properties>
  </ParticleEmitter>
</ParticleCollection>
)";

class ParticleCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override { folder.write("fx/all.xml", kCollection); }

    // Loads a collection through the content manager and takes over the reference it returns.
    RefPtr<ParticleCollection> load(const char16_t* path)
    {
        return RefPtr<ParticleCollection>(
            loadContentAs<ParticleCollection>(world.manager.get(), StringW(path), false));
    }
    // Looks up the emitter cache by the bare name, with no file path; the test expects null when
    // nothing is cached under it.
    BaseEmitter* cached(const char16_t* name)
    {
        return contentAs<BaseEmitter>(world.manager->findCached(
            ContentType::ParticleEmitter, ContentRef(world.manager.get(), StringW(name))));
    }

    ScratchFolder folder;
    ContentWorld world;
};

TEST_F(ParticleCollectionTest, NamedEmittersOfKnownTypesAreKeptAndCachedByName)
{
    RefPtr<ParticleCollection> collection = load(u"fx/all.xml");
    ASSERT_TRUE(collection);
    EXPECT_TRUE(collection->getFileName() == StringW(u"fx/all.xml"));
    // The unknown type and the unnamed emitter are dropped; the second Smoke loses to the first.
    ASSERT_EQ(collection->getEmitters().getSize(), 2u);
    BaseEmitter* smoke = collection->getEmitter(StringW(u"Smoke"));
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->getTypeId(), PointEmitter::kTypeId);
    // The ppsRange of 1;2 comes from the first Smoke, not the second one's 7;7.
    EXPECT_EQ(smoke->ppsRange, Vector2(1, 2));
    EXPECT_NE(collection->getEmitter(StringW(u"Fire")), nullptr);
    EXPECT_EQ(cached(u"Smoke"), smoke);
    // Spiral was never made, so nothing is cached under its name.
    EXPECT_EQ(cached(u"Spiral"), nullptr);

    // The collection itself is never cached; its emitters outlive it in the cache.
    EXPECT_EQ(world.manager->getCachedCount(ContentType::ParticleCollection), 0u);
    collection.reset();
    ASSERT_NE(cached(u"Smoke"), nullptr);
    EXPECT_EQ(cached(u"Smoke")->ppsRange, Vector2(1, 2));
    // With the collection gone, releaseUnused frees the cached Smoke.
    world.manager->releaseUnused();
    EXPECT_EQ(cached(u"Smoke"), nullptr);
}

TEST_F(ParticleCollectionTest, WritesEmittersInNameOrderAndReadsThemBack)
{
    RefPtr<ParticleCollection> collection = load(u"fx/all.xml");
    ASSERT_TRUE(collection);
    ASSERT_TRUE(world.manager->save(ContentType::ParticleCollection, collection.get(),
                                    StringW(u"fx/copy.xml"), nullptr));
    std::string text;
    // The written file holds wide text, and dropping the zero bytes leaves ASCII that find can
    // search.
    for (char c : folder.read("fx/copy.xml"))
        if (c != 0)
            text.push_back(c);
    ASSERT_NE(text.find("Fire"), std::string::npos);
    // Fire comes before Smoke in the file, which is name order and not the order they were read
    // in.
    EXPECT_LT(text.find("Fire"), text.find("Smoke"));

    collection.reset();
    // Emptying the cache means the copy is built from fx/copy.xml and not from the emitters cached
    // out of all.xml.
    world.manager->clearCache();
    RefPtr<ParticleCollection> copy = load(u"fx/copy.xml");
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->getEmitters().getSize(), 2u);
    EXPECT_EQ(copy->getEmitter(StringW(u"Smoke"))->ppsRange, Vector2(1, 2));
    // Fire reads back as an ellipse, type id 3.
    EXPECT_EQ(copy->getEmitter(StringW(u"Fire"))->getTypeId(), 3);
}

// Names are wide text: one beyond ASCII is found by its wide form, and written so that it reads back.
TEST_F(ParticleCollectionTest, ANameBeyondAsciiIsFoundByItsWideForm)
{
    // The first emitter's name is given as a stringw property and the second's as a plain string
    // property.
    folder.write("fx/wide.xml", "\xEF\xBB\xBF<ParticleCollection>"
                                "<ParticleEmitter Type=\"PointEmitter\"><Properties>"
                                "<stringw Name=\"Name\" Value=\"Rauch\xC3\xB6\"/></Properties></ParticleEmitter>"
                                "<ParticleEmitter Type=\"PointEmitter\"><Properties>"
                                "<string Name=\"Name\" Value=\"Smoke\"/></Properties></ParticleEmitter>"
                                "</ParticleCollection>");
    const char16_t* wide = u"Rauch\u00f6";
    RefPtr<ParticleCollection> collection = load(u"fx/wide.xml");
    ASSERT_TRUE(collection);
    BaseEmitter* emitter = collection->getEmitter(StringW(wide));
    ASSERT_NE(emitter, nullptr);
    // The cache key is the same wide name.
    EXPECT_EQ(cached(wide), emitter);

    // An ASCII name keeps its narrow type in the file.
    ASSERT_TRUE(world.manager->save(ContentType::ParticleCollection, collection.get(),
                                    StringW(u"fx/wide-copy.xml"), nullptr));
    std::string text;
    for (char c : folder.read("fx/wide-copy.xml"))
        if (c != 0)
            text.push_back(c);
    EXPECT_NE(text.find("<string Name=\"Name\" Value=\"Smoke\""), std::string::npos);
    collection.reset();
    world.manager->clearCache();
    RefPtr<ParticleCollection> copy = load(u"fx/wide-copy.xml");
    ASSERT_TRUE(copy);
    // The wide name survives saving and reloading, in the collection and in the cache.
    EXPECT_NE(copy->getEmitter(StringW(wide)), nullptr);
    EXPECT_NE(cached(wide), nullptr);
}

TEST_F(ParticleCollectionTest, ParticleSystemsFindEmittersByNameAndGetClones)
{
    RefPtr<ParticleCollection> collection = load(u"fx/all.xml");
    // Loading a ParticleEmitter by a bare name gives an object with the prototype's values but not
    // the collection's own object.
    RefPtr<BaseEmitter> clone(
        contentAs<BaseEmitter>(world.manager->load(ContentType::ParticleEmitter, StringW(u"Smoke"), false)));
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.get(), collection->getEmitter(StringW(u"Smoke")));
    EXPECT_EQ(clone->ppsRange, Vector2(1, 2));
}

TEST(ParticleEmitterProcessor, LoadsTheFirstEmitterOfAKnownType)
{
    ScratchFolder folder;
    folder.write("fx/named.xml", R"(<ParticleEmitter Type="RectangleEmitter"><Properties>
        <string Name="Name" Value="Sparks"/><vector2d Name="XRange" Value="1;2"/></Properties></ParticleEmitter>)");
    folder.write("fx/unnamed.xml", R"(<ParticleEmitter Type="PointEmitter"/>)");
    folder.write("fx/unknown.xml", R"(<ParticleEmitter Type="Spiral"><Properties/></ParticleEmitter>
        <ParticleEmitter Type="PointEmitter"/>)");
    folder.write("fx/second.xml", R"(<List><ParticleEmitter Type="Spiral"/>
        <ParticleEmitter Type="EllipseEmitter"/></List>)");
    ContentWorld world;
    CContentManager* manager = world.manager.get();

    RefPtr<BaseEmitter> named(
        contentAs<BaseEmitter>(manager->load(ContentType::ParticleEmitter, StringW(u"fx/named.xml"), false)));
    ASSERT_TRUE(named);
    // Sparks is a rectangle emitter, type id 2.
    EXPECT_EQ(named->getTypeId(), 2);
    // Cached under the path and the name, as a prototype: every load hands out a new clone.
    EXPECT_NE(manager->findCached(ContentType::ParticleEmitter, ContentRef(manager, StringW(u"Sparks"))),
              nullptr);
    // What is cached under the path is not the object that was handed out.
    EXPECT_NE(
        manager->findCached(ContentType::ParticleEmitter, ContentRef(manager, StringW(u"fx/named.xml"))),
        named.get());
    RefPtr<BaseEmitter> again(
        contentAs<BaseEmitter>(manager->load(ContentType::ParticleEmitter, StringW(u"fx/named.xml"), false)));
    ASSERT_TRUE(again);
    // A second load of the same path gives another new object.
    EXPECT_NE(again.get(), named.get());

    const u32 before = manager->getCachedCount(ContentType::ParticleEmitter);
    RefPtr<BaseEmitter> unnamed(contentAs<BaseEmitter>(
        manager->load(ContentType::ParticleEmitter, StringW(u"fx/unnamed.xml"), false)));
    ASSERT_TRUE(unnamed);
    // An emitter without a name still adds exactly one cache entry.
    EXPECT_EQ(manager->getCachedCount(ContentType::ParticleEmitter), before + 1);

    // The refused element's own closing tag ends the search; an empty refused element does not.
    EXPECT_EQ(manager->load(ContentType::ParticleEmitter, StringW(u"fx/unknown.xml"), false), nullptr);
    // The empty Spiral element is passed over, and the EllipseEmitter after it is loaded.
    RefPtr<BaseEmitter> second(contentAs<BaseEmitter>(
        manager->load(ContentType::ParticleEmitter, StringW(u"fx/second.xml"), false)));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getTypeId(), 3);

    // Saved and read back through the content manager.
    ASSERT_TRUE(manager->save(ContentType::ParticleEmitter, named.get(), StringW(u"fx/saved.xml"), nullptr));
    // With the cache cleared, the load below has to read saved.xml.
    manager->clearCache();
    RefPtr<BaseEmitter> back(
        contentAs<BaseEmitter>(manager->load(ContentType::ParticleEmitter, StringW(u"fx/saved.xml"), false)));
    ASSERT_TRUE(back);
    // The name written into the file is read back.
    EXPECT_EQ(back->getName(), StringW(u"Sparks"));
}

} // namespace

namespace
{

TEST(ParticleEmitterProcessor, TexturePathsAreRelativeToTheEmitterFile)
{
    ScratchFolder folder;
    folder.write("fx/spark.png", pngBytes(8, 8));
    folder.write("fx/tex.xml", R"(<ParticleEmitter Type="PointEmitter"><Properties>
        <atlasTexture Name="AtlasTexture" Value="spark.png"/></Properties></ParticleEmitter>)");
    ContentWorld world;
    CContentManager* manager = world.manager.get();
    RefPtr<BaseEmitter> emitter(
        contentAs<BaseEmitter>(manager->load(ContentType::ParticleEmitter, StringW(u"fx/tex.xml"), false)));
    ASSERT_TRUE(emitter);
    ASSERT_NE(emitter->getAtlasTexture(), nullptr);
    // The atlas texture value spark.png is resolved against fx/, the folder of the emitter file.
    EXPECT_TRUE(emitter->getAtlasTexture()->getSource().getPath() == StringW(u"fx/spark.png"));

    folder.write("fx/out/keep", "");
    ASSERT_TRUE(
        manager->save(ContentType::ParticleEmitter, emitter.get(), StringW(u"fx/out/saved.xml"), nullptr));
    std::string text;
    for (char c : folder.read("fx/out/saved.xml"))
        if (c != 0)
            text.push_back(c);
    // Saved into fx/out, the path is written relative to the new file, one folder up, as
    // ../spark.png.
    EXPECT_NE(text.find("Value=\"../spark.png\""), std::string::npos) << text;
}

} // namespace
