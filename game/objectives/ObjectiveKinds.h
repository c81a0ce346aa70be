// The objectives proper, made by the "Type" of their element, and what they read of the game that
// lies above the objectives or is not kept by the level: the game-play scene's group tutorial, the
// crafted counts and the major office's workers. Until those are installed each reads as nothing.
#pragma once

#include "engine/core/NameId.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

class BaseNode;
class GGameLevelScene;
class GMajorOfficeNode;
class GObjective;

// A new objective of the kind with one reference, or null for a type that names no kind.
GObjective* createObjective(const StringW& type);
// The kinds that count buildings or finished building actions; null for any other type.
GObjective* createBuildingCountObjective(const StringW& type);
// True for the three types that wait for the player.
bool isUserDrivenObjectiveType(NameId type);

// Whether the game-play scene runs the tutorial of the active objectives group.
using GroupTutorialQuery = bool (*)(BaseNode* gamePlayScene);
void setGroupTutorialQuery(GroupTutorialQuery query);
bool hasGroupTutorial(BaseNode* gamePlayScene);

// The level's quantities that the objectives read beyond the level scene's own.
struct ObjectiveLevelReads
{
    // Items of the name crafted since the last objectives group ended.
    s32 (*craftedCount)(GGameLevelScene* level, NameId item) = nullptr;
    s32 (*defaultKindWorkerCount)(GMajorOfficeNode* office) = nullptr;
    bool (*teleportReady)(GMajorOfficeNode* office) = nullptr;
    s32 (*workerCount)(GMajorOfficeNode* office) = nullptr;
    s32 (*workersPresent)(GMajorOfficeNode* office) = nullptr;
    // Workers away from the office that hold where they stand.
    s32 (*workersHolding)(GMajorOfficeNode* office) = nullptr;
};
void setObjectiveLevelReads(const ObjectiveLevelReads& reads);
const ObjectiveLevelReads& getObjectiveLevelReads();

// Plain decimal text, saturated to 32 bits.
StringW decimalNumber(s64 value);
// "done/goal".
StringW progressPair(const StringW& done, const StringW& goal);
// The game's grouped number text with its thousands separator.
StringW groupedNumber(s64 value);
// The dictionary's text of key with one argument; empty without a dictionary.
StringW dictionaryText(const char* key, const StringW& argument);
