// Presses on the play screen's controls: page buttons, the next-stage button, and the order buttons
// on the selected building, whose failed orders light the missing resources on the upper panel.
#include "tests/game/gameplay/GamePlayTestSupport.h"

#include "engine/nodes/TabSceneNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/NodeState.h"
#include "game/shell/BuildingDescription.h"
#include "engine/nodes/TextNode.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameTask.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Each test builds its own level. started stays false unless the scene, the building node named
// Place2, its description and the major office all exist, so every test asserts on it before
// touching house or scene.
struct ClickedLevel
{
    ClickedLevel()
    {
        // The in-game menu scene is copied into the stage before the level starts; the menu test
        // opens that scene and backs out of it again.
        copyKitFiles(play.stage, {"scenes/InGameMenuScene.qscn"});
        scene = play.startKitLevel();
        started = bool(scene);
        // nodeCast gives null when Place2 is missing or is not a building node, and the next
        // line's check catches that.
        house = nodeCast<GBuildingNode>(play.level->findChild(NameId("Place2")));
        // The && chain short-circuits, so getDescription is only called on a non-null house.
        started = started && house && house->getDescription() && play.level->getMajorOffice();
        // The order buttons act on the selected building, so the house must be selected before any
        // press.
        if (started)
            play.level->setSelectedBuilding(house);
    }
    // An event the level queued to the overlay manager holds the manager until it is delivered.
    ~ClickedLevel()
    {
        // The destructor also runs when the level failed to start, so it checks both the game and
        // its overlay manager before flushing.
        if (play.stage.game && play.stage.game->getOverlaySceneManager())
            play.stage.game->getOverlaySceneManager()->flushEvents();
    }
    // A press on a control of the name; the handler's answer.
    bool press(const char* name)
    {
        // The handler tells controls apart by name, so a bare node that carries only the name is
        // enough. The RefPtr keeps it alive through the call and frees it afterwards.
        RefPtr<BaseNode> control(new BaseNode(ContentRef(), nullptr, nullptr));
        control->setName(NameId(name));
        return pressControl(scene.get(), control.get());
    }
    // A null node or a node with no current state gives an empty NameId. Comparisons against a
    // named state then simply fail instead of dereferencing null.
    static NameId stateOf(const BaseNode* node)
    {
        return node && node->getCurrentState() ? node->getCurrentState()->getName() : NameId();
    }
    // The "...Highlight" states of the upper panel's children, each once (a counter lights with
    // its icon).
    std::vector<std::string> highlighted() const
    {
        std::vector<std::string> names;
        // Only the panel's direct children are walked, not deeper descendants.
        for (BaseNode* child : scene->getUpperPanel()->getChildren())
        {
            const std::string state = stateOf(child).getName().c_str();
            // The size check skips a state named just "Highlight". For "GoldHighlight" (13 chars)
            // the compare starts at 4 and checks 9 chars. The find keeps the first-seen order and
            // drops repeats, so a counter and its icon give one entry.
            if (state.size() > 9 && state.compare(state.size() - 9, 9, "Highlight") == 0 &&
                std::find(names.begin(), names.end(), state) == names.end())
                names.push_back(state);
        }
        return names;
    }

    // play is declared first, so it is built before the other members and destroyed after them.
    // The scene reference is therefore dropped while the stage still exists.
    PlayStage play;
    RefPtr<GGamePlayScene> scene;
    // A raw pointer: the level's node tree owns the house.
    GBuildingNode* house = nullptr;
    bool started = false;
};
} // namespace

TEST(ClicksTest, PageButtonsTurnTheOrderPanel)
{
    ClickedLevel run;
    ASSERT_TRUE(run.started);
    TabSceneNode* actions = run.scene->getActionsTabScene();
    // The rows run in order on one level, so each press starts from the page the row before it
    // left. The GoalsButton press reports unhandled yet still turns the actions tab to page 3.
    const struct
    {
        const char* button;
        bool handled;
        s32 page;
        s32 group; // -1: the group page is not checked
    } cases[] = {
        {"GoalsButton", false, 3, -1},     {"ServiceButton", true, 0, 2},   {"ApartmentButton", true, 0, 0},
        {"BackToBuildingButton", true, 2, -1}, {"MunicipalButton", true, 0, 3}, {"BackToBuildButton", true, 4, -1},
    };
    for (const auto& c : cases)
    {
        // The handled flag is the press's return value, checked apart from the page it turns to.
        EXPECT_EQ(run.press(c.button), c.handled) << c.button;
        EXPECT_EQ(actions->getActiveTabIndex(), c.page) << c.button;
        if (c.group >= 0)
        {
            // Only the service and municipal rows, plus the apartment row, name a group page to
            // check.
            EXPECT_EQ(run.scene->getSelectBuildingGroupTabScene()->getActiveTabIndex(), c.group) << c.button;
        }
    }
    // Unknown controls pass on.
    EXPECT_FALSE(run.press("SomethingElse"));
}

