// The level's set-up from its file: which child each field binds, the lists of buildings, groups and
// on-road locations, the places checked against the objects configuration, and what the level reads
// of the player.
#include "LevelTestSupport.h"

#include "game/main/GameClasses.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/GameHooks.h"
#include "game/shell/RequestList.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
// Turns a node into its name for comparisons and messages; a null node becomes "(null)", so a
// missing binding fails with a readable value instead of a crash.
std::string nameOf(const BaseNode* node)
{
    return node ? std::string(node->getName().getName().c_str()) : std::string("(null)");
}

// Joins the names with commas and no spaces so a whole list compares as one string, e.g. three
// nodes give "Office,Place1,Place2"; an empty list gives "".
std::string namesOf(const Array<GBuildingNode*>& nodes)
{
    std::string text;
    for (const GBuildingNode* node : nodes)
        text += (text.empty() ? "" : ",") + nameOf(node);
    return text;
}

// Gives the description's name, or "(none)" both when there is no description and when its name is
// empty, so the table below can state either case the same way.
std::string descriptionOf(const GBuildingNode* node)
{
    const BuildingDescription* description = node->getDescription();
    return description && !description->name.isEmpty() ? std::string(description->name.getName().c_str())
                                                       : std::string("(none)");
}
} // namespace

// Loads the default fixture level and checks each bound field, where the two layers are put, the
// grid size and the building, group and on-road lists against the names in the level file.
TEST(LevelSceneTest, TheSetUpBindsTheChildrenOfScene)
{
    PlacedLevel placed;
    GGameLevelScene* level = placed.level.get();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getFlags(), ContentSharing::Uncached);
    EXPECT_TRUE(level->isKindOf(GAME_TYPE_GAME_LEVEL_SCENE));
    EXPECT_TRUE(level->isKindOf(SceneNode::TypeId));
    // A second load of the same file must give a different node, since the level's flags mark it
    // uncached.
    RefPtr<BaseNode> again(
        loadSceneNode(placed.stage.game->getContentManager(), StringW(u"levels/test/Level.qscn"), true));
    EXPECT_TRUE(again && again.get() != level) << "a level is never served from the cache";

    // The "Scene" child is the parent that both layers are expected under below.
    BaseNode* scene = level->findChild(NameId("Scene"), 1);
    ASSERT_NE(scene, nullptr);
    struct Field
    {
        const char* what;
        const BaseNode* node;
        const char* name;
    };
    // Each row pairs a getter with the child name it must bind, compared through nameOf so a null
    // getter reports "(null)"; the effects row expects "Cargos", the fallback its label names.
    const Field fields[] = {
        {"sceneNode", level->getSceneNode(), "Scene"},
        {"walkGrid", level->getWalkGrid(), "WGrid"},
        {"buildingsNode", level->getBuildingsNode(), "Buildings"},
        {"onRoadLocationsNode", level->getOnRoadLocationsNode(), "OnRoadLocations"},
        {"cargosNode", level->getCargosNode(), "Cargos"},
        {"effectsNode falls back to Cargos", level->getEffectsNode(), "Cargos"},
        {"majorOffice: the first office only", level->getMajorOffice(), "Office"},
    };
    for (const Field& f : fields)
        EXPECT_EQ(nameOf(f.node), f.name) << f.what;
    // The two layers: points first, then the workers, both new under "Scene".
    ASSERT_NE(level->getPointLayer(), nullptr);
    EXPECT_EQ(level->getPointLayer()->getParent(), scene);
    EXPECT_EQ(level->getWorkerLayer()->getParent(), scene);
    const Array<BaseNode*>& children = scene->getChildren();
    ASSERT_GE(children.getSize(), 2u);
    // Checked by position from the end: the layers must be the last two children of "Scene", the
    // point layer just before the worker layer.
    EXPECT_EQ(children[children.getSize() - 2], level->getPointLayer());
    EXPECT_EQ(children[children.getSize() - 1], level->getWorkerLayer());
    // The path finder is expected to be 8 cells wide and 4 high on this fixture.
    EXPECT_EQ(level->getPathFinder().getWidth(), 8);
    EXPECT_EQ(level->getPathFinder().getHeight(), 4);

    // Main buildings come in file order and end with the second office; the full list keeps that
    // order and appends the group buildings G1a and G1b and the on-road Stone1.
    EXPECT_EQ(namesOf(level->getMainBuildings()), "Office,Place1,Place2,Place3,Place4,Place5,Place6,Office2");
    EXPECT_EQ(namesOf(level->getAllBuildings()),
              "Office,Place1,Place2,Place3,Place4,Place5,Place6,Office2,G1a,G1b,Stone1");
    // Only one group is built; the decoration is left out because it holds no building.
    ASSERT_EQ(level->getBuildingGroups().getSize(), 1u) << "the decoration holds no building: no group";
    EXPECT_EQ(namesOf(level->getBuildingGroups().findValue(NameId("Group1"))), "G1a,G1b");
    const Array<GOnRoadLocationNode*>& road = level->getOnRoadGroups().findValue(NameId("Road1"));
    ASSERT_EQ(road.getSize(), 1u);
    EXPECT_EQ(nameOf(road[0]), "Stone1");
    // Group objects are the group's nodes that are not locations, here the "Sign".
    const Array<BaseNode*>& roadObjects = level->getOnRoadGroupObjects().findValue(NameId("Road1"));
    ASSERT_EQ(roadObjects.getSize(), 1u);
    EXPECT_EQ(nameOf(roadObjects[0]), "Sign");
    EXPECT_TRUE(level->getOnRoadLocationsNode()->findChild(NameId("Road1"), 1)->isVisible())
        << "groups shown";

    // What the level reads of the player: "LevelIndex" + 1, the mode, the tutorial switch.
    EXPECT_EQ(level->getLevelNumber(), 3);
    // The default player gives adventure mode with the tutorial not skipped; the level waits for
    // the start, is not paused, and its hook runs every 20.
    EXPECT_TRUE(level->isAdventureMode());
    EXPECT_FALSE(level->isTutorialSkipped());
    EXPECT_TRUE(level->isWaitingForStart());
    EXPECT_FALSE(level->isPaused());
    EXPECT_EQ(level->getHook()->getInterval(), 20u);
}

