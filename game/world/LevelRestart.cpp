// The stage snapshot the level takes at every stage pre-start, and the restart of the stage that
// puts it back: stock, group record, office workers, building descriptions and the properties of
// the on-road locations the stage may show.
#include "engine/content/SoundManager.h"
#include "engine/scene/SceneHost.h"
#include "game/shell/BuildingDescription.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/LevelEvents.h"
#include "game/world/LevelObjective.h"
#include "game/world/WorkerNode.h"

namespace
{
// Reads the location's AppearGroupName property as a NameId. A location without that property
// gives an empty NameId, which the caller skips.
NameId appearGroupOf(GOnRoadLocationNode* location)
{
    static const String key("AppearGroupName");
    PropertyRef value = location->getPropertyByName(key);
    if (!value)
        return NameId();
    return propertyToNameId(value.get());
}

// The released node leaves the field at once: no click, hover or update reaches it afterwards.
void takeOffField(BaseNode* node)
{
    // A node that has no parent is left as it is.
    if (BaseNode* holder = node->getParent())
        holder->removeChild(node);
}
} // namespace

// Walks depth-first over the groups that a group's locations show. Each new name is appended to
// out and its own locations are walked at once, so out is also the record of groups already seen.
// Example: A's location names B and B's names C, so a call for A on [A] leaves [A, B, C]. A name
// already in out, stage groups included, is not walked again.
void GGameLevelScene::collectAppearGroups(NameId group, Array<NameId>& out) const
{
    // A group with no locations adds nothing.
    auto found = onRoadGroups.find(group);
    if (found == onRoadGroups.end())
        return;
    for (GOnRoadLocationNode* location : found->value)
    {
        const NameId next = appearGroupOf(location);
        // Each group once: a level whose groups show one another must not loop.
        if (next.isEmpty() || out.linearSearch(next) >= 0)
            continue;
        out.append(next);
        collectAppearGroups(next, out);
    }
}

// Without an objective nothing is recorded, and the earlier snapshot stays for the next restart.
void GGameLevelScene::saveInitialState(NameId buildingsGroup)
{
    if (!levelObjective)
        return;
    savedGroupResults = groupResults;
    savedGroup = currentGroup;
    savedStock = stock;
    // Only a count per worker kind is kept; the restart spawns fresh workers from these counts.
    if (majorOffice)
    {
        savedWorkers.clear();
        for (const auto& kind : majorOffice->getWorkersByKind())
            savedWorkers[kind.key] = s32(kind.value.getSize());
    }

    savedLocationProperties.clear();
    // Holds the stage's groups, each once, followed by every group they show.
    Array<NameId> groups;
    for (NameId group : levelObjective->stageOnRoadGroups())
        if (groups.linearSearch(group) < 0)
            groups.append(group);
    // Only the stage's own groups start a walk, because the groups that the walk appends are
    // already walked by the recursion.
    const u32 stageGroups = groups.getSize();
    for (u32 i = 0; i < stageGroups; ++i)
        collectAppearGroups(groups[i], groups);
    for (NameId group : groups)
    {
        auto found = onRoadGroups.find(group);
        if (found == onRoadGroups.end())
            continue;
        for (GOnRoadLocationNode* location : found->value)
        {
            // Each property row is stored by name together with its value at that index, so the
            // restart can set it back by name after the location's state is reset.
            Array<SavedProperty>& saved = savedLocationProperties[location];
            saved.clear();
            const PropertyTable& table = location->getPropertyTable();
            for (u32 row = 0; row < table.getSize(); ++row)
                saved.append(SavedProperty{table[row].name, location->getPropertyByIndex(s32(row))});
        }
    }

    savedBuildingTypes.clear();
    // Only buildings with a description are recorded. The type name is what the restart hands back
    // to resetToType.
    auto record = [this](const Array<GBuildingNode*>& buildings) {
        for (GBuildingNode* building : buildings)
            if (BuildingDescription* description = building->getDescription())
                savedBuildingTypes[building] = description->name;
    };
    auto group = buildingGroups.find(buildingsGroup);
    // The stage's buildings group is recorded only when it is named and known; the main buildings
    // are always recorded.
    if (!buildingsGroup.isEmpty() && group != buildingGroups.end())
        record(group->value);
    record(mainBuildings);
}