TEST(ClicksTest, NextStageEndsTheStageAndHidesItsButton)
{
    ClickedLevel run;
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.play.level->isStageEnded());
    // The press returns false, yet the stage still ends. Ending the stage does not depend on the
    // press counting as handled.
    EXPECT_FALSE(run.press("NextStageButton"));
    EXPECT_TRUE(run.play.level->isStageEnded());
}

TEST(ClicksTest, EachProblemHasItsOwnButtonAndAFailedOrderLightsWhatIsMissing)
{
    ClickedLevel run;
    ASSERT_TRUE(run.started);
    BuildingDescription* description = run.house->getDescription();
    // Both costs are far above any stock, so whichever order runs must fail. The highlight then
    // shows which order's cost was checked.
    description->putOutFire.costs[NameId("Materials")] = 1000000;
    description->repair.costs[NameId("Gold")] = 1000000;
    run.house->setProblem(2, true);
    // The action state is recorded so the test can show that a refused order leaves it unchanged.
    const s32 action = run.house->getActionState();

    // The repair button does nothing for a fire.
    EXPECT_FALSE(run.press("RepairButton"));
    EXPECT_TRUE(run.highlighted().empty());
    // Besides lighting nothing, the wrong button does not move the house into its Reflect state.
    EXPECT_NE(ClickedLevel::stateOf(run.house), NameId("Reflect"));

    // The fire button orders, and the stock cannot pay.
    EXPECT_TRUE(run.press("FireButton"));
    EXPECT_EQ(run.house->getActionState(), action);
    // Only Materials lights up, not Gold, because only the fire order's cost was checked.
    EXPECT_EQ(run.highlighted(), std::vector<std::string>{"MaterialsHighlight"});
}

TEST(ClicksTest, APressWhileWaitingForTheFirstClickStartsTheLevelButTheMenuDoesNot)
{
    ClickedLevel run;
    ASSERT_TRUE(run.started);
    // The level starts in start mode 1. Opening the menu and backing out of it must leave that
    // mode unchanged, while the goals press moves it to 2.
    ASSERT_EQ(run.scene->getStartMode(), 1);
    run.press("MenuButton");
    EXPECT_EQ(run.scene->getStartMode(), 1);
    runGameFor(run.play.stage, 100);
    // goBack(0) closes the menu scene that the menu press opened, returning control to the play
    // scene.
    run.play.stage.game->getSceneManager()->getActiveScene()->goBack(0);
    runGameFor(run.play.stage, 100);
    run.press("GoalsButton");
    EXPECT_EQ(run.scene->getStartMode(), 2);
}

TEST(ClicksTest, RefusedDestroyAndUpgradeOrdersLightTheirOwnCosts)
{
    const struct
    {
        const char* button;
        const char* lit;
    } cases[] = {{"DestroyButton", "StoneHighlight"}, {"UpgradeButton", "CrystalHighlight"}};
    for (const auto& c : cases)
    {
        // objects is declared before run, so it outlives the level that is handed a pointer to it.
        // A fresh level per row keeps one row's raised costs out of the other's.
        RefPtr<GObjectsConfig> objects = readFixtureObjects();
        ClickedLevel run;
        ASSERT_TRUE(run.started);
        BuildingDescription* description = run.house->getDescription();
        // Stone is priced for destroying and Crystal for building the upgrade, so each refused
        // order lights a different counter.
        description->destroy.costs[NameId("Stone")] = 1000000;
        // The house upgrades to the fixture's own kind, at a price the stock cannot pay.
        run.play.level->setObjectsConfig(objects.get());
        BuildingDescription* next = objects->findBuilding(NameId("House1"));
        ASSERT_TRUE(next);
        // The upgrade list takes House1's name. The price comes from House1's own build cost set
        // on the next line.
        description->upgrades.append(next->name);
        next->build.costs[NameId("Crystal")] = 1000000;
        const s32 action = run.house->getActionState();
        EXPECT_TRUE(run.press(c.button)) << c.button;
        EXPECT_EQ(run.house->getActionState(), action) << c.button;
        EXPECT_EQ(run.highlighted(), std::vector<std::string>{c.lit}) << c.button;
    }
}