// Loads a file without a "Scene" child under a player whose level index is the largest s32, so
// every field must fall back to the level itself or to null.
TEST(LevelSceneTest, AFileWithoutSceneKeepsEverythingOnTheLevel)
{
    // With index max, "LevelIndex" + 1 would overflow; the level number is expected to stay at the
    // maximum instead.
    PlacedLevel placed(LevelPlayer{true, std::numeric_limits<s32>::max()}, "LevelWithoutScene.qscn");
    GGameLevelScene* level = placed.level.get();
    ASSERT_NE(level, nullptr);
    // Without "Scene" the level is its own scene node, so both layers are created directly under
    // the level.
    EXPECT_EQ(level->getSceneNode(), level);
    EXPECT_EQ(level->getPointLayer()->getParent(), level);
    EXPECT_EQ(level->getWorkerLayer()->getParent(), level);
    EXPECT_EQ(nameOf(level->getEffectsNode()), "Effects");
    EXPECT_EQ(level->getWalkGrid(), nullptr);
    // A child of plain node type is not bound as the buildings list, so no buildings and no office
    // are found.
    EXPECT_EQ(level->getBuildingsNode(), nullptr) << "a plain node is no building list";
    EXPECT_EQ(level->getAllBuildings().getSize(), 0u);
    EXPECT_EQ(level->getMajorOffice(), nullptr);
    EXPECT_EQ(level->getLevelNumber(), std::numeric_limits<s32>::max()) << "an edited profile does not wrap";
    EXPECT_FALSE(level->isAdventureMode());
    Array<Vector2> path;
    // Without a walk grid no path is found, and the path length reports -1.
    EXPECT_FALSE(level->findPath(Vector2(0, 0), Vector2(50, 0), path));
    EXPECT_EQ(level->getPathLength(Vector2(0, 0), Vector2(50, 0)), -1);
}

// After bind each place is checked against the objects configuration: visibility, enabled state
// and description follow the table, and every place gets the stage flag, the level and the
// configuration.
TEST(LevelSceneTest, BindingTheConfigurationsChecksEveryPlace)
{
    PlacedLevel placed;
    GGameLevelScene* level = placed.level.get();
    ASSERT_NE(level, nullptr);
    placed.bind();
    struct Place
    {
        const char* name;
        bool visible;
        bool enabled;
        const char* description;
    };
    // Places 3 to 5 fall back to a hidden, disabled "BuildingPlace" for the reason on each row;
    // Place6, disabled in the file, is enabled again.
    const Place places[] = {
        {"Office", true, true, "Office"},
        {"Place1", true, true, "BuildingPlace"},
        {"Place2", true, true, "House1"},
        {"Place3", false, false, "BuildingPlace"}, // names no description
        {"Place4", false, false, "BuildingPlace"}, // no template
        {"Place5", false, false, "BuildingPlace"}, // invisible
        {"Place6", true, true, "House1"},          // disabled: enabled again
        {"G1a", true, true, "House1"},
        {"G1b", true, true, "Debris1"},
    };
    for (const Place& p : places)
    {
        GBuildingNode* building = nodeCast<GBuildingNode>(level->findChild(NameId(p.name)));
        ASSERT_NE(building, nullptr) << p.name;
        EXPECT_EQ(building->isVisible(), p.visible) << p.name;
        EXPECT_EQ(building->isEnabled(), p.enabled) << p.name;
        EXPECT_EQ(descriptionOf(building), p.description) << p.name;
        EXPECT_TRUE(building->getStageFlag()) << p.name;
        EXPECT_EQ(building->getLevelScene(), level) << p.name;
        EXPECT_EQ(building->getLevelConfig(), placed.config.get()) << p.name;
    }
    // Debris can neither break nor burn; the house next to it in the group can do both.
    GBuildingNode* debris = nodeCast<GBuildingNode>(level->findChild(NameId("G1b")));
    EXPECT_TRUE(debris->isDebris());
    EXPECT_FALSE(debris->canBreak());
    EXPECT_FALSE(debris->canBurn());
    GBuildingNode* house = nodeCast<GBuildingNode>(level->findChild(NameId("G1a")));
    EXPECT_TRUE(house->canBreak() && house->canBurn());

    // On-road locations wait hidden for their group; so do the group's other nodes.
    GBuildingNode* stone = nodeCast<GBuildingNode>(level->findChild(NameId("Stone1")));
    EXPECT_EQ(descriptionOf(stone), "Stone");
    // A hidden on-road location is also disabled and not hittable until its group is shown.
    EXPECT_FALSE(stone->isVisible() || stone->isEnabled() || stone->getCanBeHit());
    BaseNode* sign = level->findChild(NameId("Sign"));
    EXPECT_FALSE(sign->isVisible() || sign->getCanBeHit());

    // The office's own stock takes the starting resources too.
    EXPECT_EQ(level->getMajorOffice()->getItemCount(NameId("Gold")), 150);

    // Null only lets go of the configuration.
    level->setLevelConfig(nullptr);
    // Dropping the configuration keeps the stock: Gold stays at the 150 the start gave.
    EXPECT_EQ(level->getLevelConfig(), nullptr);
    EXPECT_EQ(level->getResourceAmount(NameId("Gold")), 150);
}

