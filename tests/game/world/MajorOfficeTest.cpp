// The major office's orders and the building task on the fixture road: a build walked to, staged,
// announced and earning; the refused orders; the cost shared among the workers; the build-time
// factor; the worker kinds of one requirement; a task its building replaced.
#include "game/shell/BuildingDescription.h"
#include "game/world/BuildingTask.h"
#include "game/shell/RequestEvents.h"
#include "game/shell/UniqUpgradeDescription.h"
#include "game/world/IncomeTask.h"
#include "tests/game/world/OfficeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// A place counts as built only once its description has become House1 and it is earning income.
bool isBuilt(const GBuildingNode* building)
{
    return building->getDescription()->name == NameId("House1") &&
           building->getActionState() == BuildingAction_EarningIncome;
}
} // namespace

TEST(MajorOfficeTest, BuildIsWalkedToStagedAnnouncedAndEarns)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    // The fixture office starts with three workers at home.
    EXPECT_EQ(3, w.atHome());
    ASSERT_TRUE(w.office->orderBuild(w.place, w.find("House1")));
    // The cost leaves the stock at once, carried by the three workers: 4, 3 and 3.
    EXPECT_EQ(140, w.stock(GameNames::Gold));
    EXPECT_EQ(0, w.atHome());
    EXPECT_EQ(BuildingAction_Building, w.place->getActionState());
    std::vector<s32> carried;
    // Each worker's share of the gold, or 0 for a worker holding none; sorted so the check does
    // not depend on the order in which the office lists its workers.
    for (GWorkerNode* worker : w.office->getWorkersByKind().findValue(kWorker))
        carried.push_back(worker->getStock().contains(GameNames::Gold) ? worker->getStock().findValue(GameNames::Gold) : 0);
    std::sort(carried.begin(), carried.end());
    EXPECT_EQ((std::vector<s32>{3, 3, 4}), carried);

    auto* task = static_cast<GGameTaskBuilding*>(w.place->getTask());
    ASSERT_NE(nullptr, task);
    // The task reports itself supplied right after the order, before any worker arrives.
    EXPECT_TRUE(task->isSupplied());
    w.run(100);
    EXPECT_EQ(0, task->getStage()) << "waits for its workers";
    // Once the task reaches stage 8, all three workers are present.
    ASSERT_TRUE(w.runUntil([&] { return task->getStage() >= 8; }));
    EXPECT_EQ(3, w.place->getWorkersPresent(kWorker));
    // On failure the message prints the place's name, its action state and the task stage.
    ASSERT_TRUE(w.runUntil([&] { return isBuilt(w.place); })) << w.place->getDescription()->name.getName().c_str() << " " << w.place->getActionState() << " " << task->getStage();
    // Announced: the history holds the build, the income task runs, the workers walk home.
    ASSERT_FALSE(w.placed.level->getHistory().isEmpty());
    EXPECT_EQ(0, w.placed.level->getHistory()[0].kind);
    EXPECT_EQ(NameId("House1"), w.placed.level->getHistory()[0].type);
    EXPECT_EQ(0, w.place->getRestTimer());
    EXPECT_EQ(nullptr, w.place->findChild(NameId("Construction"), 0)) << "the construction is gone";
    ASSERT_TRUE(w.runUntil([&] { return w.atHome() == 3; }, 5000));
    // Outside any serve area ten gold earns floor(10 x 0.2 + 0.5) per period.
    ASSERT_TRUE(w.runUntil([&] { return w.stock(GameNames::Gold) > 140; }, 20000));
    // floor(2.5) is 2, so the first income period takes gold from 140 to 142.
    EXPECT_EQ(142, w.stock(GameNames::Gold));
}

TEST(MajorOfficeTest, BuildTimeFactorScalesTheWork)
{
    // Time spent in stage 8 for the two runs, without and with BuildTimeM 2.0, counted in steps of
    // 10 up to 5000.
    u32 took[2] = {0, 0};
    for (s32 i = 0; i < 2; ++i)
    {
        OfficeLevel w;
        ASSERT_TRUE(w.ready());
        if (i == 1)
            w.setModifier("BuildTimeM", 2.0f);
        ASSERT_TRUE(w.office->orderBuild(w.place, w.find("House1")));
        auto* task = static_cast<GGameTaskBuilding*>(w.place->getTask());
        // Timing starts when stage 8 begins, so the walk to the place is not counted.
        ASSERT_TRUE(w.runUntil([&] { return task->getStage() == 8; }));
        u32 t = 0;
        while (task->getStage() == 8 && t < 5000)
        {
            w.run(10);
            t += 10;
        }
        took[i] = t;
    }
    // A factor of 2.0 halves the stage: about 1000 against about 500, within 40.
    EXPECT_NEAR(took[0], 1000, 40);
    EXPECT_NEAR(took[1], 500, 40);
}

