// A level loaded as the game loads it: the fixture documents of tests/game/data/level/ written to the
// stage's asset folder, the game started, a player added and selected with its mode and level index
// (the level reads them while it is made), the world's classes registered, and the level file loaded
// through the game's content manager. The stage plays sound through a FakeAudioDriver and registers
// a fixture sound pack with one file per cue named after the cue, so that the play log
// (tests/support/FakeAudio.h) reads as cue names. Programs that use it link the world library.
#pragma once

#include "engine/content/ContentManager.h"
#include "engine/content/ProfileStore.h"
#include "game/nodes/SplineNode.h"
#include "game/shell/BaseSceneNode.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GameSound.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/WalkGridNode.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/SceneTestSupport.h"

#include <string>
#include <vector>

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

// The cues of the fixture sound pack: the game's shared cue names and those of the fixture buildings.
inline const std::vector<std::string>& fixtureCues()
{
    static const std::vector<std::string> cues = {
        "Building", "Broken",     "Fire",   "ButtonClick",   "ButtonOver",    "WorkersTrained",
        "Income",   "Destroying", "Salute", "HouseSelected", "HouseProducing", "RunWorker",
        "RunMirela", "AntimagicUsed", "ObjectiveComplete", "Dirigible", "ObjectTakeOut", "ObjectPutIn"};
    return cues;
}

// Writes the fixture sound pack ("sounds/FixtureCues.xml", one "sounds/NAME.wav" per cue) and
// registers its cues with the game's sound manager.
inline void registerFixtureCues(GameStage& stage)
{
    std::string pack = "<?xml version=\"1.0\"?>\n<SoundPack>\n";
    for (const std::string& cue : fixtureCues())
    {
        pack += "<SoundCue Name=\"" + cue + "\"><Sound Filename=\"" + cue + ".wav\"/></SoundCue>\n";
        stage.folder.write("assets/sounds/" + cue + ".wav", "any bytes: the fake driver plays every file");
    }
    stage.folder.write("assets/sounds/FixtureCues.xml", pack + "</SoundPack>\n");
    registerSoundPack(stage.game->getContentManager(), StringW(u"sounds/FixtureCues.xml"));
}

// The level scene (one reference for the caller) or null. The stage is started when it was not.
inline RefPtr<GGameLevelScene> loadFixtureLevel(GameStage& stage, const LevelPlayer& player = LevelPlayer(),
                                                const char* sceneFile = "Level.qscn")
{
    for (const char* name :
         {"Level.qscn", "LevelWithoutScene.qscn", "ObjectsConfiguration.xml", "LevelConfiguration.xml"})
        stage.folder.write(std::string("assets/") + levelFixtureFolder() + name,
                           readTextFile(gameTestDataPath(std::string("level/") + name)));
    if (!stage.game)
    {
        stage.application->fakeAudio = true;
        if (!stage.start())
            return RefPtr<GGameLevelScene>();
        registerFixtureCues(stage);
    }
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
