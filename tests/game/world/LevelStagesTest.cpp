// The level fed the objectives' stage and group events, and the cleaned and destroyed buildings'
// drops: the stage's stock replaces the old, late groups in heroic mode fail, a finished stage
// forgets its history, and a pulled-down house leaves its share of materials on the road.
#include "engine/scene/NodeState.h"
#include "game/shell/BuildingDescription.h"
#include "game/world/BuildingEvents.h"
#include "game/world/ObjectiveEvents.h"
#include "tests/game/world/BuildingTestSupport.h"
#include "tests/game/world/OfficeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Holds the new event in a RefPtr only for the call, so each event made with new is released after
// the level handles it; the handler's result is ignored.
template <typename T> void feed(GGameLevelScene* level, T* event)
{
    RefPtr<CEvent> held(event);
    level->onEvent(held.get());
}

// Builds a stage-start event; resources is kept as a pointer, so the map must outlive the
// handling, and null passes no stock.
GStageStartEvent* stageStart(const Map<NameId, s32>* resources, s32 index)
{
    auto* start = new GStageStartEvent();
    start->resources = resources;
    start->stageIndex = index;
    return start;
}
} // namespace

// A pre-start naming a group pauses the level, empties the stock and makes the group's array the
// active buildings; the start that follows sets the stock from the event and clears the ended
// flag.
TEST(LevelStagesTest, PreStartBindsTheGroupAndStartReplacesTheStock)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    GGameLevelScene* level = w.placed.level.get();
    // QuestAxe is put in only to show that the pre-start empties the stock.
    level->addResource(NameId("QuestAxe"), 1);
    auto* pre = new GStagePreStartEvent();
    pre->buildingsGroup = NameId("Group1");
    pre->sceneState = NameId("Stage2");
    feed(level, pre);
    EXPECT_TRUE(level->isPaused()) << "held until the stage starts";
    EXPECT_EQ(0, level->getResourceAmount(NameId("QuestAxe")));
    ASSERT_TRUE(level->getBuildingGroups().contains(NameId("Group1")));
    for (GBuildingNode* building : level->getBuildingGroups().findValue(NameId("Group1")))
        EXPECT_TRUE(building->getStageFlag()) << building->getName().getName().c_str();
    // Compared by address: the active buildings must be the group's own array, not a copy.
    EXPECT_EQ(&level->getBuildingGroups().findValue(NameId("Group1")), &level->getActiveBuildings());

    const Map<NameId, s32> resources = nameCounts({{"Gold", 20}, {"Stone", 3}});
    // Set first so the start can be seen clearing it.
    level->setStageEnded(true);
    feed(level, stageStart(&resources, 1));
    EXPECT_FALSE(level->isPaused());
    EXPECT_FALSE(level->isStageEnded());
    EXPECT_EQ(20, level->getResourceAmount(GameNames::Gold)) << "replaced, not added";
    EXPECT_EQ(3, level->getResourceAmount(NameId("Stone")));
    // Materials is not among the event's resources; 40 is expected alongside Gold 20 and Stone 3.
    EXPECT_EQ(40, level->getResourceAmount(GameNames::Materials));
    EXPECT_EQ(1, level->getCurrentGroup().stageIndex);
}

// A pre-start naming an on-road group adds its location to the building places and puts the
// location and its look into the "StagePreStart" state.
TEST(LevelStagesTest, PreStartGivesTheOnRoadLocationsTheirStageLook)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    GGameLevelScene* level = w.placed.level.get();
    const Array<GOnRoadLocationNode*>& road = level->getOnRoadGroups().findValue(NameId("Road1"));
    ASSERT_EQ(1u, road.getSize());
    GOnRoadLocationNode* stone = road[0];
    // A look child that has the state is added so the change can be seen on it.
    BaseNode* look = OfficeLevel::addNode(stone, "Look");
    RefPtr<CNodeState> state(new CNodeState(NameId("StagePreStart")));
    look->addState(state.get());
    auto* pre = new GStagePreStartEvent();
    pre->onRoadGroup = NameId("Road1");
    feed(level, pre);
    ASSERT_GE(level->getBuildingPlaces().linearSearch(stone), 0);
    EXPECT_EQ(NameId("StagePreStart"), stone->getCurrentStateName());
    ASSERT_TRUE(look->getCurrentState());
    EXPECT_EQ(NameId("StagePreStart"), look->getCurrentState()->getName());
}

