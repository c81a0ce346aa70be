// The level's view of the stages and objectives groups, and its handlers of cleaned, destroyed and
// resource-request events: what the objectives, the tasks and the timed requests report.
#include "engine/content/SoundManager.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameNames.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/ObjectsConfig.h"
#include "game/shell/RequestEvents.h"
#include "game/shell/RequestList.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/LevelEvents.h"
#include "game/world/LevelObjective.h"
#include "game/world/ObjectiveEvents.h"
#include "game/world/ServeAreas.h"
#include "game/world/StockAmounts.h"
#include "game/world/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Each request of the list starts with the level as its target on the owner's scheduler, skips
// its first 300 ms and runs.
void startRequests(GGameLevelScene* level, const Array<GRequest*>& requests)
{
    SceneNode* owner = level->findOwnerScene();
    IScheduler* scheduler = owner ? owner->getScheduler() : nullptr;
    for (GRequest* request : requests)
    {
        request->start(level, scheduler);
        request->update(300);
        request->setSuspended(false);
    }
}

// Records a history entry of the given kind with the building's name and the description's type;
// without a description the type is empty.
void addHistoryOf(GGameLevelScene* level, s32 kind, GBuildingNode* building, const BuildingDescription* d)
{
    LevelHistoryEntry entry;
    entry.kind = kind;
    entry.type = d ? d->name : NameId();
    entry.name = building->getName();
    level->addHistory(entry);
}

// A road drop of one resource, after the building's own drops are cleared.
void dropAfterDestroy(GBuildingNode* building, const char* templateName, IntPair RandomResourceDescription::*range,
                      s32 amount)
{
    RandomResourceDescription drop;
    drop.templateName = NameId(templateName);
    // The member pointer picks which range of the drop is set. Equal ends make the amount exact.
    drop.*range = IntPair{amount, amount};
    building->clearRoadResources();
    building->spawnRoadResource(&drop, false);
}
} // namespace

// An index of -1 means the stage after the current one. Example: at stage 2 it checks index 3, and
// an index outside stageOffices gives false.
bool GGameLevelScene::nextStageHasOtherOffice(s32 index) const
{
    if (index == -1)
        index = currentGroup.stageIndex + 1;
    if (index < 0 || u32(index) >= stageOffices.getSize())
        return false;
    GMajorOfficeNode* office = stageOffices[u32(index)];
    return office && office != majorOffice;
}

// Without an office this is always false.
bool GGameLevelScene::hasMajorOfficeWorkers(NameId kind, s32 count) const
{
    return majorOffice && majorOffice->getAvailableWorkers(kind) >= count;
}

bool GGameLevelScene::onStagePreStart(CEvent* event)
{
    const GStagePreStartEvent* stage = eventCast<GStagePreStartEvent>(event);
    if (!stage)
        return false;
    // The snapshot is taken first, so a restart returns to the state from before this stage's
    // group is shown and its tools are zeroed.
    saveInitialState(stage->buildingsGroup);
    if (!stage->onRoadGroup.isEmpty())
        showOnRoadGroup(stage->onRoadGroup, false);
    static const NameId preStart("StagePreStart");
    for (GOnRoadLocationNode* place : buildingPlaces)
    {
        place->setState(preStart, nullptr, NameId());
        place->setStateIfChanged(preStart);
    }
    for (u32 i = 0; i < OfficeToolDisplays::kCount; ++i)
        stock[OfficeToolDisplays::toolName(i)] = 0;
    if (!stage->buildingsGroup.isEmpty())
    {
        currentBuildingsGroup = stage->buildingsGroup;
        auto found = buildingGroups.find(stage->buildingsGroup);
        if (found != buildingGroups.end())
        {
            const Array<GBuildingNode*> group = found->value;
            for (GBuildingNode* building : group)
            {
                GMajorOfficeNode* office = nodeCast<GMajorOfficeNode>(building);
                if (!office)
                    continue;
                if (stage->firstStage)
                {
                    majorOffice = office;
                    if (levelConfig)
                        office->spawnDefaultWorkers(std::max(levelConfig->startingWorkers, 1));
                    office->spawnStartWorkers();
                }
                else if (office != majorOffice)
                {
                    GMajorOfficeNode* previous = majorOffice;
                    majorOffice = office;
                    // A later stage with another office moves the previous office's workers over
                    // to it.
                    office->takeOverWorkers(previous);
                    office->updateWorkersText();
                    office->refreshQuestItemDisplays();
                }
                office->updateWorkersText();
            }
            // Walkability is refreshed before each building of the group refreshes its own
            // reachability and starts its income task.
            refreshWalkability();
            for (GBuildingNode* building : group)
            {
                building->setStageFlag(true);
                building->refreshReachability();
                startIncomeTask(this, building);
            }
        }
    }
    if (!stage->sceneState.isEmpty() && sceneNode)
    {
        // The level stays paused under the scene state until onStageStart clears paused.
        paused = true;
        sceneNode->setState(stage->sceneState, nullptr, NameId());
    }
    return false;
}

