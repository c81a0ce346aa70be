/*
 * Checks that the engine's content processors manager registers nine processors, one per content
 * type, each with a fixed order and event mask, and holds the only reference to each; it refuses a
 * second processor for a type it already has. A video driver released event goes first to the
 * processors manager and then to the content manager. It takes the textures from loaded image
 * textures and clears the drivers the processors hold. A created event hands out the new driver
 * and remakes the textures from cached images or from the files. The sound processor drops cached
 * sounds and follows the audio driver in the same way.
 */
#include "engine/content/EngineContentProcessors.h"

#include "engine/audio/NullAudioDriver.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/Font.h"
#include "engine/content/FontProcessor.h"
#include "engine/content/ImageProcessor.h"
#include "engine/content/ImageTexture.h"
#include "engine/content/ImageTextureProcessor.h"
#include "engine/content/SoundProcessor.h"
#include "tests/support/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

TEST(EngineContentProcessors, RegisteredInTheirOrderWithTheirRanksAndEventMasks)
{
    RefPtr<CContentProcessorsManager> manager(new CContentProcessorsManager(nullptr, nullptr, nullptr));
    // Only the image texture and sound processors have order 1, and only the image texture, atlas
    // texture, font and sound processors have mask 1.
    const struct
    {
        u32 type;
        s32 order;
        u32 mask;
    } expected[] = {
        {ContentType::ImageTexture, 1, 1},
        {ContentType::AtlasTexture, 0, 1},
        {ContentType::AtlasCollection, 0, 0},
        {ContentType::Image, 0, 0},
        {ContentType::Font, 0, 1},
        {ContentType::ParticleCollection, 0, 0},
        {ContentType::ParticleEmitter, 0, 0},
        {ContentType::Sound, 1, 1},
        {ContentType::SoundPack, 0, 0},
    };
    // The count equals the nine listed types, so no processor outside this table is registered.
    ASSERT_EQ(manager->getProcessorCount(), std::size(expected));
    for (const auto& e : expected)
    {
        IContentProcessor* processor = manager->getProcessor(e.type);
        ASSERT_NE(processor, nullptr) << e.type;
        EXPECT_EQ(processor->getOrder(), e.order) << e.type;
        EXPECT_EQ(processor->getEventMask(), e.mask) << e.type;
        // The manager holds the only reference.
        EXPECT_EQ(processor->getRefCount(), 1) << e.type;
    }
    // Scene files are the scene layer's: the application adds their processor.
    EXPECT_EQ(manager->getProcessor(ContentType::SceneNode), nullptr);
    EXPECT_EQ(manager->getProcessor(ContentType::FilePath), nullptr);

    // A second processor of a registered type is refused and not held.
    RefPtr<CImageProcessor> second(new CImageProcessor());
    manager->registerProcessor(second.get());
    // The count is still the test's own single reference, so the manager kept none.
    EXPECT_EQ(second->getRefCount(), 1);
    // For images the manager still answers with the processor it had first.
    EXPECT_NE(manager->getProcessor(ContentType::Image), second.get());
}

class DriverReplacementTest : public ::testing::Test
{
protected:
    // Loads a.png twice, once as an image texture and once as an atlas texture, and loads a font
    // whose single page is b.png, all while the first texturing driver is current.
    void SetUp() override
    {
        folder.write("a.png", pngBytes(30, 20));
        folder.write("b.png", pngBytes(8, 8));
        // A one-glyph bitmap font whose page texture is b.png.
        folder.write("f.qfnt",
                     R"(<Font Type="Bitmap"><Texture Filename="b.png"/><c c="x" r="0,0,4,4"/></Font>)");
        first.reset(new TexturingDriver());
        world.reset(new ContentWorld(first.get()));
        a.reset(loadContentAs<CImageTexture>(world->manager.get(), StringW(u"a.png"), false));
        frame.reset(loadContentAs<CAtlasTexture>(world->manager.get(), StringW(u"a.png"), false));
        font.reset(loadContentAs<CFont>(world->manager.get(), StringW(u"f.qfnt"), false));
        ASSERT_TRUE(a && frame && font);
    }

    // The road of a driver event: the processors manager (priority -1), then the content manager.
    void post(CEvent* event)
    {
        world->processors->deliverEvent(DELIVER_HANDLE_THEN_DOWN, event);
        world->manager->deliverEvent(DELIVER_HANDLE_THEN_DOWN, event);
        // post owns the event: once both receivers have seen it, it drops the reference that the
        // caller's new gave it.
        event->drop();
    }

    IContentProcessor* processor(u32 type) const { return world->processors->getProcessor(type); }

    ScratchFolder folder;
    RefPtr<TexturingDriver> first;
    std::unique_ptr<ContentWorld> world;
    RefPtr<CImageTexture> a;
    RefPtr<CAtlasTexture> frame;
    RefPtr<CFont> font;
};