// Each case places a fresh level, activates a group with a 10000 ms limit, sets its elapsed time
// and completes it; only a late group in heroic mode with the clock shown fails.
TEST(LevelStagesTest, GroupResultsByTimeClockAndMode)
{
    struct Case
    {
        const char* name;
        bool heroic;
        bool clock;
        s32 elapsed;
        bool result;
        s32 bonus;
    };
    // The bonus is the time left only when in time, 10000 - 5000 = 5000; each late case gets 0.
    const Case cases[] = {
        {"in time", true, true, 5000, true, 5000},
        {"late, heroic, clock on", true, true, 12000, false, 0},
        {"late, heroic, clock off", true, false, 12000, true, 0},
        {"late, adventure", false, true, 12000, true, 0},
    };
    for (const Case& c : cases)
    {
        LevelPlayer player;
        player.heroic = c.heroic;
        PlacedLevel placed(player);
        ASSERT_TRUE(placed.level) << c.name;
        placed.config->clockShown = c.clock;
        placed.bind();
        GGameLevelScene* level = placed.level.get();
        auto* activated = new GGroupActivatedEvent();
        activated->groupTimeIndex = 0;
        activated->timeMs = 10000;
        activated->hint = StringW(u"Build two houses");
        feed(level, activated);
        EXPECT_EQ(10000, level->getCurrentGroup().timeLimit);
        level->getCurrentGroup().elapsed = c.elapsed;
        // A history entry is added so the check below can show that completion clears the
        // counters.
        level->addHistoryAction(NameId("Cart"), 1);
        auto* completed = new GGroupCompletedEvent();
        completed->timeMs = 10000;
        feed(level, completed);
        ASSERT_EQ(1u, level->getGroupResults().getSize()) << c.name;
        EXPECT_EQ(c.result, level->getGroupResults()[0]) << c.name;
        EXPECT_EQ(c.bonus, level->getCurrentGroup().bonusTime) << c.name;
        EXPECT_EQ(1, level->getCurrentGroup().completedGroups) << c.name;
        EXPECT_TRUE(level->getHistoryCounters().isEmpty()) << c.name;
    }
}

// A group holding the user objective and a completion while the bonus timer runs add no result,
// though both completions are counted.
TEST(LevelStagesTest, UntimedAndTimeLimitedGroupsRecordNothing)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    GGameLevelScene* level = w.placed.level.get();
    auto* activated = new GGroupActivatedEvent();
    activated->holdsUserObjective = true;
    feed(level, activated);
    feed(level, new GGroupCompletedEvent());
    auto* limited = new GGroupCompletedEvent();
    limited->bonusTimerRunning = true;
    feed(level, limited);
    EXPECT_TRUE(level->getGroupResults().isEmpty());
    EXPECT_EQ(2, level->getCurrentGroup().completedGroups);
}

// Fills the history with a repair order and a loaded event, then checks that completing the stage
// empties it and that the user-stage objective disables the current group.
TEST(LevelStagesTest, StageEndForgetsHistoryAndStopsTheGroupsWork)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    GGameLevelScene* level = w.placed.level.get();
    w.house->setProblem(BuildingProblem_Broken, true);
    ASSERT_TRUE(w.office->orderRepair(w.house));
    feed(level, new GBuildingLoadedEvent(w.place));
    ASSERT_FALSE(level->getHistory().isEmpty());
    auto* changed = new GStageCompletedEvent();
    changed->buildingsGroup = NameId("Group1");
    changed->disableBuildingsAfterStage = true;
    feed(level, changed);
    EXPECT_TRUE(level->getHistory().isEmpty());
    // The user-stage objective freezes the current group's buildings, never the office.
    level->setCurrentBuildingsGroup(NameId("Group1"));
    // The objective is named by the event; no node is passed with it.
    feed(level, new GObjectiveActivatedEvent(nullptr, NameId("UserStageCompleteObjective")));
    for (GBuildingNode* building : level->getBuildingGroups().findValue(NameId("Group1")))
    {
        EXPECT_FALSE(building->isEnabled());
        EXPECT_FALSE(building->getStageFlag());
    }
}

