// The video nodes: the frame texture behind the sprite (padded textures, the driver's size limit),
// playback on the scene's scheduler and pausing, sound drift correction, subtitles, copies and
// scene-file keys, and the picture-and-mask composition of the sprite variant.
#include "VideoTestSupport.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/FilePath.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/SceneNode.h"
#include "game/nodes/VideoNode.h"
#include "tests/engine/scene/StateRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
StringW clipPath(const char* name)
{
    return StringW(kitVideoPath(name).c_str());
}

// A sound track whose position the test sets.
class FakeSound : public IVideoSound
{
public:
    f32 getPosition() const override { return position; }
    bool isPaused() const override { return paused; }
    void setPaused(bool value) override { paused = value; }
    void stop() override { stopped = true; }

    f32 position = 0.0f;
    bool paused = false;
    bool stopped = false;
};

FakeSound* lastSound = nullptr;

IVideoSound* startFakeSound(const ContentRef&, const StringW&, NameId)
{
    lastSound = new FakeSound();
    return lastSound;
}

// A scene with a scheduler that the node is linked to.
struct VideoStage
{
    VideoStage()
    {
        scene = new SceneNode(ContentRef(), nullptr, nullptr);
        scheduler = new CScheduler();
        scene->setScheduler(scheduler);
        node = new GVideoNode(ContentRef(), scene, nullptr);
        node->setSceneLinks(nullptr, scene);
    }
    ~VideoStage()
    {
        node->drop();
        scene->drop();
        scheduler->drop();
    }
    SceneNode* scene;
    CScheduler* scheduler;
    GVideoNode* node; // one reference of the test's, one of the scene's
};
} // namespace

TEST(VideoNodeTest, PictureSizedTextureShowsTheDecodedFrame)
{
    for (bool padded : {false, true})
    {
        SCOPED_TRACE(padded ? "power-of-two texture" : "exact texture");
        VideoApplication app;
        app.driver->powerOfTwo = padded;
        RefPtr<GVideoNode> node(new GVideoNode(ContentRef(), nullptr, nullptr));
        ASSERT_TRUE(node->play(clipPath("Clip2.ogv")));
        // The picture, not the padded frame, sizes the sprite and the node.
        ASSERT_NE(node->getSprite(), nullptr);
        EXPECT_EQ(node->getSprite()->getBounds(), Vector3(200.0f, 150.0f, 0.0f));
        node->refreshIfDirty();
        EXPECT_EQ(node->getBounds(), Vector3(200.0f, 150.0f, 0.0f));
        const Rectf uv = node->getFrameTexture()->getUV();
        EXPECT_FLOAT_EQ(uv.right, padded ? 200.0f / 256.0f : 1.0f);
        EXPECT_FLOAT_EQ(uv.bottom, padded ? 150.0f / 256.0f : 1.0f);

        for (int i = 0; i < 20; ++i)
            node->updatePlayback(40);
        LockableTexture* texture = app.driver->last;
        ASSERT_GT(texture->uploads, 0);
        RefPtr<CSoftwareImage> expected(
            new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(200, 150)));
        node->getDecoder().copyToImage(expected.get());
        for (auto [x, y] : {std::pair<u32, u32>{0, 0}, {120, 80}, {199, 149}})
            EXPECT_EQ(texture->pixel(x, y), expected->getPixel(x, y).color) << x << "," << y;
    }
}

TEST(VideoNodeTest, NothingIsDrawnUntilTheFirstFrameIsDecoded)
{
    for (bool padded : {false, true})
    {
        SCOPED_TRACE(padded ? "power-of-two texture" : "exact texture");
        VideoApplication app;
        app.driver->powerOfTwo = padded;
        RefPtr<GVideoNode> node(new GVideoNode(ContentRef(), nullptr, nullptr));
        ASSERT_TRUE(node->play(clipPath("Clip1.ogv")));
        // The texture is made from an image already filled: never from memory that holds anything.
        const LockableTexture* texture = app.driver->last;
        u32 unfilled = 0;
        for (u32 y = 0; y < 240; ++y)
            for (u32 x = 0; x < 320; ++x)
                unfilled += texture->pixel(x, y) != 0xFF000000u;
        EXPECT_EQ(unfilled, 0u);

        // Drawn only once a decoded frame is in the texture, and again after a driver change.
        Array<RenderEntry> list;
        node->collectRenderables(list);
        EXPECT_TRUE(list.isEmpty());
        node->updatePlayback(40);
        node->collectRenderables(list);
        EXPECT_FALSE(list.isEmpty());
        node->onVideoDriverReleased(nullptr);
        node->onVideoDriverCreated(nullptr);
        list.clear();
        node->collectRenderables(list);
        EXPECT_FALSE(list.isEmpty());
    }
}

