// The clean, destroy and produce-item tasks on the office fixture road: their timing by the level
// factors, what a cancel restores, what production delivers, and that the description's item is
// left as the file gave it.
#include "engine/nodes/ProgressBarNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeState.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/UniqUpgradeDescription.h"
#include "game/world/CleanTask.h"
#include "game/world/ProduceTask.h"
#include "tests/game/world/OfficeTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace
{
// Stands for a factor that is not finite; the modifier list refuses it, so setFactor only reaches
// the settings with it.
const f32 kNan = std::numeric_limits<f32>::quiet_NaN();

// Installs the real office tasks and clears the factory again on exit, so no later test finds them
// installed.
struct TasksScope
{
    TasksScope() { installOfficeTasks(); }
    ~TasksScope() { setOfficeTaskFactory(nullptr); }
};

// Sets a level factor where the recomputations keep it, and in the settings as they stand (the
// modifier list refuses what is not finite).
void setFactor(OfficeLevel& w, const char* name, f32 value, f32 GLevelSettings::*field)
{
    w.setModifier(name, value);
    w.placed.config->settings.*field = value;
}

// Level ms from stage 3 until the building is idle, or 0 past the limit.
u32 workTime(OfficeLevel& w, GGameTaskClearing* task, u32 limitMs = 20000)
{
    if (!w.runUntil([&] { return task->getStage() >= 3; }))
        return 0;
    for (u32 t = 0; t < limitMs; t += 10)
    {
        if (w.house->getActionState() == BuildingAction_Idle)
            return t;
        w.run(10);
    }
    return 0;
}
} // namespace

// A destroy time of 4000 ms is divided by the build factor: 0.5 gives 8000 and 2.0 gives 2000.
// Zero, negative and NaN factors give the unscaled 4000, for destroy and clean alike.
TEST(OfficeTasksTest, CleanAndDestroyLeaveAPlaceAfterTheScaledDestroyTime)
{
    struct Case
    {
        bool destroy;
        f32 factor;
        u32 expected;
    };
    const Case cases[] = {
        {true, 0.5f, 8000}, {true, 2.0f, 2000}, {true, 0.0f, 4000}, {true, -1.0f, 4000}, {true, kNan, 4000},
        {false, 0.5f, 8000}, {false, 1.0f, 4000}, {false, kNan, 4000},
    };
    for (const Case& c : cases)
    {
        TasksScope scope;
        OfficeLevel w;
        ASSERT_TRUE(w.ready());
        BuildingDescription* house = w.house->getDescription();
        house->destroy.time = 4000;
        house->destroy.costs[GameNames::Materials] = 6;
        // Debris with goods of its own: both go with the work.
        house->isDebris = true;
        // The debris flag is applied by setting the description on the building again.
        w.house->setLevelDescription(house, false, false);
        w.house->addItem(GameNames::Gold, 3);
        setFactor(w, "BuildTimeM", c.factor, &GLevelSettings::buildTimeFactor);
        ASSERT_TRUE(c.destroy ? w.office->orderDestroy(w.house) : w.office->orderClean(w.house)) << c.factor;
        EXPECT_EQ(c.destroy ? BuildingAction_Destroying : BuildingAction_Cleaning, w.house->getActionState());
        // The fixture's 40 materials less the cost of 6, taken when the order is placed.
        EXPECT_EQ(34, w.stock(GameNames::Materials));
        auto* task = static_cast<GGameTaskClearing*>(w.house->getTask());
        EXPECT_EQ(StringW(c.destroy ? u"GGameTaskDestroy" : u"GGameTaskClean"), task->getClassName());
        // Keeps the task alive after the building lets it go, so it can still be queried and
        // updated afterwards.
        RefPtr<GGameTask> held = RefPtr<GGameTask>::shared(task);
        // The 40 ms margin allows for the 10 ms steps of workTime and the level's own frame
        // timing.
        EXPECT_NEAR(double(workTime(w, task)), double(c.expected), 40.0) << c.destroy << " " << c.factor;
        // The finished work leaves a BuildingPlace with no debris, none of its own gold and no
        // task, and the task updates no more.
        EXPECT_EQ(NameId("BuildingPlace"), w.house->getDescription()->name);
        EXPECT_FALSE(w.house->isDebris());
        EXPECT_EQ(0, w.house->getItemCount(GameNames::Gold));
        EXPECT_EQ(nullptr, w.house->getTask());
        EXPECT_FALSE(task->update(30));
        // The workers dropped the cost where they worked.
        EXPECT_TRUE(w.runUntil([&] { return w.atHome() == 3; }, 5000));
        EXPECT_EQ(34, w.stock(GameNames::Materials));
    }
}

