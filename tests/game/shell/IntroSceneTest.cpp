// The loading scene: its step lists run one per tick with their weights on the bar, the lists each
// mode picks, the level paths from the player, and the way a level that cannot be shown ends on
// the map instead of on the loading screen.
#include "tests/game/support/SceneTestSupport.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/ProfileStore.h"
#include "engine/content/TextDictionary.h"
#include "engine/nodes/MessageBoxNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/IntroScene.h"
#include "tests/support/ImageTestFixtures.h"

#include <cmath>

namespace
{
// Runs GIntroScene, the loading scene, inside an IntroStage that registers it along with test
// scene classes, writes the intro, menu and map scene files, and clears the level hooks. A test
// calls begin() and then navigateViaLoading with a mode number. The mode picks a step list, and
// the scene performs one step per tick, widening its Progress node by each step's share of the
// 705-wide bar. runSteps records the width after every step, and expectWidths compares it with the
// running sum of the weights. The level tests replace the level hooks to watch or refuse the start
// of a level.
std::string introSceneFile()
{
    return "<?xml version=\"1.0\"?>\n<SceneNode Type=\"GIntroScene\"><Properties><string Name=\"Name\" "
           "Value=\"Loading\"/></Properties>"
           "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Scene\"/></Properties>"
           "<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"Bg\"/></Properties></SceneNode>"
           "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"ProgressBg\"/>"
           "<vector3d Name=\"Bounds\" Value=\"705;10;0\"/></Properties></SceneNode>"
           "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Progress\"/>"
           "<vector3d Name=\"Bounds\" Value=\"0;10;0\"/></Properties></SceneNode>"
           "</SceneNode></SceneNode>\n";
}

// The stage with the loading scene's class and file, a first game scene, and the scene files the
// steps push.
class IntroStage : public GameStage
{
public:
    IntroStage()
    {
        CNodeFactory* factory = CServiceRegistry::getInstance()->getNodeFactory();
        factory->registerNodeClass(StringW(u"GIntroScene"), &createNodeOf<GIntroScene>);
        factory->registerNodeClass(StringW(u"TestLevelScene"), &createNodeOf<KindOfScene<GAME_TYPE_GAME_LEVEL_SCENE>>);
        factory->registerNodeClass(StringW(u"TestGamePlayScene"), &createNodeOf<KindOfScene<GAME_TYPE_GAME_PLAY_SCENE>>);
        factory->registerNodeClass(StringW(u"TestVideoScene"), &createNodeOf<KindOfScene<GAME_TYPE_VIDEO_SCENE>>);
        // The loading-scene setup is installed for the life of the stage, and the destructor
        // removes it again.
        GBaseSceneNode::setLoadingSceneSetup(&setupLoadingScene);
        // Empty hooks here stop hooks left by an earlier test from reaching this stage.
        GIntroScene::setLevelHooks(GIntroScene::LevelHooks());
        folder.write("assets/scenes/IntroScene.qscn", introSceneFile());
        folder.write("assets/scenes/MainMenuScene.qscn", sceneFile("SceneNode", "Menu"));
        folder.write("assets/scenes/MapNewScene.qscn", sceneFile("SceneNode", "Map"));
    }
    ~IntroStage() { GBaseSceneNode::setLoadingSceneSetup(nullptr); }

    // Starts the game and shows a first scene from which navigation starts.
    void begin()
    {
        ASSERT_TRUE(start());
        // A plain GBaseSceneNode becomes the only scene, so every test has a source from which to
        // call navigateViaLoading.
        first = RefPtr<GBaseSceneNode>(new GBaseSceneNode(ContentRef(), nullptr, nullptr));
        game->getSceneManager()->replaceScenes(first.get());
        runGameFor(*this, 100);
    }

