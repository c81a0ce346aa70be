// The kit's level 1 started headless on the stepped game loop as the play screen starts it: the
// kit's level, templates, configurations and sound packs, the level under a recording game scene
// with its hook on that scene's scheduler, the workers spawned, the timed requests and the
// objectives started. A caller may hand its own level scene text and configuration document (a
// level generated from the kit's). Used by the objectives' tests and the level benchmark.
#pragma once

#include "engine/app/ServiceRegistry.h"
#include "engine/core/Random.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/main/GameClasses.h"
#include "game/objectives/Objective.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/GameSound.h"
#include "game/shell/RequestList.h"
#include "game/world/ObjectiveEvents.h"
#include "tests/game/world/LevelTestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline std::string kitFileText(const std::string& relative)
{
    return readTextFile(std::string(QRN_SOURCE_DIR) + "/assets/" + relative);
}

// The kit as the stage's asset folder: every entry linked, but for the stage's own logos scene and
// level 1's scene file, which is written from levelText.
inline void linkKit(const std::string& stageFolder, const std::string& levelText)
{
    namespace fs = std::filesystem;
    const fs::path kit = fs::path(QRN_SOURCE_DIR) / "assets";
    const fs::path assets = fs::path(stageFolder) / "assets";
    for (const fs::directory_entry& entry : fs::directory_iterator(kit))
    {
        const fs::path name = entry.path().filename();
        if (name == "scenes")
        {
            for (const fs::directory_entry& scene : fs::directory_iterator(entry.path()))
                if (!fs::exists(assets / "scenes" / scene.path().filename()))
                    fs::create_symlink(scene.path(), assets / "scenes" / scene.path().filename());
        }
        else if (name == "levels")
        {
            fs::create_directories(assets / "levels" / "level1");
            for (const fs::directory_entry& folder : fs::directory_iterator(entry.path()))
                if (folder.path().filename() != "level1")
                    fs::create_symlink(folder.path(), assets / "levels" / folder.path().filename());
            for (const fs::directory_entry& file : fs::directory_iterator(entry.path() / "level1"))
                if (file.path().filename() != "Level.qscn")
                    fs::create_symlink(file.path(), assets / "levels" / "level1" / file.path().filename());
        }
        else
            fs::create_symlink(entry.path(), assets / name);
    }
    std::ofstream(assets / "levels" / "level1" / "Level.qscn", std::ios::binary) << levelText;
}

struct KitLevelOne
{
    explicit KitLevelOne(const std::string& levelText = kitFileText("levels/level1/Level.qscn"),
                         const std::string& configText = kitFileText("levels/level1/LevelConfiguration.xml"))
    {
        linkKit(stage.folder.path, levelText);
        stage.application->fakeAudio = true;
        if (!stage.start())
            return;
        CContentManager* contents = stage.game->getContentManager();
        registerSoundPack(contents, StringW(u"sounds/SoundPack.xml"));
        registerSoundPack(contents, StringW(u"sounds/SoundPackLevel1.xml"));
        CProfileStore* store = stage.application->getProfileStore();
        store->addProfile(StringW(u"Newcomer"));
        store->selectProfile(store->getProfileCount() - 1);
        store->getSelectedProfile()->setInt(SettingKey::LevelIndex, 0);
        addGameClasses();
        registerStartUpClasses();
        registerGameClasses();

        templates = RefPtr<BaseNode>(loadSceneNode(contents, StringW(u"levels/level1/Templates.qscn"), true));
        level = RefPtr<GGameLevelScene>(nodeCast<GGameLevelScene>(
            loadSceneNode(contents, StringW(u"levels/level1/Level.qscn"), true)));
        objects = RefPtr<GObjectsConfig>(new GObjectsConfig());
        loadObjectsConfiguration(*objects, stage.application->getFileSystem(), false);
        config = RefPtr<GLevelConfig>(new GLevelConfig());
        if (!level || !nodeCast<TemplateCollectionNode>(templates.get()) || configText.empty())
            return;
        ReadLevelConfig(*config, *readerOver(configText));

        // The level start: shown on the overlay manager with its templates, under the play screen.
        SceneManager* overlay = stage.game->getOverlaySceneManager();
        overlay->replaceScenes(level.get());
        overlay->setTemplateCollection(nodeCast<TemplateCollectionNode>(templates.get()));
        owner = new RecordingOwner(ContentRef(), nullptr, nullptr);
        stage.game->getSceneManager()->replaceScenes(owner);
        owner->drop();
        owner->sceneChild->insertChildAfter(overlay, nullptr);
        level->setSceneLinks(overlay, level.get());
        level->attachHookToOwner();
        level->setObjectsConfig(objects.get());
        level->setLevelConfig(config.get());

        objective = RefPtr<GLevelObjective>(new GLevelObjective());
        objective->setLevelScene(level.get());
        objective->readXML(readerOver(configText).get());
        objective->setScheduler(level->getScheduler());
        level->setLevelObjective(objective.get());

        // The play screen's first update: the requests started, then the level's time runs.
        for (GRequest* request : config->getRandomEvents().getRequests())
        {
            request->start(level.get(), owner->getScheduler());
            request->update(300);
            request->setSuspended(true);
        }
        level->setWaitingForStart(false);
        level->recalculate();
        level->activateObjective();
        office = level->getMajorOffice();
        for (u32 i = 1;; ++i)
        {
            GBuildingNode* place = nodeCast<GBuildingNode>(level->findChild(NameId(("Place" + std::to_string(i)).c_str())));
            if (!place)
                break;
            places.push_back(place);
        }
    }
    ~KitLevelOne()
    {
        if (!stage.game)
            return;
        SceneManager* overlay = stage.game->getOverlaySceneManager();
        if (level)
            level->setLevelObjective(nullptr);
        overlay->flushEvents();
        overlay->setTemplateCollection(nullptr);
        if (owner && overlay->getParent() == owner->sceneChild)
            owner->sceneChild->removeChild(overlay);
    }
    bool ready() const { return office && places.size() >= 3 && office->getDescription(); }

    BuildingDescription* find(const char* name) const { return objects->findBuilding(NameId(name)); }
    bool idleAs(GBuildingNode* building, const char* name) const
    {
        return building->getDescription()->name == NameId(name) && building->getProblem() == 0 &&
               (building->getActionState() == BuildingAction_EarningIncome ||
                building->getActionState() == BuildingAction_Idle);
    }
    s32 atHome() const { return office->getWorkersPresent(NameId("Worker1")); }
    // Game time in frames of the stepped loop, until done or the limit; the time it took.
    template <typename Done> u32 runUntil(Done done, u32 limitMs)
    {
        u32 t = 0;
        for (; t < limitMs && !done(); t += 20)
            runGameFor(stage, 20);
        return t;
    }
    // The objective events the play screen received, without the checks of every frame.
    std::vector<s32> objectiveEvents() const
    {
        std::vector<s32> ids;
        for (s32 id : owner->typeIds())
            if (id >= 4096 && id <= 4106 && id != 4097)
                ids.push_back(id);
        return ids;
    }

    GameStage stage;
    RefPtr<BaseNode> templates;
    RefPtr<GGameLevelScene> level;
    RefPtr<GObjectsConfig> objects;
    RefPtr<GLevelConfig> config;
    RefPtr<GLevelObjective> objective;
    RecordingOwner* owner = nullptr;
    GMajorOfficeNode* office = nullptr;
    std::vector<GBuildingNode*> places;
};