TEST(OfficeTasksTest, ADestroyTimeOfZeroShowsDoneAtOnce)
{
    TasksScope scope;
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    // With no time to work, progress reads as complete at once, and the destroy still ends in a
    // BuildingPlace.
    w.house->getDescription()->destroy.time = 0;
    ASSERT_TRUE(w.office->orderDestroy(w.house));
    GGameTask* task = w.house->getTask();
    EXPECT_EQ(1.0f, task->getProgress());
    EXPECT_TRUE(w.runUntil([&] { return w.house->getActionState() == BuildingAction_Idle; }));
    EXPECT_EQ(NameId("BuildingPlace"), w.house->getDescription()->name);
}

TEST(OfficeTasksTest, CancelledDestroyRestoresTheBuildingWithOrWithoutAPreviousDescription)
{
    struct Case
    {
        const char* name;
        const char* upgradeTo; // a description set before the order, which gives a previous one
        bool duringWork;
        const char* expected;
    };
    // Whether or not a description was set before the order, a cancel before or during the work
    // restores the name the building had when it was ordered.
    const Case cases[] = {
        {"placed, before work", nullptr, false, "House1"},
        {"placed, during work", nullptr, true, "House1"},
        {"upgraded, before work", "House2", false, "House2"},
        {"upgraded, during work", "House2", true, "House2"},
    };
    for (const Case& c : cases)
    {
        TasksScope scope;
        OfficeLevel w;
        ASSERT_TRUE(w.ready()) << c.name;
        if (c.upgradeTo)
            w.house->setLevelDescription(w.find(c.upgradeTo), false, true);
        // The problem and the applied upgrade are set up before ordering; placing the order clears
        // both.
        w.house->setProblem(BuildingProblem_Broken, true);
        ASSERT_EQ(BuildingProblem_Broken, w.house->getProblem()) << c.name;
        UniqUpgradeDescription* fountain = w.placed.objects->findUniqUpgrade(NameId("Up1"), NameId("House1"));
        ASSERT_NE(nullptr, fountain);
        w.house->applyUniqUpgrade(fountain);
        w.house->getDescription()->destroy.costs[GameNames::Materials] = 6;
        ASSERT_TRUE(w.office->orderDestroy(w.house)) << c.name;
        EXPECT_TRUE(w.house->getAppliedUpgradeNames().isEmpty()) << c.name;
        EXPECT_EQ(BuildingProblem_None, w.house->getProblem()) << c.name;
        auto* task = static_cast<GGameTaskClearing*>(w.house->getTask());
        RefPtr<GGameTask> held = RefPtr<GGameTask>::shared(task);
        if (c.duringWork)
        {
            // By stage 3 the building already shows the BuildingPlace description, which the
            // cancel must undo.
            ASSERT_TRUE(w.runUntil([&] { return task->getStage() == 3; })) << c.name;
            EXPECT_EQ(NameId("BuildingPlace"), w.house->getDescription()->name) << c.name;
        }
        // Finishing before the work is done acts as a cancel.
        task->finish();
        EXPECT_EQ(NameId(c.expected), w.house->getDescription()->name) << c.name;
        EXPECT_EQ(BuildingAction_Idle, w.house->getActionState()) << c.name;
        EXPECT_EQ(nullptr, w.house->getTask()) << c.name;
        // The cancel puts back the one upgrade and the Broken problem that the order had cleared.
        ASSERT_EQ(1u, w.house->getAppliedUpgradeNames().getSize()) << c.name;
        EXPECT_EQ(BuildingProblem_Broken, w.house->getProblem()) << c.name;
        EXPECT_FALSE(task->update(30)) << c.name;
        // The workers bring the cost back.
        EXPECT_TRUE(w.runUntil([&] { return w.atHome() == 3; }, 8000)) << c.name;
        // Unlike a finished job, a cancelled one returns its 6 materials: 34 back to 40.
        EXPECT_EQ(40, w.stock(GameNames::Materials)) << c.name;
    }
}