    GIntroScene* loading() const
    {
        // The newest: replaced ones stay listed until their deletion.
        const Array<BaseNode*>& scenes = game->getSceneManager()->getChildren();
        for (u32 i = scenes.getSize(); i > 0; --i)
            if (scenes[i - 1]->isKindOf(GAME_TYPE_INTRO_SCENE))
                return static_cast<GIntroScene*>(scenes[i - 1]);
        return nullptr;
    }
    NameId activeName() const
    {
        SceneNode* active = game->getSceneManager()->getActiveScene();
        // Gives an empty NameId when no scene is active.
        return active ? active->getName() : NameId();
    }
    f32 barWidth() const
    {
        // Dereferences loading() unchecked, so an intro scene must be listed when this is called.
        return loading()->findChild(NameId("Progress"), -1)->getBounds().x;
    }
    // The bar's widths, each time it changed, until the loading scene has no step left.
    std::vector<f32> runSteps()
    {
        std::vector<f32> widths;
        // Held: a step may replace the chain the scene belongs to.
        RefPtr<GIntroScene> scene = RefPtr<GIntroScene>::shared(loading());
        // A tick runs the game for 20, and a width is recorded only on ticks that moved the step
        // index. The 200-tick cap ends a stuck list instead of hanging the test.
        for (u32 tick = 0; tick < 200 && scene->getStepIndex() < scene->getStepCount(); ++tick)
        {
            const u32 before = scene->getStepIndex();
            runGameFor(*this, 20);
            if (scene->getStepIndex() != before)
                widths.push_back(scene->findChild(NameId("Progress"), -1)->getBounds().x);
        }
        return widths;
    }

    RefPtr<GBaseSceneNode> first;
};

// For weights w1..wn out of total T, the i-th width must be 705 × (w1 + … + wi) / T. For example,
// 27, 13, 42 and 623 out of 705 give 27, 40, 82 and 705.
void expectWidths(const std::vector<f32>& widths, std::initializer_list<f32> weights, f32 total)
{
    ASSERT_EQ(widths.size(), weights.size());
    f32 done = 0.0f;
    u32 i = 0;
    for (f32 weight : weights)
    {
        done += weight;
        EXPECT_NEAR(widths[i++], 705.0f * done / total, 1e-3f);
    }
}
} // namespace

// Mode 1 picks ListC. Its weights total exactly the 705 of the bar, so each width equals the sum
// of the weights so far: 27, 13, 42 and 623. The bar starts at 0, and after the list the Map scene
// becomes active.
TEST(IntroSceneTest, TheMapListGrowsTheBarByItsWeightsOneStepPerTick)
{
    IntroStage stage;
    stage.begin();
    ASSERT_TRUE(stage.first->navigateViaLoading(1, StringW(), false));
    GIntroScene* loading = stage.loading();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getStepList(), GIntroScene::ListC);
    EXPECT_FLOAT_EQ(loading->getWeightTotal(), 705.0f);
    EXPECT_FLOAT_EQ(stage.barWidth(), 0.0f);
    const u32 framesBefore = stage.application->lastDriver->frames;

    const std::vector<f32> widths = stage.runSteps();
    // 27, 40, 82 and 705 of 705.
    ASSERT_EQ(widths.size(), 4u);
    EXPECT_NEAR(widths[0], 27.0f, 1e-3f);
    EXPECT_NEAR(widths[1], 40.0f, 1e-3f);
    EXPECT_NEAR(widths[2], 82.0f, 1e-3f);
    EXPECT_NEAR(widths[3], 705.0f, 1e-3f);
    // A frame is drawn with every step, beyond the main loop's own.
    EXPECT_GE(stage.application->lastDriver->frames - framesBefore, 4u + 4u);
    runGameFor(stage, 200);
    EXPECT_EQ(stage.activeName(), NameId("Map"));
}