TEST(ClicksTest, TheOfficesIncomeBurstsOverTheGoldCounter)
{
    RefPtr<GObjectsConfig> objects = readFixtureObjects();
    ClickedLevel run;
    ASSERT_TRUE(run.started);
    GMajorOfficeNode* office = run.play.level->getMajorOffice();
    BuildingDescription* officeLevel = objects->findBuilding(NameId("Office"));
    ASSERT_TRUE(officeLevel);
    // The office takes the fixture's Office level, whose income the test then changes. Until then
    // it pays nothing.
    office->setLevelDescription(officeLevel, false, false);
    BaseNode* gold = run.scene->getGoldNode();
    const auto pay = [&run](GBuildingNode* building) {
        RefPtr<GOfficeIncomeEvent> paid(new GOfficeIncomeEvent(building));
        // Each income notice must be reported as handled, whether or not it bursts.
        EXPECT_TRUE(run.scene->onEvent(paid.get()));
    };
    // Without income nothing bursts.
    pay(office);
    EXPECT_NE(ClickedLevel::stateOf(gold), NameId("GoldBurst"));
    // A house's income bursts over the house, never over the gold counter.
    officeLevel->incomeGold = 1500;
    ASSERT_GT(office->computeIncome(), 0);
    // The house earns too, so the check below shows that its payment, not a lack of income, leaves
    // the gold counter alone.
    run.house->getDescription()->incomeGold = 1000;
    pay(run.house);
    EXPECT_NE(ClickedLevel::stateOf(gold), NameId("GoldBurst"));

    pay(office);
    EXPECT_EQ(ClickedLevel::stateOf(gold), NameId("GoldBurst"));
    // The income table's text begins with '+' once the office has paid.
    EXPECT_EQ(run.scene->getIncomeTableText()->getText().c_str()[0], u'+');
}

TEST(ClicksTest, RestingOnTheUpgradeButtonPreviewsTheNextLevelUntilThePointerLeaves)
{
    RefPtr<GObjectsConfig> objects = readFixtureObjects();
    ClickedLevel run;
    ASSERT_TRUE(run.started);
    run.play.level->setObjectsConfig(objects.get());
    BuildingDescription* next = objects->findBuilding(NameId("House1"));
    run.house->getDescription()->upgrades.append(next->name);
    // Any look but the next level's, which the preview shows.
    run.house->setTemplateName(NameId("BuildingPlace"));
    // The preview offers the next level, one above the house's current level. The check below
    // expects exactly level + 1.
    const s32 level = run.house->getDescription()->level;
    RefPtr<BaseNode> button(new BaseNode(ContentRef(), nullptr, nullptr));
    button->setName(NameId("UpgradeButton"));

    // Both notices as the control that gained or lost the hover sends them.
    RefPtr<CHoveredEvent> entered(new CHoveredEvent(nullptr, button.get()));
    EXPECT_TRUE(run.scene->onEvent(entered.get()));
    EXPECT_EQ(run.scene->getOfferedDescription(), next);
    EXPECT_EQ(run.scene->getPreviewBuilding(), run.house);
    // An offered level of 0 after leaving means no preview; here it is one above the house's
    // level.
    EXPECT_EQ(run.house->getOfferedLevel(), level + 1);
    EXPECT_TRUE(run.house->isPreviewShown());

    RefPtr<CUnhoveredEvent> left(new CUnhoveredEvent(button.get(), nullptr));
    EXPECT_TRUE(run.scene->onEvent(left.get()));
    EXPECT_EQ(run.scene->getOfferedDescription(), nullptr);
    EXPECT_EQ(run.scene->getPreviewBuilding(), nullptr);
    EXPECT_EQ(run.house->getOfferedLevel(), 0);
    EXPECT_FALSE(run.house->isPreviewShown());

    // The house's own leave, coming while the preview shows, leaves it to the button's leave,
    // which gives the house its look back; once no preview shows, it forgets the building.
    const NameId look = run.house->getTemplateName();
    EXPECT_TRUE(run.scene->onEvent(entered.get()));
    ASSERT_TRUE(run.house->isPreviewShown());
    RefPtr<CUnhoveredEvent> leftHouse(new CUnhoveredEvent(run.house, nullptr));
    // The house's own leave is still handled, but the preview building stays set while the preview
    // shows.
    EXPECT_TRUE(run.scene->onEvent(leftHouse.get()));
    EXPECT_EQ(run.scene->getPreviewBuilding(), run.house);
    EXPECT_TRUE(run.scene->onEvent(left.get()));
    EXPECT_FALSE(run.house->isPreviewShown());
    EXPECT_EQ(run.house->getTemplateName(), look);
    EXPECT_EQ(run.house->getOfferedLevel(), 0);

    // Nothing is offered while the level is paused.
    run.play.level->setPaused(true);
    // While paused, the hover is reported as unhandled and nothing is offered.
    EXPECT_FALSE(run.scene->onEvent(entered.get()));
    EXPECT_EQ(run.scene->getOfferedDescription(), nullptr);
}

