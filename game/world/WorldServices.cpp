// The game's services for the level world.
#include "game/world/WorldServices.h"

#include "engine/content/SoundManager.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneHost.h"
#include "game/shell/GameApplication.h"

const GGlobalConfig* globalConfig()
{
    // Null until the game application exists, so callers must check the result before reading the
    // configuration.
    GGameApplication* game = GGameApplication::getInstance();
    return game ? game->getGlobalConfig() : nullptr;
}

CSoundManager* soundManager()
{
    ISceneHost* host = getSceneHost();
    return host ? host->getSoundManager() : nullptr;
}

void playWorldCue(NameId cue, bool exclusive)
{
    // With no scene host or no sound manager the cue is dropped without an error; the last
    // argument passed to play is always 0.
    if (CSoundManager* sounds = soundManager())
        sounds->play(cue, exclusive, 0);
}

void setGroupState(BaseNode* node, NameId state)
{
    if (node)
        node->setStateRecursive(state, &ControlNode::fallbackState, 1);
}