TEST(VideoNodeTest, FailuresLeaveTheSpriteWithoutATexture)
{
    VideoApplication app;
    RefPtr<GVideoNode> node(new GVideoNode(ContentRef(), nullptr, nullptr));
    EXPECT_FALSE(node->play(StringW(u"videos/Missing.ogv")));
    EXPECT_TRUE(node->isVideoEnded());

    // A picture larger than the driver takes is refused before an image is made for it.
    app.driver->maxTextureSize = 128;
    EXPECT_FALSE(node->play(clipPath("Clip2.ogv")));
    EXPECT_EQ(app.driver->made, 0);
    EXPECT_EQ(node->getImage(), nullptr);
    ASSERT_NE(node->getSprite(), nullptr);
    EXPECT_EQ(node->getSprite()->getAtlasTexture(), nullptr);
}

TEST(VideoNodeTest, PlaysOnTheSceneSchedulerAndAPausedNodeStaysOff)
{
    VideoApplication app;
    VideoStage stage;
    ASSERT_TRUE(stage.node->play(clipPath("Clip1.ogv")));
    EXPECT_EQ(stage.node->getScheduler(), stage.scheduler);
    stage.node->updatePlayback(40); // a frame to draw

    stage.node->setPaused(true);
    EXPECT_EQ(stage.node->getScheduler(), nullptr);
    // Drawing a paused node does not put it back on the scheduler.
    Array<RenderEntry> list;
    stage.node->collectRenderables(list);
    EXPECT_EQ(stage.node->getScheduler(), nullptr);
    EXPECT_FALSE(list.isEmpty());

    stage.node->setPaused(false);
    EXPECT_EQ(stage.node->getScheduler(), stage.scheduler);
    // Stopping leaves the scheduler; drawing a stopped node that is not paused joins again.
    stage.node->setPlaying(false);
    EXPECT_EQ(stage.node->getScheduler(), nullptr);
    EXPECT_TRUE(stage.node->isVideoEnded());

    // Played to the end it stays on its last frame, or starts again when looped.
    ASSERT_TRUE(stage.node->play(clipPath("Clip1.ogv")));
    for (int i = 0; i < 200 && !stage.node->isVideoEnded(); ++i)
        stage.node->updatePlayback(30);
    EXPECT_TRUE(stage.node->isVideoEnded());
    stage.node->setLooped(true);
    stage.node->updatePlayback(30);
    EXPECT_FALSE(stage.node->isVideoEnded());
}

TEST(VideoNodeTest, PictureFollowsTheSound)
{
    VideoApplication app;
    GVideoNode::setSoundStarter(&startFakeSound);
    RefPtr<GVideoNode> node(new GVideoNode(ContentRef(), nullptr, nullptr));
    node->setPlaySound(true);
    ASSERT_TRUE(node->play(clipPath("Clip1.ogv")));
    ASSERT_NE(node->getSound(), nullptr);
    FakeSound* sound = lastSound;
    // Into the clip with the sound in step, so that the sound has started.
    for (int i = 0; i < 30; ++i)
    {
        sound->position = node->getDecoder().getFrameTime();
        node->updatePlayback(30);
    }
    struct Case
    {
        f32 soundAhead;
        u32 step;
        bool pausedAfter;
    } cases[] = {{60.0f, 80, false}, {0.0f, 40, false},   {-100.0f, 20, false},
                 {-300.0f, 10, false}, {-700.0f, 5, false}, {2000.0f, 80, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.soundAhead);
        sound->paused = false;
        sound->position = node->getDecoder().getFrameTime() + c.soundAhead;
        const u32 before = node->getDecoder().getPlayTime();
        node->updatePlayback(40);
        EXPECT_EQ(node->getDecoder().getPlayTime() - before, c.step);
        EXPECT_EQ(sound->paused, c.pausedAfter);
    }
    // A paused sound resumes once the picture is less than 300 ms behind it.
    sound->paused = true;
    sound->position = node->getDecoder().getFrameTime() + 200.0f;
    node->updatePlayback(10);
    EXPECT_FALSE(sound->paused);
    // Pausing the node pauses the sound; stopping releases it.
    node->setPaused(true);
    EXPECT_TRUE(sound->paused);
    sound->grab();
    node->stop();
    EXPECT_TRUE(sound->stopped);
    EXPECT_EQ(node->getSound(), nullptr);
    sound->drop();
    GVideoNode::setSoundStarter(nullptr);
}