TEST(OfficeTasksTest, CancelledCleanKeepsTheBuildingAndBringsTheCostBack)
{
    for (bool duringWork : {false, true})
    {
        TasksScope scope;
        OfficeLevel w;
        ASSERT_TRUE(w.ready());
        w.house->getDescription()->destroy.costs[GameNames::Materials] = 6;
        ASSERT_TRUE(w.office->orderClean(w.house));
        auto* task = static_cast<GGameTaskClearing*>(w.house->getTask());
        RefPtr<GGameTask> held = RefPtr<GGameTask>::shared(task);
        if (duringWork)
        {
            ASSERT_TRUE(w.runUntil([&] { return task->getStage() == 3; }));
        }
        // A cancelled clean keeps House1 whether or not work had begun, and still returns the
        // cost.
        task->finish();
        EXPECT_EQ(NameId("House1"), w.house->getDescription()->name) << duringWork;
        EXPECT_EQ(BuildingAction_Idle, w.house->getActionState()) << duringWork;
        EXPECT_TRUE(w.runUntil([&] { return w.atHome() == 3; }, 8000)) << duringWork;
        EXPECT_EQ(40, w.stock(GameNames::Materials)) << duringWork;
    }
}

TEST(OfficeTasksTest, ATaskItsBuildingNoLongerRunsLeavesTheBuildingAlone)
{
    // The same check runs for each of the three task kinds.
    for (OfficeTaskKind kind : {OfficeTaskKind::Clean, OfficeTaskKind::Destroy, OfficeTaskKind::Produce})
    {
        TasksScope scope;
        OfficeLevel w;
        ASSERT_TRUE(w.ready());
        ProduceItemData item;
        item.workers = 1;
        item.time = 1000;
        const bool ordered = kind == OfficeTaskKind::Clean     ? w.office->orderClean(w.house)
                             : kind == OfficeTaskKind::Destroy ? w.office->orderDestroy(w.house)
                                                               : w.office->orderProduce(w.house, &item);
        ASSERT_TRUE(ordered);
        RefPtr<GGameTask> task = RefPtr<GGameTask>::shared(w.house->getTask());
        // Another order took the building over.
        w.house->setActionState(BuildingAction_Servicing, nullptr);
        task->finish();
        EXPECT_FALSE(task->update(40));
        // Runs long enough for any leftover step of the task to act on the building.
        w.run(3000);
        EXPECT_EQ(BuildingAction_Servicing, w.house->getActionState());
        EXPECT_EQ(NameId("House1"), w.house->getDescription()->name);
    }
}

namespace
{
// Drives the produce task by hand, in steps of dt: the updates from stage 3 until it finished.
s32 producingUpdates(GGameTaskProduceItem* task, u32 dt, s32 limit = 1000)
{
    // Up to ten updates are allowed to reach stage 3. The loop also stops at stage 4, and then the
    // first counted update returns 1, which is what a zero or a huge-factor time expects.
    for (s32 i = 0; i < 10 && task->getStage() < 3; ++i)
        task->update(dt);
    for (s32 n = 1; n <= limit; ++n)
    {
        task->update(dt);
        if (task->getStage() == 4)
            return n;
    }
    return 0;
}

// Members are destroyed in reverse order: the task is released before the level it belongs to, and
// the factory is cleared last.
struct ProduceRun
{
    TasksScope scope;
    OfficeLevel w;
    RefPtr<GGameTask> task;

    GGameTaskProduceItem* order(const ProduceItemData& item)
    {
        // Null if the fixture did not load or the office refused the order.
        if (!w.ready() || !w.office->orderProduce(w.house, &item))
            return nullptr;
        task = RefPtr<GGameTask>::shared(w.house->getTask());
        // Driven by hand, not by the level's clock.
        task->setScheduler(nullptr);
        return static_cast<GGameTaskProduceItem*>(task.get());
    }
};
} // namespace

