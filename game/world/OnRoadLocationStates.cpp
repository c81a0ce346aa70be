// GOnRoadLocationNode: the state machine. A location appears, waits for the player, calls workers
// from the office, is worked on for its build time and is then built: it gives its reward, frees
// workers, hides or shows its built look, spawns pick-ups and tells the level. Tutorial locations
// run a shorter quick cycle first; pick-ups finish once their stock is taken.
#include "engine/core/Event.h"
#include "engine/scene/CursorControl.h"
#include "engine/scene/SceneHost.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/GameLevelScene.h"
#include "game/world/OnRoadLocationNode.h"
#include "game/world/RandomDraw.h"
#include "game/world/WorkerNode.h"

#include <limits>
#include <string>

namespace
{
// Names of the visual and crowd states this file sets, built as NameIds once instead of on every
// call.
struct StateNames
{
    NameId appear{"Appear"};
    NameId normal{"Normal"};
    NameId normalDisable{"NormalDisable"};
    NameId impendingOff{"ImpendingOff"};
    NameId fight{"Fight"};
    NameId reset{"Reset"};
    NameId crowd{"WorkersCrowd"};
    NameId crowdDefault{"Default"};
};

// The function-local static is built on the first call and shared by every later one.
const StateNames& stateNames()
{
    static const StateNames table;
    return table;
}

// Work time never wraps.
s32 addElapsed(s32 value, u32 ms)
{
    // The sum is taken in 64 bits and clamped at the s32 maximum, so a timer near it stops there
    // instead of turning negative: 2147483000 plus 1000 ms gives 2147483647.
    const s64 sum = s64(value) + s64(ms);
    return sum > std::numeric_limits<s32>::max() ? std::numeric_limits<s32>::max() : s32(sum);
}

// The crowd display has one state per worker count, named by the number itself: 3 gives the state
// "3".
NameId countState(s32 count)
{
    return NameId(std::to_string(count).c_str());
}

void setCrowdState(BaseNode* crowd, NameId name)
{
    crowd->setStateRecursive(name, &ControlNode::fallbackState, 1);
}

// A tutorial is pending only when its file name is set and it has not yet been shown; an empty
// name never pends.
bool pendingFile(const StringW& file, bool shown)
{
    return !file.empty() && !shown;
}
} // namespace

bool GOnRoadLocationNode::update(u32 elapsedMs)
{
    GBuildingNode::update(elapsedMs);
    // Holds one reference to this node until the call returns, so the node stays alive through
    // whatever a step triggers.
    RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(this);
    switch (state)
    {
    case OnRoadLocation_Appearing:
        appearTimer = addElapsed(appearTimer, elapsedMs);
        // The test is strict: with 16 ms frames and the default 500 ms lock, the timer reads 496
        // after 31 frames and unlocks on the 32nd, at 512.
        if (appearTimer > lockTimeOnAppear)
        {
            state = OnRoadLocation_Idle;
            enableHitArea();
            CanBeHit = true;
            // The first-on-road look is passed the level's reachable flag, so an unreachable
            // location does not get it shown.
            setFirstOnRoad(reachable);
            // The pointer may already rest on the location: its hover starts now. Only the
            // application knows where the pointer is; without a cursor control nothing is sent.
            ISceneHost* host = getSceneHost();
            if (ICursorControl* cursor = host ? host->getCursorControl() : nullptr)
            {
                const Position2D<s32> at = cursor->getPosition();
                RefPtr<CEvent> move(new CMouseMoveEvent(at.x, at.y, 0));
                onMouseMove(move.get());
            }
        }
        break;
    case OnRoadLocation_WaitingForWorkers:
        // Polled every frame until the office's workers have arrived; only then does the build
        // look and its looping sound start.
        if (hasWorkers(getBuildWorkerRequirement()))
        {
            state = OnRoadLocation_Building;
            setStateIfChanged(NameId(buildingStateName));
            playStateSound();
        }
        break;
    case OnRoadLocation_Building:
        workElapsed = addElapsed(workElapsed, elapsedMs);
        // The bar shows elapsed over duration, so 1500 of 3000 ms gives 0.5; a zero duration skips
        // the bar and avoids the division.
        if (GProgressBarWithSignNode* bar = locationBar.get(); bar && workDuration != 0)
        {
            bar->setValue(f32(workElapsed) / f32(workDuration));
            bar->setVisible(true);
        }
        // Strict test: the location finishes on the first frame after the duration is passed, and
        // a zero duration finishes on the first frame with any elapsed time.
        if (workElapsed > workDuration)
        {
            state = OnRoadLocation_Finishing;
            if (GProgressBarWithSignNode* bar = locationBar.get())
                bar->setVisible(false);
        }
        // The loop sound ends 600 ms before the work does, unless the description names a selected
        // cue; with 3000 ms it stops once 2400 ms have passed. The sum is in 64 bits so the
        // clamped timer cannot overflow.
        if (s64(workElapsed) + 600 >= s64(workDuration) && description->selectedSoundCue.isEmpty())
            stopStateSound();
        break;
    case OnRoadLocation_Finishing:
        finishStep();
        break;
    case OnRoadLocation_WaitingForWorkersQuick:
        if (hasWorkers(getBuildWorkerRequirement()))
        {
            state = OnRoadLocation_WorkingQuick;
            playStateSound();
        }
        break;
    case OnRoadLocation_WorkingQuick:
        workElapsed = addElapsed(workElapsed, elapsedMs);
        // The quick cycle has no progress bar and goes to the tutorial decision instead of
        // finishing directly.
        if (workElapsed > workDuration)
            state = OnRoadLocation_Deciding;
        playStateSound();
        break;
    case OnRoadLocation_Deciding:
        decideStep();
        break;
    default:
        break;
    }
    return true;
}

