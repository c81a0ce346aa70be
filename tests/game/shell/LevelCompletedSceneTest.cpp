// The results screen on the kit's scene file: the checkpoints at the groups' shares of the bonus
// (negative bonuses and a zero sum included), one reveal per update, the rank, the speed-up on a
// click, a configured time of 0, and where OK leads after each level.
#include "tests/game/support/SceneTestSupport.h"

#include "engine/content/Profile.h"
#include "engine/content/ProfileStore.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/SoundNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "game/nodes/ProgressBarWithCheckpointsNode.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/GameHooks.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/LevelCompletedScene.h"

#include <cmath>

namespace
{
// These globals are what the installed reader functions hand to the scene. Each ResultsStage
// constructor overwrites them, so only the most recently built stage's data is seen.
GLevelOutcome testOutcome;
Array<s32> testBonuses;

// Fills only levelNumber and groupResults of the caller's outcome and reports success. Any other
// fields of outcome stay as the caller left them.
bool readTestOutcome(BaseNode*, GLevelOutcome& outcome)
{
    outcome.levelNumber = testOutcome.levelNumber;
    outcome.groupResults = testOutcome.groupResults;
    return true;
}

// Returns the global bonus list by value, so the scene sees whatever the last ResultsStage stored.
Array<s32> readTestBonuses()
{
    return testBonuses;
}

// Appends the brace-list values in order, so an empty list yields an empty Array.
template <class T> Array<T> arrayOf(std::initializer_list<T> values)
{
    Array<T> result;
    for (T value : values)
        result.append(value);
    return result;
}

struct ResultsStage
{
    ResultsStage(std::initializer_list<bool> results, std::initializer_list<s32> bonuses)
    {
        // The scene file names its root and progress bar by these class names, so they are
        // registered before the stage starts and the scene is loaded.
        registerClass<GLevelCompletedScene>(u"GLevelCompletedScene");
        registerClass<GProgressBarWithCheckpointsNode>(u"GProgressBarWithCheckpointsNode");
        copyKitFiles(stage, {"scenes/LevelCompletedScene.qscn", "strings/Dictionary.xml"});
        started = stage.start();
        setupTitleAndDictionary();
        // The 7000 ms fill time underlies the timings in the tests: with four equal bonuses the
        // first checkpoint falls at 0.25 * 7000 = 1750 ms.
        if (started)
            stage.game->getGlobalConfig()->levelCompletedProgressBarTime = 7000;
        // Adds and selects one profile so getSelectedPlayer has a player whose level settings the
        // OK test can set.
        CProfileStore* store = stage.application->getProfileStore();
        store->addProfile(StringW(u"Ann"));
        store->selectProfile(0);
        testOutcome.levelNumber = 3;
        testOutcome.groupResults = arrayOf<bool>(results);
        testBonuses = arrayOf<s32>(bonuses);
        // From here on the scene reads the fake outcome and bonuses. The destructor puts both
        // readers back to null so later tests don't inherit them.
        setLevelOutcomeReader(&readTestOutcome);
        setObjectiveGroupBonusesReader(&readTestBonuses);
        // level is handed to the results screen through setLevelScene. below becomes the current
        // gameplay scene, and show pushes the results screen onto it.
        level.reset(new KindOfScene<GAME_TYPE_GAME_LEVEL_SCENE>(ContentRef(), nullptr, nullptr));
        below.reset(new KindOfScene<GAME_TYPE_GAME_PLAY_SCENE>(ContentRef(), nullptr, nullptr));
        stage.game->getSceneManager()->replaceScenes(below.get());
        runGameFor(stage, 100);
    }
    ~ResultsStage()
    {
        setLevelOutcomeReader(nullptr);
        setObjectiveGroupBonusesReader(nullptr);
    }

