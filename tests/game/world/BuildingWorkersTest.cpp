// A building's workers and road drops: how many workers an order needs, the workers it expects and
// has, their distance after a departure, reachability from the office, sending workers home, random
// resources dropped on the road and produced goods dropped there, their expiry and their release.
#include "game/shell/RequestEvents.h"
#include "game/world/RandomDraw.h"
#include "tests/game/world/BuildingTestSupport.h"
#include "tests/game/world/WorkerTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// A building whose arrival positions the test sets.
class PlacedBuilding : public GBuildingNode
{
public:
    using GBuildingNode::GBuildingNode;
    // Clears before appending so refreshReachability sees exactly the test's points, with nothing
    // left over from postLoad or an earlier call.
    void setPositions(const std::vector<Vector2>& points)
    {
        arrivalPositions.clear();
        for (const Vector2& p : points)
            arrivalPositions.append(p);
    }
};

// Three on-road objects: "Stone" is the random drop's template, and "OnRoadGold" and "Wood" serve
// the produced-goods test; no entry serves food, so a food drop has no description.
const char* kObjects = "<ObjectsConfiguration>"
                       "<Building><Name Value=\"Stone\"/><Type Value=\"OnRoad\"/></Building>"
                       "<Building><Name Value=\"OnRoadGold\"/><Type Value=\"OnRoad\"/></Building>"
                       "<Building><Name Value=\"Wood\"/><Type Value=\"OnRoad\"/></Building>"
                       "</ObjectsConfiguration>";

// An apartment of level 1 whose random resource waits 20000 to 30000 ms, uses the "Stone" template
// and carries 3 to 5 gold; the drop tests check each of these ranges.
const char* kDropper = "<Type Value=\"Apartment\"/><Level Value=\"1\"/>"
                       "<RandomResource><TimeRange Value=\"20000;30000\"/><Template Value=\"Stone\"/>"
                       "<GoldRange Value=\"3;5\"/></RandomResource>";

// A level built in the test with "OnRoadLocations", the test's objects and a level configuration,
// and one idle, reachable building that drops random resources.
struct DropWorld
{
    BuildingWorld world;
    RefPtr<GObjectsConfig> objects{new GObjectsConfig()};
    RefPtr<GLevelConfig> config{new GLevelConfig()};
    ControlNode* locations = nullptr;
    GBuildingNode* building = nullptr;

    DropWorld()
    {
        objects->read(readerOver(kObjects).get());
        world.level->setObjectsConfig(objects.get());
        world.level->setLevelConfig(config.get());
        // Parented to the "Scene" node, beside "Buildings"; the tests expect every road drop to
        // land under this node.
        locations = new ControlNode(ContentRef(), world.buildings->getParent(), world.manager.get());
        locations->setName(NameId("OnRoadLocations"));
        locations->drop();
        // "House" is the dropper's own template and "Stone" the template the dropped resource is
        // given.
        world.addTemplate("House");
        world.addTemplate("Stone");
        building = world.add("Dropper", Vector3(100, 100, 0));
        // Binds before giving, as BuildingWorld expects: bind runs the level's postLoad only once,
        // and give then sets the description and template.
        world.bind();
        world.give(building, describe(kDropper), "House");
        // The drop tests need a reachable building; the unreachable case turns this off again.
        building->setReachable(true);
    }
};
} // namespace