TEST(IntroSceneTest, TheFirstMenuLoadOfTheRunTakesTheLongList)
{
    IntroStage stage;
    stage.begin();
    // Marks the next mode-0 load as the first of the run. It takes ListA, five steps weighing 616,
    // 3, 29, 40 and 147 out of 835, and the mode-0 load after it takes ListB.
    GIntroScene::setFirstMainMenuLoad(true);
    ASSERT_TRUE(stage.first->navigateViaLoading(0, StringW(), false));
    EXPECT_EQ(stage.loading()->getStepList(), GIntroScene::ListA);
    expectWidths(stage.runSteps(), {616, 3, 29, 40, 147}, 835);
    runGameFor(stage, 200);
    EXPECT_EQ(stage.activeName(), NameId("Menu"));

    // The second time: three steps.
    auto* menu = static_cast<GBaseSceneNode*>(stage.game->getSceneManager()->getActiveScene());
    ASSERT_TRUE(menu->navigateViaLoading(0, StringW(), false));
    EXPECT_EQ(stage.loading()->getStepList(), GIntroScene::ListB);
    expectWidths(stage.runSteps(), {160, 47, 130}, 337);

    // Mode 3 loads the named scene above the current one; a mode past 3 has no steps.
    runGameFor(stage, 200);
    menu = static_cast<GBaseSceneNode*>(stage.game->getSceneManager()->getActiveScene());
    // Credits.qscn is written only now, just before mode 3 loads it by path.
    stage.folder.write("assets/scenes/Credits.qscn", sceneFile("SceneNode", "Credits"));
    ASSERT_TRUE(menu->navigateViaLoading(3, StringW(u"scenes/Credits.qscn"), true));
    EXPECT_EQ(stage.loading()->getStepList(), GIntroScene::ListF);
    expectWidths(stage.runSteps(), {30, 30}, 60);
    runGameFor(stage, 200);
    EXPECT_EQ(stage.activeName(), NameId("Credits"));
    // With mode 7 the step count is 0, and even after a run of 500 the Loading scene is still
    // active.
    ASSERT_TRUE(menu->navigateViaLoading(7, StringW(), false));
    EXPECT_EQ(stage.loading()->getStepCount(), 0u);
    runGameFor(stage, 500);
    EXPECT_EQ(stage.activeName(), NameId("Loading"));
}

// A one-name background list for level 0 is read from GlobalConfig.xml. Three loads in a row each
// show that picture from scenes/Loading/, and each load starts from the loading scene of the one
// before.
TEST(IntroSceneTest, ABackgroundListOfOneNameAlwaysShowsThatPicture)
{
    IntroStage stage;
    const Bytes picture = flatJpeg(8, 8, 200, 40, 40);
    stage.folder.write("assets/scenes/Loading/Pic.jpg", std::string(picture.begin(), picture.end()));
    stage.folder.write("assets/levels/common/GlobalConfig.xml",
                       "<GlobalConfig><IntroSceneBackgrounds><Setting Level=\"0\" Name=\"Pic.jpg\"/>"
                       "</IntroSceneBackgrounds></GlobalConfig>");
    stage.begin();
    for (int run = 0; run < 3; ++run)
    {
        ASSERT_TRUE(stage.first->navigateViaLoading(7, StringW(), false));
        auto* background = nodeCast<SpriteNode>(stage.loading()->getBackground());
        ASSERT_NE(background, nullptr);
        ASSERT_NE(background->getAtlasTexture(), nullptr);
        EXPECT_EQ(background->getAtlasTexture()->getSource().getPath(), StringW(u"scenes/Loading/Pic.jpg"));
        runGameFor(stage, 100);
        // The next navigation starts from this loading scene, and first holds a reference to it.
        stage.first = RefPtr<GBaseSceneNode>::shared(stage.loading());
    }
}