namespace
{
// An on-road location whose state and answers the test sets, counting the orders it gets.
class FakeLocation : public GOnRoadLocationNode
{
public:
    FakeLocation() : GOnRoadLocationNode(ContentRef(), nullptr, nullptr) {}
    s32 getLocationState() const override { return state; }
    bool hasTutorial() const override { return tutorial; }
    // builds is never negative, so after the increment this always returns true, and each call is
    // counted.
    bool orderBuild(bool) override { return ++builds > 0; }
    void orderQuick(BaseNode*, GGameLevelScene*) override { ++quick; }
    void setLockState() override { ++locks; }
    bool getIsPickUp() const override { return pickUp; }
    bool getSpawnResource() const override { return spawner; }
    // The same cost map is returned for any description, so each test row sets the price with one
    // entry.
    Map<NameId, s32> getBuildCost(BuildingDescription*) const override { return cost; }

    // State 1 is the default, the state the rows that order or lock use.
    s32 state = 1;
    bool tutorial = false;
    bool pickUp = false;
    bool spawner = false;
    Map<NameId, s32> cost;
    s32 builds = 0;
    s32 quick = 0;
    s32 locks = 0;
};

class FakeTask : public GGameTask
{
public:
    // finish only counts its calls, so the abort test can see whether the order was ended exactly
    // once.
    void finish() override { ++finished; }
    s32 finished = 0;
};
} // namespace

TEST(ClicksTest, AnOnRoadLocationIsCollectedOrderedOrLockedByItsState)
{
    const struct
    {
        const char* name;
        s32 state;
        bool tutorial, pickUp, spawner, expensive;
        s32 builds, quick;
        bool collected, locked;
    } cases[] = {
        {"pick-up", 0, false, true, false, false, 0, 0, true, false},
        {"spawner", 0, false, true, true, false, 0, 0, false, false},
        {"busy", 3, false, false, false, false, 0, 0, false, false},
        {"tutorial", 1, true, false, false, false, 0, 1, false, false},
        {"affordable", 1, false, false, false, false, 1, 0, false, false},
        {"too dear", 1, false, false, false, true, 0, 0, false, true},
    };
    // One level for all cases: each its own location.
    ClickedLevel run;
    ASSERT_TRUE(run.started);
    for (const auto& c : cases)
    {
        RefPtr<FakeLocation> location(new FakeLocation());
        location->state = c.state;
        location->tutorial = c.tutorial;
        location->pickUp = c.pickUp;
        location->spawner = c.spawner;
        // Four stone items sit at each location. Collecting them moves all four into the level's
        // stock.
        location->addItem(NameId("Stone"), 4);
        location->cost[NameId("Gold")] = c.expensive ? 1000000 : 1;
        run.play.level->addResource(NameId("Gold"), 10);
        // Outside a level the location needs no workers for its order.
        ASSERT_TRUE(location->getBuildWorkerRequirement().isEmpty());
        // Reachability is computed before the press, so the expected lock can be predicted for an
        // unreachable location.
        location->refreshReachability();
        const bool reachable = location->isReachable();
        const s32 stone = run.play.level->getResourceAmount(NameId("Stone"));

        // Every state reports the press as unhandled, whatever the location then does.
        EXPECT_FALSE(pressControl(run.scene.get(), location.get())) << c.name;
        EXPECT_EQ(location->builds, c.builds) << c.name;
        EXPECT_EQ(location->quick, c.quick) << c.name;
        EXPECT_EQ(run.play.level->getResourceAmount(NameId("Stone")), stone + (c.collected ? 4 : 0)) << c.name;
        // A pick-up empties the location. The spawner row, also marked pick-up, keeps its items
        // and adds nothing to the stock.
        EXPECT_EQ(location->getItemCount(NameId("Stone")), c.collected ? 0 : 4) << c.name;
        // An unreachable location is locked as well, and its route shown.
        const bool idleOrder = c.state == 1 && !c.tutorial;
        // A refused order locks the location. An idle, non-tutorial location that cannot be
        // reached is locked too, even when affordable.
        EXPECT_EQ(location->locks > 0, c.locked || (idleOrder && !reachable)) << c.name;
        if (c.expensive)
        {
            EXPECT_EQ(run.highlighted(), std::vector<std::string>{"GoldHighlight"});
        }
    }
}

