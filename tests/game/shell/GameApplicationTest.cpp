// The game object's start-up on a headless application: the order of its registrations, the
// driver choice and its fallbacks, the game size, the first scene, and what it draws and frees.
#include "tests/game/support/GameTestSupport.h"

#include "engine/core/Scheduler.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/io/ContentTypes.h"
#include "engine/content/TextDictionary.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ProfileStore.h"
#include "engine/audio/AudioDriver.h"
#include "engine/content/SoundManager.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/LogosConfig.h"
#include "game/shell/ReplayRecorder.h"
#include "engine/platform/SystemText.h"

namespace
{
// Writes a profile file with one selected player holding the given settings.
void storePlayer(GameStage& stage, const char* name, std::initializer_list<std::pair<const char*, bool>> flags)
{
    // The helper writes the profile file before the stage starts, so the game reads it during
    // start-up. The key and the settings defaults are set before load(), using the same default
    // key that the start-up test finds on the game's own store. ASSERT_TRUE inside this void
    // helper returns only from the helper, not from the calling test.
    CProfileStore store(stage.application->getFileSystem(), stage.application->getProperties());
    store.setKey(CProfileStore::getDefaultKey());
    registerSettingsDefaults(&store);
    store.load();
    ASSERT_TRUE(store.addProfile(StringW(name)));
    // The new player is the last profile, so count - 1 selects it. The flags below are then set on
    // that player, not on the common profile.
    ASSERT_TRUE(store.selectProfile(store.getProfileCount() - 1));
    for (auto [key, value] : flags)
        store.getSelectedProfile()->setBool(key, value);
    ASSERT_TRUE(store.saveUserFile());
}

// Writes the video driver type into the common profile. That is the profile the game reads the
// VideoDriver setting from, as the start-up test shows.
void storeVideoDriverSetting(GameStage& stage, s32 type)
{
    CProfileStore store(stage.application->getFileSystem(), stage.application->getProperties());
    store.setKey(CProfileStore::getDefaultKey());
    registerSettingsDefaults(&store);
    store.load();
    store.getCommonProfile()->setInt(SettingKey::VideoDriver, type);
    ASSERT_TRUE(store.saveUserFile());
}
} // namespace