// The expected counts match the description's 3 repair and 1 build workers less the addend rounded
// to nearest, with 1.5 counting as 2, and never below 1. With 1.4: 3 - 1 = 2. With 2.6: 3 - 3 = 0,
// held at 1. With -1.0: 3 + 1 = 4 and 1 + 1 = 2. A NaN addend, or no level configuration, leaves
// both counts unchanged.
TEST(BuildingWorkersTest, WorkersAnOrderNeeds)
{
    struct Case
    {
        f32 addend;
        bool withConfig;
        s32 repair;
        s32 build;
    };
    const Case cases[] = {
        {1.4f, true, 2, 1}, {2.6f, true, 1, 1}, {0.0f, false, 3, 1}, {0.4f, true, 3, 1}, {1.5f, true, 1, 1},
        {-1.0f, true, 4, 2}, {std::numeric_limits<f32>::quiet_NaN(), true, 3, 1},
    };
    for (const Case& c : cases)
    {
        BuildingWorld world;
        RefPtr<GLevelConfig> config(new GLevelConfig());
        config->settings.workersCostAddend = c.addend;
        if (c.withConfig)
            world.level->setLevelConfig(config.get());
        GBuildingNode* building = world.add("B");
        world.give(building,
                   describe("<Repair><Workers Value=\"3\"/><Gold Value=\"9\"/></Repair>"
                            "<Build><Workers Value=\"1\"/></Build>"),
                   "B");
        EXPECT_EQ(building->getRepairWorkers(), c.repair) << c.addend;
        EXPECT_EQ(building->getBuildWorkers(), c.build) << c.addend;
        // The repair cost carries the Repair element's 9 gold; no Load element is given, so the
        // load cost stays empty.
        EXPECT_EQ(building->getRepairCost().findValue(NameId("Gold")), 9);
        EXPECT_TRUE(building->getLoadCost().isEmpty());
    }
}

TEST(BuildingWorkersTest, BuildWorkerRequirement)
{
    BuildingWorld world;
    // The fixture configuration supplies the level's worker kind, "Worker1", which a plain Workers
    // count is filed under.
    RefPtr<GLevelConfig> config = readFixtureLevelConfig();
    world.level->setLevelConfig(config.get());
    GBuildingNode* building = world.add("B");
    world.give(building, describe("<Build><Workers Value=\"2\"/></Build>"), "B");
    Map<NameId, s32> requirement = building->getBuildWorkerRequirement();
    ASSERT_EQ(requirement.getSize(), 1u);
    EXPECT_EQ(requirement.findValue(NameId("Worker1")), 2) << "the level's worker kind";
    EXPECT_EQ(building->getWorkerKind(), NameId("Worker1"));

    // Naming "Knight" twice still yields one entry with a count of 1, which replaces the level's
    // worker kind.
    building->setBuildWorkerName(StringW(u"Knight;Knight"));
    requirement = building->getBuildWorkerRequirement();
    ASSERT_EQ(requirement.getSize(), 1u);
    EXPECT_EQ(requirement.findValue(NameId("Knight")), 1);
    // No Knight is present, so the requirement is not met; an empty requirement always is.
    EXPECT_FALSE(building->hasWorkers(requirement));
    EXPECT_TRUE(building->hasWorkers(Map<NameId, s32>()));
}

TEST(BuildingWorkersTest, ArrivalsDeparturesAndDistance)
{
    WorkerLevel w;
    ASSERT_TRUE(w.ready());
    w.placeUnderOwner();
    RecordingWorker* worker = w.spawn();
    w.placed.owner->events.clear();
    worker->setVisible(true);
    // A worker never added as incoming is not counted on entry, sends the owner no event and stays
    // visible.
    w.house->onWorkerEntered(worker);
    EXPECT_EQ(w.house->getWorkersPresent(NameId("Worker1")), 0) << "never announced";
    EXPECT_TRUE(w.placed.owner->events.empty());
    EXPECT_TRUE(worker->isVisible());

    w.house->addIncomingWorker(worker);
    // The second add of the same worker counts once, and there is still a single kind.
    w.house->addIncomingWorker(worker);
    EXPECT_EQ(w.house->getIncomingWorkers(NameId("Worker1")), 1);
    EXPECT_EQ(w.house->getIncomingKindCount(), 1u);
    w.house->removeWorkerFromKindList(worker);
    EXPECT_EQ(w.house->getIncomingWorkers(NameId("Worker1")), 0);

    // The distance is speed times timer shifted right by 10: 300 * 2048 = 614400, and 614400 >> 10
    // = 600.
    w.house->setDepartureSpeed(300);
    w.house->setDepartureTimer(2048);
    EXPECT_EQ(w.house->distanceCovered(), 600);
    // Three hours later speed x time no longer fits 32 bits; the timer stops at its top.
    w.house->setDepartureTimer(0);
    // 3 h is 10,800,000 ms, and 300 * 10,800,000 = 3.24e9 is above the s32 top, so the expected
    // value is computed in 64 bits: 3.24e9 >> 10 = 3164062.
    w.house->update(3u * 3600u * 1000u);
    EXPECT_EQ(w.house->distanceCovered(), s32((300ll * 10800000ll) >> 10));
    // An update of the largest u32 holds the timer at the s32 top, and the distance stays positive
    // rather than wrapping.
    w.house->update(std::numeric_limits<u32>::max());
    EXPECT_EQ(w.house->getDepartureTimer(), std::numeric_limits<s32>::max());
    EXPECT_GT(w.house->distanceCovered(), 0);
    w.placed.flush();
}

