// Level 1 of the kit: its objective tree as read, and the level played headless on the stepped game
// loop as the play screen starts it (the kit's level, templates, configurations and sound packs; the
// workers spawned, the timed requests and the objectives started), where the player's orders (two
// cottages, the upgrade of one, the repair of the stone cottage when it breaks) win it with the
// content's own numbers.
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/core/Random.h"
#include "game/main/GameClasses.h"
#include "game/objectives/Objective.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/GameSound.h"
#include "game/shell/RequestList.h"
#include "game/world/ObjectiveEvents.h"
#include "tests/game/world/LevelTestSupport.h"
#include "tests/support/FakeAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr s32 kLevelDone = 4096;
constexpr s32 kObjectiveChecked = 4097;

// The kit as the stage's asset folder: every entry linked, but for the stage's own logos scene.
void linkKit(const std::string& stageFolder)
{
    namespace fs = std::filesystem;
    const fs::path kit = fs::path(QRN_SOURCE_DIR) / "assets";
    const fs::path assets = fs::path(stageFolder) / "assets";
    for (const fs::directory_entry& entry : fs::directory_iterator(kit))
    {
        if (entry.path().filename() != "scenes")
        {
            fs::create_symlink(entry.path(), assets / entry.path().filename());
            continue;
        }
        for (const fs::directory_entry& scene : fs::directory_iterator(entry.path()))
            if (!fs::exists(assets / "scenes" / scene.path().filename()))
                fs::create_symlink(scene.path(), assets / "scenes" / scene.path().filename());
    }
}

