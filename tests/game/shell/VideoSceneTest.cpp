// The video scene on the kit's scene file: clip selection, the clip held until the scene is
// entered, Esc as the only key, and where the scene leaves to after each clip.
#include "tests/game/support/SceneTestSupport.h"

#include "engine/audio/OpenALAudioDriver.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ProfileStore.h"
#include "engine/scene/SceneManager.h"
#include "game/nodes/VideoNode.h"
#include "game/shell/VideoScene.h"

#include <chrono>
#include <thread>

namespace
{
struct VideoStage
{
    explicit VideoStage(bool openAL = false)
    {
        stage.application->openAL = openAL;
        registerClass<GVideoScene>(u"GVideoScene");
        registerClass<GVideoNode>(u"GVideoNode");
        registerClass<KindOfScene<GAME_TYPE_INTRO_SCENE>>(u"TestIntroScene");
        copyKitFiles(stage, {"scenes/VideoScene.qscn", "videos/Clip1.ogv", "videos/Clip2.ogv"});
        stage.folder.write("assets/scenes/IntroScene.qscn", sceneFile("TestIntroScene", "Loading"));
        started = stage.start();
    }

    RefPtr<GVideoScene> load()
    {
        RefPtr<BaseNode> root(loadSceneNode(stage.game->getContentManager(), StringW(u"scenes/VideoScene.qscn"), true));
        return RefPtr<GVideoScene>::shared(nodeCast<GVideoScene>(root.get()));
    }

    // A scene of the given kind as the active one, arrived.
    template <s32 Kind> RefPtr<GBaseSceneNode> below(const char* name)
    {
        RefPtr<GBaseSceneNode> scene(new KindOfScene<Kind>(ContentRef(), nullptr, nullptr));
        scene->setName(NameId(name));
        stage.game->getSceneManager()->replaceScenes(scene.get());
        runGameFor(stage, 100);
        return scene;
    }

    SceneNode* active() { return stage.game->getSceneManager()->getActiveScene(); }

    GameStage stage;
    bool started = false;
};
} // namespace

TEST(VideoSceneTest, SelectedClipWaitsUntilTheSceneIsEntered)
{
    VideoStage v;
    ASSERT_TRUE(v.started);
    RefPtr<GVideoScene> scene = v.load();
    ASSERT_TRUE(scene);
    // Never shared through the cache: every load is a new scene.
    EXPECT_NE(v.load().get(), scene.get());

    ASSERT_TRUE(scene->selectClip1());
    GVideoNode* clip = scene->getCurrentClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->isPlaying());
    EXPECT_TRUE(clip->isPaused());
    EXPECT_FALSE(clip->isLooped());

    RefPtr<GBaseSceneNode> below = v.below<GAME_TYPE_GAME_PLAY_SCENE>("GamePlayScene");
    ASSERT_TRUE(below->pushScene(scene.get(), false, SceneNode::navFrom(), SceneNode::navTo()));
    EXPECT_FALSE(clip->isPaused());
    runGameFor(v.stage, 300);
    EXPECT_GT(clip->getDecoder().getFrameNumber(), 0);

    // Enter is swallowed and does nothing; Esc finishes: the first clip returns to the scene below.
    EXPECT_TRUE(keyUp(scene.get(), 13));
    runGameFor(v.stage, 100);
    EXPECT_EQ(v.active(), scene.get());
    EXPECT_TRUE(keyUp(scene.get(), 27));
    runGameFor(v.stage, 400);
    EXPECT_EQ(v.active(), below.get());
}

