// The level's handlers of the game events its tasks, timed requests and tutorial post.
#include "engine/content/SoundManager.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameNames.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/shell/RequestEvents.h"
#include "game/shell/RequestList.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/LevelEvents.h"
#include "game/world/LevelWeather.h"
#include "game/world/ServeAreas.h"
#include "game/world/WorldServices.h"

#include <algorithm>
#include <cstdint>

namespace
{
// The building must not be null; a missing description leaves the type empty. Kinds used in this
// file: 0 built, 2 repaired, 3 fire put out, 4 loaded, 7 materials and 8 gold from an on-road
// location.
LevelHistoryEntry historyOf(s32 kind, const GBuildingNode* building, const BuildingDescription* d)
{
    LevelHistoryEntry entry;
    entry.kind = kind;
    entry.type = d ? d->name : NameId();
    entry.name = building->getName();
    return entry;
}

} // namespace

bool GGameLevelScene::onBuildingBuilt(CEvent* event)
{
    const GBuildingBuiltEvent* built = eventCast<GBuildingBuiltEvent>(event);
    // Walkability below is refreshed even when the event carries no building.
    if (built && built->building)
    {
        GBuildingNode* building = built->building;
        building->stopStateSound();
        addHistory(historyOf(0, building, building->getDescription()));
        building->setRestTimer(0);
        building->setActionState(BuildingAction_Idle, nullptr);
        building->clearOfferedLevel();
        recalculate();
        recalculate();
        // The income task starts only after the building has been recorded and set idle.
        startIncomeTask(this, building);
    }
    refreshWalkability();
    // False lets the event go on to other handlers.
    return false;
}

// Shared by repair and load: records the service, clears the problem and restarts income. The
// building's description is read without a check, so it must exist.
bool GGameLevelScene::onServiceDone(GBuildingNode* building, s32 historyKind)
{
    if (!building)
        return false;
    addHistory(historyOf(historyKind, building, building->getDescription()));
    building->setRestTimer(0);
    building->updateIcons(building->getDescription()->level, false);
    building->setActionState(BuildingAction_Idle, nullptr);
    building->setProblem(BuildingProblem_None, false);
    recalculate();
    startIncomeTask(this, building);
    // Queued to the parent, so the level-changed event arrives after this handler returns.
    queueToParent(new GLevelChangedEvent());
    return false;
}

bool GGameLevelScene::onBuildingRepaired(CEvent* event)
{
    const GBuildingRepairedEvent* done = eventCast<GBuildingRepairedEvent>(event);
    return done ? onServiceDone(done->building, 2) : false;
}

bool GGameLevelScene::onBuildingLoaded(CEvent* event)
{
    const GBuildingLoadedEvent* done = eventCast<GBuildingLoadedEvent>(event);
    return done ? onServiceDone(done->building, 4) : false;
}

bool GGameLevelScene::onFireExtinguished(CEvent* event)
{
    const GFireExtinguishedEvent* done = eventCast<GFireExtinguishedEvent>(event);
    if (!done || !done->building)
        return false;
    GBuildingNode* building = done->building;
    addHistory(historyOf(3, building, building->getDescription()));
    building->updateIcons(building->getDescription()->level, false);
    building->setActionState(BuildingAction_Idle, nullptr);
    // A fire put out leaves the building broken.
    building->setProblem(BuildingProblem_Broken, false);
    recalculate();
    playWorldCue(GameNames::Broken, false);
    return false;
}

bool GGameLevelScene::onResourcesEarned(CEvent* event)
{
    const GResourcesEarnedEvent* earned = eventCast<GResourcesEarnedEvent>(event);
    if (!earned || !earned->building)
        return false;
    recalculate();
    // Re-announces the focused building as both the new and the previous selection after it has
    // earned.
    if (earned->building->isFocused())
        queueToParent(new GSelectionChangedEvent(earned->building, earned->building));
    return false;
}

bool GGameLevelScene::onMajorOfficeEvent(CEvent*)
{
    recalculate();
    return false;
}

bool GGameLevelScene::onProblemRequest(CEvent* event, s32 problem)
{
    // The callers have already checked the exact request type with eventCast, so this cast to the
    // common request base holds.
    const GRequestEvent* request = static_cast<const GRequestEvent*>(event);
    // Returns true in every case: the request is consumed even when no building gets the problem.
    if (!levelConfig)
        return true;
    const GLevelSettings& settings = levelConfig->settings;
    // If the level settings switch off breaking or fire, the request is dropped.
    if ((problem == BuildingProblem_Broken && !settings.buildingsCanBreak) ||
        (problem == BuildingProblem_OnFire && !settings.buildingsCanCatchFire))
        return true;
    Array<GBuildingNode*> candidates;
    auto consider = [&](GBuildingNode* building)
    {
        // A candidate must take orders, have a rest timer of at least 10000 and match the
        // request's type and place filters. It must also be an apartment unless the request is
        // forced.
        if (building->canTakeOrder() &&
            (request->force || building->getDescription()->kind == BuildingKind_Apartment) &&
            building->getRestTimer() >= 10000 &&
            matchesRequestFilter(building, request->buildingTypes, request->placeNames))
            candidates.append(building);
    };
    for (GBuildingNode* building : mainBuildings)
        consider(building);
    for (const auto& group : buildingGroups)
        for (GBuildingNode* building : group.value)
            consider(building);
    if (candidates.isEmpty())
        return true;
    CRandom* random = getSharedRandom();
    // Picks by remainder: with 3 candidates and a draw of 10, index 10 % 3 = 1 is chosen. Without
    // a random source the first candidate is taken.
    GBuildingNode* chosen = candidates[random ? random->nextMWC() % candidates.getSize() : 0];
    chosen->setProblem(problem, request->force);
    // setProblem may leave the building as it was, so the cue plays only if the problem took hold
    // and the request is not silent.
    if (!request->silent && chosen->getProblem() == problem)
        playWorldCue(problem == BuildingProblem_Broken ? GameNames::Broken : GameNames::Fire, false);
    recalculate();
    RefPtr<CEvent> changed(new GLevelChangedEvent());
    // Delivered at once, not queued, and only when the level has a parent.
    if (BaseNode* above = getParent())
        above->deliverEvent(DELIVER_HANDLE_THEN_UP, changed.get());
    return true;
}