TEST(BuildingWorkersTest, Reachability)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2> positions;
        bool reachable;
        Vector2 arrival;
    };
    // With one position on the road it is taken. Of two positions the nearer is taken. Off the
    // road neither counts. A position in the office's own cell counts even off the road.
    const Case cases[] = {
        {"on the road", {Vector2(240, 48)}, true, Vector2(240, 48)},
        {"the nearer of two", {Vector2(240, 48), Vector2(112, 48)}, true, Vector2(112, 48)},
        {"off the road", {Vector2(240, 112), Vector2(100, 80)}, false, Vector2()},
        {"the office's own cell", {Vector2(240, 112), Vector2(20, 40)}, true, Vector2(20, 40)},
    };
    for (const Case& c : cases)
    {
        WorkerLevel w;
        ASSERT_TRUE(w.ready());
        // Built directly under the house's parent without postLoad; the level scene is set by hand
        // so refreshReachability can consult the level.
        auto* building = new PlacedBuilding(ContentRef(), w.house->getParent(), w.house->getSceneManager());
        building->drop();
        building->setLevelScene(w.placed.level.get());
        building->setPositions(c.positions);
        building->refreshReachability();
        EXPECT_EQ(building->isReachable(), c.reachable) << c.name;
        if (c.reachable)
        {
            EXPECT_EQ(building->getArrivalPoint().x, c.arrival.x) << c.name;
            EXPECT_EQ(building->getArrivalPoint().y, c.arrival.y) << c.name;
        }
    }

    // Without a walk grid nothing shares a cell with the office.
    BuildingWorld world;
    // An office node lets bind find a major office, which the asserts check.
    world.add<GMajorOfficeNode>("Office");
    PlacedBuilding* building = world.add<PlacedBuilding>("B", Vector3(0, 0, 0));
    world.bind();
    ASSERT_NE(world.level->getMajorOffice(), nullptr);
    ASSERT_EQ(world.level->getWalkGrid(), nullptr);
    // The office's arrival point equals the building's only position, yet the building is still
    // not reachable.
    world.level->getMajorOffice()->setArrivalPoint(Vector2(16, 48));
    building->setLevelScene(world.level.get());
    building->setPositions({Vector2(16, 48)});
    building->refreshReachability();
    EXPECT_FALSE(building->isReachable());
}