TEST(VideoNodeTest, SubtitleTimesParseIntoStatesShownAfterTheirTime)
{
    struct Case
    {
        const char16_t* text;
        std::vector<std::pair<s32, const char*>> entries; // next due last
    } cases[] = {
        {u"500:A\r\n900:B", {{900, "B"}, {500, "A"}}},
        {u"no colon here", {}},
        {u":B", {{0, "B"}}},
        {u" 1000 : Sub1 ; 4500:Sub2:extra;;", {{4500, "Sub2"}, {1000, "Sub1"}}},
    };
    for (const Case& c : cases)
    {
        RefPtr<GVideoNode> node(new GVideoNode(ContentRef(), nullptr, nullptr));
        node->setSubtitleTimesText(StringW(c.text));
        node->parseSubtitleTimes();
        ASSERT_EQ(node->getSubtitles().getSize(), c.entries.size());
        for (u32 i = 0; i < c.entries.size(); ++i)
        {
            EXPECT_EQ(node->getSubtitles()[i].time, c.entries[i].first);
            EXPECT_EQ(node->getSubtitles()[i].state, NameId(c.entries[i].second));
        }
    }

    RefPtr<GVideoNode> node(new GVideoNode(ContentRef(), nullptr, nullptr));
    auto* child = new StateRecorder<>(node.get());
    child->drop();
    node->setSubtitleTimesText(StringW(u"1000:Sub1;4500:Sub2"));
    node->parseSubtitleTimes();
    node->updateSubtitles(1000); // exactly at the entry's time: the next check shows it
    EXPECT_TRUE(child->states.empty());
    node->updateSubtitles(1001);
    EXPECT_EQ(child->states, (std::vector<std::string>{"HideSubtitle", "Sub1"}));
    node->updateSubtitles(9000);
    EXPECT_EQ(child->states.size(), 4u);
    EXPECT_TRUE(node->getSubtitles().isEmpty());
}

TEST(VideoNodeTest, CloneIsStoppedWithTheSameSettingsAndSceneFilesKeepThem)
{
    VideoApplication app;
    RefPtr<GVideoNode> node(new GVideoNode(ContentRef(), nullptr, nullptr));
    RefPtr<CFilePath> path(new CFilePath(ContentRef(nullptr, clipPath("Clip1.ogv"))));
    node->setVideoFile(path.get());
    node->setLooped(true);
    node->setPlaySound(true);
    node->setSubtitleTimesText(StringW(u"100:A"));
    node->setPlaying(true);
    ASSERT_TRUE(node->isPlaying());

    RefPtr<BaseNode> copy(node->clone(nullptr, nullptr));
    GVideoNode* video = nodeCast<GVideoNode>(copy.get());
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->isPlaying());
    EXPECT_EQ(video->getVideoFile(), path.get());
    EXPECT_TRUE(video->isLooped());
    EXPECT_TRUE(video->getPlaySound());
    EXPECT_EQ(video->getSubtitles().getSize(), 1u);
    // The sprite the node made for itself is not one of its children.
    EXPECT_EQ(node->getChildCount(), 0u);

    RefPtr<CPropertySet> saved(new CPropertySet(nullptr));
    node->saveProperties(saved.get());
    EXPECT_TRUE(saved->getBool("Looped"));
    EXPECT_TRUE(saved->getBool("PlaySound"));
    EXPECT_EQ(saved->getText("SubtitleTimes"), String("100:A"));
    RefPtr<GVideoNode> loaded(new GVideoNode(ContentRef(), nullptr, nullptr));
    loaded->loadProperties(saved.get());
    EXPECT_EQ(loaded->getVideoFile(), path.get());
    EXPECT_TRUE(loaded->isLooped());
    EXPECT_EQ(loaded->getSubtitleTimesText(), StringW(u"100:A"));
    EXPECT_FALSE(loaded->isPlaying());
}

TEST(VideoNodeTest, SpriteVariantShowsTheLeftHalfWithTheRightHalfAsAlpha)
{
    VideoApplication app;
    {
        RefPtr<GVideoSpriteNode> first(new GVideoSpriteNode(ContentRef(), nullptr, nullptr));
        RefPtr<GVideoSpriteNode> second(new GVideoSpriteNode(ContentRef(), nullptr, nullptr));
        ASSERT_TRUE(first->play(clipPath("Clip1.ogv")));
        ASSERT_TRUE(second->play(clipPath("Clip1.ogv")));
        EXPECT_TRUE(first->isKindOf(GVideoNode::TypeId));
        EXPECT_EQ(first->getImage()->getSize(), Dimension2D<u32>(160, 240));
        // Same-sized composition images are shared.
        EXPECT_EQ(first->getCompositionImage(), second->getCompositionImage());
        EXPECT_EQ(GVideoSpriteNode::countSharedImages(), 1u);

        for (int i = 0; i < 15; ++i)
            first->updatePlayback(40);
        const CSoftwareImage* whole = first->getCompositionImage();
        for (auto [x, y] : {std::pair<u32, u32>{0, 0}, {80, 100}, {159, 239}})
        {
            const u32 left = whole->getPixel(x, y).color, right = whole->getPixel(x + 160, y).color;
            EXPECT_EQ(first->getImage()->getPixel(x, y).color, (left & 0x00FFFFFFu) | (right & 0xFFu) << 24);
        }
    }
    EXPECT_EQ(GVideoSpriteNode::countSharedImages(), 0u);
}
