// Level 1 of the kit: its objective tree as read, and the level played headless on the stepped game
// loop as the play screen starts it (the kit's level, templates, configurations and sound packs; the
// workers spawned, the timed requests and the objectives started), where the player's orders (two
// cottages, the upgrade of one, the repair of the stone cottage when it breaks) win it with the
// content's own numbers.
#include "tests/game/objectives/KitLevelOne.h"
#include "tests/support/FakeAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr s32 kLevelDone = 4096;

struct RunResult
{
    std::vector<s32> events;
    std::vector<std::string> sounds; // the files the kit's cues played, in order
    u32 brokenAt = 0;
    u32 endedAt = 0;
};

// The player's orders as soon as each can be given, then the level to its end.
RunResult playLevelOne()
{
    // Each run from the reset random generator, as every test starts.
    if (CRandom* random = CServiceRegistry::getInstance()->getRandom())
        *random = CRandom();
    RunResult result;
    FakeSound::playLog().clear();
    KitLevelOne run;
    EXPECT_TRUE(run.ready());
    if (!run.ready())
        return result;
    u32 now = 0;
    EXPECT_EQ(run.level->getResourceAmount(NameId("Gold")), 100);
    now += run.runUntil([&] { return run.atHome() == 3; }, 5000);
    EXPECT_EQ(run.atHome(), 3) << "the three workers of the level start";

    EXPECT_TRUE(run.office->orderBuild(run.places[0], run.find("Cottage1")));
    now += run.runUntil([&] { return run.idleAs(run.places[0], "Cottage1") && run.atHome() == 3; }, 60000);
    EXPECT_TRUE(run.idleAs(run.places[0], "Cottage1")) << "first cottage at " << now;
    EXPECT_TRUE(run.office->orderBuild(run.places[1], run.find("Cottage1")));
    now += run.runUntil([&] { return run.idleAs(run.places[1], "Cottage1") && run.atHome() == 3; }, 60000);
    EXPECT_TRUE(run.idleAs(run.places[1], "Cottage1")) << "second cottage at " << now;
    EXPECT_TRUE(run.office->orderUpgrade(run.places[0], run.find("Cottage2")));
    now += run.runUntil([&] { return run.idleAs(run.places[0], "Cottage2") && run.atHome() == 3; }, 60000);
    EXPECT_TRUE(run.idleAs(run.places[0], "Cottage2")) << "the upgrade at " << now;
    // Rested ten seconds, the stone cottage breaks on one of the request's periods.
    now += run.runUntil([&] { return run.places[0]->getProblem() == 1; }, 60000);
    EXPECT_EQ(run.places[0]->getProblem(), 1) << "broken at " << now;
    const u32 brokenAt = now;
    EXPECT_TRUE(run.office->orderRepair(run.places[0]));
    now += run.runUntil([&] { return run.places[0]->getProblem() == 0; }, 60000);
    EXPECT_EQ(run.places[0]->getProblem(), 0) << "repaired at " << now;
    // The gold comes in from the cottages' income; then the celebration, then the end.
    now += run.runUntil([&] {
        const std::vector<s32> ids = run.objectiveEvents();
        return std::find(ids.begin(), ids.end(), kLevelDone) != ids.end();
    }, 300000);
    result.events = run.objectiveEvents();
    result.brokenAt = brokenAt;
    result.sounds = FakeSound::playLog();
    result.endedAt = now;
    return result;
}
} // namespace

TEST(Level1ObjectivesTest, TheOrdersWinTheLevelInTheGroupsTimeAndTwoRunsAgree)
{
    const RunResult first = playLevelOne();
    ASSERT_FALSE(first.events.empty());
    EXPECT_EQ(first.events.back(), kLevelDone);
    // The stage and its group start, the three goals are activated and completed, then the final
    // stage celebrates and the level is done.
    const std::vector<s32> expected = {4098, 4099, 4102, 4104, 4104, 4104, 4105, 4105, 4105, 4103, 4101, 4104, 4106, 4105, 4096};
    EXPECT_EQ(first.events, expected);
    // Within the group's five minutes.
    EXPECT_LT(first.endedAt, 300000u);
    const RunResult second = playLevelOne();
    EXPECT_EQ(second.events, first.events);
    // The cues of the kit's packs: the break, the goals, the celebration.
    for (const char* file : {"sounds/Level1/Crack.ogg", "sounds/ObjectiveComplete.ogg", "sounds/Level1/Salute.ogg"})
        EXPECT_NE(std::find(first.sounds.begin(), first.sounds.end(), file), first.sounds.end()) << file;
    EXPECT_EQ(second.sounds, first.sounds);
    EXPECT_EQ(second.brokenAt, first.brokenAt);
    EXPECT_EQ(second.endedAt, first.endedAt);
}