void GOnRoadLocationNode::finishStep()
{
    setDepartureTimer(1);
    // Returning workers are dismissed both before and after the freed workers are spawned;
    // otherwise the present ones are held.
    if (isWorkersReturn)
        dismissWorkers(false, workerKinds.isEmpty());
    else
        holdWorkers();
    spawnFreedWorkers(workerKinds);
    if (isWorkersReturn)
        dismissWorkers(false, false);
    setEnabled(false);
    if (hideAfterBuild)
    {
        CanBeHit = false;
        setStateIfChanged(getBuiltStateId());
    }
    setActionState(BuildingAction_Idle, nullptr);
    state = OnRoadLocation_Built;
    // Only spawning locations still have stock here, because onWorkerEntered leaves the stock
    // alone for them.
    if (spawnResource)
        spawnPickUps(true);
    postBuilt();
}

// Marks at most one tutorial as shown per call, the first-time one before the regular one.
void GOnRoadLocationNode::decideStep()
{
    const bool firstPending = pendingFile(firstTutorialFileName, firstTutorialShown);
    const bool regularPending = pendingFile(tutorialFileName, tutorialShown);
    if (firstPending)
        firstTutorialShown = true;
    else if (regularPending)
        tutorialShown = true;
    // Traces: no files pending, or only the regular one, finishes; a first-time tutorial finishes
    // only when the location has no build cost, while a priced one goes back to Idle.
    if ((firstTutorialShown && !hasBuildCost()) || tutorialShown || (!firstPending && !regularPending))
    {
        state = OnRoadLocation_Finishing;
        return;
    }
    // The first-time tutorial was only shown: the location waits for its real order.
    state = OnRoadLocation_Idle;
    if (reachable)
        setNormalState();
    else
        setStateIfChanged(stateNames().normalDisable);
    // The workers leave after a 1000 ms departure timer, and the location can be ordered again for
    // real.
    setDepartureTimer(1000);
    dismissWorkers(false, true);
    if (description->selectedSoundCue.isEmpty())
        stopStateSound();
}

void GOnRoadLocationNode::postBuilt()
{
    RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(this);
    // The event carries the stock copied when the order was made, because entering workers or the
    // pick-up spawn have emptied the stock by now.
    postOnRoadLocationBuilt(levelScene, new GOnRoadLocationBuiltEvent(this, description, rewardSnapshot));
}

void GOnRoadLocationNode::startWork()
{
    workElapsed = 0;
    // Each order restarts the work clock with the description's build time and gives the build
    // animation the same duration.
    workDuration = description->build.time;
    setBuildAnimationDuration(workDuration);
}

bool GOnRoadLocationNode::orderBuild(bool instant)
{
    // Only an Idle location in a level can be ordered; an instant order skips the office, workers
    // and cost and finishes on the next update.
    if (state != OnRoadLocation_Idle || !levelScene)
        return false;
    if (instant)
    {
        state = OnRoadLocation_Finishing;
        return true;
    }
    GMajorOfficeNode* office = levelScene->getMajorOffice();
    // When the office refuses the cost or the workers, nothing about the location changes and
    // false is returned.
    if (!office || !office->requestWorkers(this, getBuildCost(), getBuildWorkerRequirement()))
        return false;
    startWork();
    if (state != OnRoadLocation_Built)
    {
        impendingShown = false;
        setStateRecursive(stateNames().impendingOff, &ControlNode::fallbackState, 1);
    }
    setFirstOnRoad(false);
    setSelectedState();
    state = OnRoadLocation_WaitingForWorkers;
    // The reward is taken from the stock before any worker arrives to empty it.
    rewardSnapshot = stock;
    return true;
}

