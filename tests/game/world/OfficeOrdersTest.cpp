// The office's produce, destroy and clean orders through the installed task factory: each tests
// the cost and the workers its task will ask for before it posts or makes anything.
#include "game/shell/BuildingDescription.h"
#include "game/world/BuildingEvents.h"
#include "game/world/GameTask.h"
#include "tests/game/world/OfficeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A task that asks as the real ones do: the building's kind, the action's workers and cost.
class AskingTask : public GGameTask
{
public:
    AskingTask(GGameLevelScene* level, GBuildingNode* building, BuildingDescription* description,
               const Map<NameId, s32>& cost, s32 workers)
        : GGameTask(level, building, description)
    {
        requirement = GMajorOfficeNode::requirementOf(building, workers);
        requestWorkers(cost);
    }
    void finish() override
    {
        if (isRunningTask())
            building->setActionState(BuildingAction_Idle, nullptr);
    }
};

s32 made = 0;

GGameTask* makeTask(OfficeTaskKind kind, GGameLevelScene* level, GBuildingNode* building,
                    BuildingDescription* description, const ProduceItemData* item)
{
    ++made;
    if (kind == OfficeTaskKind::Produce)
        return new AskingTask(level, building, description, item->required, item->workers);
    BuildingDescription* current = building->getDescription();
    return new AskingTask(level, building, description, building->getDestroyCost(current),
                          building->getDestroyWorkers(current));
}

struct FactoryScope
{
    FactoryScope() { setOfficeTaskFactory(&makeTask); made = 0; }
    ~FactoryScope() { setOfficeTaskFactory(nullptr); }
};
} // namespace

TEST(OfficeOrdersTest, DestroyAndCleanTestTheirCostBeforeAnything)
{
    FactoryScope scope;
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    // House1's Destroy action: its default worker and a cost the stock lacks.
    BuildingDescription* house = w.house->getDescription();
    house->destroy.costs[GameNames::Materials] = 41;
    EXPECT_FALSE(w.office->orderDestroy(w.house));
    EXPECT_FALSE(w.office->orderClean(w.house));
    EXPECT_EQ(0, made) << "no task made, nothing posted";
    EXPECT_EQ(BuildingAction_Idle, w.house->getActionState());
    EXPECT_EQ(40, w.stock(GameNames::Materials));

    house->destroy.costs[GameNames::Materials] = 6;
    ASSERT_TRUE(w.office->orderDestroy(w.house));
    EXPECT_EQ(BuildingAction_Destroying, w.house->getActionState());
    EXPECT_EQ(34, w.stock(GameNames::Materials));
    EXPECT_EQ(2, w.atHome());
    // Work under way takes no second order.
    EXPECT_FALSE(w.office->orderDestroy(w.house));
    EXPECT_FALSE(w.office->orderClean(w.house));
    EXPECT_EQ(1, made);
}

TEST(OfficeOrdersTest, ProduceNeedsTheItemsWorkersAndAFactory)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    ProduceItemData item;
    item.workers = 2;
    item.required[GameNames::Gold] = 12;
    // The program installs the real factory; an earlier test in this process may have done so.
    setOfficeTaskFactory(nullptr);
    EXPECT_FALSE(w.office->orderProduce(w.house, &item)) << "no factory";
    FactoryScope scope;
    item.workers = 4;
    EXPECT_FALSE(w.office->orderProduce(w.house, &item)) << "three workers";
    item.workers = 2;
    ASSERT_TRUE(w.office->orderProduce(w.house, &item));
    EXPECT_EQ(BuildingAction_Producing, w.house->getActionState());
    EXPECT_EQ(138, w.stock(GameNames::Gold));
    EXPECT_EQ(1, w.atHome());
}