// In each case a place with a previous description read from XML is destroyed or cleaned; the
// level returns it to idle, logs one history entry of kind 1 and leaves one road resource holding
// the listed amount.
TEST(LevelStagesTest, PulledDownOrCleanedBuildingsDropTheirBonus)
{
    struct Case
    {
        const char* name;
        bool destroyed;
        const char* previous;
        const char* resource;
        s32 amount;
    };
    // With afterDestroyBonus 33, the destroyed Mill built from 150 Materials is expected to leave
    // 50 Materials, the debris 20 Materials and the cleaned Shed 20 Stone.
    const Case cases[] = {
        {"destroyed", true, "<Name Value=\"Mill\"/><Level Value=\"1\"/><Build><Materials Value=\"150\"/></Build>",
         "Materials", 50},
        {"debris cleaned", false, "<Name Value=\"Debris1\"/>", "Materials", 20},
        {"house cleaned", false, "<Name Value=\"Shed\"/><Level Value=\"1\"/>", "Stone", 20},
    };
    for (const Case& c : cases)
    {
        OfficeLevel w;
        ASSERT_TRUE(w.ready());
        GGameLevelScene* level = w.placed.level.get();
        w.placed.config->afterDestroyBonus = 33;
        RefPtr<BuildingDescription> previous(new BuildingDescription());
        {
            // The fragment is wrapped in a Building element and the reader is moved onto that
            // element before read, which then takes the fields under it.
            RefPtr<IXMLReader> reader = readerOver(std::string("<Building>") + c.previous + "</Building>");
            while (reader->read())
                if (reader->getNodeType() == XmlNodeType::Element && reader->getNodeName() == u"Building")
                {
                    previous->read(*reader);
                    break;
                }
        }
        // Setting the previous description and then "BuildingPlace" leaves the first as the
        // previous one, which the assertion below checks.
        w.place->setLevelDescription(previous.get(), false, false);
        w.place->setLevelDescription(w.find("BuildingPlace"), false, true);
        ASSERT_EQ(previous.get(), w.place->getPreviousDescription());
        // The action state is set before the event so the handler has a state to return to idle.
        w.place->setActionState(c.destroyed ? BuildingAction_Destroying : BuildingAction_Cleaning, nullptr);
        if (c.destroyed)
            feed(level, new GBuildingDestroyedEvent(w.place));
        else
            feed(level, new GBuildingCleanedEvent(w.place));
        EXPECT_EQ(BuildingAction_Idle, w.place->getActionState()) << c.name;
        ASSERT_EQ(1u, level->getHistory().getSize()) << c.name;
        EXPECT_EQ(1, level->getHistory()[0].kind) << c.name;
        ASSERT_EQ(1u, w.place->getRoadResources().getSize()) << c.name;
        const Map<NameId, s32>& dropped = w.place->getRoadResources()[0]->getStock();
        ASSERT_TRUE(dropped.contains(NameId(c.resource))) << c.name;
        EXPECT_EQ(c.amount, dropped.findValue(NameId(c.resource))) << c.name;
    }
}

// Two stages at two offices: the second takes over the first's workers, the first teleports its
// workers over when its stage ends, the second teleports out as its stage starts.
TEST(LevelStagesTest, StagesMoveTheWorkersToTheNextOffice)
{
    // Builds two stage groups under the buildings node, each holding one office named Office1 or
    // Office2.
    BuildingWorld world;
    world.addTemplate("Office");
    GMajorOfficeNode* offices[2] = {};
    const char* groups[2] = {"Stage1", "Stage2"};
    for (s32 i = 0; i < 2; ++i)
    {
        auto* group = new ControlNode(ContentRef(), world.buildings, world.manager.get());
        group->drop();
        group->setName(NameId(groups[i]));
        offices[i] = new GMajorOfficeNode(ContentRef(), group, world.manager.get());
        offices[i]->drop();
        offices[i]->setName(NameId(i == 0 ? "Office1" : "Office2"));
        offices[i]->postLoad();
        // Each office is linked to the manager and level before the world is bound.
        offices[i]->setSceneLinks(world.manager.get(), world.level.get());
    }
    world.bind();
    GGameLevelScene* level = world.level.get();
    RefPtr<GObjectsConfig> objects(new GObjectsConfig());
    objects->read(readerOver(officeObjectsXml()).get());
    RefPtr<GLevelConfig> config(new GLevelConfig());
    ReadLevelConfig(*config, *readerOver(officeLevelXml(2)));
    level->setObjectsConfig(objects.get());
    level->setLevelConfig(config.get());
    for (GMajorOfficeNode* office : offices)
        world.give(office, RefPtr<BuildingDescription>::shared(objects->findBuilding(NameId("Office"))), "Office");
    RefPtr<FakeObjective> objective(new FakeObjective());
    objective->groups.append(NameId("Stage1"));
    objective->groups.append(NameId("Stage2"));
    level->setLevelObjective(objective.get());
    // One stage office is expected for each of the objective's two groups.
    ASSERT_EQ(2u, level->getStageOffices().getSize());
    EXPECT_TRUE(level->nextStageHasOtherOffice(1));

    auto* first = new GStagePreStartEvent();
    first->buildingsGroup = NameId("Stage1");
    first->firstStage = true;
    feed(level, first);
    ASSERT_EQ(offices[0], level->getMajorOffice());
    // The first office starts with two workers of the default kind.
    EXPECT_EQ(2, offices[0]->getDefaultKindWorkerCount());
    feed(level, stageStart(nullptr, 0));

    // The end of the first stage sends the workers over once all are home.
    level->setStageEnded(true);
    // Right after the stage ends the first office is not yet ready to teleport.
    EXPECT_FALSE(offices[0]->isTeleportReady());
    auto* second = new GStagePreStartEvent();
    second->buildingsGroup = NameId("Stage2");
    feed(level, second);
    ASSERT_EQ(offices[1], level->getMajorOffice());
    // The second office has taken over the first one's two workers.
    EXPECT_EQ(2, offices[1]->getDefaultKindWorkerCount());
    feed(level, stageStart(nullptr, 1));
    // Starting its stage puts the second office into "TeleportOut" and clears the ended flag.
    EXPECT_EQ(NameId("TeleportOut"), offices[1]->getTeleportState());
    EXPECT_FALSE(level->isStageEnded());
    // The objective and scheduler are cleared before the world is torn down.
    level->setLevelObjective(nullptr);
    level->setScheduler(nullptr);
}