TEST(GameApplicationTest, StartUpRegistersEverythingInOrderAndShowsTheFirstScene)
{
    GameStage stage;
    // The two configuration files are written into the stage folder before start(). The 1234 and
    // 900 read back near the end of this test prove the game loaded these files, not others.
    stage.folder.write("assets/levels/common/GlobalConfig.xml",
                       "<GlobalConfig><WorkerStandTime Value=\"1234\"/></GlobalConfig>");
    stage.folder.write("assets/logos/Logos.xml", "<Logos><Logo Image=\"logos/A.png\" Time=\"900\"/></Logos>");
    // The count is taken before start() so that the seven listeners the game adds, and later
    // removes, can be checked relative to it.
    const u32 listenersBefore = stage.application->getListenerCount();
    // The capture starts before start() so it also catches the driver failure lines and the
    // "Stretched" line logged during start-up.
    CLogCapture log;
    ASSERT_TRUE(stage.start());
    GGameApplication* game = stage.game;
    EXPECT_EQ(GGameApplication::getInstance(), game);

    CApplication* application = stage.application;
    // Equal minimum and maximum steps mean every update runs a fixed 20 ms step.
    EXPECT_EQ(application->getMinUpdateStep(), 20u);
    EXPECT_EQ(application->getMaxUpdateStep(), 20u);
    EXPECT_STREQ(application->getProperties()->getText("StudioName").c_str(), "OrvaneWestharrow");
    EXPECT_STREQ(application->getProperties()->getText("TitleCaption").c_str(), "Farrowdale");
    EXPECT_EQ(application->getProfileStore()->getKey(), String(CProfileStore::getDefaultKey()));
    // No driver setting was stored, so the common profile holds 2. That is the Direct3D 9 type,
    // which the line below shows is tried first.
    EXPECT_EQ(application->getProfileStore()->getCommonProfile()->getInt(SettingKey::VideoDriver), 2);

    // Direct3D 9, then Direct3D 8, then OpenGL: the two failures are logged.
    EXPECT_EQ(stage.application->tried, (std::vector<u32>{2, 1, 3}));
    // The log text is read once after start-up. Both the driver checks and the later "Stretched"
    // check search this same copy.
    const std::string text = log.getText();
    EXPECT_NE(text.find("Could not create DIRECT3D9 Driver."), std::string::npos);
    EXPECT_NE(text.find("Could not create DIRECT3D8 Driver."), std::string::npos);
    IVideoDriver* driver = application->getVideoDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_FALSE(driver->getTextureCreationFlag(TCF_create_mip_maps));
    EXPECT_TRUE(driver->getTextureCreationFlag(TCF_drop_image));
    EXPECT_EQ(game->getParams().colorBits, 32u);
    EXPECT_TRUE(game->getParams().desktopSizeInFullScreen);
    EXPECT_TRUE(game->getParams().fullScreen); // the default
    // Full screen keeps the desktop's resolution; OpenAL was not there, the null audio driver is.
    EXPECT_EQ(driver->getScreenSize(), (Dimension2D<s32>(1280, 1024)));
    EXPECT_NE(application->getAudioDriver(), nullptr);
    EXPECT_EQ(application->getParams().audioDriverType, 0u);

    // The sound groups: effects 0 and 2, music 1 (one at a time, cross-faded), speech 3; the
    // settings' volumes (60 and 40) fade in over half a second.
    CSoundManager* sounds = application->getSoundManager();
    ASSERT_NE(sounds, nullptr);
    // The streaming threshold is 262144, which is 256 × 1024.
    EXPECT_EQ(application->getAudioDriver()->getStreamingThreshold(), 262144u);
    const struct
    {
        s32 group;
        u32 limit;
        s32 fadeIn;
        f32 volume;
    } groups[] = {{0, 8, 0, 0.6f}, {1, 1, 2000, 0.4f}, {2, 16, 0, 0.6f}, {3, 4, 0, 0.6f}};
    // The update is sent straight to the game object so the volumes below are read after a full
    // half second of fading.
    CUpdateEvent halfSecond(500);
    game->onEvent(&halfSecond);
    for (const auto& g : groups)
    {
        const SoundGroupSettings& settings = sounds->getGroupSettings(g.group);
        EXPECT_EQ(settings.limit, g.limit) << g.group;
        // Policy 1 and a 1000 ms fade-out are expected for all four groups alike. Only the limit,
        // the fade-in and the volume differ between them.
        EXPECT_EQ(settings.policy, 1) << g.group;
        EXPECT_EQ(settings.fadeIn, g.fadeIn) << g.group;
        EXPECT_EQ(settings.fadeOut, 1000) << g.group;
        EXPECT_FLOAT_EQ(sounds->getGroupVolume(g.group), g.volume) << g.group;
    }

    // Listeners: the replay recorder, the game object, the content manager, two schedulers, the
    // main scene manager and the first scene's own scheduler.
    EXPECT_EQ(application->getListenerCount(), listenersBefore + 7);
    EXPECT_TRUE(application->isListening(GReplayRecorder::getInstance()));
    EXPECT_TRUE(application->isListening(game));
    EXPECT_TRUE(application->isListening(game->getContentManager()));
    EXPECT_TRUE(application->isListening(game->getScheduler()));
    EXPECT_TRUE(application->isListening(game->getOverlayScheduler()));
    EXPECT_TRUE(application->isListening(game->getSceneManager()));
    // The overlay scene manager is not registered as a listener, unlike the main one. It is placed
    // at depth -4000 instead.
    EXPECT_FALSE(application->isListening(game->getOverlaySceneManager()));
    EXPECT_TRUE(game->getSceneManager()->getSortByDepth());
    EXPECT_FLOAT_EQ(game->getOverlaySceneManager()->getPosition().z, -4000.0f);

    // The first active scene is the one named Logos. The single logo with a time of 900 comes from
    // the Logos.xml written above.
    SceneNode* first = game->getSceneManager()->getActiveScene();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), NameId("Logos"));
    EXPECT_EQ(game->getGlobalConfig()->workerStandTime, 1234);
    ASSERT_EQ(game->getLogosConfig()->getLogos().getSize(), 1u);
    EXPECT_EQ(game->getLogosConfig()->getLogos()[0].time, 900);

    // 1280 x 1024 is close enough to 4:3 to be stretched.
    EXPECT_FLOAT_EQ(game->getSceneManager()->getScale().x, 1.25f);
    // The x scale is 1280 / 1024 = 1.25 and the y scale is 1024 / 768 ≈ 1.333. Because the two
    // differ, the picture is stretched rather than kept in proportion.
    EXPECT_FLOAT_EQ(game->getSceneManager()->getScale().y, 1024.0f / 768.0f);
    EXPECT_NE(text.find("Stretched"), std::string::npos);

    // Every run is recorded, beside a copy of the profile file as it was at the start.
    EXPECT_TRUE(GReplayRecorder::getInstance()->isRecording());
    const std::string recording = toUtf8(game->getRecordingPath());
    EXPECT_TRUE(std::filesystem::exists(recording)) << recording;
    // rfind with a start position of 0 only matches at the very beginning, so this is a
    // starts-with check on the folder path.
    EXPECT_EQ(recording.rfind(stage.folder.path + "/Farrowdale_Replay/", 0), 0u) << recording;

    // The game object's end takes back every registration it made and ends the recording.
    game->drop();
    stage.game = nullptr;
    EXPECT_FALSE(GReplayRecorder::getInstance()->isActive());
    EXPECT_EQ(GGameApplication::getInstance(), nullptr);
    EXPECT_EQ(application->getListenerCount(), listenersBefore);
    // Once the game is gone, the application holds a single reference again.
    EXPECT_EQ(application->getRefCount(), 1);
}

