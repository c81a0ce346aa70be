// The income task: the period and its scaling, payment by kind, the hold flag, problems and a task
// its building replaced.
#include "engine/core/Scheduler.h"
#include "game/shell/GameNames.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/IncomeTask.h"
#include "tests/game/world/BuildingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Fixture on BuildingWorld that gives the level a config and a scheduler, so that tasks started
// here are driven by run() and see settings the tests change after construction.
struct IncomeWorld : BuildingWorld
{
    IncomeWorld()
    {
        addTemplate("House");
        config = RefPtr<GLevelConfig>(new GLevelConfig());
        level->setLevelConfig(config.get());
        level->setScheduler(scheduler.get());
    }
    // This body runs before the scheduler member and the base's level are destroyed, so the
    // level's scheduler pointer is cleared while both still exist.
    ~IncomeWorld() { level->setScheduler(nullptr); }
    // Each call adds, describes and binds a new level-1 apartment and makes it reachable; the
    // default description earns ten gold per period.
    GBuildingNode* house(const std::string& xml = "<IncomeGold Value=\"10\"/>")
    {
        GBuildingNode* building = add("House");
        give(building, describe("<Type Value=\"Apartment\"/><Level Value=\"1\"/>" + xml), "House");
        bind();
        building->setReachable(true);
        return building;
    }
    // The task is installed as the building's EarningIncome state, and the local RefPtr lets go on
    // return. Tests that need the task after the building drops it take their own reference with
    // RefPtr::shared.
    GGameTaskCalculateIncome* start(GBuildingNode* building)
    {
        RefPtr<GGameTask> task(makeIncomeTask(level.get(), building, building->getDescription()));
        building->setActionState(BuildingAction_EarningIncome, task.get());
        return static_cast<GGameTaskCalculateIncome*>(task.get());
    }
    // Level time in 30 ms steps.
    void run(s32 ms)
    {
        // A span that is not a multiple of 30 rounds up: run(60) makes two updates, run(14970)
        // makes 499, and run(0) makes none.
        for (s32 t = 0; t < ms; t += 30)
            scheduler->update(30);
    }
    s32 gold() const { return level->getResourceAmount(GameNames::Gold); }

    RefPtr<CScheduler> scheduler{new CScheduler()};
    RefPtr<GLevelConfig> config;
};
} // namespace

// With factor 1 the period is 15000 ms, paid on the update that reaches it. Factor 2 halves it to
// 7500. A factor of 0, a negative factor, NaN and infinity keep 15000. 1e30 pays within the first
// 30 ms step. The suspended flag pays nothing in 60000 ms.
TEST(IncomeTaskTest, PeriodScalesByTheDeliveryFactor)
{
    struct Case
    {
        f32 factor;
        bool suspended;
        s32 before; // level ms without payment
        s32 after;  // level ms by which it paid
    };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    for (const Case& c : {Case{1.0f, false, 14970, 15000}, Case{2.0f, false, 7470, 7500},
                          Case{0.0f, false, 14970, 15000}, Case{-3.0f, false, 14970, 15000},
                          Case{nan, false, 14970, 15000}, Case{inf, false, 14970, 15000},
                          Case{1e30f, false, 0, 30},
                          Case{2.0f, true, 60000, 60000}})
    {
        IncomeWorld world;
        world.config->settings.incomeDeliveryTimeFactor = c.factor;
        world.config->settings.incomeDeliverySuspended = c.suspended;
        GBuildingNode* house = world.house();
        world.start(house);
        // Runs to one step short of the period, for example 14970 of 15000 at factor 1. The second
        // run adds the last 30 ms, or nothing in the suspended case.
        world.run(c.before);
        EXPECT_EQ(0, world.gold()) << c.factor;
        world.run(c.after - c.before);
        // Outside any serve area ten gold earns floor(10 x 0.2 + 0.5).
        EXPECT_EQ(c.suspended ? 0 : 2, world.gold()) << c.factor;
    }
}

// The hold flag (task value 1) and an unreachable building each freeze the count without resetting
// it. The 3000 ms before the hold plus 12000 ms once reachable again make 15000 and pay 2, though
// 43000 ms pass in all; the same task stays the building's.
TEST(IncomeTaskTest, HoldFlagAndUnreachableStopTheCount)
{
    IncomeWorld world;
    GBuildingNode* house = world.house();
    GGameTaskCalculateIncome* task = world.start(house);
    world.run(3000);
    house->setTaskValue(1);
    world.run(20000);
    EXPECT_EQ(0, world.gold());
    EXPECT_FALSE(house->isProducing());
    house->setTaskValue(0);
    house->setReachable(false);
    world.run(20000);
    EXPECT_EQ(0, world.gold());
    house->setReachable(true);
    world.run(12000);
    EXPECT_EQ(2, world.gold());
    EXPECT_TRUE(house->isProducing());
    EXPECT_EQ(task, house->getTask());
}

