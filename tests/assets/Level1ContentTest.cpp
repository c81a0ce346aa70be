// Level 1 as the game's readers see it: the objects configuration (descriptions, costs, the hire
// offer, the worker), the tabs, and the level configuration (workers, starting stock, the request
// that breaks a stone cottage now and then); and its scene as the level binds it.
#include "tests/assets/AssetTestSupport.h"
#include "tests/assets/KitScenes.h"

#include "engine/core/Logger.h"
#include "engine/io/FileSystem.h"
#include "engine/io/XMLReader.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/ObjectsConfig.h"
#include "game/shell/RequestList.h"
#include "game/shell/TabsConfig.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// Each test runs with the process's current folder switched to the kit folder and switched back
// afterwards, so the relative document paths below resolve as they do in the game; the file system
// is built once per test along with the fixture.
class Level1Documents : public ::testing::Test
{
protected:
    // SetUp saves the current folder before changing it because TearDown needs that path; without
    // the restore, every later test in the same process would resolve its relative paths against
    // the kit folder.
    void SetUp() override
    {
        // The loader opens the documents by their paths below the current folder, as the game does.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(kitFolder());
    }
    void TearDown() override { std::filesystem::current_path(previous); }

    // Opens a document through the fixture's file system by a path relative to the folder chosen
    // in SetUp; the tests assert the result before reading from it.
    RefPtr<IXMLReader> reader(const char16_t* path) { return RefPtr<IXMLReader>(files->createXMLReader(StringW(path))); }

    std::filesystem::path previous;
    RefPtr<CFileSystem> files{new CFileSystem()};
};

s32 cost(const Map<NameId, s32>& costs, const char* resource)
{
    return costs.findValue(NameId(resource));
}
} // namespace

