/*
 * Runs the worker jobs that clear a building's problem as a stage machine driven by update():
 * stage 1 waits for the requested workers, stage 2 shows their count and retints the bar, and
 * stage 3 counts scaled time up to the service time. When that time is reached, onServiceDone and
 * the dismissal of the workers lead to stage 4, which ends the task. finish() jumps to stage 4
 * early and calls onFinished instead. The subclasses call request() from their constructors and
 * use the two hooks to restore the problem recorded at construction and to post events to the
 * level.
 */
#include "game/world/ServeTask.h"

#include "game/shell/BuildingDescription.h"
#include "game/shell/GameNames.h"
#include "game/shell/LevelConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"

#include <string>

namespace
{
// The first resource of the cost with an amount above 0 chooses the bar's icon.
NameId loadIconOf(const Map<NameId, s32>& cost)
{
    // Entries are read in the map's iteration order and amounts of 0 or less are skipped, so
    // {Food: 0, Crystal: 3} gives "CrystalIcon" whatever the order.
    for (const auto& entry : cost)
    {
        if (entry.value <= 0)
            continue;
        if (entry.key == GameNames::Materials)
            return NameId("MaterialIcon");
        if (entry.key == NameId("Crystal"))
            return NameId("CrystalIcon");
        if (entry.key == NameId("Food"))
            return NameId("FoodIcon");
        // Any other resource with a positive amount ends the search with an empty name, and
        // request() then leaves the bar's state unchanged.
        return NameId();
    }
    return NameId();
}
} // namespace

GGameTaskServe::GGameTaskServe(GGameLevelScene* owner, GBuildingNode* target, BuildingDescription* aim)
    : GGameTask(owner, target, aim)
{
    eventMask |= 0x20;
    if (!building)
        return;
    // Taken before any service runs: the repair task picks repair or fire from it, and the hooks
    // set it back later.
    recordedProblem = building->getProblem();
    progressBar.assign(building->getProgressBar());
    if (BaseProgressBarNode* bar = progressBar.get())
    {
        bar->setVisible(true);
        bar->setTintColor(Color(0x00FFFFFFu));
        bar->setMinValue(0.0f);
        bar->setMaxValue(1.0f);
        bar->setValue(0.0f);
    }
}

GGameTaskServe::~GGameTaskServe()
{
    if (BaseProgressBarNode* bar = progressBar.get())
        bar->setVisible(false);
    progressBar.reset();
}

void GGameTaskServe::request(const Map<NameId, s32>& cost, s32 workers, s32 time, NameId barState)
{
    requiredWorkers = workers;
    serviceTime = f32(time);
    requirement = GMajorOfficeNode::requirementOf(building, workers);
    requestWorkers(cost);
    if (BaseProgressBarNode* bar = progressBar.get())
    {
        if (BaseNode* text = bar->findChild(NameId("Text"), 0))
            text->setVisible(false);
        if (!barState.isEmpty())
            bar->setStateRecursive(barState, &ControlNode::fallbackState, 1);
    }
}

f32 GGameTaskServe::getProgress() const
{
    // A service time of 0 reads as no progress rather than a division by zero; 1500 elapsed of
    // 3000 gives 0.5.
    return serviceTime > 0.0f ? elapsed / serviceTime : 0.0f;
}

StringW GGameTaskServe::getClassName() const
{
    return StringW(u"GGameTaskServe");
}

StringW GGameTaskServe::describe() const
{
    // std::to_string prints a float with six decimals, so 3 workers and 1500 elapsed give
    // "3;1500.000000".
    return StringW((std::to_string(requiredWorkers) + ";" + std::to_string(elapsed)).c_str());
}

