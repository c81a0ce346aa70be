/*
 * Two building tasks share one stage machine in GGameTaskClearing::update. Stage 1 waits until the
 * building has the required workers. Stage 2 calls startWork, which moves to stage 3. Stage 3 adds
 * build-factor-scaled time to elapsed, and at total calls endWork and moves to stage 4, where
 * update returns false. GGameTaskClean only turns the building into the place description in
 * endWork. GGameTaskDestroy does it in startWork and only posts its event in endWork. finish
 * cancels either task at any stage before 4: clean returns the building to idle, destroy also puts
 * back its former description.
 */
#include "game/world/CleanTask.h"

#include "engine/content/SoundCue.h"
#include "engine/content/SoundManager.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/LevelConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/WorldServices.h"

#include <cmath>
#include <string>

namespace
{
// One set of names, built on the first call to names() and shared by every task after that.
struct Names
{
    NameId buildingPlace{"BuildingPlace"};
    NameId cleaning{"Cleaning"};
    NameId destroy{"Destroy"};
    NameId done{"Done"};
    NameId destroyIcon{"DestroyIcon"};
    NameId destroying{"Destroying"};
    NameId text{"Text"};
};

const Names& names()
{
    static const Names n;
    return n;
}

// The level's build-time factor; one that is not above 0 or not finite counts as 1.
f32 buildFactor(const GGameLevelScene* level)
{
    // Without a level or its config the factor is 1, so elapsed then grows at the plain dt rate.
    const GLevelConfig* config = level ? level->getLevelConfig() : nullptr;
    const f32 factor = config ? config->settings.buildTimeFactor : 1.0f;
    return std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
}

// Each active building, not only the target, gets claimServedBuildings, so buildings it served can
// be taken over by others.
void claimAllServed(GGameLevelScene* level)
{
    if (!level)
        return;
    // Claiming may change the level's lists: walk a copy.
    const Array<GBuildingNode*> active = level->getActiveBuildings();
    for (GBuildingNode* other : active)
        other->claimServedBuildings();
}

// Empties the building's own stock.
void emptyStock(GBuildingNode* building)
{
    // The taken items go into a local map that is thrown away, so the stock is lost rather than
    // moved anywhere.
    Map<NameId, s32> gone;
    building->takeAllItems(gone);
}
} // namespace

// Without a building the task starts at stage 4, and update returns false for it from its first
// call.
GGameTaskClearing::GGameTaskClearing(GGameLevelScene* owner, GBuildingNode* target, BuildingDescription* place)
    : GGameTask(owner, target, place)
{
    eventMask |= 0x20;
    if (!building)
    {
        stage = 4;
        return;
    }
    // The upgrade state is saved before clearUpgradesAndProblem wipes it; GGameTaskDestroy::finish
    // relies on that saved state being there.
    building->saveUpgradeState();
    building->clearUpgradesAndProblem();
    building->dismissWorkers(false, false);
    BuildingDescription* current = building->getDescription();
    // total is in the same units as update's dt, because stage 3 adds scaled dt straight to
    // elapsed.
    total = f32(current->destroy.time);
    required = building->getDestroyWorkers(current);
    // requirement is derived from required, and stage 1 compares it against the building's
    // workers.
    requirement = GMajorOfficeNode::requirementOf(building, required);
    requestWorkers(building->getDestroyCost(current));
    building->releaseServedBuildings();
}

GGameTaskClearing::~GGameTaskClearing()
{
    // Releases the reference held on the work cue without stopping it; stopWorkCue is the path
    // that also stops it.
    holdReference(workCue, nullptr);
    progressBar.reset();
}

f32 GGameTaskClearing::getProgress() const
{
    // For example, total 5000 and elapsed 1250 give 0.25.
    return total > 0.0f ? elapsed / total : 1.0f;
}

StringW GGameTaskClearing::describe() const
{
    // Gives "required;elapsed"; for example 3 workers and 1250 elapsed give "3;1250.000000", since
    // std::to_string prints a float with six decimals.
    return StringW((std::to_string(required) + ";" + std::to_string(elapsed)).c_str());
}