// With 40 ms updates, factor 1 needs 1000/40 = 25 updates plus the one that ends it: 26. Factor 2
// halves the time to 500 ms: 13. The tiny, negative and NaN factors all behave as 1.
TEST(OfficeTasksTest, ProductionTimeFollowsTheItemsFactor)
{
    struct Case
    {
        const char* name;
        NameId produces;
        const char* modifier;
        f32 GLevelSettings::*field;
        f32 factor;
        s32 time;
        s32 updates;
    };
    const Case cases[] = {
        {"factor 1", GameNames::Gold, "IncomeDeliveryTimeM", &GLevelSettings::incomeDeliveryTimeFactor, 1.0f, 1000, 26},
        {"gold at 2", GameNames::Gold, "IncomeDeliveryTimeM", &GLevelSettings::incomeDeliveryTimeFactor, 2.0f, 1000, 13},
        {"step of 0", GameNames::Gold, "IncomeDeliveryTimeM", &GLevelSettings::incomeDeliveryTimeFactor, 0.01f, 1000, 26},
        {"negative", GameNames::Gold, "IncomeDeliveryTimeM", &GLevelSettings::incomeDeliveryTimeFactor, -3.0f, 1000, 26},
        {"not finite", GameNames::Gold, "IncomeDeliveryTimeM", &GLevelSettings::incomeDeliveryTimeFactor, kNan, 1000, 26},
        {"huge", GameNames::Gold, "IncomeDeliveryTimeM", &GLevelSettings::incomeDeliveryTimeFactor, 1e30f, 1000, 1},
        {"materials at 2", GameNames::Materials, "MaterialDeliveryTimeM", &GLevelSettings::materialDeliveryTimeFactor,
         2.0f, 1000, 13},
        // No Materials entry is added for the bar's icon: food keeps factor 1.
        {"food", GameNames::Food, "MaterialDeliveryTimeM", &GLevelSettings::materialDeliveryTimeFactor, 2.0f, 1000, 26},
        {"time 0", GameNames::Gold, "IncomeDeliveryTimeM", &GLevelSettings::incomeDeliveryTimeFactor, 1.0f, 0, 1},
    };
    for (const Case& c : cases)
    {
        // The same item twice: the first order must not change the second.
        ProduceItemData item;
        item.workers = 0;
        item.time = c.time;
        item.produced[c.produces] = 5;
        for (s32 round = 0; round < 2; ++round)
        {
            ProduceRun run;
            setFactor(run.w, c.modifier, c.factor, c.field);
            GGameTaskProduceItem* task = run.order(item);
            ASSERT_NE(nullptr, task) << c.name;
            if (c.time == 0)
            {
                EXPECT_EQ(1.0f, task->getProgress()) << c.name;
            }
            EXPECT_EQ(c.updates, producingUpdates(task, 40)) << c.name << " round " << round;
            EXPECT_EQ(1u, item.produced.getSize()) << c.name;
        }
    }
}

// With no workers, the cost is paid when the order is made, every worker stays home, and the 7
// materials go straight into the level: 40+7 = 47.
TEST(OfficeTasksTest, AnItemWithoutWorkersPaysAtOnceAndDeliversIntoTheLevel)
{
    ProduceRun run;
    ProduceItemData item;
    item.workers = 0;
    item.time = 200;
    item.required[GameNames::Gold] = 12;
    item.produced[GameNames::Materials] = 7;
    GGameTaskProduceItem* task = run.order(item);
    ASSERT_NE(nullptr, task);
    EXPECT_EQ(138, run.w.stock(GameNames::Gold)) << "paid when made";
    EXPECT_EQ(3, run.w.atHome());
    EXPECT_EQ(BuildingAction_Producing, run.w.house->getActionState());
    EXPECT_GT(producingUpdates(task, 40), 0);
    EXPECT_EQ(47, run.w.stock(GameNames::Materials));
    EXPECT_EQ(BuildingAction_Idle, run.w.house->getActionState());
    EXPECT_FALSE(run.w.office->getIncomeQueue().isEmpty());
    EXPECT_FALSE(task->update(40));
}