void GOnRoadLocationNode::orderQuick(BaseNode* gamePlayScene, GGameLevelScene* level)
{
    if (!gamePlayScene || !level || state != OnRoadLocation_Idle)
        return;
    const bool firstPending = pendingFile(firstTutorialFileName, firstTutorialShown);
    const bool common = !commonTutorialFileName.empty();
    const bool canPay = level->hasResources(getBuildCost());
    // The common tutorial is shown in place of the work when the player cannot pay and no
    // first-time tutorial is pending; the order itself then does nothing.
    if (common && !canPay && !firstPending)
    {
        if (auto* starter = dynamic_cast<IOnRoadTutorialStarter*>(gamePlayScene))
            starter->startTutorial(commonTutorialFileName, description->name);
        return;
    }
    GMajorOfficeNode* office = level->getMajorOffice();
    if (!reachable || !office)
        return;
    // The first-time tutorial only shows the way: nothing is paid for it.
    const Map<NameId, s32> cost = firstPending ? Map<NameId, s32>() : getBuildCost();
    if (!office->requestWorkers(this, cost, getBuildWorkerRequirement()))
        return;
    startWork();
    setImpending(false);
    setFirstOnRoad(false);
    setSelectedState();
    state = OnRoadLocation_WaitingForWorkersQuick;
    rewardSnapshot = stock;
}

void GOnRoadLocationNode::finishBuilt()
{
    RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(this);
    setEnabled(false);
    CanBeHit = false;
    setStateIfChanged(stateNames().fight);
    setActionState(BuildingAction_Idle, nullptr);
    state = OnRoadLocation_Built;
    // The next resetState shows the Reset look once and clears this flag.
    resetPending = true;
    playStateSound();
    postBuilt();
}

void GOnRoadLocationNode::enable()
{
    resetState();
    setEnabled(true);
    CanBeHit = true;
    Visible = true;
    setStateIfChanged(stateNames().normal);
    if (levelScene)
        levelScene->refreshWalkability();
}

// The appear look is always set, but only an Idle location restarts its lock timer; any other
// state is kept.
void GOnRoadLocationNode::restartAppear()
{
    setStateIfChanged(stateNames().appear);
    if (state == OnRoadLocation_Idle)
    {
        state = OnRoadLocation_Appearing;
        appearTimer = 0;
    }
}

void GOnRoadLocationNode::resetState()
{
    GBuildingNode::resetState();
    state = OnRoadLocation_Idle;
    workElapsed = 0;
    if (GProgressBarWithSignNode* bar = locationBar.get())
        bar->setVisible(false);
    if (resetPending)
    {
        resetPending = false;
        setStateIfChanged(stateNames().reset);
    }
}

// Workers.

void GOnRoadLocationNode::onWorkerEntered(GWorkerNode* worker)
{
    if (!worker)
        return;
    GBuildingNode::onWorkerEntered(worker);
    worker->setSupplyFlag(false);
    worker->clearStock();
    // During a quick first-time tutorial on a priced location the stock stays, matching the empty
    // cost orderQuick paid.
    const bool quickTutorial = state == OnRoadLocation_WaitingForWorkersQuick &&
                               pendingFile(firstTutorialFileName, firstTutorialShown) && hasBuildCost();
    if (!spawnResource && !quickTutorial)
    {
        if (levelScene)
        {
            // Items that are not character names go to the entering worker; the stock is then
            // cleared, character names included.
            for (const auto& entry : stock)
            {
                if (!levelScene->isCharacterName(entry.key))
                    worker->addItem(entry.key, entry.value);
            }
        }
        stock.clear();
    }
    const s32 present = getWorkersPresent(worker->getKind());
    const s32 needed = getBuildWorkers();
    // Only the worker that completes its kind's count is drawn: with 3 needed, the first two stay
    // hidden and the third is shown.
    worker->setVisible(present == needed);
    updateWorkersCrowd(present, needed);
}

void GOnRoadLocationNode::onWorkerLeft(GWorkerNode* worker)
{
    GBuildingNode::onWorkerLeft(worker);
    decrementCrowd();
}