void GGameTaskClearing::showBar(bool opaque)
{
    BaseProgressBarNode* bar = progressBar.get();
    if (!bar)
        return;
    if (BaseNode* text = bar->findChild(names().text, 0))
        text->setVisible(false);
    bar->setVisible(true);
    // The opaque flag only chooses between the two tint constants. Clean calls this with false and
    // later sets the full tint in startWork; Destroy calls it with true.
    bar->setTintColor(Color(opaque ? 0xFFFFFFFFu : 0x00FFFFFFu));
}

void GGameTaskClearing::hideBar()
{
    if (BaseProgressBarNode* bar = progressBar.get())
        bar->setVisible(false);
    // The weak pointer is reset after hiding, so later calls that look up the bar (showBar,
    // setValue in stage 3) find nothing.
    progressBar.reset();
}

void GGameTaskClearing::stopWorkCue()
{
    if (workCue)
        workCue->stop(1000);
    holdReference(workCue, nullptr);
}

bool GGameTaskClearing::update(u32 dt)
{
    // A task its building no longer runs leaves the building alone.
    if (!building || !isRunningTask())
        return false;
    // Holds a reference for the rest of the call, because endWork posts an event whose handler
    // releases this task.
    RefPtr<GGameTask> self = RefPtr<GGameTask>::shared(this);
    switch (stage)
    {
    case 1:
        // The work cue is only played for a focused building. Stage 2 then begins the work on the
        // next update, not in this one.
        if (building->hasWorkers(requirement))
        {
            stage = 2;
            CSoundManager* manager = building->isFocused() ? soundManager() : nullptr;
            if (manager)
                holdReference(workCue, manager->play(names().destroying, false, 0));
        }
        return true;
    case 2:
        startWork();
        return true;
    case 3:
        // For example, a factor of 2 with dt 16 adds 32. The bar is refreshed on every step short
        // of the total.
        elapsed += buildFactor(level) * f32(dt);
        if (elapsed < total)
        {
            if (BaseProgressBarNode* bar = progressBar.get())
                bar->setValue(getProgress());
            return true;
        }
        // Clamping makes getProgress report exactly 1 even when the last step overshot.
        elapsed = total;
        endWork();
        stage = 4;
        return true;
    case 4:
        return false;
    default:
        // Stage 0, which only a subclass that never set a stage would leave in place, keeps the
        // task alive while doing nothing.
        return true;
    }
}

GGameTaskClean::GGameTaskClean(GGameLevelScene* owner, GBuildingNode* target, BuildingDescription* place)
    : GGameTaskClearing(owner, target, place)
{
    // The base constructor has already set stage 4, so the task stays finished.
    if (!building)
        return;
    const Names& n = names();
    // Served buildings are re-claimed and the level is recalculated at once, although the building
    // itself is only converted in endWork.
    claimAllServed(level);
    if (level)
        level->recalculate();
    stage = 1;
    progressBar.assign(building->getProgressBar());
    if (BaseProgressBarNode* bar = progressBar.get())
    {
        // The bar starts in the non-opaque tint while the task waits for workers. Its 0..1 range
        // matches what getProgress returns.
        showBar(false);
        bar->setStateRecursive(n.destroyIcon, &ControlNode::fallbackState, 1);
        bar->setMinValue(0.0f);
        bar->setMaxValue(1.0f);
        bar->setValue(0.0f);
    }
    setGroupState(building, n.done);
}

GGameTaskClean::~GGameTaskClean()
{
    if (BaseProgressBarNode* bar = progressBar.get())
        bar->setVisible(false);
}

StringW GGameTaskClean::getClassName() const
{
    return StringW(u"GGameTaskClean");
}

void GGameTaskClean::startWork()
{
    // Stage 3 is set first, so the next update starts counting time.
    stage = 3;
    setGroupState(building, names().cleaning);
    building->showWorkersCount(required);
    if (BaseProgressBarNode* bar = progressBar.get())
        bar->setTintColor(Color(0xFFFFFFFFu));
}