// LevelIndex 4 leads to level5 in every path, one above the index. The environment atlas path is
// atlases/ plus the name text of level 5's setting. Mode 2 picks ListD and turns on running while
// the window is inactive.
TEST(IntroSceneTest, LevelPathsComeFromThePlayersLevelIndex)
{
    IntroStage stage;
    stage.begin();
    CProfileStore* store = stage.application->getProfileStore();
    ASSERT_TRUE(store->addProfile(StringW(u"Ann")));
    ASSERT_TRUE(store->selectProfile(0));
    store->getSelectedProfile()->setInt(SettingKey::LevelIndex, 4);
    ASSERT_TRUE(stage.first->navigateViaLoading(2, StringW(), false));
    GIntroScene* loading = stage.loading();
    EXPECT_EQ(loading->getLevelFolder(), StringW(u"levels/level5/"));
    EXPECT_EQ(loading->getLevelSoundPackPath(), StringW(u"sounds/SoundPackLevel5.xml"));
    EXPECT_EQ(loading->getLevelTemplatesPath(), StringW(u"levels/level5/Templates.qscn"));
    const StringW environment = stage.game->getGlobalConfig()->getLevelSettingNameText(5);
    EXPECT_EQ(loading->getEnvironmentAtlasPath(), StringW(u"atlases/") + environment + u".xml");
    EXPECT_EQ(loading->getStepList(), GIntroScene::ListD);
    EXPECT_TRUE(stage.application->getRunWhileInactive());
}

namespace
{
// Globals, so that the captureless hook lambdas can record their calls and read the result they
// return.
std::vector<std::string> hookCalls;
bool startResult = true;
} // namespace

// Each case breaks one input of a level start: a missing, wrong-class or cut level file, a missing
// or wrong-class GamePlayScene, a refused startLevel hook, or missing, empty, cut or wrong-class
// templates. Each case checks that the expected error is logged, that the cut-file error appears
// only in the cut cases, and that the game ends on Map.
TEST(IntroSceneTest, ALevelThatCannotBeShownEndsOnTheMap)
{
    const std::string level = sceneFile("TestLevelScene", "Level");
    const std::string templates = sceneFile("TemplateCollectionNode", "Templates");
    // Cut inside the root's properties, so that the root and its class are read.
    const std::string cutLevel = level.substr(0, level.find("</Properties>") + 5);
    const std::string cutTemplates = templates.substr(0, templates.find("</Properties>") + 5);
    // A marker compared by value: for it no templates file is written at all, whereas an empty
    // string writes an empty file.
    const std::string missing = "(no file)";
    struct Case
    {
        std::string levelFile;    // levels/level1/Level.qscn, or none when empty
        const char* gamePlayType; // class of scenes/GamePlayScene.qscn, or null
        bool starts;
        const char* logged;
        // The default member initializer gives the cases with four values a valid templates file.
        std::string templatesFile = sceneFile("TemplateCollectionNode", "Templates");
    };
    const Case cases[] = {
        {"", "TestGamePlayScene", true, "ERR: Unable to load level scene: levels/level1/Level.qscn"},
        {sceneFile("SceneNode", "Level"), "TestGamePlayScene", true,
         "ERR: Unable to load level scene: levels/level1/Level.qscn"},
        {cutLevel, "TestGamePlayScene", true, "ERR: Unable to load level scene: levels/level1/Level.qscn"},
        {level, nullptr, true, "ERR: Unable to load GamePlayScene.qscn"},
        {level, "SceneNode", true, "ERR: Unable to identify GamePlayScene.qscn"},
        {level, "TestGamePlayScene", false, "ERR: Unable to start level: levels/level1/"},
        // Without its templates a level has nothing to show on its places.
        {level, "TestGamePlayScene", true, "ERR: Unable to load level templates: levels/level1/Templates.qscn", missing},
        {level, "TestGamePlayScene", true, "ERR: Unable to load level templates: levels/level1/Templates.qscn", ""},
        {level, "TestGamePlayScene", true, "ERR: Unable to load level templates: levels/level1/Templates.qscn",
         cutTemplates},
        {level, "TestGamePlayScene", true, "ERR: Unable to load level templates: levels/level1/Templates.qscn",
         sceneFile("SceneNode", "Templates")},
    };
    for (const Case& c : cases)
    {
        IntroStage stage;
        if (c.templatesFile != missing)
            stage.folder.write("assets/levels/level1/Templates.qscn", c.templatesFile);
        if (!c.levelFile.empty())
            stage.folder.write("assets/levels/level1/Level.qscn", c.levelFile);
        if (c.gamePlayType)
            stage.folder.write("assets/scenes/GamePlayScene.qscn", sceneFile(c.gamePlayType, "GamePlay"));
        stage.begin();
        CProfileStore* store = stage.application->getProfileStore();
        store->addProfile(StringW(u"Ann"));
        store->selectProfile(0);
        store->getSelectedProfile()->setBool(SettingKey::PlayFirstLevel, false);
        // LevelIndex 0 is level1, the folder where the case files are written.
        store->getSelectedProfile()->setInt(SettingKey::LevelIndex, 0);
        // The hook reads startResult at call time, so it is set before the steps run.
        startResult = c.starts;
        GIntroScene::LevelHooks hooks;
        hooks.startLevel = [](SceneNode*, const StringW&, SceneNode*) { return startResult; };
        GIntroScene::setLevelHooks(hooks);
        CLogCapture log;
        ASSERT_TRUE(stage.first->navigateViaLoading(2, StringW(), false));
        // The first runSteps ends the failed level's loading list; the map then comes through its
        // own loading scene.
        stage.runSteps();
        // The map's own loading scene runs its list to the end.
        runGameFor(stage, 200);
        stage.runSteps();
        runGameFor(stage, 200);
        EXPECT_TRUE(log.contains(c.logged)) << c.logged << "\n" << log.getText();
        const bool cut = c.levelFile == cutLevel || c.templatesFile == cutTemplates;
        EXPECT_EQ(log.contains("ERR: Scene file is cut short: "), cut) << c.logged << "\n" << log.getText();
        EXPECT_EQ(stage.activeName(), NameId("Map")) << c.logged;
    }
}