TEST_F(Level1Documents, BuildingsHaveTheirLevelsCostsTextsAndTheHireOffer)
{
    GObjectsConfig config;
    CLogCapture log;
    loadObjectsConfiguration(config, files.get(), false);
    // The capture is created before the load, so an empty text means loading logged nothing at
    // all, warnings included.
    EXPECT_EQ(log.getText(), "");

    const BuildingDescription* place = config.findBuilding(NameId("BuildingPlace"));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->kind, BuildingKind_BuildingPlace);
    EXPECT_EQ(place->level, 0);

    const BuildingDescription* office = config.findBuilding(NameId("MajorOffice"));
    ASSERT_TRUE(office);
    EXPECT_EQ(office->kind, BuildingKind_MajorOffice);
    EXPECT_EQ(office->level, 1);
    // Asserted rather than expected because the next line indexes the first produce item and must
    // not run on an empty list.
    ASSERT_EQ(office->getProduceItems().getSize(), 1u);
    const ProduceItemData& hire = *office->getProduceItems()[0];
    EXPECT_EQ(hire.buttonTemplate, NameId("HireWorkerButton"));
    EXPECT_EQ(hire.workers, 1);
    EXPECT_EQ(hire.time, 8000);
    EXPECT_EQ(cost(hire.required, "Gold"), 60);

    // One row per cottage level: Cottage1 upgrades to Cottage2 and Cottage2 to nothing (next is
    // null), so the expected upgrade count is 1 for the first and 0 for the second; Cottage1, for
    // instance, builds for 10 gold and 30 materials, repairs for 5 gold and earns 50.
    const struct
    {
        const char* name;
        s32 level;
        const char* next;
        s32 buildGold, buildMaterials, repairGold, repairMaterials, incomeGold;
    } cottages[] = {{"Cottage1", 1, "Cottage2", 10, 30, 5, 0, 50}, {"Cottage2", 2, nullptr, 0, 30, 10, 0, 100}};
    for (const auto& c : cottages)
    {
        const BuildingDescription* d = config.findBuilding(NameId(c.name));
        ASSERT_TRUE(d) << c.name;
        EXPECT_EQ(d->kind, BuildingKind_Apartment) << c.name;
        EXPECT_EQ(d->level, c.level) << c.name;
        // Asserted because the branch below reads upgrades[0] whenever an upgrade is expected.
        ASSERT_EQ(d->upgrades.getSize(), c.next ? 1u : 0u) << c.name;
        if (c.next)
        {
            EXPECT_EQ(d->upgrades[0], NameId(c.next));
        }
        EXPECT_EQ(cost(d->build.costs, "Gold"), c.buildGold) << c.name;
        EXPECT_EQ(cost(d->build.costs, "Materials"), c.buildMaterials) << c.name;
        // Both levels share the same build and repair crews and times, so these are literals
        // rather than table columns.
        EXPECT_EQ(d->build.workers, 2) << c.name;
        EXPECT_EQ(d->build.time, 6000) << c.name;
        EXPECT_EQ(cost(d->repair.costs, "Gold"), c.repairGold) << c.name;
        EXPECT_EQ(cost(d->repair.costs, "Materials"), c.repairMaterials) << c.name;
        EXPECT_EQ(d->repair.workers, 1) << c.name;
        EXPECT_EQ(d->repair.time, 3000) << c.name;
        // Outside a serve area a cottage earns a fifth, rounded: below 3 it would earn nothing.
        EXPECT_EQ(d->incomeGold, c.incomeGold) << c.name;
        EXPECT_GT(d->guestsCount, 0) << c.name;
        // Expected texts follow the row's name: Cottage1 gives Building_Cottage1 and a description
        // of %Building_Cottage1_Desc%; the description goes through String so it compares as a
        // narrow std::string.
        EXPECT_EQ(std::string(d->displayName.c_str()), std::string("Building_") + c.name);
        EXPECT_EQ(std::string(String(d->description.c_str()).c_str()), std::string("%Building_") + c.name + "_Desc%");
    }
    // Only Cottage1 is checked for its build button; it is also the single Apartment tab entry
    // checked below.
    EXPECT_EQ(config.findBuilding(NameId("Cottage1"))->buttonTemplate, NameId("BuildCottage1Button"));

    const WorkerDescription* worker = config.findWorker(NameId("Worker1"));
    ASSERT_TRUE(worker);
    // The worker's speeds must be ordered: the minimum is at least 1 and no greater than the
    // velocity, which is no greater than the maximum.
    EXPECT_GE(worker->minimumVelocity, 1);
    EXPECT_LE(worker->minimumVelocity, worker->velocity);
    EXPECT_LE(worker->velocity, worker->maximumVelocity);

    GTabsConfig tabs;
    RefPtr<IXMLReader> tabsReader = reader(u"scenes/TabsConfiguration.xml");
    ASSERT_TRUE(tabsReader);
    tabs.read(*tabsReader);
    // Cottage2 is not on the Apartment tab; above, it appears only as Cottage1's upgrade.
    const Array<NameId>& apartments = tabs.getEntries(NameId("Apartment"));
    ASSERT_EQ(apartments.getSize(), 1u);
    EXPECT_EQ(apartments[0], NameId("Cottage1"));
}

TEST_F(Level1Documents, LevelStartsWithItsWorkersStockAndTheBreakingRequest)
{
    RefPtr<IXMLReader> document = reader(u"levels/level1/LevelConfiguration.xml");
    ASSERT_TRUE(document);
    RefPtr<GLevelConfig> config(new GLevelConfig());
    ReadLevelConfig(*config, *document);
    EXPECT_EQ(config->workerCharacter, NameId("Worker1"));
    EXPECT_EQ(config->startingWorkers, 3);
    // The size is checked so that no resource beyond the two looked up below slips into the
    // starting stock.
    EXPECT_EQ(config->initialResources.getSize(), 2u);
    EXPECT_EQ(config->initialResources.findValue(NameId("Gold")), 100);
    EXPECT_EQ(config->initialResources.findValue(NameId("Materials")), 120);

    ASSERT_EQ(config->getRandomEvents().getSize(), 1u);
    // The single random event must be the regular broken-building request: any other event type
    // casts to null, and the assertion stops the test before the request is read.
    const auto* request = dynamic_cast<const GRegularBrokenBuildingRequest*>(config->getRandomEvents().get(0));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->getPeriodRange().first, 20000);
    EXPECT_EQ(request->getPeriodRange().second, 30000);
    // The request targets buildings by type only, Cottage2 alone, and names no place.
    ASSERT_EQ(request->targets.buildingTypes.getSize(), 1u);
    EXPECT_EQ(request->targets.buildingTypes[0], NameId("Cottage2"));
    EXPECT_TRUE(request->targets.placeNames.isEmpty());
}