TEST_F(DriverReplacementTest, TexturesGoWithTheDriverAndComeBackWithARealOne)
{
    // b is the image texture behind the font's page, made from b.png.
    CImageTexture* b = font->getTextures()[0]->getImageTexture();
    ASSERT_NE(b->getTexture(), nullptr);
    // The atlas texture of a.png shares the image texture a rather than holding its own.
    EXPECT_EQ(frame->getImageTexture(), a.get());

    // Releasing the driver must strip the texture from both pages, leave KeepingTexture::alive at
    // 0 and clear the driver in the manager and in the image texture and font processors.
    post(new CVideoDriverReleasedEvent());
    EXPECT_EQ(a->getTexture(), nullptr);
    EXPECT_EQ(b->getTexture(), nullptr);
    EXPECT_EQ(KeepingTexture::alive, 0);
    EXPECT_EQ(world->processors->getVideoDriver(), nullptr);
    EXPECT_EQ(static_cast<CImageTextureProcessor*>(processor(ContentType::ImageTexture))->getVideoDriver(),
              nullptr);
    EXPECT_EQ(static_cast<CFontProcessor*>(processor(ContentType::Font))->getVideoDriver(), nullptr);
    // Nothing can be made while there is no driver.
    folder.write("c.png", pngBytes(4, 4));
    EXPECT_EQ(world->manager->load(ContentType::ImageTexture, StringW(u"c.png"), false), nullptr);

    // The null driver makes no textures: the image textures stay without.
    RefPtr<IVideoDriver> headless(CNullVideoDriver::create(CApplicationParams{}, nullptr));
    post(new CVideoDriverCreatedEvent(headless.get()));
    EXPECT_EQ(a->getTexture(), nullptr);
    EXPECT_EQ(world->processors->getVideoDriver(), headless.get());
    // The null driver is released again, so the next created event starts from no driver.
    post(new CVideoDriverReleasedEvent());

    RefPtr<TexturingDriver> second(new TexturingDriver());
    post(new CVideoDriverCreatedEvent(second.get()));
    ASSERT_NE(a->getTexture(), nullptr);
    ASSERT_NE(b->getTexture(), nullptr);
    // Two textures are made, one for a.png and one for b.png; the atlas texture of a.png adds none
    // because it uses a.
    EXPECT_EQ(second->texturesMade, 2);
    EXPECT_EQ(a->getTexture()->getOriginalSize(), Dimension2D<u32>(30, 20));
    // The page that kept its image at first keeps it again; frames still point at the same page.
    EXPECT_NE(a->image(), nullptr);
    EXPECT_EQ(frame->getImageTexture(), a.get());
    EXPECT_EQ(static_cast<CImageTextureProcessor*>(processor(ContentType::ImageTexture))->getVideoDriver(),
              second.get());
}

TEST_F(DriverReplacementTest, AnImageThatCannotBeReloadedLeavesItsPageWithoutTexture)
{
    post(new CVideoDriverReleasedEvent());
    // The cached image of a.png is dropped and the file is gone: nothing to make the texture from.
    world->manager->releaseUnused();
    std::filesystem::remove("a.png");
    RefPtr<TexturingDriver> second(new TexturingDriver());
    post(new CVideoDriverCreatedEvent(second.get()));
    EXPECT_EQ(a->getTexture(), nullptr);
    // b.png is still on disk, so the font's page gets its texture even though a.png failed.
    EXPECT_NE(font->getTextures()[0]->getImageTexture()->getTexture(), nullptr);
}

// A content object standing in for a sound.
class FakeSoundContent : public CContentObject
{
public:
    // A shared object with an empty reference whose content type is Sound.
    FakeSoundContent() : CContentObject(ContentRef(), ContentSharing::Shared) {}
    u32 getContentType() const override { return ContentType::Sound; }
};

TEST(SoundProcessor, ReleasesCachedSoundsWithTheAudioDriverAndFollowsItsReplacement)
{
    RefPtr<CSoundProcessor> processor(new CSoundProcessor(nullptr));
    // With no audio driver, a load with no file and no reader gives null.
    EXPECT_EQ(processor->load(nullptr, nullptr, ContentRef()), nullptr);

    RefPtr<FakeSoundContent> sound(new FakeSoundContent());
    ContentCacheMap cache;
    // The cache takes a reference of its own, hence the grab; the check on the count below shows
    // the cache gave it back.
    sound->grab();
    cache.insert(7, sound.get());
    RefPtr<CEvent> created(new CVideoDriverReleasedEvent());
    processor->onCacheEvent(created.get(), cache);
    // A video driver release leaves the cached sound alone.
    EXPECT_EQ(cache.getSize(), 1u);
    RefPtr<CEvent> released(new CAudioDriverReleasedEvent());
    processor->onCacheEvent(released.get(), cache);
    // An audio driver release empties the cache and drops its reference, which brings the count
    // back to 1.
    EXPECT_EQ(cache.getSize(), 0u);
    EXPECT_EQ(sound->getRefCount(), 1);

    RefPtr<IAudioDriver> audio(new CNullAudioDriver(CAudioDriverParams{}, nullptr, nullptr));
    RefPtr<CEvent> audioCreated(new CAudioDriverCreatedEvent(audio.get()));
    // Unlike onCacheEvent, onEvent tracks the driver: the created event sets it and the released
    // event clears it.
    processor->onEvent(audioCreated.get());
    EXPECT_EQ(processor->getAudioDriver(), audio.get());
    processor->onEvent(released.get());
    EXPECT_EQ(processor->getAudioDriver(), nullptr);
}

} // namespace
