// The play screen's reactions while the level runs: counters and the goals page's figures after a
// level change, the income states of the upper panel, the end-of-level banner, the workers page
// after training, and the pause menu when the window loses the focus.
#include "tests/game/gameplay/GamePlayTestSupport.h"

#include "engine/app/Application.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeState.h"
#include "game/nodes/ProgressBarWithSignNode.h"
#include "game/shell/InGameMenuScene.h"
#include "game/world/LevelEvents.h"

#include <gtest/gtest.h>

namespace
{
// Game events with no payload.
template <s32 Id> class PlainGameEvent : public CEventOf<Id, 4096>
{
public:
    PlainGameEvent() : CEventOf<Id, 4096>(EVENT_CATEGORY_GAME) {}
};

struct ShownLevel
{
    ShownLevel()
    {
        copyKitFiles(play.stage, {"scenes/InGameMenuScene.qscn"});
        scene = play.loadKitScene();
        started = scene && scene->startLevel(StringW(u"levels/test/"), play.level.get()) &&
                  play.stage.game->getSceneManager()->replaceScenes(scene.get());
        runGameFor(play.stage, 200);
    }
    std::string text(BaseNode* under, const char* name)
    {
        const TextNode* node = nodeCast<TextNode>(under->findChild(NameId(name), 1));
        if (!node)
            return "(none)";
        std::string narrow;
        for (const wchar* c = node->getText().c_str(); *c; ++c)
            narrow += char(*c);
        return narrow;
    }
    static bool inState(const BaseNode* node, const char* state)
    {
        return node && node->getCurrentState() && node->getCurrentState()->getName() == NameId(state);
    }
    bool offer(CEvent* event)
    {
        const bool handled = scene->onEvent(event);
        event->drop();
        return handled;
    }

    PlayStage play;
    RefPtr<GGamePlayScene> scene;
    bool started = false;
};
} // namespace

TEST(PanelTextsTest, ALevelChangeRefreshesTheCountersAndTheGoalsPage)
{
    ShownLevel shown;
    ASSERT_TRUE(shown.started);
    GGameLevelScene* level = shown.play.level.get();
    for (const char* resource : {"Gold", "Materials", "Stone", "Crystal", "Food"})
        level->addResource(NameId(resource), -level->getResourceAmount(NameId(resource)));
    level->addResource(NameId("Gold"), 1234567);
    level->addResource(NameId("Materials"), 1500);
    level->addResource(NameId("Food"), 7);
    level->addExtraGuests(12);
    ASSERT_TRUE(shown.offer(new GLevelChangedEvent()));
    BaseNode* panel = shown.scene->getUpperPanel();
    EXPECT_EQ(shown.text(panel, "GoldAmountText"), "1,234,567");
    EXPECT_EQ(shown.text(panel, "MaterialsAmountText"), "1,500");
    EXPECT_EQ(shown.text(panel, "FoodAmountText"), "7");
    EXPECT_EQ(shown.text(panel, "StoneAmountText"), "0");
    EXPECT_EQ(shown.text(panel, "GuestsText"), "Guests: " + std::to_string(level->getResourceAmount(NameId("Guests"))));

    // The goals page shows at the first arrival: its figures follow.
    ASSERT_EQ(shown.scene->getActionsTabScene()->getActiveTabIndex(), 3);
    BaseNode* goals = shown.scene->getTab(4);
    EXPECT_EQ(shown.text(goals, "LevelNumberText"), std::to_string(level->getLevelNumber()));
    EXPECT_EQ(shown.text(goals, "GuestsText"), "Guests: " + std::to_string(level->getResourceAmount(NameId("Guests"))));
    EXPECT_EQ(shown.text(goals, "IncomeText").rfind("Income: ", 0), 0u);
    EXPECT_EQ(shown.text(goals, "PossibleGuestsText").rfind("Possible guests: ", 0), 0u);
    // The stock changes queued their events to the play screen: delivered before it goes.
    runGameFor(shown.play.stage, 40);
}

TEST(PanelTextsTest, IncomeStatesBannerAndWorkersPage)
{
    ShownLevel shown;
    ASSERT_TRUE(shown.started);
    BaseNode* panel = shown.scene->getUpperPanel();
    Map<NameId, s32> added;
    added[NameId("Gold")] = 50;
    added[NameId("Food")] = 0;
    added[NameId("Stone")] = -3;
    EXPECT_TRUE(shown.offer(new GResourcesAddedEvent(added)));
    EXPECT_TRUE(ShownLevel::inState(panel->findChild(NameId("GoldAmountText"), 1), "GoldIncome"));
    EXPECT_FALSE(ShownLevel::inState(panel->findChild(NameId("FoodAmountText"), 1), "FoodIncome"));
    EXPECT_FALSE(ShownLevel::inState(panel->findChild(NameId("StoneAmountText"), 1), "StoneIncome"));

    // All stages done: the banner says so.
    RefPtr<CEvent> finalStage(new PlainGameEvent<4106>());
    EXPECT_TRUE(shown.scene->onEvent(finalStage.get()));
    EXPECT_TRUE(ShownLevel::inState(shown.scene->getGameMenu()->findChild(NameId("StageBanner"), 1), "LvlPreEnd"));

    // Workers trained: the list comes back, the progress bar goes.
    shown.scene->getWorkersProgressBar()->setVisible(true);
    shown.scene->getWorkersList()->setVisible(false);
    RefPtr<CEvent> trained(new PlainGameEvent<4113>());
    EXPECT_TRUE(shown.scene->onEvent(trained.get()));
    EXPECT_FALSE(shown.scene->getWorkersProgressBar()->isVisible());
    EXPECT_TRUE(shown.scene->getWorkersList()->isVisible());
}

namespace
{
struct RenderCounter : CEventListener
{
    int count = 0;
    RenderCounter() { setEventMask(EVENT_CATEGORY_SYSTEM); }
    bool onEvent(CEvent* event) override
    {
        if (eventCast<CRenderEvent>(event))
            ++count;
        return false;
    }
};
} // namespace

TEST(PanelTextsTest, LosingTheFocusOpensTheMenuOnlyOnceTheLevelRuns)
{
    ShownLevel shown;
    ASSERT_TRUE(shown.started);
    SceneManager* main = shown.play.stage.game->getSceneManager();
    RefPtr<CEvent> lost(new CWindowActivateEvent(false));
    // Still waiting for the first click: no menu.
    ASSERT_FALSE(shown.scene->isLevelStarted());
    EXPECT_FALSE(shown.scene->onEvent(lost.get()));
    runGameFor(shown.play.stage, 100);
    EXPECT_EQ(main->getActiveScene(), shown.scene.get());

    pressControl(shown.scene.get(), shown.scene->getStartLevelButton());
    runGameFor(shown.play.stage, 100);
    ASSERT_TRUE(shown.scene->isLevelStarted());
    RefPtr<CEvent> active(new CWindowActivateEvent(true));
    shown.scene->onEvent(active.get());
    runGameFor(shown.play.stage, 100);
    EXPECT_EQ(main->getActiveScene(), shown.scene.get());
    // The loss draws one frame at once, before any update: the game object, which draws, sees
    // the render event once.
    RefPtr<RenderCounter> frames(new RenderCounter());
    GGameApplication* game = shown.play.stage.game;
    game->addPreHandler(frames.get());
    shown.scene->onEvent(lost.get());
    game->removePreHandler(frames.get());
    EXPECT_EQ(frames->count, 1);
    runGameFor(shown.play.stage, 400);
    EXPECT_TRUE(nodeCast<GInGameMenuScene>(main->getActiveScene()));
}