TEST(VideoSceneTest, TheClipsSoundPlaysAndThePictureFollowsIt)
{
    VideoStage v(true);
    ASSERT_TRUE(v.started);
    // As before level 1: the source the clip's sound gets was left stopped by the menu's music,
    // and the level loads between the clip's selection (its sound started and paused) and the
    // push, while the sound's update thread refills every 30 ms.
    auto* audio = dynamic_cast<COpenALAudioDriver*>(v.stage.application->getAudioDriver());
    ASSERT_NE(audio, nullptr);
    const ALuint used = audio->takeSource();
    alSourcePlay(used);
    alSourceStop(used);
    audio->returnSource(used);
    RefPtr<GVideoScene> scene = v.load();
    ASSERT_TRUE(scene && scene->selectClip1());
    GVideoNode* clip = scene->getCurrentClip();
    RefPtr<GBaseSceneNode> below = v.below<GAME_TYPE_GAME_PLAY_SCENE>("GamePlayScene");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(below->pushScene(scene.get(), false, SceneNode::navFrom(), SceneNode::navTo()));
    // The device plays in real time: the game's steps keep pace with it.
    auto runInRealTime = [&](u32 ms)
    {
        for (u32 done = 0; done < ms; done += 20)
        {
            runGameFor(v.stage, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    runInRealTime(200);

    // The file's Vorbis track plays as a streamed sound whose position advances.
    IVideoSound* sound = clip->getSound();
    ASSERT_NE(sound, nullptr);
    const f32 early = sound->getPosition();
    runInRealTime(1000);
    const f32 later = sound->getPosition();
    EXPECT_GT(later, early + 500.0f);
    EXPECT_FALSE(sound->isPaused());
    // The picture stays with the sound.
    EXPECT_NEAR(clip->getDecoder().getFrameTime(), later, 150.0f);
}

TEST(VideoSceneTest, FinishGoesBackOrToTheMainMenuByClipAndSceneBelow)
{
    struct Case
    {
        const char* name;
        bool firstClip;
        bool overMap;
        bool toMenu;
    } cases[] = {{"first clip over the level", true, false, false},
                 {"second clip over the level", false, false, true},
                 {"second clip over the map", false, true, false},
                 {"first clip over the map", true, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VideoStage v;
        ASSERT_TRUE(v.started);
        RefPtr<GBaseSceneNode> below = c.overMap ? v.below<GAME_TYPE_MAP_SCENE>("Map")
                                                 : v.below<GAME_TYPE_GAME_PLAY_SCENE>("GamePlayScene");
        RefPtr<GVideoScene> scene = v.load();
        ASSERT_TRUE(c.firstClip ? scene->selectClip1() : scene->selectClip2());
        below->pushScene(scene.get(), false, SceneNode::navFrom(), SceneNode::navTo());
        runGameFor(v.stage, 200);
        scene->finish();
        scene->finish(); // a second call changes nothing
        runGameFor(v.stage, 400);
        if (c.toMenu)
        {
            ASSERT_NE(v.active(), nullptr);
            EXPECT_EQ(v.active()->getName(), NameId("Loading"));
            EXPECT_EQ(v.active()->getSceneBelow(), nullptr);
        }
        else
        {
            EXPECT_EQ(v.active(), below.get());
        }
    }
}

TEST(VideoSceneTest, EndedOrMissingClipFinishesAtTheNextUpdate)
{
    VideoStage v;
    ASSERT_TRUE(v.started);
    RefPtr<GBaseSceneNode> below = v.below<GAME_TYPE_GAME_PLAY_SCENE>("GamePlayScene");
    RefPtr<GVideoScene> played = v.load();
    ASSERT_TRUE(played->selectClip1());
    below->pushScene(played.get(), false, SceneNode::navFrom(), SceneNode::navTo());
    // The clip is three seconds long.
    runGameFor(v.stage, 2600);
    EXPECT_EQ(v.active(), played.get());
    runGameFor(v.stage, 1200);
    EXPECT_EQ(v.active(), below.get());

    // A scene file whose clip cannot play: nothing is selected and the scene leaves at once.
    v.stage.folder.write("assets/scenes/VideoScene.qscn", sceneFile("GVideoScene", "Empty"));
    RefPtr<GVideoScene> empty = v.load();
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->selectClip1());
    EXPECT_EQ(empty->getCurrentClip(), nullptr);
    below->pushScene(empty.get(), false, SceneNode::navFrom(), SceneNode::navTo());
    runGameFor(v.stage, 400);
    EXPECT_EQ(v.active(), below.get());
}