bool GGameLevelScene::onStageStart(CEvent* event)
{
    const GStageStartEvent* stage = eventCast<GStageStartEvent>(event);
    if (!stage)
        return false;
    setStageEnded(false);
    currentGroup.stageIndex = stage->stageIndex;
    // Without an objective no plain group is counted as remaining.
    currentGroup.remainingObjectives = levelObjective ? levelObjective->countPlainGroupsInStage() : 0;
    paused = false;
    if (stage->resources)
        for (const auto& entry : *stage->resources)
            stock[entry.key] = entry.value;
    if (levelConfig)
        startRequests(this, levelConfig->getRandomEvents().getRequests());
    applySmokeAreas();
    // The office teleports out only when the previous stage had another office; the first stage
    // never does.
    if (majorOffice && stage->stageIndex > 0 && u32(stage->stageIndex - 1) < stageOffices.getSize())
    {
        GMajorOfficeNode* previous = stageOffices[u32(stage->stageIndex - 1)];
        if (previous && previous != majorOffice)
            majorOffice->teleportOut();
    }
    queueToParent(new GLevelChangedEvent());
    return false;
}

bool GGameLevelScene::onGroupActivated(CEvent* event)
{
    const GGroupActivatedEvent* group = eventCast<GGroupActivatedEvent>(event);
    if (!group)
        return false;
    currentGroup.hint = group->hint;
    currentGroup.groupIndex = group->groupTimeIndex;
    currentGroup.timeLimit = group->timeMs;
    // Each group's clock starts at 0.
    currentGroup.elapsed = 0;
    currentGroup.untimed = group->holdsUserObjective;
    currentGroup.timeLimited = group->bonusTimerRunning;
    hideObjects(group->objectsToHide);
    showOnRoadGroup(group->onRoadGroup, false);
    if (group->requestList)
        startRequests(this, group->requestList->getRequests());
    return false;
}

bool GGameLevelScene::onObjectiveActivated(CEvent* event)
{
    static const NameId userStageComplete("UserStageCompleteObjective");
    const GObjectiveActivatedEvent* activated = eventCast<GObjectiveActivatedEvent>(event);
    // Only the UserStageCompleteObjective acts here, and only when the current buildings group is
    // known.
    if (!activated || activated->nameId != userStageComplete)
        return false;
    auto found = buildingGroups.find(currentBuildingsGroup);
    if (found == buildingGroups.end())
        return false;
    for (GBuildingNode* building : found->value)
    {
        // Offices stay enabled; every other building of the group is taken out of the stage and
        // disabled.
        if (nodeCast<GMajorOfficeNode>(building))
            continue;
        building->setStageFlag(false);
        building->setEnabled(false);
    }
    return false;
}

bool GGameLevelScene::onObjectiveCompleted(CEvent* event)
{
    const GObjectiveCompletedEvent* completed = eventCast<GObjectiveCompletedEvent>(event);
    if (!completed)
        return false;
    hideObjects(completed->objectsToHide);
    // Locations of the group replay their appear, unlike a group shown at activation.
    showOnRoadGroup(completed->onRoadGroup, true);
    return false;
}

bool GGameLevelScene::onGroupCompleted(CEvent* event)
{
    const GGroupCompletedEvent* group = eventCast<GGroupCompletedEvent>(event);
    if (!group)
        return false;
    // Completed groups are counted even when no time result is kept.
    ++currentGroup.completedGroups;
    if (currentGroup.untimed || group->bonusTimerRunning)
        return false;
    // Time left is added to the bonus, which saturates instead of overflowing. Example: finished
    // at 40000 of 60000 adds 20000. A late group adds nothing.
    if (currentGroup.elapsed <= group->timeMs)
        currentGroup.bonusTime = addSaturated(currentGroup.bonusTime, group->timeMs - currentGroup.elapsed);
    if (levelConfig)
    {
        const bool late = currentGroup.elapsed > group->timeMs;
        // A group counts as failed only when it is late, the clock is shown and the level is not
        // in adventure mode; every other group counts as passed.
        groupResults.append(!(late && levelConfig->clockShown && !adventureMode));
        historyCounters.clear();
    }
    return false;
}

bool GGameLevelScene::onStageChanged(CEvent* event)
{
    const GStageCompletedEvent* stage = eventCast<GStageCompletedEvent>(event);
    if (!stage)
        return false;
    // The places are only forgotten here; their nodes are neither hidden nor disabled.
    if (stage->disableOnRoadAfterStage)
        buildingPlaces.clear();
    hideObjects(stage->objectsToHide);
    if (stage->disableBuildingsAfterStage)
    {
        auto found = buildingGroups.find(stage->buildingsGroup);
        if (found != buildingGroups.end())
        {
            const Array<GBuildingNode*> group = found->value;
            for (GBuildingNode* building : group)
            {
                // Each building of the stage's group ends its task and leaves the stage.
                building->finishTask();
                building->setStageFlag(false);
            }
        }
    }
    history.clear();
    return false;
}

// Buildings cleaned or pulled down, and roads asked for resources.