// Two of the three workers go out: the gold is paid up front (150-12 = 138), and the product only
// counts once they are home.
TEST(OfficeTasksTest, WorkersCarryTheCostInAndTheProductHome)
{
    TasksScope scope;
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    ProduceItemData item;
    item.workers = 2;
    item.time = 300;
    item.required[GameNames::Gold] = 12;
    item.produced[GameNames::Materials] = 7;
    ASSERT_TRUE(w.office->orderProduce(w.house, &item));
    EXPECT_EQ(138, w.stock(GameNames::Gold));
    EXPECT_EQ(1, w.atHome());
    auto* task = static_cast<GGameTaskProduceItem*>(w.house->getTask());
    RefPtr<GGameTask> held = RefPtr<GGameTask>::shared(task);
    ASSERT_TRUE(w.runUntil([&] { return task->getStage() == 3; }));
    EXPECT_EQ(2, w.house->getWorkersPresent());
    ASSERT_TRUE(w.runUntil([&] { return w.house->getActionState() == BuildingAction_Idle; }));
    EXPECT_EQ(40, w.stock(GameNames::Materials)) << "not yet home";
    EXPECT_TRUE(w.runUntil([&] { return w.atHome() == 3; }, 8000));
    EXPECT_EQ(47, w.stock(GameNames::Materials));
    EXPECT_EQ(138, w.stock(GameNames::Gold));
}

// A commercial building stalls without guests.
TEST(OfficeTasksTest, ACommercialBuildingWaitsForGuestsAndATreasuryYieldsATenthOfTheCrystal)
{
    {
        ProduceRun run;
        run.w.house->getDescription()->kind = BuildingKind_Commercial;
        ProduceItemData item;
        item.time = 1000;
        item.produced[GameNames::Gold] = 5;
        GGameTaskProduceItem* task = run.order(item);
        ASSERT_NE(nullptr, task);
        // No guests: progress stops once 500 ms were made since the last check.
        EXPECT_EQ(0, producingUpdates(task, 40, 100));
        // Thirteen 40 ms updates make 520 ms, which passes the 500 ms check and stops progress
        // with 1000-520 = 480 ms left.
        EXPECT_EQ(480, task->getRemaining());
        EXPECT_EQ(3, task->getStage());
    }
    {
        ProduceRun run;
        run.w.house->getDescription()->kind = BuildingKind_Commercial;
        run.w.house->setTemplateName(NameId("Treasury1"));
        // With 125 crystal in the level, the task yields 13 instead of the item's 1, and the level
        // ends with 125+13 = 138.
        run.w.placed.level->addResource(GameNames::Crystal, 125);
        ProduceItemData item;
        item.time = 400;
        item.produced[GameNames::Crystal] = 1;
        GGameTaskProduceItem* task = run.order(item);
        ASSERT_NE(nullptr, task);
        EXPECT_GT(producingUpdates(task, 40), 0);
        EXPECT_EQ(13, task->getProduced().findValue(GameNames::Crystal));
        EXPECT_EQ(138, run.w.stock(GameNames::Crystal));
        EXPECT_EQ(1, item.produced.findValue(GameNames::Crystal)) << "the item keeps its own numbers";
    }
}

// The cue is checked from stage 2 onward, once the work has started.
TEST(OfficeTasksTest, TheDestroyingCuePlaysOnlyForAFocusedBuilding)
{
    for (bool focused : {false, true})
    {
        TasksScope scope;
        OfficeLevel w;
        ASSERT_TRUE(w.ready());
        w.house->setFocused(focused);
        FakeSound::playLog().clear();
        ASSERT_TRUE(w.office->orderDestroy(w.house));
        auto* task = static_cast<GGameTaskClearing*>(w.house->getTask());
        RefPtr<GGameTask> held = RefPtr<GGameTask>::shared(task);
        ASSERT_TRUE(w.runUntil([&] { return task->getStage() >= 2; }));
        EXPECT_EQ(focused, playedNames().find("Destroying;") != std::string::npos) << playedNames();
        EXPECT_EQ(focused, task->getWorkCue() != nullptr);
        // A cancel fades the kept cue out and lets it go.
        task->finish();
        EXPECT_EQ(nullptr, task->getWorkCue());
        // The focus is reset before the next round builds its own level.
        w.house->setFocused(false);
    }
}