TEST(BuildingWorkersTest, DismissAndSendHome)
{
    WorkerLevel w;
    ASSERT_TRUE(w.ready());
    // Sets the office's departure timer, sends the worker to the house and reports whether it
    // reached the Working state.
    auto arrive = [&](RecordingWorker* worker) {
        w.office->setDepartureTimer(10000);
        worker->goTo(w.house, false);
        return runUntil(w, *worker, WorkerState_Working);
    };
    // A single worker without goods stands; with goods, or with company, it goes home.
    RecordingWorker* single = w.spawn();
    ASSERT_TRUE(arrive(single));
    w.house->dismissWorkers(false, true);
    EXPECT_EQ(single->getState(), WorkerState_Standing);
    EXPECT_EQ(w.house->getWorkersPresent(NameId("Worker1")), 0);

    RecordingWorker* a = w.spawn();
    RecordingWorker* b = w.spawn();
    ASSERT_TRUE(arrive(a));
    ASSERT_TRUE(arrive(b));
    w.house->dismissWorkers(false, true);
    // With two present, each dismissed worker heads for the office.
    EXPECT_NE(a->getState(), WorkerState_Standing);
    EXPECT_EQ(a->getTarget(), w.office);
    EXPECT_EQ(b->getTarget(), w.office);

    // Three incoming workers of one kind and one present: every one goes home.
    RecordingWorker* present = w.spawn();
    ASSERT_TRUE(arrive(present));
    std::vector<RecordingWorker*> incoming = {w.spawn(), w.spawn(), w.spawn()};
    for (RecordingWorker* worker : incoming)
        worker->goTo(w.house, false);
    ASSERT_EQ(w.house->getIncomingWorkers(NameId("Worker1")), 3);
    // The present worker carries 2 stone; after sending home with 7 gold it holds the 7 gold, no
    // stone and no supply flag, so the goods replace its load.
    present->addItem(NameId("Stone"), 2);
    w.house->sendWorkersHomeWithGoods(nameCounts({{"Gold", 7}}));
    // Both the incoming count and the present count drop to zero.
    EXPECT_EQ(w.house->getIncomingWorkers(NameId("Worker1")), 0);
    EXPECT_EQ(w.house->getWorkersPresent(NameId("Worker1")), 0);
    for (RecordingWorker* worker : incoming)
        EXPECT_EQ(worker->getTarget(), w.office);
    EXPECT_EQ(present->getTarget(), w.office);
    EXPECT_EQ(present->getItemCount(NameId("Gold")), 7);
    EXPECT_EQ(present->getItemCount(NameId("Stone")), 0);
    EXPECT_FALSE(present->getSupplyFlag());
}

TEST(BuildingWorkersTest, SharedDrawTakesRangeEndsInOrder)
{
    for (u32 i = 0; i < 50; ++i)
    {
        // The range is given with its ends reversed, {30, 20}, yet every draw falls within 20..30.
        const s32 drawn = drawInRange(IntPair{30, 20});
        EXPECT_GE(drawn, 20);
        EXPECT_LE(drawn, 30);
    }
    // A range of a single value returns that value, here a negative one.
    EXPECT_EQ(drawInRange(IntPair{-4, -4}), -4);
}

TEST(BuildingWorkersTest, RandomResourcesDropAndExpire)
{
    DropWorld d;
    GBuildingNode* b = d.building;
    // Before any update the drop timer starts at 5000.
    EXPECT_EQ(b->getDropTimer(), 5000);
    // The first idle update draws the interval and resets the timer to 0.
    b->update(50);
    const s32 interval = b->getDropInterval();
    EXPECT_GE(interval, 20000);
    EXPECT_LE(interval, 30000);
    EXPECT_EQ(b->getDropTimer(), 0) << "drawn on the first idle update";
    EXPECT_TRUE(b->getRoadResources().isEmpty());

    // An update of exactly the interval drops nothing; one more millisecond does, so the timer
    // must pass the interval.
    b->update(u32(interval));
    EXPECT_TRUE(b->getRoadResources().isEmpty()) << "not above the interval yet";
    b->update(1);
    ASSERT_EQ(b->getRoadResources().getSize(), 1u);
    GOnRoadLocationNode* dropped = b->getRoadResources()[0].get();
    EXPECT_EQ(dropped->getParent(), d.locations);
    EXPECT_EQ(dropped->getName(), NameId("RandomResource"));
    EXPECT_EQ(dropped->getTemplateName(), NameId("Stone"));
    // The description is looked up by template name in the level's objects configuration.
    EXPECT_EQ(dropped->getDescription()->name, NameId("Stone"));
    const s32 gold = dropped->getItemCount(NameId("Gold"));
    EXPECT_GE(gold, 3);
    EXPECT_LE(gold, 5);
    // The interval drawn on the first idle update is kept.
    EXPECT_EQ(b->getDropInterval(), interval) << "not drawn again";

    // Cleared, it waits 30000 ms after its last departure, not a moment less.
    RefPtr<GOnRoadLocationNode> watch = RefPtr<GOnRoadLocationNode>::shared(dropped);
    // Clearing hides the drop and moves it to the expiring list rather than removing it at once.
    b->clearRoadResources();
    EXPECT_FALSE(dropped->isVisible());
    ASSERT_EQ(b->getExpiringResources().getSize(), 1u);
    // At exactly 30000 ms it stays; at 30001 it is removed from the list and from its parent.
    dropped->setDepartureTimer(30000);
    b->update(0);
    EXPECT_EQ(b->getExpiringResources().getSize(), 1u);
    dropped->setDepartureTimer(30001);
    b->update(0);
    EXPECT_TRUE(b->getExpiringResources().isEmpty());
    EXPECT_EQ(watch->getParent(), nullptr);
}