// A player who builds on every plot before anything else spends the materials nothing earns: the
// stone cottage is still paid for, its repair (in gold) too, and the level is won in its time.
TEST(Level1ObjectivesTest, BuildingEveryPlotFirstStillLeavesTheGoalsReachable)
{
    if (CRandom* random = CServiceRegistry::getInstance()->getRandom())
        *random = CRandom();
    KitLevelOne run;
    ASSERT_TRUE(run.ready());
    const NameId materials("Materials");
    u32 now = run.runUntil([&] { return run.atHome() == 3; }, 5000);
    // Each plot as soon as two workers are home.
    for (GBuildingNode* place : run.places)
    {
        now += run.runUntil([&] { return run.atHome() >= 2; }, 60000);
        ASSERT_TRUE(run.office->orderBuild(place, run.find("Cottage1"))) << place->getName().getName().c_str();
    }
    now += run.runUntil([&] {
        return std::all_of(run.places.begin(), run.places.end(), [&](GBuildingNode* p) { return run.idleAs(p, "Cottage1"); }) &&
               run.atHome() == 3;
    }, 60000);
    for (GBuildingNode* place : run.places)
        ASSERT_TRUE(run.idleAs(place, "Cottage1")) << place->getName().getName().c_str() << " at " << now;
    EXPECT_EQ(run.level->getResourceAmount(materials), 30);

    ASSERT_TRUE(run.office->orderUpgrade(run.places[2], run.find("Cottage2"))) << "the upgrade, paid for";
    EXPECT_EQ(run.level->getResourceAmount(materials), 0);
    now += run.runUntil([&] { return run.places[2]->getProblem() == BuildingProblem_Broken; }, 60000);
    ASSERT_EQ(run.places[2]->getProblem(), BuildingProblem_Broken) << "at " << now;
    ASSERT_TRUE(run.office->orderRepair(run.places[2])) << "the repair, paid for";
    now += run.runUntil([&] {
        const std::vector<s32> ids = run.objectiveEvents();
        return std::find(ids.begin(), ids.end(), kLevelDone) != ids.end();
    }, 300000);
    const std::vector<s32> ids = run.objectiveEvents();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), kLevelDone);
    EXPECT_LT(now, 300000u) << "won within the group's time";
}

namespace
{
bool levelDone(const KitLevelOne& run)
{
    const std::vector<s32> ids = run.objectiveEvents();
    return std::find(ids.begin(), ids.end(), kLevelDone) != ids.end();
}

// Hires a worker at the town hall until the hire is refused, each once the one before has come.
u32 hireUntilRefused(KitLevelOne& run)
{
    const ProduceItemData* hire = run.office->getDescription()->getProduceItems()[0];
    u32 now = 0;
    while (run.office->startWorkersPurchase(hire))
        now += run.runUntil([&] { return run.office->getHireTimer() < 0; }, 60000);
    return now;
}

// Builds a cottage on the place as soon as two workers are home.
u32 buildOn(KitLevelOne& run, GBuildingNode* place)
{
    const u32 now = run.runUntil([&] { return run.atHome() >= 2; }, 60000);
    EXPECT_TRUE(run.office->orderBuild(place, run.find("Cottage1"))) << place->getName().getName().c_str();
    return now;
}

// A player who goes on from what stands: mends a broken house, builds on an empty plot, turns a
// cottage into the first stone cottage, whenever the town can pay; until the level is won or the
// time runs out. The time it took.
u32 playOn(KitLevelOne& run, u32 limitMs)
{
    u32 now = 0;
    while (now < limitMs && !levelDone(run))
    {
        bool stoneCottage = false;
        for (GBuildingNode* place : run.places)
            stoneCottage = stoneCottage || place->getDescription()->name == NameId("Cottage2");
        for (GBuildingNode* place : run.places)
        {
            if (place->getProblem() == BuildingProblem_Broken)
                run.office->orderRepair(place);
            else if (run.idleAs(place, "BuildingPlace"))
                run.office->orderBuild(place, run.find("Cottage1"));
            else if (!stoneCottage && run.idleAs(place, "Cottage1"))
                stoneCottage = run.office->orderUpgrade(place, run.find("Cottage2"));
        }
        now += run.runUntil([&] { return levelDone(run); }, 500);
    }
    return now;
}
} // namespace