// Reads the outcome before and after the game classes are registered: with no reader the read
// fails; afterwards a player with index 6 gives level number 7.
TEST(LevelSceneTest, TheGameRegistersTheWorldAndReadsAFinishedLevel)
{
    PlacedLevel placed(LevelPlayer{false, 6});
    ASSERT_TRUE(placed.level);
    // Clears any reader left set, so the first read must fail.
    setLevelOutcomeReader(nullptr);
    GLevelOutcome outcome;
    EXPECT_FALSE(readLevelOutcome(placed.level.get(), outcome));

    // After these two calls the factory builds each class by name, and the outcome read succeeds.
    addGameClasses();
    registerGameClasses();
    struct Class
    {
        const char16_t* name;
        s32 typeId;
        std::vector<s32> kinds;
    };
    // Each row gives a class name, its type id and the ids it must also be a kind of; the location
    // and office rows include 2068, the id of GBuildingNode in the row above.
    const Class classes[] = {
        {u"GGameLevelScene", 2056, {SceneNode::TypeId, ControlNode::TypeId}},
        {u"GBuildingNode", 2068, {2063, ControlNode::TypeId}},
        {u"GOnRoadLocationNode", 2069, {2068, 2063, ControlNode::TypeId}},
        {u"GMajorOfficeNode", 2070, {2068, 2063, ControlNode::TypeId}},
        {u"GDirigibleNode", 2065, {2063, ControlNode::TypeId}},
    };
    CNodeFactory* factory = CServiceRegistry::getInstance()->getNodeFactory();
    for (const Class& c : classes)
    {
        RefPtr<BaseNode> node(factory->createNode(StringW(c.name), ContentRef()));
        ASSERT_TRUE(node);
        EXPECT_TRUE(node->getClassName() == c.name && node->getTypeName() == c.name);
        EXPECT_EQ(node->getTypeId(), c.typeId);
        for (s32 kind : c.kinds)
            EXPECT_TRUE(node->isKindOf(kind)) << c.typeId << " of " << kind;
        // 2000 is expected among the kinds of none of these classes.
        EXPECT_FALSE(node->isKindOf(2000));
    }
    EXPECT_TRUE(readLevelOutcome(placed.level.get(), outcome));
    EXPECT_EQ(outcome.levelNumber, 7);
    EXPECT_EQ(outcome.groupResults.getSize(), 0u);
    // The scene node is not the level, so no outcome is read from it.
    EXPECT_FALSE(readLevelOutcome(placed.level->getSceneNode(), outcome)) << "no level";
    // Cleared again so later tests start without a reader.
    setLevelOutcomeReader(nullptr);
}

// The random-events request follows the level's wait for the start, and loses its target and
// scheduler once the level is released.
TEST(LevelSceneTest, TimedRequestsWaitWithTheLevelAndStopWithIt)
{
    PlacedLevel placed;
    ASSERT_TRUE(placed.level);
    placed.bind();
    GRequestList& requests = placed.config->getRandomEvents();
    ASSERT_EQ(requests.getSize(), 1u);
    GRequest* request = requests.get(0);
    // Suspension mirrors the wait flag: cleared, then set again.
    placed.level->setWaitingForStart(false);
    EXPECT_FALSE(request->isSuspended());
    placed.level->setWaitingForStart(true);
    EXPECT_TRUE(request->isSuspended());

    RefPtr<CScheduler> scheduler(new CScheduler());
    request->start(placed.level.get(), scheduler.get());
    EXPECT_EQ(request->getTarget(), placed.level.get());
    // Dropping the fixture's reference releases the level, which must clear both the request's
    // target and its scheduler.
    placed.level = RefPtr<GGameLevelScene>();
    EXPECT_EQ(request->getTarget(), nullptr) << "no request keeps aiming at a level that is gone";
    EXPECT_EQ(request->getScheduler(), nullptr);
}
