// The repair of level 1's stone cottage on the kit's own level, templates and configurations: the
// order sends a worker with the cost, the cottage is mended, and its broken look (the kit's
// "RepairIcon" clone, whose parts the building sends "Disappear" before it forgets the icon) goes
// away.
#include "tests/game/objectives/KitLevelOne.h"

#include <gtest/gtest.h>

#include <map>

TEST(Level1RepairTest, TheRepairedStoneCottageLosesItsBrokenLook)
{
    if (CRandom* random = CServiceRegistry::getInstance()->getRandom())
        *random = CRandom();
    KitLevelOne run;
    ASSERT_TRUE(run.ready());
    GBuildingNode* cottage = run.places[0];
    run.runUntil([&] { return run.atHome() == 3; }, 5000);
    ASSERT_TRUE(run.office->orderBuild(cottage, run.find("Cottage1")));
    run.runUntil([&] { return run.idleAs(cottage, "Cottage1") && run.atHome() == 3; }, 60000);
    ASSERT_TRUE(run.office->orderUpgrade(cottage, run.find("Cottage2")));
    run.runUntil([&] { return run.idleAs(cottage, "Cottage2") && run.atHome() == 3; }, 60000);
    run.runUntil([&] { return cottage->getProblem() == BuildingProblem_Broken; }, 60000);
    ASSERT_EQ(cottage->getProblem(), BuildingProblem_Broken);
    RefPtr<BaseNode> brokenLook = RefPtr<BaseNode>::shared(cottage->getProblemIcon());
    ASSERT_TRUE(brokenLook);
    ASSERT_FALSE(brokenLook->getChildren().isEmpty());
    auto partsShown = [&]
    {
        u32 shown = 0;
        for (BaseNode* part : brokenLook->getChildren())
            shown += part->isVisible() ? 1 : 0;
        return shown;
    };
    EXPECT_EQ(partsShown(), brokenLook->getChildren().getSize());

    const Map<NameId, s32> cost = cottage->getRepairCost();
    ASSERT_FALSE(cost.isEmpty());
    std::map<NameId, s32> before;
    for (const auto& entry : cost)
        before[entry.key] = run.level->getResourceAmount(entry.key);
    ASSERT_TRUE(run.office->orderRepair(cottage));
    // One worker carries the repair's cost out of the stock.
    EXPECT_EQ(run.atHome(), 2);
    for (const auto& entry : cost)
        EXPECT_EQ(run.level->getResourceAmount(entry.key), before[entry.key] - entry.value)
            << entry.key.getName().c_str();
    const u32 took = run.runUntil([&] { return cottage->getProblem() == BuildingProblem_None; }, 30000);
    EXPECT_EQ(cottage->getProblem(), BuildingProblem_None) << "after " << took << " ms";
    EXPECT_EQ(cottage->getProblemIcon(), nullptr);
    // The forgotten icon stays in the tree; its parts' "Disappear" hides them.
    runGameFor(run.stage, 1000);
    EXPECT_EQ(brokenLook->getParent(), cottage);
    EXPECT_EQ(partsShown(), 0u);
}