    // Loads the results scene file and keeps it only if its root casts to GLevelCompletedScene;
    // otherwise it returns null, which the tests assert against. The scene gets the level scene
    // before being pushed over below.
    GLevelCompletedScene* show()
    {
        RefPtr<BaseNode> root(loadSceneNode(stage.game->getContentManager(),
                                            StringW(u"scenes/LevelCompletedScene.qscn"), false));
        scene = RefPtr<GLevelCompletedScene>::shared(nodeCast<GLevelCompletedScene>(root.get()));
        if (!scene)
            return nullptr;
        scene->setLevelScene(level.get());
        below->pushScene(scene.get(), true);
        return scene.get();
    }
    // Dereferences scene, so it is only usable after a successful show.
    template <class T> T* part(const char* name) { return nodeCast<T>(scene->findChild(NameId(name))); }
    // Returns an empty NameId when no state is current. Tests compare the result with the rank
    // states "Star" and "Fail".
    NameId sceneState() { return scene->getCurrentState() ? scene->getCurrentState()->getName() : NameId(); }

    GameStage stage;
    bool started = false;
    RefPtr<GBaseSceneNode> level, below;
    RefPtr<GLevelCompletedScene> scene;
};
} // namespace

TEST(LevelCompletedSceneTest, SharesComeFromTheBonusesWithNegativesAndAZeroSumMended)
{
    struct Case
    {
        std::vector<s32> bonuses;
        std::vector<f32> shares;
    } cases[] = {
        {{5, 5, 5, 5}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {{1, 3}, {0.25f, 0.75f}},
        {{-5, 5}, {0.0f, 1.0f}},
        {{0, 0}, {0.5f, 0.5f}},
        {{-3, -1, -2}, {1.0f / 3, 1.0f / 3, 1.0f / 3}},
        {{2147483647, 2147483647}, {0.5f, 0.5f}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        Array<s32> bonuses;
        for (s32 b : c.bonuses)
            bonuses.append(b);
        const Array<f32> shares = GLevelCompletedScene::checkpointShares(bonuses);
        ASSERT_EQ(shares.getSize(), c.shares.size());
        for (u32 i = 0; i < shares.getSize(); ++i)
        {
            // A zero or overflowing sum must not leak NaN or infinity into the shares.
            EXPECT_TRUE(std::isfinite(shares[i]));
            EXPECT_NEAR(shares[i], c.shares[i], 1e-6f);
        }
    }
}

TEST(LevelCompletedSceneTest, CheckpointsAreRevealedOnePerUpdateThenTheRankShows)
{
    ResultsStage r({true, false, true, true}, {10, 10, 10, 10});
    ASSERT_TRUE(r.started);
    GLevelCompletedScene* scene = r.show();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(r.part<TextNode>("TitleText")->getText(), StringW(u"Level 3 complete"));
    // The counter starts at none of the four groups passed, and OK stays disabled until the reveal
    // finishes.
    EXPECT_EQ(r.part<TextNode>("Nomber")->getText(), StringW(u"Stages passed: 0/4"));
    ButtonNode* ok = r.part<ButtonNode>("OkButton");
    EXPECT_FALSE(ok->isEnabled());
    // Checkpoints are cumulative bar positions (0.25, 0.5, 0.75, 1.0). Each reveal removes the
    // front one, so the size is the number still to come.
    ASSERT_EQ(scene->getCheckpoints().getSize(), 4u);
    EXPECT_FLOAT_EQ(scene->getCheckpoints()[0], 0.25f);
    EXPECT_FLOAT_EQ(scene->getCheckpoints()[3], 1.0f);
    auto* bar = r.part<GProgressBarWithCheckpointsNode>("TimeProgressBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getCheckpointCount(), 4u);

    // 7000 ms to fill: the first checkpoint at 1750 ms.
    scene->update(1749);
    EXPECT_EQ(scene->getCheckpoints().getSize(), 4u);
    // 1749 + 1 = 1750 ms reaches the first checkpoint. groupResults[0] is true, so the counter
    // shows 1/4.
    scene->update(1);
    EXPECT_EQ(scene->getCheckpoints().getSize(), 3u);
    EXPECT_EQ(r.part<TextNode>("Nomber")->getText(), StringW(u"Stages passed: 1/4"));
    EXPECT_TRUE(bar->isCheckpointDone(0));
    // Far past every checkpoint: still one per update.
    scene->update(10000);
    EXPECT_EQ(scene->getCheckpoints().getSize(), 2u);
    // The second group failed, so the passed count stays at 1 after its checkpoint is revealed.
    EXPECT_EQ(scene->getPassedShown(), 1);
    // Even a 0 ms update reveals one more checkpoint. The third and fourth groups passed, giving
    // 3.
    scene->update(0);
    scene->update(0);
    EXPECT_TRUE(scene->getCheckpoints().isEmpty());
    EXPECT_EQ(scene->getPassedShown(), 3);
    // Three of four passed earns the Star state, and OK is enabled once nothing is left to reveal.
    EXPECT_EQ(r.sceneState(), NameId("Star"));
    EXPECT_TRUE(ok->isEnabled());
}

// Star needs at least half of the groups passed, rounded up. With 2 of 4 the need is 2, so Star.
// With 1 of 3 the need is 2, so Fail. With 2 of 3, Star.
TEST(LevelCompletedSceneTest, RankNeedsHalfOfTheStagesRoundedUp)
{
    struct Case
    {
        std::initializer_list<bool> results;
        std::initializer_list<s32> bonuses;
        const char* rank;
    } cases[] = {
        {{true, true, false, false}, {1, 1, 1, 1}, "Star"},
        {{true, false, false}, {1, 1, 1}, "Fail"},
        {{true, true, false}, {1, 1, 1}, "Star"},
        // More checkpoints than results: the extra ones advance without marking.
        {{true}, {1, 1, 1}, "Fail"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rank);
        ResultsStage r(c.results, c.bonuses);
        ASSERT_TRUE(r.started);
        GLevelCompletedScene* scene = r.show();
        ASSERT_NE(scene, nullptr);
        // Only one checkpoint is revealed per update, so ten long updates are more than any case
        // needs.
        for (int i = 0; i < 10; ++i)
            scene->update(7000);
        EXPECT_TRUE(scene->getCheckpoints().isEmpty());
        EXPECT_EQ(r.sceneState(), NameId(c.rank));
    }
}

TEST(LevelCompletedSceneTest, AClickSpeedsUpAndATimeOfZeroOrNoGroupsRevealAtOnce)
{
    ResultsStage r({true, true}, {1, 1});
    ASSERT_TRUE(r.started);
    GLevelCompletedScene* scene = r.show();
    ASSERT_NE(scene, nullptr);
    BaseNode* panel = scene->findChild(NameId("Panel"));
    ASSERT_NE(panel, nullptr);
    // The press on the panel returns false, yet sets the speed to 20 and enables OK at once.
    EXPECT_FALSE(pressControl(scene, panel));
    EXPECT_EQ(scene->getSpeed(), 20);
    EXPECT_TRUE(r.part<ButtonNode>("OkButton")->isEnabled());
    // 175 ms * 20 = 3500 ms, which is 0.5 * 7000 and the first of the two checkpoints, leaving
    // one.
    scene->update(175); // 3500 ms at twenty times the speed
    EXPECT_EQ(scene->getCheckpoints().getSize(), 1u);

    ResultsStage instant({true}, {1});
    ASSERT_TRUE(instant.started);
    // The fill time is changed after construction but before show, so the shown scene gets a
    // duration of 0.
    instant.stage.game->getGlobalConfig()->levelCompletedProgressBarTime = 0;
    GLevelCompletedScene* quick = instant.show();
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->getDuration(), 0);
    quick->update(0);
    EXPECT_TRUE(quick->getCheckpoints().isEmpty());

    // A level without objective groups: nothing to reveal, OK at once.
    ResultsStage none({}, {});
    ASSERT_TRUE(none.started);
    ASSERT_NE(none.show(), nullptr);
    EXPECT_TRUE(none.part<ButtonNode>("OkButton")->isEnabled());
}

TEST(LevelCompletedSceneTest, OkLeadsToTheMapOrAfterTheLastLevelToTheCredits)
{
    struct Case
    {
        s32 levelIndex, maxUnlocked;
        s32 mode;
        bool credits;
    } cases[] = {{45, 44, 0, true}, {44, 44, 0, true}, {12, 20, 1, false}, {13, 12, 1, false}};
    static std::vector<s32> modes;
    // The static vector is reachable from the captureless lambda, which records each loading mode
    // requested. The hook is cleared after the loop.
    GBaseSceneNode::setLoadingSceneSetup([](SceneNode*, s32 mode, const StringW&, bool) { modes.push_back(mode); });
    registerClass<KindOfScene<GAME_TYPE_INTRO_SCENE>>(u"TestIntroScene");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.levelIndex);
        ResultsStage r({true}, {1});
        ASSERT_TRUE(r.started);
        r.stage.folder.write("assets/scenes/IntroScene.qscn", sceneFile("TestIntroScene", "Loading"));
        CProfile* player = getSelectedPlayer();
        player->setInt(SettingKey::LevelIndex, c.levelIndex);
        player->setInt(SettingKey::MaxUnlockedLevelIndex, c.maxUnlocked);
        GLevelCompletedScene* scene = r.show();
        ASSERT_NE(scene, nullptr);
        // Cleared after show, so only the transition caused by the key counts.
        modes.clear();
        // Enter leaves even while the reveal runs and OK is disabled.
        EXPECT_TRUE(keyUp(scene, 13));
        ASSERT_EQ(modes.size(), 1u);
        EXPECT_EQ(modes[0], c.mode);
        // Credits are flagged when levelIndex is at least 44 (45/44 and 44/44) and the mode is 0.
        // Levels 12 and 13 give mode 1 without credits, whatever maxUnlocked is.
        EXPECT_EQ(player->getBool(SettingKey::ShowFinalCredits), c.credits);
    }
    GBaseSceneNode::setLoadingSceneSetup(nullptr);
}