bool GGameLevelScene::onBrokenBuildingRequest(CEvent* event)
{
    return eventCast<GBrokenBuildingRequestEvent>(event) ? onProblemRequest(event, BuildingProblem_Broken) : false;
}

bool GGameLevelScene::onFireBuildingRequest(CEvent* event)
{
    return eventCast<GFireBuildingRequestEvent>(event) ? onProblemRequest(event, BuildingProblem_OnFire) : false;
}

bool GGameLevelScene::onPauseRequest(CEvent* event)
{
    const GPauseRequestEvent* request = eventCast<GPauseRequestEvent>(event);
    if (!request)
        return false;
    // Both pause flags follow the request, so an unpause also clears the lock.
    paused = request->value;
    pauseLock = request->value;
    if (levelConfig)
        for (GRequest* timed : levelConfig->getRandomEvents().getRequests())
            timed->setSuspended(request->value);
    if (CScheduler* own = getScheduler())
        own->setEnabled(!request->value);
    return true;
}

bool GGameLevelScene::onBuildingExistsQuery(CEvent* event)
{
    GBuildingExistsQueryEvent* query = eventCast<GBuildingExistsQueryEvent>(event);
    if (!query)
        return false;
    // The answer is only ever set to true, so the asker must start it at false. One building with
    // a matching name is enough.
    for (GBuildingNode* building : getActiveBuildings())
        if (building->getDescription() && query->buildings.linearSearch(building->getDescription()->name) >= 0)
            query->answer = true;
    return true;
}

bool GGameLevelScene::onWeatherEvent(CEvent* event)
{
    const GWeatherEffectEvent* weather = eventCast<GWeatherEffectEvent>(event);
    if (!weather || !weatherNode)
        return true;
    setLevelWeatherEnabled(weatherNode, true);
    CRandom* random = getSharedRandom();
    // Ordering the bounds accepts a reversed range: min 8000 and max 3000 draw from 3000 to 8000.
    const s32 lower = std::min(weather->durationMin, weather->durationMax);
    const s32 upper = std::max(weather->durationMin, weather->durationMax);
    // The draw adds to the time left, so weather that arrives during weather lasts longer.
    const s32 added = random ? random->nextIntInRange(lower, upper) : lower;
    // Saturated: a hostile range never wraps the timer.
    const s64 total = s64(weatherTimer) + s64(added);
    // For example, 2000000000 plus 500000000 stays at INT32_MAX, and a negative total stops at 0.
    weatherTimer = s32(std::clamp<s64>(total, 0, INT32_MAX));
    const GGlobalConfig* global = globalConfig();
    // The rain cue plays only for levels whose setting index is 0.
    if (global && global->getLevelSettingIndex(levelNumber) == 0)
        playWorldCue(NameId("Rain"), true);
    return true;
}

bool GGameLevelScene::onOnRoadLocationBuilt(CEvent* event)
{
    const GOnRoadLocationBuiltEvent* built = eventCast<GOnRoadLocationBuiltEvent>(event);
    // For any other event this is null; the checks below then do nothing, and only the refreshes
    // at the end run.
    GBuildingNode* location = built ? built->location : nullptr;
    if (location && isQuestElement(location))
        playWorldCue(NameId("AntimagicTaken"), false);
    if (GOnRoadLocationNode* onRoad = nodeCast<GOnRoadLocationNode>(location))
    {
        const s32 materials = built->reward.findValue(GameNames::Materials);
        const s32 gold = built->reward.findValue(GameNames::Gold);
        // Materials and gold are recorded only when positive, each with its amount, before the
        // build entry itself.
        if (materials > 0)
        {
            LevelHistoryEntry entry = historyOf(7, onRoad, built->description);
            entry.amount = materials;
            addHistory(entry);
        }
        if (gold > 0)
        {
            LevelHistoryEntry entry = historyOf(8, onRoad, built->description);
            entry.amount = gold;
            addHistory(entry);
        }
        addHistory(historyOf(0, onRoad, built->description));
        // A cleared location brings on the next locations of its chain.
        hideObjects(onRoad->getObjectsToHide());
        showOnRoadGroup(NameId(String(onRoad->getAppearGroupName().c_str())), true);
    }
    recalculate();
    refreshWalkability();
    applySmokeAreas();
    stockChanged = true;
    return false;
}
