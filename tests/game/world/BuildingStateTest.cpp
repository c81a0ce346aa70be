// The building's action state and task, its problems with their icons, the star icons' states and
// whether it takes orders.
#include "game/shell/UniqUpgradeDescription.h"
#include "game/world/GameTask.h"
#include "tests/game/world/BuildingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// houseXml(2) gives the name House2, type Apartment and level 2.
std::string houseXml(s32 level)
{
    return "<Name Value=\"House" + std::to_string(level) + "\"/><Type Value=\"Apartment\"/><Level Value=\"" +
           std::to_string(level) + "\"/>";
}

// Applies an upgrade named "Upgrade" plus the type, e.g. UpgradeUp1 for Up1, with no bonuses set.
void applyType(GBuildingNode* building, const char* type)
{
    RefPtr<UniqUpgradeDescription> upgrade(new UniqUpgradeDescription());
    upgrade->name = NameId((std::string("Upgrade") + type).c_str());
    upgrade->type = NameId(type);
    building->applyUniqUpgrade(upgrade.get());
}

// A task that sets its building idle when it finishes, as every task does.
struct IdlingTask : GGameTask
{
    explicit IdlingTask(GBuildingNode* owner) : building(owner) {}
    void finish() override
    {
        building->setActionState(0, nullptr);
        finished = true; // a field written after the building let go
    }
    // A fixed 0.25 tells the task's own progress apart from the 0 and 1 the building reports
    // without a task or when idle.
    f32 getProgress() const override { return 0.25f; }
    // Stores the value so the test can see what setTaskValue forwarded.
    void setValue(s32 value) override { this->value = value; }
    GBuildingNode* building;
    bool finished = false;
    s32 value = 0;
};
} // namespace

TEST(BuildingStateTest, StarStates)
{
    struct Case
    {
        s32 level;
        const char* applied; // "", "Up1", "Up2"
        bool offer;
        s32 previous; // 0: no previous description
        const char* offeredUpgrade;
        s32 offeredLevel;
        const char* state;
    };
    // Up2 yields UniqUp and Up1 UniqUpShield in the name. Level 2 over a previous level 1 with an
    // offer gives BuyStar2, while level 1 over level 1 with an offer stays Star1. An offered
    // upgrade or level makes the state Flashing, and an offered level replaces the number: Up2 at
    // level 2 with offered level 3 gives FlashingStarUniq3.
    const Case cases[] = {
        {1, "", false, 0, "", 0, "Star1"},
        {2, "Up2", false, 0, "", 0, "UniqUp2"},
        {2, "Up1", false, 0, "", 0, "UniqUpShield2"},
        {2, "Up2", true, 0, "", 0, "BuyUniqUp2"},
        {2, "Up1", true, 2, "", 0, "BuyUniqUpShield2"},
        {2, "Up2", false, 0, "", 3, "FlashingStarUniq3"},
        {1, "", true, 1, "", 0, "Star1"},
        {2, "", true, 1, "", 0, "BuyStar2"},
        {2, "Up2", true, 1, "", 0, "BuyStarUniqUp2"},
        {2, "Up1", true, 1, "", 0, "BuyStarUniqUpShield2"},
        {1, "", true, 0, "Up1", 0, "FlashingUniqUpShield1"},
        {1, "", false, 0, "Up2", 0, "FlashingUniqUp1"},
        {1, "Up1", false, 0, "Up2", 2, "FlashingStarUniqShield2"},
        {1, "", false, 0, "Up1", 2, "FlashingStar2"},
    };
    for (const Case& c : cases)
    {
        BuildingWorld world;
        BuildingWorld::addChild(world.addTemplate("House"), "StarIcons");
        GBuildingNode* building = world.add("B");
        world.bind();
        // The first description given becomes the previous one once the second is given; with
        // previous 0 the previous is released, so none remains.
        if (c.previous > 0)
            world.give(building, describe(houseXml(c.previous)), "House");
        world.give(building, describe(houseXml(c.level)), "House");
        if (c.previous == 0)
            building->releasePreviousDescription();
        if (*c.applied)
            applyType(building, c.applied);
        if (*c.offeredUpgrade)
            building->setOfferedUniqUpgrade(NameId(c.offeredUpgrade));
        if (c.offeredLevel > 0)
            building->setOfferedLevel(c.offeredLevel);
        // The second argument carries the case's offer flag.
        building->updateIcons(-1, c.offer);
        EXPECT_EQ(NameId(c.state), building->getStarIconsState())
            << c.level << " " << c.applied << " " << c.offer << " " << c.previous << " " << c.offeredUpgrade
            << " " << c.offeredLevel;
        EXPECT_TRUE(building->getStarIcons()->isVisible());
    }
}

