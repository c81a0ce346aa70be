// What the shell's scenes ask of the game folders above it (the level world, the game-play scene,
// the objectives and the tutorial). Those folders install the hooks at start-up; until then each
// call answers as if there were nothing to read: no level number, no results, no bonuses, no
// tutorial.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventListener.h"
#include "engine/core/Types.h"

class BaseNode;
class IXMLReader;
class SceneNode;

// What the results screen reads of a finished level scene.
struct GLevelOutcome
{
    // The player's "LevelIndex" + 1 when the level was set up.
    s32 levelNumber = 0;
    // One flag per objective group that ended, in the order they ended: completed in time.
    Array<bool> groupResults;
};
using LevelOutcomeReader = bool (*)(BaseNode* levelScene, GLevelOutcome& outcome);
void setLevelOutcomeReader(LevelOutcomeReader reader);
// False without a reader or when the node is no level scene.
bool readLevelOutcome(BaseNode* levelScene, GLevelOutcome& outcome);

// The level number of a game-play scene (0 without a level).
using GamePlayLevelNumberReader = s32 (*)(BaseNode* gamePlayScene);
void setGamePlayLevelNumberReader(GamePlayLevelNumberReader reader);
s32 getGamePlayLevelNumber(BaseNode* gamePlayScene);

// The loaded level's objective-group bonuses, one per group in reading order.
using ObjectiveGroupBonusesReader = Array<s32> (*)();
void setObjectiveGroupBonusesReader(ObjectiveGroupBonusesReader reader);
Array<s32> getObjectiveGroupBonuses();
s64 sumObjectiveGroupBonuses();

// A running tutorial script as the level map drives it; it sees the map's events first as one of
// the scene's pre-handlers.
class GTutorialRunner : public CEventListener
{
public:
    // False once the tutorial has ended.
    virtual bool update(u32 elapsedMs) = 0;
    virtual void skip() = 0;
    virtual void stop() = 0;
};
// Starts the script of the reader with its windows under holder and scene as the event target:
// the skip button and arrow hidden, skipping off, hints spoken or timed, timers advancing steps,
// begun at the first step. One reference for the caller, or null.
using MapTutorialStarter = GTutorialRunner* (*)(BaseNode* holder, IXMLReader* reader, SceneNode* scene);
void setMapTutorialStarter(MapTutorialStarter starter);
GTutorialRunner* startMapTutorialScript(BaseNode* holder, IXMLReader* reader, SceneNode* scene);