// However the player spends the start's gold before anything earns (hiring every worker the gold
// pays for, before or after building), the town can still build, earn and win the level in the
// group's time.
TEST(Level1ObjectivesTest, NoSpendingOfTheStartsGoldLeavesTheLevelUnwinnable)
{
    const struct
    {
        const char* name;
        u32 (*spend)(KitLevelOne&);
    } cases[] = {
        {"hiring until refused", [](KitLevelOne& run) { return hireUntilRefused(run); }},
        {"a cottage, then hiring", [](KitLevelOne& run) { return buildOn(run, run.places[0]) + hireUntilRefused(run); }},
        {"every plot, then hiring",
         [](KitLevelOne& run) {
             u32 now = 0;
             for (GBuildingNode* place : run.places)
                 now += buildOn(run, place);
             return now + hireUntilRefused(run);
         }},
        {"hiring, then every plot",
         [](KitLevelOne& run) {
             u32 now = hireUntilRefused(run);
             for (GBuildingNode* place : run.places)
                 now += buildOn(run, place);
             return now;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (CRandom* random = CServiceRegistry::getInstance()->getRandom())
            *random = CRandom();
        KitLevelOne run;
        ASSERT_TRUE(run.ready());
        u32 now = run.runUntil([&] { return run.atHome() == 3; }, 5000);
        now += c.spend(run);
        EXPECT_GT(run.office->getDefaultKindWorkerCount(), 3) << "a worker was hired";
        EXPECT_GE(run.level->getResourceAmount(NameId("Gold")), 10) << "a cottage or a repair is still paid for";
        now += playOn(run, 300000);
        EXPECT_TRUE(levelDone(run)) << "gold " << run.level->getResourceAmount(NameId("Gold")) << " at " << now;
        EXPECT_LT(now, 300000u) << "won within the group's time";
    }
}

// The goals page's "Income" is the served buildings' income: at the start, before any house, it
// must be what the level pays, so no building may count an income that no task of its own earns.
TEST(Level1ObjectivesTest, TheIncomeShownAtTheStartIsTheIncomePaid)
{
    KitLevelOne run;
    ASSERT_TRUE(run.ready());
    const NameId gold("Gold");
    const s32 before = run.level->getResourceAmount(gold);
    runGameFor(run.stage, 60000);
    for (GBuildingNode* building : run.level->getActiveBuildings())
    {
        if (building->computeIncome() > 0)
        {
            EXPECT_EQ(building->getActionState(), BuildingAction_EarningIncome) << building->getName().getName().c_str();
        }
    }
    run.level->recalculate();
    EXPECT_EQ(run.level->getServedIncome(), 0);
    EXPECT_EQ(run.level->getResourceAmount(gold), before);
}

TEST(Level1ObjectivesTest, TheTreeHoldsOneStageOfOneGroupWithTheThreeGoals)
{
    const std::string document = readTextFile(std::string(QRN_SOURCE_DIR) + "/assets/levels/level1/LevelConfiguration.xml");
    ASSERT_FALSE(document.empty());
    {
        RefPtr<GLevelObjective> root(new GLevelObjective());
        root->readXML(readerOver(document).get());
        // The stage, then the final celebration.
        ASSERT_EQ(root->children.getSize(), 2u);
        const GObjective* stage = root->children[0];
        EXPECT_EQ(stage->nameId, NameId()) << "an unnamed stage starts at once";
        ASSERT_EQ(stage->children.getSize(), 1u);
        const GObjective* group = stage->children[0];
        EXPECT_FALSE(group->holdsUserObjective);
        const struct
        {
            const char* kind;
            const char16_t* text;
        } goals[] = {{"GGoldLevelObjective", u"%Obj_Level1Gold%"},
                     {"GHaveTypedBuildingsCountLevelObjective", u"%Obj_Level1StoneCottage%"},
                     {"GTypedHistoryActionsCountLevelObjective", u"%Obj_Level1Repair%"}};
        ASSERT_EQ(group->children.getSize(), 3u);
        for (u32 i = 0; i < 3; ++i)
        {
            EXPECT_EQ(group->children[i]->nameId, NameId(goals[i].kind)) << i;
            EXPECT_EQ(group->children[i]->descriptionText(false), StringW(goals[i].text)) << goals[i].kind;
            EXPECT_FALSE(group->children[i]->hidden) << goals[i].kind;
        }
        // The group's five minutes are the level's time.
        ASSERT_EQ(getObjectiveGroupTimes().getSize(), 1u);
        EXPECT_EQ(getObjectiveGroupTimes()[0], 300000);
        EXPECT_EQ(sumObjectiveGroupTimes(), 300000);
    }
    EXPECT_TRUE(getObjectiveGroupTimes().isEmpty());
}