struct KitLevelOne
{
    KitLevelOne()
    {
        linkKit(stage.folder.path);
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
        RefPtr<IXMLReader> document(
            stage.application->getFileSystem()->createXMLReader(StringW(u"levels/level1/LevelConfiguration.xml")));
        if (!level || !nodeCast<TemplateCollectionNode>(templates.get()) || !document)
            return;
        ReadLevelConfig(*config, *document);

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
        RefPtr<IXMLReader> objectives(
            stage.application->getFileSystem()->createXMLReader(StringW(u"levels/level1/LevelConfiguration.xml")));
        objective->readXML(objectives.get());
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
        for (const char* name : {"Place1", "Place2", "Place3"})
            places.push_back(nodeCast<GBuildingNode>(level->findChild(NameId(name))));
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
    bool ready() const
    {
        return office && places.size() == 3 && places[0] && places[1] && places[2] && office->getDescription();
    }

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
            if (id >= kLevelDone && id <= 4106 && id != kObjectiveChecked)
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

struct RunResult
{
    std::vector<s32> events;
    std::vector<std::string> sounds; // the files the kit's cues played, in order
    u32 brokenAt = 0;
    u32 endedAt = 0;
};

// The player's orders as soon as each can be given, then the level to its end.
RunResult playLevelOne()
{
    // Each run from the reset random generator, as every test starts.
    if (CRandom* random = CServiceRegistry::getInstance()->getRandom())
        *random = CRandom();
    RunResult result;
    FakeSound::playLog().clear();
    KitLevelOne run;
    EXPECT_TRUE(run.ready());
    if (!run.ready())
        return result;
    u32 now = 0;
    EXPECT_EQ(run.level->getResourceAmount(NameId("Gold")), 100);
    now += run.runUntil([&] { return run.atHome() == 3; }, 5000);
    EXPECT_EQ(run.atHome(), 3) << "the three workers of the level start";

    EXPECT_TRUE(run.office->orderBuild(run.places[0], run.find("Cottage1")));
    now += run.runUntil([&] { return run.idleAs(run.places[0], "Cottage1") && run.atHome() == 3; }, 60000);
    EXPECT_TRUE(run.idleAs(run.places[0], "Cottage1")) << "first cottage at " << now;
    EXPECT_TRUE(run.office->orderBuild(run.places[1], run.find("Cottage1")));
    now += run.runUntil([&] { return run.idleAs(run.places[1], "Cottage1") && run.atHome() == 3; }, 60000);
    EXPECT_TRUE(run.idleAs(run.places[1], "Cottage1")) << "second cottage at " << now;
    EXPECT_TRUE(run.office->orderUpgrade(run.places[0], run.find("Cottage2")));
    now += run.runUntil([&] { return run.idleAs(run.places[0], "Cottage2") && run.atHome() == 3; }, 60000);
    EXPECT_TRUE(run.idleAs(run.places[0], "Cottage2")) << "the upgrade at " << now;
    // Rested ten seconds, the stone cottage breaks on one of the request's periods.
    now += run.runUntil([&] { return run.places[0]->getProblem() == 1; }, 60000);
    EXPECT_EQ(run.places[0]->getProblem(), 1) << "broken at " << now;
    const u32 brokenAt = now;
    EXPECT_TRUE(run.office->orderRepair(run.places[0]));
    now += run.runUntil([&] { return run.places[0]->getProblem() == 0; }, 60000);
    EXPECT_EQ(run.places[0]->getProblem(), 0) << "repaired at " << now;
    // The gold comes in from the cottages' income; then the celebration, then the end.
    now += run.runUntil([&] {
        const std::vector<s32> ids = run.objectiveEvents();
        return std::find(ids.begin(), ids.end(), kLevelDone) != ids.end();
    }, 300000);
    result.events = run.objectiveEvents();
    result.brokenAt = brokenAt;
    result.sounds = FakeSound::playLog();
    result.endedAt = now;
    return result;
}
} // namespace

TEST(Level1ObjectivesTest, TheOrdersWinTheLevelInTheGroupsTimeAndTwoRunsAgree)
{
    const RunResult first = playLevelOne();
    ASSERT_FALSE(first.events.empty());
    EXPECT_EQ(first.events.back(), kLevelDone);
    // The stage and its group start, the three goals are activated and completed, then the final
    // stage celebrates and the level is done.
    const std::vector<s32> expected = {4098, 4099, 4102, 4104, 4104, 4104, 4105, 4105, 4105, 4103, 4101, 4104, 4106, 4105, 4096};
    EXPECT_EQ(first.events, expected);
    // Within the group's five minutes.
    EXPECT_LT(first.endedAt, 300000u);
    const RunResult second = playLevelOne();
    EXPECT_EQ(second.events, first.events);
    // The cues of the kit's packs: the break, the goals, the celebration.
    for (const char* file : {"sounds/Level1/Crack.ogg", "sounds/ObjectiveComplete.ogg", "sounds/Level1/Salute.ogg"})
        EXPECT_NE(std::find(first.sounds.begin(), first.sounds.end(), file), first.sounds.end()) << file;
    EXPECT_EQ(second.sounds, first.sounds);
    EXPECT_EQ(second.brokenAt, first.brokenAt);
    EXPECT_EQ(second.endedAt, first.endedAt);
}

TEST(Level1ObjectivesTest, TheTreeHoldsOneStageOfOneGroupWithTheThreeGoals)
{
    const std::string document = readTextFile(std::string(QRN_SOURCE_DIR) + "/assets/levels/level1/LevelConfiguration.xml");
    ASSERT_FALSE(document.empty());
    {
        RefPtr<GLevelObjective> root(new GLevelObjective());
        root->readXML(readerOver(document).get());
        // The stage, then the final celebration.
        ASSERT_EQ(root->children.getSize(), 2u);
        const GObjective* stage = root->children[0];
        EXPECT_EQ(stage->nameId, NameId()) << "an unnamed stage starts at once";
        ASSERT_EQ(stage->children.getSize(), 1u);
        const GObjective* group = stage->children[0];
        EXPECT_FALSE(group->holdsUserObjective);
        const struct
        {
            const char* kind;
            const char16_t* text;
        } goals[] = {{"GGoldLevelObjective", u"%Obj_Level1Gold%"},
                     {"GHaveTypedBuildingsCountLevelObjective", u"%Obj_Level1StoneCottage%"},
                     {"GTypedHistoryActionsCountLevelObjective", u"%Obj_Level1Repair%"}};
        ASSERT_EQ(group->children.getSize(), 3u);
        for (u32 i = 0; i < 3; ++i)
        {
            EXPECT_EQ(group->children[i]->nameId, NameId(goals[i].kind)) << i;
            EXPECT_EQ(group->children[i]->descriptionText(false), StringW(goals[i].text)) << goals[i].kind;
            EXPECT_FALSE(group->children[i]->hidden) << goals[i].kind;
        }
        // The group's five minutes are the level's time.
        ASSERT_EQ(getObjectiveGroupTimes().getSize(), 1u);
        EXPECT_EQ(getObjectiveGroupTimes()[0], 300000);
        EXPECT_EQ(sumObjectiveGroupTimes(), 300000);
    }
    EXPECT_TRUE(getObjectiveGroupTimes().isEmpty());
}