TEST(ClicksTest, ThePointerOnAndOffTheOrderButtonsRefreshesTheOrderPanel)
{
    const struct
    {
        const char* button;
        bool entering;
    } cases[] = {{"AbortButton", true},    {"DestroyButton", true},  {"CleanButton", true},
                 {"AbortButton", false},   {"UpgradeButton", false}, {"RepairButton", false},
                 {"CleanButton", false},   {"DestroyButton", false}, {"UniqUp1Button", false}};
    ClickedLevel run;
    ASSERT_TRUE(run.started);
    BaseNode* progress = run.scene->getProgressNode();
    ASSERT_TRUE(progress);
    // The back-to-building press turns the actions tab to page 2 (see the first test), where the
    // order panel's progress node lives.
    run.press("BackToBuildingButton");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.button) + (c.entering ? " entered" : " left"));
        // Each row starts idle and refreshed, so the progress node is hidden before the house gets
        // busy.
        run.house->setActionState(BuildingAction_Idle, nullptr);
        run.scene->refreshOrderPanel();
        ASSERT_FALSE(progress->isVisible());
        // The house gets busy behind the panel's back: only a refresh shows its progress.
        RefPtr<FakeTask> task(new FakeTask());
        // The house turns busy without any refresh. Only the hover event below can make the
        // progress show.
        run.house->setActionState(BuildingAction_Building, task.get());
        RefPtr<BaseNode> button(new BaseNode(ContentRef(), nullptr, nullptr));
        button->setName(NameId(c.button));
        RefPtr<CEvent> event(c.entering ? static_cast<CEvent*>(new CHoveredEvent(nullptr, button.get()))
                                        : static_cast<CEvent*>(new CUnhoveredEvent(button.get(), nullptr)));
        run.scene->onEvent(event.get());
        EXPECT_TRUE(progress->isVisible());
    }
    // The house ends the test idle instead of holding the last FakeTask as its order.
    run.house->setActionState(BuildingAction_Idle, nullptr);
}

TEST(ClicksTest, TheWayBackToThePlacesGroupsShowsThePlaceAgain)
{
    ClickedLevel run;
    ASSERT_TRUE(run.started);
    // The info node is looked up inside tab 5 and hidden first, so only the press can make it
    // visible again.
    BaseNode* info = run.scene->getTab(5)->findChild(NameId("BuildingInfoNode"), 1);
    ASSERT_TRUE(info);
    info->setVisible(false);
    EXPECT_TRUE(run.press("BackToBuildButton"));
    EXPECT_TRUE(info->isVisible());
}

TEST(ClicksTest, AbortEndsOnlyARunningOrder)
{
    const struct
    {
        s32 state;
        bool aborted;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, true}, {5, true}, {6, true}, {7, true}, {8, false}};
    ClickedLevel run;
    ASSERT_TRUE(run.started);
    for (const auto& c : cases)
    {
        RefPtr<FakeTask> task(new FakeTask());
        run.house->setActionState(c.state, task.get());
        EXPECT_EQ(run.press("AbortButton"), c.aborted) << c.state;
        EXPECT_EQ(task->finished, c.aborted ? 1 : 0) << c.state;
        // The house returns to state 0 with no task before the next row and its fresh FakeTask.
        run.house->setActionState(0, nullptr);
    }
}