TEST(BuildingStateTest, OrdersByStateProblemAndVisibility)
{
    BuildingWorld world(false);
    GBuildingNode* building = world.add("B");
    world.give(building, describe(houseXml(1)), "House");
    building->setReachable(true);
    for (s32 state = 0; state <= 8; ++state)
    {
        building->setActionState(state, nullptr);
        // Only states 0, 2, 3 and 8 take orders, and while reachable the same states are ready for
        // a task.
        bool takes = state == 0 || state == 2 || state == 3 || state == 8;
        EXPECT_EQ(takes, building->canTakeOrder()) << state;
        EXPECT_EQ(takes, building->isReadyForTask()) << state;
    }
    building->setActionState(0, nullptr);
    for (s32 problem = 1; problem <= 4; ++problem)
    {
        // Any problem from 1 to 4 refuses orders.
        building->setProblem(problem, true);
        EXPECT_FALSE(building->canTakeOrder()) << problem;
    }
    building->setProblem(0, true);
    // Unreachable, the building still takes orders but is not ready for a task; hidden, it takes
    // none.
    building->setReachable(false);
    EXPECT_TRUE(building->canTakeOrder());
    EXPECT_FALSE(building->isReadyForTask());
    building->setVisible(false);
    EXPECT_FALSE(building->canTakeOrder());
    building->setVisible(true);
    // A description with no Level counts as level 0 and takes no orders.
    world.give(building, describe("<Type Value=\"Apartment\"/>"), "House");
    EXPECT_FALSE(building->canTakeOrder()) << "level 0";
}