TEST(BuildingWorkersTest, BusyUnreadyOrWaitingBuildingsDropNothing)
{
    enum class Why
    {
        Busy,
        Unreachable,
        DropOnTheRoad,
    };
    struct Case
    {
        Why why;
        u32 onRoad;
        s32 timer; // after the update past the interval: an unready building still resets it
    };
    for (const Case& c :
         {Case{Why::Busy, 0, 40000}, Case{Why::Unreachable, 0, 0}, Case{Why::DropOnTheRoad, 1, 0}})
    {
        DropWorld d;
        GBuildingNode* b = d.building;
        b->update(50);
        // The busy building's timer keeps counting, so after the 40000 ms update it reads 40000
        // and nothing is drawn.
        if (c.why == Why::Busy)
            b->setActionState(1, nullptr);
        else if (c.why == Why::Unreachable)
            b->setReachable(false);
        else
        {
            // The first drop goes on the road here; the later update adds no second one while it
            // waits.
            b->update(40000);
            ASSERT_EQ(b->getRoadResources().getSize(), 1u);
        }
        EXPECT_FALSE(b->isReadyForTask()) << int(c.why);
        b->update(40000);
        EXPECT_EQ(b->getRoadResources().getSize(), c.onRoad) << int(c.why);
        EXPECT_EQ(b->getDropTimer(), c.timer) << int(c.why);
    }
}

TEST(BuildingWorkersTest, AResourceRequestWaitsForTheDropOnTheRoad)
{
    DropWorld d;
    GBuildingNode* b = d.building;
    // Re-described as a Produce building and made reachable again.
    d.world.give(b, describe("<Type Value=\"Produce\"/><Level Value=\"1\"/>"), "House");
    b->setReachable(true);
    RandomResourceDescription stone;
    stone.templateName = NameId("Stone");
    // A description naming only the "Stone" template.
    b->spawnRoadResource(&stone, false);
    ASSERT_EQ(b->getRoadResources().getSize(), 1u);
    b->update(5000);
    const auto request = [&] {
        RefPtr<GResourcesRequestEvent> event(new GResourcesRequestEvent());
        event->templateName = NameId("Stone");
        // A single-value range, so the drop it makes carries exactly 2 gold.
        event->resourceRanges[NameId("Gold")] = IntPair{2, 2};
        // The level is expected to handle the request.
        EXPECT_TRUE(d.world.level->onEvent(event.get()));
    };
    request();
    EXPECT_EQ(b->getRoadResources().getSize(), 1u) << "the first drop still waits";

    // Once the road is cleared, the same request makes a drop.
    b->clearRoadResources();
    request();
    ASSERT_EQ(b->getRoadResources().getSize(), 1u);
    EXPECT_EQ(b->getRoadResources()[0]->getItemCount(NameId("Gold")), 2);
}