bool GGameTaskServe::update(u32 dt)
{
    if (!building || !isRunningTask())
        return false;
    // The local reference keeps the task alive to the end of the call, even if a call below drops
    // the other references to it.
    RefPtr<GGameTask> self = RefPtr<GGameTask>::shared(this);
    switch (stage)
    {
    case 1:
        // The workers the office sent, of every kind of the requirement.
        if (building->hasWorkers(requirement))
            stage = 2;
        return true;
    case 2:
        stage = 3;
        building->showWorkersCount(requiredWorkers);
        if (BaseProgressBarNode* bar = progressBar.get())
            bar->setTintColor(Color(0xFFFFFFFFu));
        if (building->isFocused())
            building->playStateSound(NameId());
        return true;
    case 3:
    {
        const GLevelConfig* config = level ? level->getLevelConfig() : nullptr;
        // The step is scaled with the level's build time factor; a level without a config uses
        // factor 1.
        elapsed += f32(scaledStep(config ? config->settings.buildTimeFactor : 1.0f, dt));
        if (elapsed >= serviceTime)
        {
            elapsed = 0.0f;
            if (BaseProgressBarNode* bar = progressBar.get())
                bar->setVisible(false);
            progressBar.reset();
            GBuildingNode* target = building;
            onServiceDone();
            target->showWorkersCount(0);
            target->dismissWorkers(true, true);
            // In stage 4 the next update() returns false and finish() returns at once, so neither
            // hook runs twice.
            stage = 4;
        }
        else if (BaseProgressBarNode* bar = progressBar.get())
            bar->setValue(getProgress());
        return true;
    }
    case 4:
        return false;
    default:
        return true;
    }
}

void GGameTaskServe::finish()
{
    if (stage == 4 || !building || !isRunningTask())
        return;
    RefPtr<GGameTask> self = RefPtr<GGameTask>::shared(this);
    // Stage 4 is set before the building and the hook are called, so a nested finish() returns
    // early.
    stage = 4;
    GBuildingNode* target = building;
    target->setActionState(BuildingAction_Idle, nullptr);
    target->showWorkersCount(0);
    target->dismissWorkers(false, true);
    onFinished();
}

void GGameTaskServe::onServiceDone()
{
    building->stopStateSound();
}

void GGameTaskServe::onFinished()
{
    building->stopStateSound();
    if (level)
        level->recalculate();
}

GGameTaskLoad::GGameTaskLoad(GGameLevelScene* owner, GBuildingNode* target, BuildingDescription* aim)
    : GGameTaskServe(owner, target, aim)
{
    if (!building)
        return;
    const Map<NameId, s32> cost = building->getLoadCost(description);
    // A null description gives a time of 0, so stage 3 ends on its first step unless that step is
    // negative.
    request(cost, building->getLoadWorkers(description), description ? description->load.time : 0,
            loadIconOf(cost));
}

StringW GGameTaskLoad::getClassName() const
{
    return StringW(u"GGameTaskLoad");
}

void GGameTaskLoad::onServiceDone()
{
    GGameTaskServe::onServiceDone();
    building->setProblem(recordedProblem, false);
    postToLevel(level, new GBuildingLoadedEvent(building));
}

void GGameTaskLoad::onFinished()
{
    GGameTaskServe::onFinished();
    building->setProblem(recordedProblem, false);
}

GGameTaskRepair::GGameTaskRepair(GGameLevelScene* owner, GBuildingNode* target, BuildingDescription* aim)
    : GGameTaskServe(owner, target, aim)
{
    if (!building)
        return;
    // Only BuildingProblem_Broken selects a repair; any other recorded problem selects putting out
    // a fire, with its own cost, workers and time.
    const bool broken = recordedProblem == BuildingProblem_Broken;
    // The workers the order tested, not the raw count of the description.
    if (broken)
        request(building->getRepairCost(description), building->getRepairWorkers(description),
                description ? description->repair.time : 0, NameId("RepairIcon"));
    else
        request(building->getPutOutFireCost(description), building->getPutOutFireWorkers(description),
                description ? description->putOutFire.time : 0, NameId("PutOutFireIcon"));
}

StringW GGameTaskRepair::getClassName() const
{
    return StringW(u"GGameTaskRepair");
}

void GGameTaskRepair::onServiceDone()
{
    GGameTaskServe::onServiceDone();
    // Any recorded problem other than fire, BuildingProblem_Broken included, posts the repaired
    // event.
    if (recordedProblem == BuildingProblem_OnFire)
        postToLevel(level, new GFireExtinguishedEvent(building));
    else
        postToLevel(level, new GBuildingRepairedEvent(building));
}

void GGameTaskRepair::onFinished()
{
    GGameTaskServe::onFinished();
    building->setProblem(recordedProblem, false);
}