// The building turns into the place description here, after its bar is hidden and its workers
// (with the first flag true) and stock are gone. The event is posted last because its handler
// releases this task.
void GGameTaskClean::endWork()
{
    const Names& n = names();
    GBuildingNode* target = building;
    hideBar();
    target->stopStateSound();
    target->setTemplateName(description->name);
    setGroupState(target, n.done);
    target->showWorkersCount(0);
    target->dismissWorkers(true, false);
    emptyStock(target);
    // The place description clears the debris flag.
    target->setLevelDescription(description, false, true);
    // The level's handler sets the building idle, which releases this task.
    postToLevel(level, new GBuildingCleanedEvent(target));
}

void GGameTaskClean::finish()
{
    // This guard makes a second call, or a call after the work has ended, do nothing.
    if (stage == 4 || !building || !isRunningTask())
        return;
    RefPtr<GGameTask> self = RefPtr<GGameTask>::shared(this);
    GBuildingNode* target = building;
    // stage is set to 4 before the building is changed, so any update reached through these calls
    // returns false.
    stage = 4;
    target->showWorkersCount(0);
    target->dismissWorkers(false, false);
    target->setActionState(BuildingAction_Idle, nullptr);
    setGroupState(target, names().done);
    target->stopStateSound();
    if (level)
        level->recalculate();
    stopWorkCue();
}

GGameTaskDestroy::GGameTaskDestroy(GGameLevelScene* owner, GBuildingNode* target, BuildingDescription* place)
    : GGameTaskClearing(owner, target, place)
{
    // The base constructor has already set stage 4, so the task stays finished.
    if (!building)
        return;
    stage = 1;
    setGroupState(building, names().done);
}

GGameTaskDestroy::~GGameTaskDestroy()
{
    if (BaseProgressBarNode* bar = progressBar.get())
        bar->setVisible(true);
}

StringW GGameTaskDestroy::getClassName() const
{
    return StringW(u"GGameTaskDestroy");
}

// The building turns into the place as soon as the workers arrive: markers and highlight are
// removed, the place description is set, and served buildings are re-claimed while the timer has
// not yet started.
void GGameTaskDestroy::startWork()
{
    const Names& n = names();
    if (level)
        level->hideServedMarkers(building, nullptr);
    building->adjustHighlightCount(false);
    building->setLevelDescription(description, false, true);
    claimAllServed(level);
    if (level)
        level->recalculate();
    stage = 3;
    building->setTemplateName(description->name);
    setGroupState(building, n.destroy);
    building->showWorkersCount(required);
    // The place's template brings its own bar.
    progressBar.assign(building->getProgressBar());
    showBar(true);
}

void GGameTaskDestroy::endWork()
{
    // The destroyed event is posted before the workers are sent home and the stock is emptied, so
    // those steps run before the handler's effects take hold.
    GBuildingNode* target = building;
    hideBar();
    target->stopStateSound();
    setGroupState(target, names().done);
    // The level's handler sets the building idle, which releases this task.
    postBuildingDestroyed(level, new GBuildingDestroyedEvent(target));
    target->showWorkersCount(0);
    target->dismissWorkers(true, false);
    emptyStock(target);
}

void GGameTaskDestroy::finish()
{
    if (stage == 4 || !building || !isRunningTask())
        return;
    RefPtr<GGameTask> self = RefPtr<GGameTask>::shared(this);
    GBuildingNode* target = building;
    stage = 4;
    // Under way the building is already a place: back to what it was. Before that, and for a
    // building that never had another description, it keeps its own; either way its saved
    // upgrades and problem come back.
    BuildingDescription* back = target->getDescription();
    if (back->name == names().buildingPlace && target->getPreviousDescription())
        back = target->getPreviousDescription();
    // Keeps a reference to the chosen description across the calls that replace the building's
    // description.
    RefPtr<BuildingDescription> held = RefPtr<BuildingDescription>::shared(back);
    // The first flag differs from the other calls (true here, false elsewhere); together with the
    // saved state from the constructor this brings the upgrades back, as the comment above says.
    target->setLevelDescription(back, true, true);
    target->setTemplateName(back->name);
    target->showWorkersCount(0);
    target->dismissWorkers(false, false);
    target->setActionState(BuildingAction_Idle, nullptr);
    target->afterOffersCleared();
    target->updateIcons(-1, false);
    target->stopStateSound();
    if (level)
        level->recalculate();
    stopWorkCue();
}
