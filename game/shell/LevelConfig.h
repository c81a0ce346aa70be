// A level's starting conditions, read from its "LevelConfiguration.xml": resources, workers and
// characters, worker limits, forbidden buildings, item sets to collect, timed requests, display
// switches, and the settings its level modifiers change. The objectives in the same document have
// their own reader.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "game/shell/LevelModifierList.h"

class GRequestList;
class IXMLReader;

// Items that, all in stock, the major office turns into one item named after the set.
struct CollectedItemSet
{
    Array<NameId> items;
    Array<s32> counts; // one per item, each at least 1
    s32 time = 0; // milliseconds
    s32 value = 1; // at least 1
};

struct PersonageCount
{
    NameId personage;
    s32 count = 0;
};

class GLevelConfig : public CRefCounted
{
public:
    GLevelConfig();
    ~GLevelConfig() override;
    GLevelConfig(const GLevelConfig&) = delete;
    GLevelConfig& operator=(const GLevelConfig&) = delete;

    GRequestList& getRandomEvents() const { return *randomEvents; }

    StringW description;
    s32 dayLength = 60;
    NameId workerCharacter;
    s32 startingWorkers = 0;
    s32 workersLimitBase = 99;
    s32 guestsPerExtraWorker = 10; // at least 1
    Map<NameId, s32> initialResources;
    bool initialResourcesRead = false;
    Map<NameId, CollectedItemSet> collectedItemSets;
    s32 afterDestroyBonus = 0;
    Array<NameId> forbiddenBuildings;
    bool ratingShown = true;
    bool clockShown = true;
    bool buildingLevelShown = true;
    bool serveAreasVisible = true;
    bool noBrokenBuildingsToComplete = false;
    bool noDirtyBuildingsToComplete = false;
    bool destroyingAllowed = true;
    GLevelSettings settings;
    // Starting workers and these counts together stay within kMaxCreatedCount.
    Array<PersonageCount> initialPersonages;
    NameId playerCharacter;

private:
    GRequestList* randomEvents; // owned, one reference
};

// Fills the configuration from a reader before the document's first node. The "Objectives"
// subtree is passed over: its resources and requests belong to the stages and groups.
void ReadLevelConfig(GLevelConfig& config, IXMLReader& reader);