bool GGameLevelScene::onBuildingCleaned(CEvent* event)
{
    const GBuildingCleanedEvent* cleaned = eventCast<GBuildingCleanedEvent>(event);
    if (!cleaned || !cleaned->building)
        return false;
    GBuildingNode* building = cleaned->building;
    BuildingDescription* previous = building->getPreviousDescription();
    // The history keeps the type that the building had before it was cleaned.
    if (previous)
        addHistoryOf(this, 1, building, previous);
    building->setActionState(BuildingAction_Idle, nullptr);
    building->setProblem(BuildingProblem_None, false);
    building->setCanBreak(true);
    building->setCanBurn(true);
    recalculate();
    // The bonus only switches this drop on: its amount is a fixed 20, materials for Debris1 and
    // stone for anything else. The building's own drops are cleared first.
    if (previous && levelConfig && levelConfig->afterDestroyBonus > 0)
    {
        if (previous->name == NameId("Debris1"))
            dropAfterDestroy(building, "OnRoadMaterials", &RandomResourceDescription::materials, 20);
        else
            dropAfterDestroy(building, "OnRoadStone", &RandomResourceDescription::stone, 20);
    }
    return false;
}

bool GGameLevelScene::onBuildingDestroyed(CEvent* event)
{
    const GBuildingDestroyedEvent* destroyed = eventCast<GBuildingDestroyedEvent>(event);
    if (!destroyed || !destroyed->building)
        return false;
    GBuildingNode* building = destroyed->building;
    BuildingDescription* previous = building->getPreviousDescription();
    if (previous)
        addHistoryOf(this, 1, building, previous);
    building->setActionState(BuildingAction_Idle, nullptr);
    recalculate();
    if (building->isFocused())
        queueToParent(new GSelectionChangedEvent(building, building));
    building->updateIcons(building->getDescription()->level, false);
    building->setCanBreak(true);
    building->setCanBurn(true);
    if (!previous || !levelConfig || levelConfig->afterDestroyBonus <= 0)
        return false;
    const Map<NameId, s32>& cost = previous->build.costs;
    const f64 materials = cost.contains(GameNames::Materials) ? f64(cost.findValue(GameNames::Materials)) : 0.0;
    // Halves go up; the product of two ints always fits a double exactly enough.
    const f64 amount = std::floor(materials * f64(levelConfig->afterDestroyBonus) / 100.0 + 0.5);
    if (amount > 0.0)
        dropAfterDestroy(building, "OnRoadMaterials", &RandomResourceDescription::materials,
                         s32(std::min(amount, f64(INT32_MAX))));
    return false;
}

bool GGameLevelScene::onResourcesRequest(CEvent* event)
{
    const GResourcesRequestEvent* request = eventCast<GResourcesRequestEvent>(event);
    if (!request || !onRoadLocationsNode)
        return false;
    // Candidates are producing buildings above level 0 that take orders, are reachable, have a
    // drop timer of at least 5000 and pass the request's filters.
    Array<GBuildingNode*> candidates;
    for (GBuildingNode* building : getActiveBuildings())
    {
        const BuildingDescription* d = building->getDescription();
        if (building->canTakeOrder() && d && d->level > 0 && d->kind == BuildingKind_Produce &&
            building->isReachable() && building->getDropTimer() >= 5000 &&
            matchesRequestFilter(building, request->buildingTypes, request->placeNames))
            candidates.append(building);
    }
    // The request counts as handled even when no building qualifies.
    if (candidates.isEmpty())
        return true;
    CRandom* random = getSharedRandom();
    // Without a shared random source the first candidate is chosen.
    GBuildingNode* chosen = candidates[random ? random->nextMWC() % candidates.getSize() : 0];
    if (!chosen->isReadyForTask())
        return true;
    auto* location = new GOnRoadLocationNode(ContentRef(), onRoadLocationsNode, onRoadLocationsNode->getSceneManager());
    location->setLevelScene(this);
    if (objectsConfig)
        if (BuildingDescription* d = objectsConfig->findBuilding(request->templateName))
            location->setLevelDescription(d, false, false);
    location->setTemplateName(request->templateName);
    for (const auto& range : request->resourceRanges)
    {
        // Reversed range ends are swapped. Example: a range of 5 to 2 draws from 2 to 5, or gives
        // 2 without a random source.
        const s32 lower = std::min(range.value.first, range.value.second);
        const s32 upper = std::max(range.value.first, range.value.second);
        location->addItem(range.key, random ? random->nextIntInRange(lower, upper) : lower);
    }
    chosen->placeRoadResource(location, true);
    // The reference taken when the location was created is released once it is placed.
    location->drop();
    return true;
}

// An empty list means no filter. Example: types [Farm] with no places matches any building whose
// description is named Farm. A building without a description fails every non-empty type list.
bool GGameLevelScene::matchesRequestFilter(const GBuildingNode* building, const Array<NameId>& types,
                                           const Array<NameId>& places)
{
    if (!types.isEmpty() && (!building->getDescription() || types.linearSearch(building->getDescription()->name) < 0))
        return false;
    return places.isEmpty() || places.linearSearch(building->getName()) >= 0;
}