// The level scene as the game starts it: its templates the scene manager's, the objects and level
// configurations bound. The office and the three plots are found, every plot is an empty place
// (its template names a description) and each is reached from the office along the roads.
TEST(Level1Scene, LoadsWithTheOfficeAndThreePlacesEachReachedFromTheOffice)
{
    KitSceneWorld kit;
    ASSERT_TRUE(kit.mounted);
    ASSERT_TRUE(kit.show("levels/level1/Templates.qscn"));
    RefPtr<GObjectsConfig> objects(new GObjectsConfig());
    // This test reads through the kit world's own file system and does not change the current
    // folder, unlike the fixture tests above.
    loadObjectsConfiguration(*objects, kit.world.fileSystem.get(), false);
    RefPtr<GLevelConfig> config(new GLevelConfig());
    RefPtr<IXMLReader> document(kit.world.fileSystem->createXMLReader(wideText("levels/level1/LevelConfiguration.xml")));
    ASSERT_TRUE(document);
    ReadLevelConfig(*config, *document);

    // The level is attached to the kit's scene and given its scene links and both configurations
    // before its absolute transform is updated and its buildings are instantiated below.
    RefPtr<BaseNode> root = kit.loadScene("levels/level1/Level.qscn");
    GGameLevelScene* level = nodeCast<GGameLevelScene>(root.get());
    ASSERT_TRUE(level);
    kit.scene->addChild(level);
    level->setSceneLinks(kit.manager.get(), kit.scene.get());
    level->setObjectsConfig(objects.get());
    level->setLevelConfig(config.get());
    level->updateAbsoluteTransform();
    // The play screen's templates come with the scene it shows: each building takes its look now,
    // the office first, from which the others are reached.
    for (GBuildingNode* building : level->getMainBuildings())
        if (building->isKindOf(GMajorOfficeNode::TypeId))
            building->instantiateTemplate();
    // Together the two loops instantiate each main building once: the office in the first, every
    // other building in the second.
    for (GBuildingNode* building : level->getMainBuildings())
        if (!building->isKindOf(GMajorOfficeNode::TypeId))
            building->instantiateTemplate();

    ASSERT_TRUE(level->getWalkGrid());
    ASSERT_TRUE(level->getEffectsNode());
    GMajorOfficeNode* office = level->getMajorOffice();
    ASSERT_TRUE(office);
    ASSERT_TRUE(office->getDescription());
    EXPECT_EQ(office->getDescription()->kind, BuildingKind_MajorOffice);
    std::vector<GBuildingNode*> places;
    for (GBuildingNode* building : level->getMainBuildings())
        if (building != office)
            places.push_back(building);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(level->getAllBuildings().getSize(), 4u);
    for (GBuildingNode* place : places)
    {
        const std::string name = place->getName().getName().c_str();
        ASSERT_TRUE(place->getDescription()) << name;
        EXPECT_EQ(place->getDescription()->name, NameId("BuildingPlace")) << name;
        EXPECT_TRUE(place->isVisible() && place->isEnabled()) << name;
        Array<Vector2> path;
        // Only whether a path was found is checked; the path itself is discarded.
        EXPECT_TRUE(level->findPath(office->getArrivalPoint(), place->getArrivalPoint(), path)) << name;
        // The reachability flag is refreshed before it is read, so it reflects the level as bound
        // above.
        place->refreshReachability();
        EXPECT_TRUE(place->isReachable()) << name;
    }
    // The level is detached from the kit's scene before the kit and the level's root reference go
    // out of scope.
    kit.scene->removeChild(level);
}