TEST(GameApplicationTest, VideoDriverSettingChoosesTheFirstDriverTried)
{
    // Each pair is a stored setting and the driver tried first. The values 0, 4 and -1 all lead to
    // 2, while 1 and 3 are used as they are.
    const std::pair<s32, u32> cases[] = {{0, 2}, {4, 2}, {-1, 2}, {1, 1}, {3, 3}};
    for (auto [setting, first] : cases)
    {
        GameStage stage;
        storeVideoDriverSetting(stage, setting);
        // With nothing set to fail, the first driver starts. The front of tried is therefore
        // exactly the choice the setting made.
        stage.application->failing.clear();
        ASSERT_TRUE(stage.start()) << setting;
        ASSERT_FALSE(stage.application->tried.empty());
        EXPECT_EQ(stage.application->tried.front(), first) << setting;
    }
}

TEST(GameApplicationTest, ABuildWithoutDirect3DStartsOnOpenGLAtOnce)
{
    // With both Direct3D types absent, setting 2 and the unknown 7 log the same line about
    // Direct3D 9, while setting 1 names Direct3D 8.
    const std::pair<s32, const char*> cases[] = {{2, "INF: DIRECT3D9 driver is not part of this build"},
                                                 {1, "INF: DIRECT3D8 driver is not part of this build"},
                                                 {7, "INF: DIRECT3D9 driver is not part of this build"}};
    for (auto [setting, line] : cases)
    {
        GameStage stage;
        storeVideoDriverSetting(stage, setting);
        // Types 1 and 2 are marked as not built, so OpenGL (3) is the only driver tried. Nothing
        // is logged as "Could not create".
        stage.application->absent = {1, 2};
        CLogCapture log;
        ASSERT_TRUE(stage.start()) << setting;
        EXPECT_EQ(stage.application->tried, (std::vector<u32>{3})) << setting;
        const std::string text = log.getText();
        EXPECT_NE(text.find(line), std::string::npos) << text;
        EXPECT_EQ(text.find("Could not create DIRECT3D"), std::string::npos) << text;
        EXPECT_EQ(text.find("Could not create OpenGL"), std::string::npos) << text;
        // The fallback to OpenGL leaves the stored setting as it was, even the unknown 7.
        EXPECT_EQ(stage.application->getProfileStore()->getCommonProfile()->getInt(SettingKey::VideoDriver),
                  setting);
    }
    // OpenGL failing too: the start fails after that one try; a build with Direct3D 9 alone
    // skips the absent Direct3D 8.
    {
        GameStage stage;
        stage.application->absent = {1, 2};
        stage.application->failing = {3};
        EXPECT_FALSE(stage.start());
        EXPECT_EQ(stage.application->tried, (std::vector<u32>{3}));
    }
    {
        GameStage stage;
        // Only Direct3D 8 is absent here. Direct3D 9 is still tried and fails under the stage's
        // default failing list, Direct3D 8 is skipped without a try, and OpenGL then starts.
        stage.application->absent = {1};
        EXPECT_TRUE(stage.start());
        EXPECT_EQ(stage.application->tried, (std::vector<u32>{2, 3}));
    }
}