void GGameLevelScene::restoreInitialState()
{
    groupResults = savedGroupResults;
    currentGroup = savedGroup;
    // History and its counters are not part of the snapshot, so they start empty.
    history.clear();
    historyCounters.clear();
    stock = savedStock;
    stockChanged = true;
    // A worker that waits for its magic target is forgotten.
    magicWorker.reset();
    // Both may name nodes released below; a highlight or route from before the restart is stale.
    highlightQueue.clear();
    highlightElapsed = 0;
    highlightNow = false;
    impendingLocations.clear();

    for (const auto& group : onRoadGroups)
    {
        for (GOnRoadLocationNode* location : group.value)
        {
            // Every location sends its workers away. Only the locations recorded at the last stage
            // pre-start get their state reset and their saved properties set back.
            location->dismissWorkers(true, false);
            auto saved = savedLocationProperties.find(location);
            if (saved == savedLocationProperties.end())
                continue;
            location->resetState();
            for (const SavedProperty& property : saved->value)
                location->setPropertyByName(property.name, property.value);
        }
    }

    // A pick-up is listed twice: each entry holds a reference, and taking it off twice is harmless.
    const Array<BaseNode*> released = spawnedResources;
    spawnedResources.clear();
    for (BaseNode* node : released)
    {
        // The selection pointers must not outlive the drops below.
        if (node == selectedBuilding)
            selectedBuilding = nullptr;
        if (node == previousSelection)
            previousSelection = nullptr;
        takeOffField(node);
    }
    for (BaseNode* node : released)
        node->drop();

    if (objectsConfig)
    {
        // Only recorded buildings that are still in the current buildings group or among the main
        // buildings return to their saved type; the others keep the type they have.
        const Array<GBuildingNode*>* group = nullptr;
        auto found = buildingGroups.find(currentBuildingsGroup);
        if (!currentBuildingsGroup.isEmpty() && found != buildingGroups.end())
            group = &found->value;
        for (const auto& entry : savedBuildingTypes)
            if ((group && group->linearSearch(entry.key) >= 0) || mainBuildings.linearSearch(entry.key) >= 0)
                entry.key->resetToType(entry.value);
    }

    // This event is sent down through the level before the workers are respawned and the objective
    // is reset.
    RefPtr<CEvent> restarted(new GLevelRestartedEvent());
    deliverEvent(DELIVER_HANDLE_THEN_DOWN, restarted.get());

    if (majorOffice)
    {
        // Workers are cleared and the characters layer is emptied before the saved counts are
        // spawned again, so no worker from before the restart remains.
        majorOffice->clearWorkers();
        if (charactersLayer)
            charactersLayer->removeAllChildren();
        for (const auto& kind : savedWorkers)
            majorOffice->spawnWorkers(kind.key, kind.value);
        majorOffice->updateWorkersText();
        // The counts are used once; the next stage pre-start records them again.
        savedWorkers.clear();
    }
    // The route points made by drawPointPath go with the layer's children.
    if (pointLayer)
        pointLayer->removeAllChildren();
    if (ISceneHost* host = getSceneHost())
    {
        if (CSoundManager* sounds = host->getSoundManager())
            for (s32 soundGroup : {0, 2, 3})
                sounds->stopGroup(soundGroup);
    }
    if (levelObjective)
        levelObjective->reset();
    tutorialWindowOpen = false;

    // Last, once the level is back at its snapshot, the change goes up to the parent.
    RefPtr<CEvent> changed(new GLevelChangedEvent());
    deliverEvent(DELIVER_HANDLE_THEN_UP, changed.get());
}
