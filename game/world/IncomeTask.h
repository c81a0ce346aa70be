// The standing task of a built building that earns: counts down an income period and pays out by
// the building's kind (gold, goods dropped on the road, produced goods), keeps the building's
// income display and gives commercial buildings their guest and load problems.
#pragma once

#include "engine/core/Map.h"
#include "engine/nodes/BaseProgressBarNode.h"
#include "game/world/GameTask.h"

class GGameTaskCalculateIncome : public GGameTask
{
public:
    static constexpr s32 kDefaultPeriod = 15000;

    GGameTaskCalculateIncome(GGameLevelScene* level, GBuildingNode* building, BuildingDescription* description);
    ~GGameTaskCalculateIncome() override;

    void finish() override;
    void setValue(s32 v) override;
    f32 getProgress() const override;
    StringW getClassName() const override;
    StringW describe() const override;
    bool update(u32 dt) override;

    s32 getTimer() const { return timer; }
    s32 getPeriod() const { return period; }
    s32 getPaidPeriods() const { return periods; }
    s32 getLoadChance() const { return loadChance; }

private:
    void setUpDisplay();
    void showAmount(s32 amount);
    bool takeInputs();
    void payOut();
    s32 levelGuests() const;
    s32 treasuryCrystal() const;

    bool displayReady = false;
    NodeWeakPtr<BaseProgressBarNode> bar;
    NodeWeakPtr<BaseNode> amountText;
    s32 timer = 0;
    s32 period = kDefaultPeriod;
    bool inputsTaken = false;
    s32 periods = 0;
    s32 loadChance = 0;
};

// The factory the building's income start uses (one reference for the caller).
GGameTask* makeIncomeTask(GGameLevelScene* level, GBuildingNode* building, BuildingDescription* description);
// Installs makeIncomeTask as the building's income-task factory.
void installIncomeTask();