TEST(LevelCompletedSceneTest, TheScreenHasItsMusicAfterTheFanfareAndCelebratesAWin)
{
    ResultsStage r({true}, {10});
    ASSERT_TRUE(r.started);
    r.stage.game->getGlobalConfig()->levelCompletedProgressBarTime = 4000;
    GLevelCompletedScene* scene = r.show();
    ASSERT_NE(scene, nullptr);
    auto* music = r.part<SoundNode>("Music");
    ASSERT_NE(music, nullptr);
    // The music node names the results cue but must not play during the first 1500 ms.
    EXPECT_EQ(music->getSoundCueName(), NameId("ResultsMusic"));
    // The level's fanfare plays first; then the screen's own music.
    runGameFor(r.stage, 1500);
    EXPECT_FALSE(music->getPlay());
    runGameFor(r.stage, 1500);
    EXPECT_TRUE(music->getPlay());
    // The won level's star, and the stars flying from it.
    runGameFor(r.stage, 2000);
    // After 5000 ms in total, past the 4000 ms fill of the single passed group, the rank is Star.
    EXPECT_EQ(r.sceneState(), NameId("Star"));
    // Each sparks node's first child must also be in the Star state.
    for (const char* burst : {"ResultSparks1", "ResultSparks2", "ResultSparks3"})
    {
        BaseNode* sparks = scene->findChild(NameId(burst));
        ASSERT_NE(sparks, nullptr) << burst;
        ASSERT_FALSE(sparks->getChildren().isEmpty()) << burst;
        const CNodeState* state = sparks->getChildren()[0]->getCurrentState();
        ASSERT_NE(state, nullptr) << burst;
        EXPECT_EQ(state->getName(), NameId("Star")) << burst;
    }
}
