// The building panel's and the hint windows' operations that the order pages call: idle until the
// building information panel and the hint windows fill them in, except the destroy permission.
#include "game/gameplay/GamePlayScene.h"

#include "game/shell/GameApplication.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/LevelConfig.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"

// Takes no action, so the pages that call these fill and refresh operations get no content from
// them here.
void GGamePlayScene::fillBuildingInfo(BaseNode*, BuildingDescription*, GBuildingNode*, UniqUpgradeDescription*) {}

void GGamePlayScene::fillOrderButtons(GBuildingNode*, BaseNode*) {}

void GGamePlayScene::fillDestroyButton(GBuildingNode*, BaseNode*) {}

// Needs both a level number at or above the global threshold, 5 when no global config exists, and
// a level config that allows destroying: with a threshold of 5, level 4 gets false whatever its
// config says, and a missing level config also gives false. Without a level scene the answer is
// true.
bool GGamePlayScene::isDestroyAllowedInLevel() const
{
    if (!levelScene)
        return true;
    const GGameApplication* game = GGameApplication::getInstance();
    const GGlobalConfig* global = game ? game->getGlobalConfig() : nullptr;
    const GLevelConfig* config = levelScene->getLevelConfig();
    const s32 fromLevel = global ? global->allowDestroyFromLevel : 5;
    return levelScene->getLevelNumber() >= fromLevel && config && config->destroyingAllowed;
}

// Both texts come back empty, so refreshBuildingPage writes blank progress texts.
void GGamePlayScene::getProgressTexts(GBuildingNode*, StringW& text, StringW& hint)
{
    text = StringW();
    hint = StringW();
}

void GGamePlayScene::refreshBuildList(s32) {}

void GGamePlayScene::refreshBuildPlacePage() {}

void GGamePlayScene::updateNewMarker(BaseNode*, NameId) {}

void GGamePlayScene::fillWorkerOffers() {}

void GGamePlayScene::refreshWorkerOffers() {}

// Returns an empty list of served buildings.
Array<GBuildingNode*> GGamePlayScene::showServeArea(GBuildingNode*)
{
    return Array<GBuildingNode*>();
}

void GGamePlayScene::highlightPathTo(GBuildingNode*) {}

void GGamePlayScene::playBuildingSound(GBuildingNode*) {}

void GGamePlayScene::stopBuildingSound() {}

void GGamePlayScene::hideHints() {}

void GGamePlayScene::showCostHint(BaseNode*, const Map<NameId, s32>&, const Map<NameId, s32>&, s32) {}

void GGamePlayScene::showBuildHint(BaseNode*, GBuildingNode*, BuildingDescription*) {}