TEST(GameApplicationTest, NoDriverOfAnyTypeOrNoFirstSceneFailsTheStart)
{
    {
        GameStage stage;
        // All three types are tried in the usual order 2, 1, 3 before start() gives up.
        stage.application->failing = {1, 2, 3};
        EXPECT_FALSE(stage.start());
        EXPECT_EQ(stage.application->tried, (std::vector<u32>{2, 1, 3}));
    }
    {
        GameStage stage;
        // Removing the first scene's file makes start() fail even though a driver is available.
        std::filesystem::remove(stage.folder.path + "/assets/scenes/LogosScene.qscn");
        EXPECT_FALSE(stage.start());
    }
}

TEST(GameApplicationTest, SmallDesktopsRunOnlyInFullScreen)
{
    struct Case
    {
        s32 desktopHeight;
        bool fullScreen;
    } cases[] = {{850, true}, {851, false}};
    for (const Case& c : cases)
    {
        GameStage stage;
        stage.application->setDesktop(1600, c.desktopHeight);
        storePlayer(stage, "Ann", {{SettingKey::FullScreen, false}});
        CLogCapture log;
        ASSERT_TRUE(stage.start());
        EXPECT_EQ(stage.game->getParams().fullScreen, c.fullScreen) << c.desktopHeight;
        EXPECT_EQ(log.getText().find("run only in fullscreen mode") != std::string::npos, c.fullScreen);
        // The common profile's FullScreen stays true in both cases. The player's false was written
        // to the player's own profile, not to the common one.
        EXPECT_EQ(stage.application->getProfileStore()->getCommonProfile()->getBool(SettingKey::FullScreen),
                  true);
        // The selected player's name is known to the texts.
        EXPECT_TRUE(CServiceRegistry::getInstance()->getDictionary()->lookup("user_name") == u"Ann");
    }
}

