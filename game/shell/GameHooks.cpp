// The installed hooks into the game folders above the shell.
#include "game/shell/GameHooks.h"

namespace
{
// Each hook stays null until the game folders install it; a setter given null returns its call to
// the empty answer.
LevelOutcomeReader levelOutcomeReader = nullptr;
GamePlayLevelNumberReader gamePlayLevelNumberReader = nullptr;
ObjectiveGroupBonusesReader objectiveGroupBonusesReader = nullptr;
MapTutorialStarter mapTutorialStarter = nullptr;
} // namespace

void setLevelOutcomeReader(LevelOutcomeReader reader)
{
    levelOutcomeReader = reader;
}

bool readLevelOutcome(BaseNode* levelScene, GLevelOutcome& outcome)
{
    // The scene is checked before the reader, so a null scene gives false without a call; when
    // false comes from these checks, outcome is left as the caller passed it.
    return levelScene && levelOutcomeReader && levelOutcomeReader(levelScene, outcome);
}

void setGamePlayLevelNumberReader(GamePlayLevelNumberReader reader)
{
    gamePlayLevelNumberReader = reader;
}

s32 getGamePlayLevelNumber(BaseNode* gamePlayScene)
{
    return gamePlayScene && gamePlayLevelNumberReader ? gamePlayLevelNumberReader(gamePlayScene) : 0;
}

void setObjectiveGroupBonusesReader(ObjectiveGroupBonusesReader reader)
{
    objectiveGroupBonusesReader = reader;
}

Array<s32> getObjectiveGroupBonuses()
{
    return objectiveGroupBonusesReader ? objectiveGroupBonusesReader() : Array<s32>();
}

// Summed in 64 bits: two bonuses of 2,000,000,000 give 4,000,000,000, which an s32 could not hold.
// No reader gives an empty array and a sum of 0.
s64 sumObjectiveGroupBonuses()
{
    s64 sum = 0;
    for (s32 bonus : getObjectiveGroupBonuses())
        sum += bonus;
    return sum;
}

void setMapTutorialStarter(MapTutorialStarter starter)
{
    mapTutorialStarter = starter;
}

GTutorialRunner* startMapTutorialScript(BaseNode* holder, IXMLReader* reader, SceneNode* scene)
{
    // A null reader starts nothing even with a starter installed; holder and scene are passed on
    // as given, null included.
    return mapTutorialStarter && reader ? mapTutorialStarter(holder, reader, scene) : nullptr;
}