TEST(BuildingStateTest, ProblemsAndTheirIcons)
{
    struct Case
    {
        bool canBreak;
        bool canBurn;
        bool hitable;
        bool reachable;
        bool force;
        bool templates;
        s32 before;
        s32 problem;
        s32 after;
        const char* icon; // the shown icon's template, "" none
    };
    // Breaking and fire need both can-break and can-burn, a hit-able building, and reach unless
    // forced, while need-load is kept with can-burn off. Setting 0 without force on an unreachable
    // broken building keeps it broken, while a reachable one is cleared. Shown icons hang on the
    // building itself, not on its template root.
    const Case cases[] = {
        {true, true, true, true, false, true, 0, 1, 1, "RepairIcon"},
        {true, true, true, true, false, true, 0, 2, 2, "FireIcon"},
        {true, true, true, true, false, true, 0, 3, 3, "NeedLoadIcon"},
        {true, true, true, true, false, true, 0, 4, 4, "NeedGuestIcon"},
        {true, false, true, true, true, true, 0, 1, 0, ""}, // can-burn cleared refuses breaking too
        {false, true, true, true, true, true, 0, 2, 0, ""}, // and can-break fire
        {true, true, false, true, true, true, 0, 1, 0, ""}, // not hit-able
        {true, false, true, true, true, true, 0, 3, 3, "NeedLoadIcon"},
        {true, true, true, false, false, true, 0, 1, 0, ""}, // unreachable without force
        {true, true, true, false, true, true, 0, 1, 1, "RepairIcon"},
        {true, true, true, false, false, true, 1, 0, 1, "RepairIcon"},
        {true, true, true, true, false, true, 1, 0, 0, ""},
        {true, true, true, true, true, false, 0, 1, 1, ""}, // no collection: stored, not shown
    };
    for (const Case& c : cases)
    {
        BuildingWorld world(c.templates);
        world.addTemplate("House");
        for (const char* icon : {"RepairIcon", "FireIcon", "NeedLoadIcon", "NeedGuestIcon"})
            world.addTemplate(icon);
        GBuildingNode* building = world.add("B");
        world.bind();
        world.give(building, describe(houseXml(1)), "House");
        building->setCanBreak(c.canBreak);
        building->setCanBurn(c.canBurn);
        // The starting problem is forced in before hit-ability and reach are set.
        building->setProblem(c.before, true);
        building->setCanBeHit(c.hitable);
        building->setReachable(c.reachable);
        building->setProblem(c.problem, c.force);
        SCOPED_TRACE(testing::Message() << c.problem << " force " << c.force << " reachable " << c.reachable);
        EXPECT_EQ(c.after, building->getProblem());
        BaseNode* icon = building->getProblemIcon();
        if (*c.icon)
        {
            ASSERT_NE(nullptr, icon);
            EXPECT_EQ(NameId(c.icon), icon->getName());
            EXPECT_EQ(static_cast<BaseNode*>(building), icon->getParent());
            EXPECT_TRUE(icon->isVisible());
        }
        else
            EXPECT_EQ(nullptr, icon);
    }
}

TEST(BuildingStateTest, TaskProgressValueAndFinish)
{
    BuildingWorld world(false);
    GBuildingNode* building = world.add("B");
    // Idle with no task, the progress is 1; busy without a task, it is 0.
    EXPECT_EQ(1.0f, building->getTaskProgress());
    building->setActionState(1, nullptr);
    EXPECT_EQ(0.0f, building->getTaskProgress());
    building->setTaskValue(3);
    // Neither call has a task to reach here.
    building->finishTask();

    // The building holds the only reference; the task's finish lets it go mid-call.
    IdlingTask* task = new IdlingTask(building);
    building->setActionState(1, task);
    task->drop();
    EXPECT_EQ(0.25f, building->getTaskProgress());
    // The value passes through to the held task.
    building->setTaskValue(7);
    EXPECT_EQ(7, task->value);
    building->setActionState(0, task);
    EXPECT_EQ(1.0f, building->getTaskProgress()) << "idle, whatever is held";
    building->setActionState(1, task);
    // The task's finish idles the building, which lets go of the task, so no task is held
    // afterwards.
    building->finishTask();
    EXPECT_EQ(0, building->getActionState());
    EXPECT_EQ(nullptr, building->getTask());
}

TEST(BuildingStateTest, ResetAndClearingReturnToIdle)
{
    BuildingWorld world;
    world.addTemplate("House");
    world.addTemplate("RepairIcon");
    GBuildingNode* building = world.add("B");
    world.bind();
    world.give(building, describe(houseXml(1)), "House");
    building->setReachable(true);
    applyType(building, "Up2");
    // Not forced; the problem takes because the building was set reachable above.
    building->setProblem(1, false);
    ASSERT_NE(nullptr, building->getProblemIcon());
    building->setActionState(6, nullptr);
    // resetState returns the building to idle; clearUpgradesAndProblem then removes the problem,
    // its icon and the Up2 upgrade.
    building->resetState();
    EXPECT_EQ(0, building->getActionState());
    building->clearUpgradesAndProblem();
    EXPECT_EQ(0, building->getProblem());
    EXPECT_EQ(nullptr, building->getProblemIcon());
    EXPECT_FALSE(building->hasUniqUpgradeType(NameId("Up2")));
    EXPECT_FALSE(building->hasUniqUpgrade(NameId()));
}