namespace
{
// Gives the house's template a bar with an "Icon" child of the icon states and a "Text" child, and
// rebinds the house.
BaseProgressBarNode* giveBar(OfficeLevel& w)
{
    BaseNode* house = w.collection->findChild(NameId("House1"), 0);
    if (!house)
        return nullptr;
    auto* bar = new ProgressBarNode(ContentRef(), house, nullptr);
    bar->drop();
    bar->setName(NameId("ProgressBar"));
    // The bar's states play on its children.
    BaseNode* icon = OfficeLevel::addNode(bar, "Icon");
    for (const char* name : {"GoldIcon", "MaterialIcon", "CrystalIcon", "FoodIcon", "QuestAxeIcon"})
    {
        CNodeState* state = new CNodeState(NameId(name));
        icon->addState(state);
        state->drop();
    }
    auto* text = new TextNode(ContentRef(), bar, nullptr);
    text->drop();
    text->setName(NameId("Text"));
    w.house->instantiateTemplate();
    return w.house->getProgressBar();
}
} // namespace

TEST(OfficeTasksTest, TheBarShowsWhatTheItemMakesWithoutChangingTheItem)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<NameId, s32>> produced;
        const char* state;
        const char* text;
        s32 updates; // at MaterialDeliveryTimeM 2
    };
    // A quest tool shows 1 whatever its count. Materials win the icon over food listed first, and
    // the material factor halves the time to 13 updates. A count of 0 sets no expected state but
    // still shows 0.
    const Case cases[] = {
        {"gold", {{GameNames::Gold, 50}}, "GoldIcon", "50", 26},
        {"quest tool", {{NameId("QuestAxe"), 3}}, "QuestAxeIcon", "1", 26},
        {"materials first", {{GameNames::Food, 4}, {GameNames::Materials, 2}}, "MaterialIcon", "2", 13},
        // Food alone: no Materials entry appears, so the material factor does not apply.
        {"food", {{GameNames::Food, 5}}, "FoodIcon", "5", 26},
        {"nothing above 0", {{GameNames::Gold, 0}}, nullptr, "0", 26},
    };
    for (const Case& c : cases)
    {
        ProduceItemData item;
        item.time = 1000;
        for (const auto& [resource, amount] : c.produced)
            item.produced[resource] = amount;
        for (s32 round = 0; round < 2; ++round)
        {
            ProduceRun run;
            BaseProgressBarNode* bar = giveBar(run.w);
            ASSERT_NE(nullptr, bar) << c.name;
            setFactor(run.w, "MaterialDeliveryTimeM", 2.0f, &GLevelSettings::materialDeliveryTimeFactor);
            GGameTaskProduceItem* task = run.order(item);
            ASSERT_NE(nullptr, task) << c.name;
            EXPECT_TRUE(bar->isVisible()) << c.name;
            BaseNode* icon = bar->findChild(NameId("Icon"), 0);
            ASSERT_NE(nullptr, icon) << c.name;
            CNodeState* state = icon->getCurrentState();
            if (c.state)
            {
                ASSERT_NE(nullptr, state) << c.name;
                EXPECT_EQ(NameId(c.state), state->getName()) << c.name;
            }
            auto* text = nodeCast<TextNode>(bar->findChild(NameId("Text"), 0));
            ASSERT_NE(nullptr, text) << c.name;
            EXPECT_EQ(StringW(c.text), text->getText()) << c.name;
            EXPECT_EQ(c.updates, producingUpdates(task, 40)) << c.name << " round " << round;
            // The item's produced map keeps its size: the task's display and scaling do not write
            // into it.
            EXPECT_EQ(c.produced.size(), item.produced.getSize()) << c.name << " round " << round;
            // Dropping the last task reference hides the bar.
            run.task.reset();
            EXPECT_FALSE(bar->isVisible()) << c.name;
        }
    }
}