TEST(GameApplicationTest, WideGameSizeOnlyOnDesktopsWiderThan1248)
{
    // A width of 1248 keeps the 1024 game width, and any wider desktop gives 1228. The screen
    // width always equals the game width.
    const std::pair<s32, s32> cases[] = {{1248, 1024}, {1249, 1228}, {1920, 1228}};
    for (auto [desktopWidth, gameWidth] : cases)
    {
        GameStage stage;
        stage.application->setDesktop(desktopWidth, 1050);
        storePlayer(stage, "Bo", {{SettingKey::FullScreen, false}});
        ASSERT_TRUE(stage.start());
        EXPECT_EQ(stage.game->getGameSize().width, gameWidth) << desktopWidth;
        EXPECT_EQ(stage.application->getVideoDriver()->getScreenSize().width, gameWidth);
    }
    GameStage narrow;
    narrow.application->setDesktop(1920, 1080);
    // With AutoWideMode switched off, even a 1920-wide desktop keeps the 1024 game width.
    storePlayer(narrow, "Cy", {{SettingKey::FullScreen, false}, {SettingKey::AutoWideMode, false}});
    ASSERT_TRUE(narrow.start());
    EXPECT_EQ(narrow.game->getGameSize().width, 1024);
}

TEST(GameApplicationTest, RenderDrawsTheScenesThenTheBarsInBlack)
{
    GameStage stage;
    stage.application->setDesktop(1920, 1080);
    ASSERT_TRUE(stage.start());
    FrameDriver* driver = stage.application->lastDriver;
    stage.game->setClearColor(Color(0xFF336699u));
    RefPtr<CRenderEvent> render(new CRenderEvent());
    // Handling a render event returns false, and the frame is still drawn once.
    EXPECT_FALSE(stage.game->onEvent(render.get()));
    EXPECT_EQ(driver->frames, 1u);
    EXPECT_EQ(driver->clearColor.color, 0xFF336699u);
    // The two rectangles are the black bars to the left and the right of the game area. The second
    // bar mirrors the first against the right edge.
    ASSERT_EQ(driver->rectangles.size(), 2u);
    // 16:9 full HD: bars of 97 pixels outside the centred 16:10 area.
    EXPECT_EQ(driver->rectangles[0].color.color, 0xFF000000u);
    EXPECT_EQ(driver->rectangles[0].rect, (Recti(0, 0, 97, 1080)));
    EXPECT_EQ(driver->rectangles[1].rect, (Recti(1920 - 97, 0, 1920, 1080)));
}

TEST(GameApplicationTest, ContentCacheIsTrimmedAfterMoreThanFiveSecondsOfUpdates)
{
    GameStage stage;
    ASSERT_TRUE(stage.start());
    CContentManager* contents = stage.game->getContentManager();
    CContentObject* loaded = contents->load(ContentType::SceneNode, StringW(u"scenes/LogosScene.qscn"), false);
    ASSERT_NE(loaded, nullptr);
    // The test drops its reference right after the load, and the cache still counts the one scene
    // entry.
    loaded->drop();
    ASSERT_EQ(contents->getCachedCount(ContentType::SceneNode), 1u);
    RefPtr<CUpdateEvent> update(new CUpdateEvent(2500));
    stage.game->onEvent(update.get());
    // Two updates of 2500 ms add up to exactly 5000. The trim needs more than that, so the entry
    // stays.
    stage.game->onEvent(update.get()); // exactly 5000: not yet
    EXPECT_EQ(contents->getCachedCount(ContentType::SceneNode), 1u);
    RefPtr<CUpdateEvent> step(new CUpdateEvent(1));
    // One more millisecond brings the total to 5001, which is past the limit, so the cached scene
    // is trimmed.
    stage.game->onEvent(step.get());
    EXPECT_EQ(contents->getCachedCount(ContentType::SceneNode), 0u);
}

TEST(GameApplicationTest, RetainedObjectsLiveAsLongAsTheGameObject)
{
    GameStage stage;
    ASSERT_TRUE(stage.start());
    RefPtr<CPropertySet> kept(new CPropertySet());
    stage.game->retainObject(kept.get());
    // Retaining null adds nothing, so the count below is the test's reference plus the game's
    // single one.
    stage.game->retainObject(nullptr);
    EXPECT_EQ(kept->getRefCount(), 2);
    stage.game->drop();
    stage.game = nullptr;
    // Ending the game releases its reference, leaving only the test's.
    EXPECT_EQ(kept->getRefCount(), 1);
}