TEST(BuildingWorkersTest, ProducedGoodsDropOnlyWithADescription)
{
    DropWorld d;
    GBuildingNode* b = d.building;
    // Of gold, wood and food, only the described goods are expected on the road: two drops, both
    // under "OnRoadLocations".
    b->dropResources(nameCounts({{"Gold", 4}, {"Wood", 2}, {"Food", 1}}), false);
    // "OnRoadGold" and "Wood" are described; "OnRoadFood" is not.
    ASSERT_EQ(b->getDroppedResources().getSize(), 2u);
    EXPECT_EQ(d.locations->getChildCount(), 2u);
    for (const RefPtr<GOnRoadLocationNode>& node : b->getDroppedResources())
    {
        EXPECT_EQ(node->getName(), NameId("RandomResource"));
        // Each dropped node has a "WorkerArrivalPosition" child.
        const BaseNode* marker = node->findChild(NameId("WorkerArrivalPosition"), 1);
        ASSERT_NE(marker, nullptr);
    }
    // Gold's drop uses the "OnRoadGold" template and keeps its count of 4; wood's drop comes
    // second.
    EXPECT_EQ(b->getDroppedResources()[0]->getTemplateName(), NameId("OnRoadGold"));
    EXPECT_EQ(b->getDroppedResources()[0]->getItemCount(NameId("Gold")), 4);
    EXPECT_EQ(b->getDroppedResources()[1]->getTemplateName(), NameId("Wood"));

    // Clearing also removes the drops from "OnRoadLocations".
    b->clearDroppedResources();
    EXPECT_TRUE(b->getDroppedResources().isEmpty());
    EXPECT_EQ(d.locations->getChildCount(), 0u);
}

TEST(BuildingWorkersTest, DropExpireClearAndDestroyReleaseOnce)
{
    // Run under the sanitizers: each list and the level hold their own reference.
    DropWorld d;
    GBuildingNode* b = d.building;
    b->update(50);
    b->update(40000);
    ASSERT_EQ(b->getRoadResources().getSize(), 1u);
    // Two produced drops on top of the random one, so all lists are in use at once.
    b->dropResource(NameId("Gold"), 2, true);
    b->dropResource(NameId("Gold"), 3, false);
    b->clearRoadResources();
    // Past 30000 ms, so the next update expires the cleared random drop.
    b->getExpiringResources()[0]->setDepartureTimer(40000);
    b->update(10);
    b->clearDroppedResources();
    // After every list is cleared, a new drop still lands and is counted once.
    b->update(40000);
    b->dropResource(NameId("Gold"), 1, false);
    EXPECT_EQ(b->getDroppedResources().getSize(), 1u);
}

TEST(BuildingWorkersTest, DropTimerStepByTheFactor)
{
    struct Case
    {
        f32 factor;
        s32 timer;
    };
    // A busy building draws no interval, so 50 ms move the timer from 5000 by 50 times the factor:
    // 2.0 gives 5100. Factors of 0, below 0 or NaN count as 1, giving 5050. Huge steps hold the
    // timer at the s32 top.
    const Case cases[] = {
        {2.0f, 5100},
        {0.0f, 5050},
        {-3.0f, 5050},
        {std::numeric_limits<f32>::quiet_NaN(), 5050},
        // The step is clamped before it becomes an integer; the timer stops at its top.
        {1e30f, std::numeric_limits<s32>::max()},
        {std::numeric_limits<f32>::infinity(), std::numeric_limits<s32>::max()},
    };
    for (const Case& c : cases)
    {
        DropWorld d;
        d.config->settings.randomResourceAppearTimeFactor = c.factor;
        d.building->setActionState(1, nullptr);
        d.building->update(50);
        EXPECT_EQ(d.building->getDropTimer(), c.timer) << c.factor;
    }
}
