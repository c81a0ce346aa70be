// A level loaded as the game loads it: the fixture documents of tests/game/data/level/ written to the
// stage's asset folder, the game started, a player added and selected with its mode and level index
// (the level reads them while it is made), the world's classes registered, and the level file loaded
// through the game's content manager. Programs that use it link the world library.
#pragma once

#include "engine/content/ContentManager.h"
#include "engine/content/ProfileStore.h"
#include "game/nodes/SplineNode.h"
#include "game/shell/BaseSceneNode.h"
#include "game/shell/GameSettings.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/WalkGridNode.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/SceneTestSupport.h"

#include <string>

struct LevelPlayer
{
    bool heroic = false;
    s32 levelIndex = 2;
};

// The folder of the level documents on the stage.
inline const char* levelFixtureFolder()
{
    return "levels/test/";
}

// The level scene (one reference for the caller) or null. The stage is started when it was not.
inline RefPtr<GGameLevelScene> loadFixtureLevel(GameStage& stage, const LevelPlayer& player = LevelPlayer(),
                                                const char* sceneFile = "Level.qscn")
{
    for (const char* name :
         {"Level.qscn", "LevelWithoutScene.qscn", "ObjectsConfiguration.xml", "LevelConfiguration.xml"})
        stage.folder.write(std::string("assets/") + levelFixtureFolder() + name,
                           readTextFile(gameTestDataPath(std::string("level/") + name)));
    if (!stage.game && !stage.start())
        return RefPtr<GGameLevelScene>();
    CProfileStore* store = stage.application->getProfileStore();
    store->addProfile(StringW(u"Tess"));
    store->selectProfile(store->getProfileCount() - 1);
    CProfile* selected = store->getSelectedProfile();
    selected->setBool(SettingKey::HeroicMode, player.heroic);
    selected->setInt(SettingKey::LevelIndex, player.levelIndex);
    registerClass<GGameLevelScene>(u"GGameLevelScene");
    registerClass<GBuildingNode>(u"GBuildingNode");
    registerClass<GMajorOfficeNode>(u"GMajorOfficeNode");
    registerClass<GOnRoadLocationNode>(u"GOnRoadLocationNode");
    registerClass<GWGridNode>(u"GWGridNode");
    registerClass<GSplineNode>(u"GSplineNode");
    BaseNode* root = loadSceneNode(stage.game->getContentManager(),
                                   StringW((std::string(levelFixtureFolder()) + sceneFile).c_str()), true);
    GGameLevelScene* level = nodeCast<GGameLevelScene>(root);
    if (!level && root)
        root->drop();
    return RefPtr<GGameLevelScene>(level);
}

// The configurations of the fixture level, as the loading scene and the level start read them.
inline RefPtr<GObjectsConfig> readFixtureObjects()
{
    RefPtr<GObjectsConfig> config(new GObjectsConfig());
    config->read(readerOverFixture("level/ObjectsConfiguration.xml").get());
    return config;
}

inline RefPtr<GLevelConfig> readFixtureLevelConfig()
{
    RefPtr<GLevelConfig> config(new GLevelConfig());
    ReadLevelConfig(*config, *readerOverFixture("level/LevelConfiguration.xml"));
    return config;
}

// A name-to-count map from literal pairs.
inline Map<NameId, s32> nameCounts(std::initializer_list<std::pair<const char*, s32>> entries)
{
    Map<NameId, s32> counts;
    for (const auto& entry : entries)
        counts[NameId(entry.first)] = entry.second;
    return counts;
}
