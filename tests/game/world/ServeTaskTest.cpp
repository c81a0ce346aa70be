// Repair, fire and load orders on the fixture road: the cost leaves with the workers the order
// tested, the service time scales by the build-time factor, the level hears the service, and an
// order on a building whose problem or work does not fit is refused.
#include "game/shell/BuildingDescription.h"
#include "game/world/ServeTask.h"
#include "tests/game/world/OfficeTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

// Level ms from the order until the building earns again, or 0 when it does not within the limit.
u32 serviceTime(OfficeLevel& w, u32 limitMs = 20000)
{
    for (u32 t = 0; t < limitMs; t += 10)
    {
        if (w.house->getActionState() == BuildingAction_EarningIncome)
            return t;
        w.run(10);
    }
    return 0;
}
} // namespace

TEST(ServeTaskTest, ServicesRestoreTheBuildingAndTellTheLevel)
{
    struct Case
    {
        const char* name;
        s32 problem;
        s32 after;
        s32 history;
        NameId resource;
        s32 cost;
        s32 workers;
    };
    const Case cases[] = {
        {"repair", BuildingProblem_Broken, BuildingProblem_None, 2, GameNames::Materials, 4, 2},
        {"fire", BuildingProblem_OnFire, BuildingProblem_Broken, 3, GameNames::Materials, 2, 1},
        {"load", BuildingProblem_NeedsLoad, BuildingProblem_None, 4, GameNames::Gold, 1, 1},
    };
    for (const Case& c : cases)
    {
        OfficeLevel w;
        ASSERT_TRUE(w.ready()) << c.name;
        w.house->setProblem(c.problem, true);
        const s32 before = w.stock(c.resource);
        const bool ordered = c.problem == BuildingProblem_NeedsLoad ? w.office->orderLoad(w.house)
                                                                    : w.office->orderRepair(w.house);
        ASSERT_TRUE(ordered) << c.name;
        EXPECT_EQ(BuildingAction_Servicing, w.house->getActionState()) << c.name;
        EXPECT_EQ(before - c.cost, w.stock(c.resource)) << c.name;
        EXPECT_EQ(3 - c.workers, w.atHome()) << c.name;
        if (c.after == BuildingProblem_None)
            EXPECT_GT(serviceTime(w), 0u) << c.name;
        else
            ASSERT_TRUE(w.runUntil([&] { return w.house->getActionState() == BuildingAction_Idle; })) << c.name;
        EXPECT_EQ(c.after, w.house->getProblem()) << c.name;
        ASSERT_EQ(1u, w.placed.level->getHistory().getSize()) << c.name;
        EXPECT_EQ(c.history, w.placed.level->getHistory()[0].kind) << c.name;
        // The workers dropped what they carried and walked home.
        EXPECT_TRUE(w.runUntil([&] { return w.atHome() == 3; }, 5000)) << c.name;
        EXPECT_EQ(before - c.cost, w.stock(c.resource)) << c.name;
    }
}

TEST(ServeTaskTest, RefusedServiceOrdersChangeNothing)
{
    struct Case
    {
        const char* name;
        s32 problem;
        bool load;
        s32 workers;
        void (*prepare)(OfficeLevel&);
    };
    const Case cases[] = {
        {"repair without damage", BuildingProblem_NeedsLoad, false, 3, [](OfficeLevel&) {}},
        {"repair of guests", BuildingProblem_NeedsGuests, false, 3, [](OfficeLevel&) {}},
        {"load without need", BuildingProblem_Broken, true, 3, [](OfficeLevel&) {}},
        {"materials short", BuildingProblem_Broken, false, 3,
         [](OfficeLevel& w) { w.placed.level->addResource(GameNames::Materials, -37); }},
        {"workers short", BuildingProblem_Broken, false, 1, [](OfficeLevel&) {}},
        {"unreachable", BuildingProblem_Broken, false, 3, [](OfficeLevel& w) { w.house->setReachable(false); }},
        {"work under way", BuildingProblem_Broken, false, 6,
         [](OfficeLevel& w) { ASSERT_TRUE(w.office->orderRepair(w.house)); }},
    };
    for (const Case& c : cases)
    {
        OfficeLevel w(ConstructionKind::Usable, c.workers);
        ASSERT_TRUE(w.ready()) << c.name;
        w.house->setProblem(c.problem, true);
        c.prepare(w);
        const s32 materials = w.stock(GameNames::Materials);
        const s32 home = w.atHome();
        GGameTask* before = w.house->getTask();
        EXPECT_FALSE(c.load ? w.office->orderLoad(w.house) : w.office->orderRepair(w.house)) << c.name;
        EXPECT_EQ(materials, w.stock(GameNames::Materials)) << c.name;
        EXPECT_EQ(home, w.atHome()) << c.name;
        EXPECT_EQ(before, w.house->getTask()) << c.name;
    }
}

TEST(ServeTaskTest, ServiceTimeScalesByTheBuildFactorOrTakesTheRawStep)
{
    struct Case
    {
        f32 factor;
        u32 expected; // ms of service after the workers arrive, within a frame or two
    };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    for (const Case& c : {Case{1.0f, 500}, Case{2.0f, 250}, Case{0.0f, 500}, Case{-2.0f, 500}, Case{nan, 500}})
    {
        OfficeLevel w;
        ASSERT_TRUE(w.ready());
        // The modifier list refuses what is not finite: set it where the recomputation keeps it.
        w.setModifier("BuildTimeM", c.factor);
        w.house->setProblem(BuildingProblem_Broken, true);
        ASSERT_TRUE(w.office->orderRepair(w.house));
        auto* task = static_cast<GGameTaskServe*>(w.house->getTask());
        ASSERT_TRUE(w.runUntil([&] { return task->getStage() == 3; }));
        w.placed.config->settings.buildTimeFactor = c.factor;
        EXPECT_NEAR(double(serviceTime(w, 5000)), double(c.expected), 60.0) << c.factor;
    }
}

TEST(ServeTaskTest, RequestsTheWorkersItTestedAndRestoresTheProblemWhenCancelled)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    // One worker fewer for every order: the repair of two needs one.
    w.setModifier("WorkersCostA", 1.0f);
    w.house->setProblem(BuildingProblem_Broken, true);
    ASSERT_TRUE(w.office->orderRepair(w.house));
    EXPECT_EQ(2, w.atHome());
    RefPtr<GGameTask> task = RefPtr<GGameTask>::shared(w.house->getTask());
    EXPECT_EQ(1, static_cast<GGameTaskServe*>(task.get())->getRequiredWorkers());
    // Cancelled before the service: the problem stays, the building idles, the worker goes home.
    w.house->setProblem(BuildingProblem_None, true);
    task->finish();
    EXPECT_EQ(BuildingProblem_Broken, w.house->getProblem());
    EXPECT_EQ(BuildingAction_Idle, w.house->getActionState());
    EXPECT_EQ(nullptr, w.house->getTask());
    EXPECT_FALSE(task->update(30));
    EXPECT_TRUE(w.runUntil([&] { return w.atHome() == 3; }, 5000));
}