// Level index 2 is level3, which has no files, so the missing templates are logged. A message box
// naming Level 3 then opens above the loading scene, with a visible cursor. Answering with the
// first button leads, after one more loading run, to Map.
TEST(IntroSceneTest, ALevelThatCannotBeLoadedIsToldInABoxBeforeTheMapComesBack)
{
    IntroStage stage;
    // The kit's message boxes and texts; level 3 is not in the content.
    copyKitFiles(stage, {"scenes/TemplateCollection.qscn", "strings/Dictionary.xml"});
    stage.begin();
    setupTitleAndDictionary();
    CProfileStore* store = stage.application->getProfileStore();
    store->addProfile(StringW(u"Ann"));
    store->selectProfile(0);
    store->getSelectedProfile()->setBool(SettingKey::PlayFirstLevel, false);
    store->getSelectedProfile()->setInt(SettingKey::LevelIndex, 2);
    CLogCapture log;
    ASSERT_TRUE(stage.first->navigateViaLoading(2, StringW(), false));
    // Held so that getSceneBelow and boxClosed can still be checked against it after the loading
    // chain changes.
    RefPtr<GIntroScene> loading = RefPtr<GIntroScene>::shared(stage.loading());
    stage.runSteps();
    runGameFor(stage, 400);
    EXPECT_TRUE(log.contains("ERR: Unable to load level templates: levels/level3/Templates.qscn")) << log.getText();

    // The loading screen stays under the box, which names the level, until the player answers.
    auto* box = nodeCast<MessageBoxNode>(stage.game->getSceneManager()->getActiveScene());
    ASSERT_NE(box, nullptr) << stage.activeName().getName().c_str();
    ASSERT_NE(box->getBodyText(), nullptr);
    // The wide body text is narrowed through String so that it can be searched for the level name.
    const std::string body(String(box->getBodyText()->getText().c_str()).c_str());
    EXPECT_NE(body.find("Level 3"), std::string::npos) << body;
    EXPECT_EQ(box->getSceneBelow(), loading.get());
    ASSERT_NE(stage.game->getCursor(), nullptr);
    EXPECT_TRUE(stage.game->getCursor()->isVisible());

    EXPECT_TRUE(boxClosed(loading.get(), 0));
    runGameFor(stage, 200);
    stage.runSteps();
    runGameFor(stage, 200);
    EXPECT_EQ(stage.activeName(), NameId("Map"));
}