TEST(MajorOfficeTest, RefusedOrdersChangeNothing)
{
    struct Case
    {
        const char* name;
        ConstructionKind construction;
        s32 workers;
        void (*prepare)(OfficeLevel&);
    };
    // Each row breaks one condition: 150 - 145 leaves 5 gold, below the build's 10; two workers
    // where the build took three; a construction missing or without children; or a first order
    // already under way, with six workers so that only that order refuses the second.
    const Case cases[] = {
        {"unreachable", ConstructionKind::Usable, 3, [](OfficeLevel& w) { w.place->setReachable(false); }},
        {"stock short", ConstructionKind::Usable, 3,
         [](OfficeLevel& w) { w.placed.level->addResource(GameNames::Gold, -145); }},
        {"workers short", ConstructionKind::Usable, 2, [](OfficeLevel&) {}},
        {"no construction", ConstructionKind::Missing, 3, [](OfficeLevel&) {}},
        {"childless construction", ConstructionKind::Childless, 3, [](OfficeLevel&) {}},
        {"work under way", ConstructionKind::Usable, 6,
         [](OfficeLevel& w) { ASSERT_TRUE(w.office->orderBuild(w.place, w.find("House1"))); }},
    };
    for (const Case& c : cases)
    {
        OfficeLevel w(c.construction, c.workers);
        ASSERT_TRUE(w.ready()) << c.name;
        c.prepare(w);
        // The snapshot is taken after the preparation, so the first order in the last row is
        // already counted and only the refused order is checked.
        const s32 gold = w.stock(GameNames::Gold);
        const s32 home = w.atHome();
        GGameTask* before = w.place->getTask();
        EXPECT_FALSE(w.office->orderBuild(w.place, w.find("House1"))) << c.name;
        EXPECT_EQ(gold, w.stock(GameNames::Gold)) << c.name;
        EXPECT_EQ(home, w.atHome()) << c.name;
        EXPECT_EQ(before, w.place->getTask()) << c.name;
    }
}

TEST(MajorOfficeTest, UpgradeWaitsForAnIdleOfficeAndAnUpgradableHouse)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    // The office being serviced takes no upgrade order; an empty place takes none either.
    w.office->setActionState(BuildingAction_Servicing, nullptr);
    EXPECT_FALSE(w.office->orderUpgrade(w.house, w.find("House2")));
    w.office->setActionState(BuildingAction_Idle, nullptr);
    // The empty place is refused as well, and neither refusal took gold.
    EXPECT_FALSE(w.office->orderUpgrade(w.place, w.find("House2")));
    EXPECT_EQ(150, w.stock(GameNames::Gold));

    ASSERT_TRUE(w.office->orderUpgrade(w.house, w.find("House2")));
    // The upgrade costs 20: 150 drops to 130.
    EXPECT_EQ(130, w.stock(GameNames::Gold));
    EXPECT_EQ(1, w.atHome()) << "two workers went";
    // Waited for in two steps: the description becoming House2, then the earning state.
    ASSERT_TRUE(w.runUntil([&] { return w.house->getDescription()->name == NameId("House2"); }));
    ASSERT_TRUE(w.runUntil([&] { return w.house->getActionState() == BuildingAction_EarningIncome; }));
}