// A problem ends the task within two steps and leaves the building idle. A house made invisible
// 3000 ms in earns nothing over the next 15000 ms and loses its task.
TEST(IncomeTaskTest, ProblemOrIneligibleApartmentFinishes)
{
    {
        IncomeWorld world;
        GBuildingNode* house = world.house();
        world.start(house);
        house->setProblem(BuildingProblem_NeedsLoad, true);
        world.run(60);
        EXPECT_EQ(BuildingAction_Idle, house->getActionState());
        EXPECT_EQ(nullptr, house->getTask());
    }
    {
        IncomeWorld world;
        GBuildingNode* house = world.house();
        world.start(house);
        world.run(3000);
        house->setVisible(false);
        world.run(15000);
        EXPECT_EQ(0, world.gold());
        EXPECT_EQ(nullptr, house->getTask());
    }
}

// The building dropped the old task for a new one: the scheduler still calls the old one once.
TEST(IncomeTaskTest, ReplacedTaskNeitherPaysNorFinishesItsSuccessor)
{
    IncomeWorld world;
    GBuildingNode* house = world.house();
    RefPtr<GGameTask> old = RefPtr<GGameTask>::shared(world.start(house));
    world.run(14970);
    GGameTaskCalculateIncome* successor = world.start(house);
    // The task is 30 ms short of its period, so 5000 more would pass it. Still, the replaced task
    // returns false and pays nothing, and finishing it leaves the successor's state alone.
    EXPECT_FALSE(old->update(5000));
    old->finish();
    EXPECT_EQ(0, world.gold());
    EXPECT_EQ(successor, house->getTask());
    EXPECT_EQ(BuildingAction_EarningIncome, house->getActionState());
    // The successor counts its own 15000 ms from its start, so the 2 gold come only now.
    world.run(15000);
    EXPECT_EQ(2, world.gold());
}

TEST(IncomeTaskTest, ProducePeriodAndStopWhileBuilding)
{
    IncomeWorld world;
    GBuildingNode* house = world.house();
    GGameTaskCalculateIncome* task = world.start(house);
    EXPECT_EQ(GGameTaskCalculateIncome::kDefaultPeriod, task->getPeriod());
    RefPtr<GGameTask> held = RefPtr<GGameTask>::shared(task);
    // 7500 ms of the 15000 ms default period gives a progress of 0.5.
    world.run(7500);
    EXPECT_NEAR(0.5f, task->getProgress(), 0.01f);
    EXPECT_EQ(StringW(u"GGameTaskCalculateIncome"), task->getClassName());
    // A build order's state stops the calls; the scheduler lets go.
    house->setActionState(BuildingAction_Building, task);
    world.run(60);
    EXPECT_EQ(nullptr, task->getScheduler());
}

// The level's guests are every counted building's: a broken house still brings guests to the shops
// and towards the office's workers.
TEST(IncomeTaskTest, ShopsAndTheOfficeCountTheGuestsOfABrokenHouse)
{
    // The broken house serves nobody, so the Guests resource stays 0, yet its 5 guests count in
    // the level's guests.
    IncomeWorld world;
    RefPtr<GObjectsConfig> objects(new GObjectsConfig());
    world.level->setObjectsConfig(objects.get());
    world.config->guestsPerExtraWorker = 5;
    world.config->workersLimitBase = 2;
    GBuildingNode* house = world.add("House");
    GBuildingNode* shop = world.add("Shop", Vector3(300, 0, 0));
    auto* office = world.add<GMajorOfficeNode>("Office", Vector3(600, 0, 0));
    world.give(house, describe("<Type Value=\"Apartment\"/><Level Value=\"1\"/><GuestsCount Value=\"5\"/>"),
               "House");
    world.give(shop,
               describe("<Type Value=\"Commercial\"/><Level Value=\"1\"/><GuestsBonus Value=\"0.5\"/>"
                        "<ProduceItems><Item><ProducedResource Name=\"Food\" Value=\"1\"/></Item>"
                        "</ProduceItems>"),
               "House");
    world.give(office, describe("<Type Value=\"MajorOffice\"/><Level Value=\"1\"/>"), "House");
    world.bind();
    for (GBuildingNode* building : {house, shop, static_cast<GBuildingNode*>(office)})
        building->setReachable(true);
    house->setProblem(BuildingProblem_Broken, true);
    world.level->recalculate();
    ASSERT_EQ(0, world.level->getResourceAmount(GameNames::Guests)) << "nobody served";
    EXPECT_EQ(5, world.level->getLevelGuests());

    GGameTaskCalculateIncome* task = world.start(shop);
    world.run(3000);
    EXPECT_NE(BuildingProblem_NeedsGuests, shop->getProblem());
    EXPECT_GT(task->getProgress(), 0.1f) << "the period runs";
    // This matches workersLimitBase 2 plus one worker for each 5 guests (guestsPerExtraWorker): 5
    // guests give 3, and with the 5 extra guests, 10 give 4.
    EXPECT_EQ(3, office->computeWorkersLimit());

    // The developer's extra guests count everywhere the level's guests do.
    world.level->addExtraGuests(5);
    EXPECT_EQ(10, world.level->getLevelGuests());
    EXPECT_EQ(4, office->computeWorkersLimit());
}