// Mode 2 with LevelIndex 0 runs thirteen steps weighing 1554 in all. The hooks record, in this
// order, selectClip1 on the video scene, setVideoBeforeStart(true), and startLevel with the
// game-play scene, the level folder and the level scene.
TEST(IntroSceneTest, AFirstLevelStartsUnderItsVideoAndAReturnRunsTheShortList)
{
    IntroStage stage;
    stage.folder.write("assets/levels/level1/Level.qscn", sceneFile("TestLevelScene", "Level"));
    stage.folder.write("assets/scenes/GamePlayScene.qscn", sceneFile("TestGamePlayScene", "GamePlay"));
    stage.folder.write("assets/scenes/VideoScene.qscn", sceneFile("TestVideoScene", "Video"));
    stage.folder.write("assets/levels/level1/Templates.qscn", sceneFile("TemplateCollectionNode", "Templates"));
    stage.begin();
    CProfileStore* store = stage.application->getProfileStore();
    store->addProfile(StringW(u"Ann"));
    store->selectProfile(0);
    store->getSelectedProfile()->setInt(SettingKey::LevelIndex, 0);
    hookCalls.clear();
    GIntroScene::LevelHooks hooks;
    hooks.startLevel = [](SceneNode* gamePlay, const StringW& folder, SceneNode* level)
    {
        hookCalls.push_back(std::string("start ") + gamePlay->getName().getName().c_str() + " " +
                            String(folder.c_str()).c_str() + " " + level->getName().getName().c_str());
        return true;
    };
    hooks.setVideoBeforeStart = [](SceneNode*, bool value) { hookCalls.push_back(value ? "video first" : "no video"); };
    hooks.selectClip1 = [](SceneNode* video) { hookCalls.push_back(std::string("clip1 ") + video->getName().getName().c_str()); };
    GIntroScene::setLevelHooks(hooks);

    ASSERT_TRUE(stage.first->navigateViaLoading(2, StringW(), false));
    GIntroScene* loading = stage.loading();
    expectWidths(stage.runSteps(), {90, 42, 8, 21, 81, 5, 18, 405, 238, 241, 47, 5, 353}, 1554);
    runGameFor(stage, 200);
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"clip1 Video", "video first", "start GamePlay levels/level1/ Level"}));
    // The chain: loading, game-play, video on top.
    SceneNode* video = stage.game->getSceneManager()->getActiveScene();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->getName(), NameId("Video"));
    ASSERT_NE(video->getSceneBelow(), nullptr);
    EXPECT_EQ(video->getSceneBelow()->getName(), NameId("GamePlay"));
    EXPECT_EQ(video->getSceneBelow()->getSceneBelow(), loading);
    // The level load had turned on running while inactive; once the level has started, it is off
    // again.
    EXPECT_FALSE(stage.application->getRunWhileInactive());

    // Back down to the loading scene: only the short list runs, and the level starts again.
    ASSERT_TRUE(video->goBack(1));
    // ListE has four steps weighing 381, 45, 111 and 113 out of 650, and only startLevel is called
    // again, without the clip or video hooks.
    EXPECT_EQ(loading->getStepList(), GIntroScene::ListE);
    hookCalls.clear();
    expectWidths(stage.runSteps(), {381, 45, 111, 113}, 650);
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"start GamePlay levels/level1/ Level"}));
}