TEST(MajorOfficeTest, RequestsShareTheCostAndSendEachKindUpToItsCount)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    w.office->spawnWorkers(NameId("Fairy"), 0);
    GGameLevelScene* level = w.placed.level.get();
    // A worker kind the office lacks: nothing moves.
    EXPECT_FALSE(w.office->requestWorkers(w.house, nameCounts({{"Gold", 10}}),
                                          nameCounts({{"Worker1", 1}, {"Hero", 1}})));
    EXPECT_EQ(150, w.stock(GameNames::Gold));
    EXPECT_EQ(3, w.atHome());
    // No worker needed: the cost is spent at once; a negative need divides nothing.
    EXPECT_TRUE(w.office->requestWorkers(w.house, nameCounts({{"Gold", 5}}), nameCounts({{"Worker1", 0}})));
    // Both requests cost 5 and send nobody: 150 - 5 - 5 = 140.
    EXPECT_TRUE(w.office->requestWorkers(w.house, nameCounts({{"Gold", 5}}), nameCounts({{"Worker1", -2}})));
    EXPECT_EQ(140, w.stock(GameNames::Gold));
    EXPECT_EQ(3, w.atHome());
    // Two of three: the first carries the remainder.
    EXPECT_TRUE(w.office->requestWorkers(w.house, nameCounts({{"Gold", 5}}), nameCounts({{"Worker1", 2}})));
    EXPECT_EQ(135, level->getResourceAmount(GameNames::Gold));
    EXPECT_EQ(1, w.atHome());
    EXPECT_EQ(2, w.house->getIncomingWorkers(kWorker));
}

TEST(MajorOfficeTest, ReturningEmptyHandedWorkerNearerThanTheOfficeGoesFirst)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    // No cost and one worker; once present, that worker is sent home and given 200 to be on its
    // way.
    ASSERT_TRUE(w.office->requestWorkers(w.house, Map<NameId, s32>(), nameCounts({{"Worker1", 1}})));
    ASSERT_TRUE(w.runUntil([&] { return w.house->getWorkersPresent(kWorker) == 1; }));
    GWorkerNode* walker = w.house->getPresentWorkers().findValue(kWorker)[0];
    walker->returnHome(false);
    w.run(200);
    ASSERT_EQ(WorkerState_WalkingHome, walker->getState());
    // The place lies between the walker and the office: it goes, the two at home stay.
    ASSERT_TRUE(w.office->requestWorkers(w.place, Map<NameId, s32>(), nameCounts({{"Worker1", 1}})));
    EXPECT_EQ(2, w.atHome());
    EXPECT_EQ(1, w.place->getIncomingWorkers(kWorker));
}

// The building dropped the old task for a new one: the scheduler still calls the old one once.
TEST(MajorOfficeTest, ReplacedBuildTaskNeitherRunsNorFinishes)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    ASSERT_TRUE(w.office->orderBuild(w.place, w.find("House1")));
    // A shared reference keeps the old task alive after the place drops it for the income task.
    RefPtr<GGameTask> old = RefPtr<GGameTask>::shared(w.place->getTask());
    RefPtr<GGameTask> income(makeIncomeTask(w.placed.level.get(), w.place, w.place->getDescription()));
    w.place->setActionState(BuildingAction_EarningIncome, income.get());
    // The old task's update returns false, and its finish leaves the income task and the earning
    // state untouched.
    EXPECT_FALSE(old->update(30));
    old->finish();
    EXPECT_EQ(income.get(), w.place->getTask());
    EXPECT_EQ(BuildingAction_EarningIncome, w.place->getActionState());
}

TEST(MajorOfficeTest, CancelledBuildReturnsThePlaceAndRecomputes)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    ASSERT_TRUE(w.office->orderBuild(w.place, w.find("House1")));
    // Held so the task survives its own finish, which clears the place's task.
    RefPtr<GGameTask> task = RefPtr<GGameTask>::shared(w.place->getTask());
    task->finish();
    // Finishing an unfinished build undoes the order on the place: it is idle with no task, the
    // BuildingPlace description is back, and the construction child is gone.
    EXPECT_EQ(BuildingAction_Idle, w.place->getActionState());
    EXPECT_EQ(nullptr, w.place->getTask());
    EXPECT_EQ(NameId("BuildingPlace"), w.place->getDescription()->name);
    EXPECT_EQ(nullptr, w.place->findChild(NameId("Construction"), 0));
}