void GOnRoadLocationNode::updateWorkersCrowd(s32 present, s32 needed)
{
    // Locations needing fewer than 2 workers have no crowd; the crowd is cloned from the
    // WorkersCrowd template on first need and placed at crowdPosition.
    if (needed < 2)
        return;
    if (!crowdNode)
    {
        BaseNode* crowd = cloneTemplate(stateNames().crowd, this);
        if (!crowd)
            return;
        crowd->setVisible(true);
        crowd->setPosition(crowdPosition);
        crowdNode.assign(crowd);
    }
    BaseNode* crowd = crowdNode.get();
    // With 3 needed: present 1 sets Default and then "1", present 2 sets "2", and present 3
    // changes no state but records 3.
    if (present == 1)
    {
        setCrowdState(crowd, stateNames().crowdDefault);
        crowdState = stateNames().crowdDefault;
    }
    if (present < needed)
    {
        setCrowdState(crowd, countState(present));
        crowdState = countState(present);
    }
    crowdShown = present;
}

void GOnRoadLocationNode::decrementCrowd()
{
    BaseNode* crowd = crowdNode.get();
    if (!crowd)
        return;
    // Resets to Default, then counts down one: a shown 3 becomes "2"; at 1 the crowd stays on
    // Default.
    setCrowdState(crowd, stateNames().crowdDefault);
    crowdState = stateNames().crowdDefault;
    if (crowdShown > 1)
    {
        setCrowdState(crowd, countState(crowdShown - 1));
        crowdState = countState(crowdShown - 1);
        crowdShown -= 1;
    }
}

// Taking the stock.

void GOnRoadLocationNode::takeItem(NameId name, s32 amount)
{
    GBuildingNode::takeItem(name, amount);
    // A pick-up finishes as soon as no entry is positive, so a stock of only zeros counts as
    // taken.
    if (isPickUp && !hasAnyPositiveStock())
        state = OnRoadLocation_Finishing;
}

void GOnRoadLocationNode::takeItems(const Map<NameId, s32>& items)
{
    GBuildingNode::takeItems(items);
    if (isPickUp && !hasAnyPositiveStock())
        state = OnRoadLocation_Finishing;
}

bool GOnRoadLocationNode::hasAnyPositiveStock() const
{
    for (const auto& entry : stock)
    {
        if (entry.value > 0)
            return true;
    }
    return false;
}

// What a built location leaves behind.

void GOnRoadLocationNode::spawnPickUps(bool appear)
{
    ControlNode* holder = levelScene ? levelScene->getOnRoadLocationsNode() : nullptr;
    if (!holder || !objectsConfig)
        return;
    // Each spawn draws a new random phase for the dropped resources' placement.
    splinePhase = drawUnitFloat();
    u32 index = 0;
    // The stock is copied first because it is cleared after the loop; only nodes that were made
    // take an index, so placed ones are numbered 0, 1, 2 without gaps.
    const Map<NameId, s32> reward = stock;
    for (const auto& entry : reward)
    {
        RefPtr<GOnRoadLocationNode> node = makeRoadResource(entry.key, entry.value, NameId());
        if (node)
            placeDroppedResource(node.get(), appear, index++);
    }
    stock.clear();
}

void GOnRoadLocationNode::spawnFreedWorkers(const Array<NameId>& kinds)
{
    BaseNode* layer = levelScene ? levelScene->getWorkerLayer() : nullptr;
    // Without an office nobody adopts the workers: none is made.
    GMajorOfficeNode* office = levelScene ? levelScene->getMajorOffice() : nullptr;
    // One worker is made for each listed kind, a repeated kind giving one more worker.
    if (!layer || !office || kinds.isEmpty())
        return;
    for (const NameId& kind : kinds)
    {
        auto* worker = new GWorkerNode(ContentRef(), layer, sceneManager);
        worker->drop();
        worker->setSceneLinks(sceneManager, layer->getScene());
        // The kind's description when there is one: its speed and sounds.
        if (WorkerDescription* walker = objectsConfig ? objectsConfig->findWorker(kind) : nullptr)
            worker->setDescription(walker);
        worker->setKind(kind);
        worker->setTemplateName(kind);
        worker->setLevelScene(levelScene);
        worker->clearStock();
        // Each freed worker carries one item of its own kind, walks to this location, is counted
        // among its present workers and is adopted by the office.
        worker->addItem(kind, 1);
        worker->setSupplyFlag(false);
        worker->goTo(this, false);
        worker->setVisible(true);
        presentWorkers[kind].append(worker);
        office->adoptWorker(worker);
    }
}
