// The game's services for the level world.
#include "game/world/WorldServices.h"

#include "engine/scene/SceneHost.h"
#include "game/shell/GameApplication.h"

const GGlobalConfig* globalConfig()
{
    GGameApplication* game = GGameApplication::getInstance();
    return game ? game->getGlobalConfig() : nullptr;
}

CSoundManager* soundManager()
{
    ISceneHost* host = getSceneHost();
    return host ? host->getSoundManager() : nullptr;
}