namespace
{
// A whole road of an order: built, earning, forced to break, repaired, earning again. Returns the
// level's state as text: stock, history, totals and every worker's state and position.
std::string buildBreakRepair(OfficeLevel& w)
{
    // Each early return names the step that failed, so a failing comparison shows where the two
    // runs parted.
    if (!w.office->orderBuild(w.place, w.find("House1")) ||
        !w.runUntil([&] { return isBuilt(w.place); }) || !w.runUntil([&] { return w.atHome() == 3; }, 5000))
        return "not built";
    w.run(16000);
    // Breaking is allowed first; the forced request then names Place1, and the place must be
    // broken right after the event.
    w.placed.config->settings.buildingsCanBreak = true;
    RefPtr<GRequestEvent> request(new GBrokenBuildingRequestEvent());
    request->force = true;
    request->placeNames.append(NameId("Place1"));
    w.placed.level->onEvent(request.get());
    if (w.place->getProblem() != BuildingProblem_Broken)
        return "not broken";
    w.run(200);
    // The gold taken 200 after the break must not move over the next 16000: a broken building
    // earns nothing.
    const s32 brokenGold = w.stock(GameNames::Gold);
    w.run(16000);
    if (w.stock(GameNames::Gold) != brokenGold)
        return "earned while broken";
    if (!w.office->orderRepair(w.place) ||
        !w.runUntil([&] { return w.place->getActionState() == BuildingAction_EarningIncome; }))
        return "not repaired";
    w.runUntil([&] { return w.atHome() == 3; }, 5000);
    w.run(16000);
    std::string state;
    for (const auto& entry : w.placed.level->getStock())
        state += std::string(entry.key.getName().c_str()) + "=" + std::to_string(entry.value) + ";";
    for (const LevelHistoryEntry& entry : w.placed.level->getHistory())
        state += "h" + std::to_string(entry.kind) + entry.type.getName().c_str() + ";";
    state += "income=" + std::to_string(w.placed.level->getTotalIncome()) + ";";
    for (GWorkerNode* worker : w.office->getWorkersByKind().findValue(kWorker))
        state += "w" + std::to_string(worker->getState()) + "@" + std::to_string(worker->getPosition().x) + ";";
    return state;
}
} // namespace

TEST(MajorOfficeTest, BuildBreakAndRepairRunTheSameTwice)
{
    std::string runs[2];
    // Two fresh levels run the same sequence, and their texts must match exactly.
    for (std::string& run : runs)
    {
        OfficeLevel w;
        ASSERT_TRUE(w.ready());
        run = buildBreakRepair(w);
        // Built, repaired, earning, everyone home: 150 - 10 for the build, then the income.
        EXPECT_EQ(3, w.atHome());
        EXPECT_EQ(36, w.stock(GameNames::Materials)) << "the repair's four";
        EXPECT_GT(w.stock(GameNames::Gold), 142) << run;
        // Two history entries, kinds 0 then 2, the first being the build as in the first test.
        ASSERT_EQ(2u, w.placed.level->getHistory().getSize()) << run;
        EXPECT_EQ(0, w.placed.level->getHistory()[0].kind);
        EXPECT_EQ(2, w.placed.level->getHistory()[1].kind);
        EXPECT_EQ(BuildingProblem_None, w.place->getProblem());
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// A unique upgrade that needs no worker still costs: paid when its task is made.
TEST(MajorOfficeTest, UniqueUpgradeWithoutWorkersPaysAndHoldsItsUpgrade)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    // Up1 is looked up for House1; its reference count is compared before, during and after the
    // task.
    UniqUpgradeDescription* upgrade = w.placed.objects->findUniqUpgrade(NameId("Up1"), NameId("House1"));
    ASSERT_NE(nullptr, upgrade);
    EXPECT_FALSE(w.office->orderUniqUpgrade(w.house, NameId("Up2")));
    const s32 references = upgrade->getRefCount();
    ASSERT_TRUE(w.office->orderUniqUpgrade(w.house, NameId("Up1")));
    // Paid when the task is made: 150 - 7 = 143, and no worker leaves.
    EXPECT_EQ(143, w.stock(GameNames::Gold));
    EXPECT_EQ(3, w.atHome());
    EXPECT_EQ(BuildingAction_UniqUpgrading, w.house->getActionState());
    EXPECT_GT(upgrade->getRefCount(), references) << "the task holds it against a reload";
    ASSERT_TRUE(w.runUntil([&] { return w.house->getActionState() == BuildingAction_EarningIncome; }));
    EXPECT_TRUE(w.house->hasUniqUpgrade(NameId("Fountain")));
    // Back to the count taken before the order once the house earns again.
    EXPECT_EQ(references, upgrade->getRefCount());
    EXPECT_FALSE(w.office->orderUniqUpgrade(w.house, NameId("Up1"))) << "one unique upgrade a building";
    // The refused second order costs nothing.
    EXPECT_EQ(143, w.stock(GameNames::Gold));
}
