// On-road locations on the office fixture road: their scene-file keys and property rows, the
// state machine from appearing to built, the build and quick orders, the crowd of arriving
// workers, pick-ups, freed workers and the item slots.
#include "engine/core/SharedService.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/CursorControl.h"
#include "engine/scene/KeyFrame.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneHost.h"
#include "game/world/OnRoadLocationNode.h"
#include "game/world/QuestItemEvents.h"
#include "tests/game/world/OfficeTestSupport.h"
#include "tests/support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Rock is an on-road type built in 1000 ms by 1 worker for 5 gold; OnRoadGold has no build block
// and serves as the pick-up type.
const char* locationObjectsXml()
{
    return R"(<ObjectsConfiguration>
  <Building><Name Value="Rock"/><Type Value="OnRoad"/><Level Value="1"/>
    <Build><Time Value="1000"/><Workers Value="1"/><Gold Value="5"/></Build></Building>
  <Building><Name Value="OnRoadGold"/><Type Value="OnRoad"/><Level Value="1"/></Building>
</ObjectsConfiguration>)";
}

// A location that counts the mouse moves handed to it.
class CountingLocation : public GOnRoadLocationNode
{
public:
    using GOnRoadLocationNode::GOnRoadLocationNode;
    // Records each mouse move's coordinates and returns false, so the event is not treated as
    // consumed.
    bool onMouseMove(CEvent* event) override
    {
        if (const CMouseMoveEvent* move = eventCast<CMouseMoveEvent>(event))
            moves.push_back({move->x, move->y});
        return false;
    }
    std::vector<std::pair<s32, s32>> moves;
};

// The play screen's side of a quick order.
class FakeTutorialScene : public BaseNode, public IOnRoadTutorialStarter
{
public:
    FakeTutorialScene() : BaseNode(ContentRef(), nullptr, nullptr) {}
    // Records the file name as narrow text together with the building name, so a test can see
    // which tutorial the location asked the screen to start.
    void startTutorial(const StringW& fileName, NameId buildingName) override
    {
        started.push_back({String(fileName.c_str()).c_str(), buildingName});
    }
    std::vector<std::pair<std::string, NameId>> started;
};

// A window slot as far as the location uses one.
class FakeSlot : public GObjectNode, public IOnRoadItemSlot
{
public:
    using BaseNode::clone;
    using GObjectNode::GObjectNode;
    // Cloning through cloneNodeAs keeps copies of the hint as FakeSlot; the slot test relies on
    // this when it static_casts each slot the location made.
    BaseNode* clone(BaseNode* parentNode, BaseNode* manager) const override
    {
        return cloneNodeAs<FakeSlot>(this, parentNode, manager);
    }
    // Reports the window-slot node type so the location accepts the template as an item slot.
    bool isKindOf(s32 id) const override
    {
        return id == GAME_TYPE_WINDOW_SLOT_NODE || GObjectNode::isKindOf(id);
    }
    // Stores what the location hands over so the test can compare owner, item and amount.
    void setSlot(GBuildingNode* newOwner, NameId newItem, s32 newAmount) override
    {
        owner = newOwner;
        item = newItem;
        amount = newAmount;
    }
    void refresh() override { ++refreshes; }
    NameId getSlotItem() const override { return item; }

    GBuildingNode* owner = nullptr;
    NameId item;
    s32 amount = 0;
    s32 refreshes = 0;
};

// The scene host as installed, but with no cursor: as an application without a window.
class NoCursorHost : public ISceneHost
{
public:
    // Forwards every call to the installed host except getCursorControl, which returns null.
    explicit NoCursorHost(ISceneHost* host) : inner(host) {}
    bool addListener(CEventListener* listener, s32 priority) override
    {
        return inner->addListener(listener, priority);
    }
    void removeListener(CEventListener* listener) override { inner->removeListener(listener); }
    CScheduler* createScheduler() override { return inner->createScheduler(); }
    ICursorControl* getCursorControl() const override { return nullptr; }
    CTimer* getTimer() const override { return inner->getTimer(); }
    CSoundManager* getSoundManager() const override { return inner->getSoundManager(); }
    ISceneHost* inner;
};

// The office fixture extended with the on-road types: their descriptions go into the same objects
// config, and their templates plus WorkersCrowd are added before a second postLoad.
struct RoadWorld
{
    OfficeLevel w;

    RoadWorld()
    {
        // With no level there is nothing to extend; the tests' ASSERT on ready() stops them.
        if (!w.ready())
            return;
        w.placed.objects->read(readerOver(locationObjectsXml()).get());
        for (const char* name : {"Rock", "OnRoadGold", "WorkersCrowd"})
            OfficeLevel::addNode(w.collection.get(), name);
        w.collection->postLoad();
    }
    GGameLevelScene* level() const { return w.placed.level.get(); }

    // A location of the type on the road at x, its properties loaded first as from a scene file.
    template <class T = GOnRoadLocationNode>
    T* add(const char* type, f32 x, CPropertySet* properties = nullptr, f32 y = 48)
    {
        // New locations go under the level's on-road locations node and take its scene manager and
        // scene.
        ControlNode* holder = level()->getOnRoadLocationsNode();
        auto* node = new T(ContentRef(), holder, holder->getSceneManager());
        node->drop();
        node->setSceneLinks(holder->getSceneManager(), holder->getScene());
        node->setName(NameId(type));
        node->setLevelScene(level());
        // The description is looked up by type in the objects config, so type has to be one of the
        // names read above.
        node->setLevelDescription(w.find(type), false, false);
        // Properties load before the arrival point and reachability, the order a scene file gives.
        if (properties)
            node->loadProperties(properties);
        // The arrival point sits at (x, y); y 48 is the fixture road, so a y such as 120 leaves
        // the location unreachable.
        OfficeLevel::addNode(node, "WorkerArrivalPosition")->setPosition(Vector3(x, y, 0));
        node->updateAbsoluteTransform();
        node->setTemplateName(NameId(type));
        node->refreshReachability();
        return node;
    }
    // Matches kind, name and amount together; amount defaults to 0, so a call without it only
    // finds entries recorded with 0.
    bool historyHas(s32 kind, NameId name, s32 amount = 0) const
    {
        for (const LevelHistoryEntry& entry : level()->getHistory())
            if (entry.kind == kind && entry.name == name && entry.amount == amount)
                return true;
        return false;
    }
};

// Fills the ints first and then the wide strings, so one call can describe a scene-file row set.
RefPtr<CPropertySet> propertiesOf(std::initializer_list<std::pair<const char*, s32>> ints,
                                  std::initializer_list<std::pair<const char*, const char16_t*>> texts = {})
{
    RefPtr<CPropertySet> set(new CPropertySet());
    for (const auto& [key, value] : ints)
        set->setInt(key, value);
    for (const auto& [key, value] : texts)
        set->setStringW(key, StringW(value));
    return set;
}

const NameId kRock("Rock");
} // namespace

TEST(OnRoadLocationTest, SceneFileKeysLoadAndSaveWithStoneAndMoney)
{
    RoadWorld r;
    ASSERT_TRUE(r.w.ready());
    // Gold -3 loads as 0 and "Digger; ;Digger" counts 2 Diggers, skipping the blank entry. Quest
    // "Relic" adds one Relic, and the empty BuildingStateName falls back to "Built".
    RefPtr<CPropertySet> file = propertiesOf({{"Materials", 4},
                                              {"Gold", -3},
                                              {"Stone", 2},
                                              {"Money", 9},
                                              {"BuildGold", 0},
                                              {"BuildWorkers", 2},
                                              {"LockTimeOnAppear", 700}},
                                             {{"Workers", u"Digger; ;Digger"},
                                              {"Quest", u"Relic"},
                                              {"ObjectsToHideString", u"Tree;Fence"},
                                              {"BuildingStateName", u""}});
    GOnRoadLocationNode* location = r.add("Rock", 200, file.get());
    using namespace GameNames;
    const std::pair<NameId, s32> stock[] = {
        {Materials, 4}, {Gold, 0}, {Stone, 2}, {Money, 9}, {NameId("Digger"), 2}, {NameId("Relic"), 1}};
    for (const auto& [name, amount] : stock)
        EXPECT_EQ(amount, location->getItemCount(name)) << name.getName().c_str();
    EXPECT_EQ(2, location->getBuildWorkers());
    EXPECT_EQ(0, location->getBuildCost().findValue(Gold));
    EXPECT_EQ(2u, location->getObjectsToHide().getSize());
    EXPECT_EQ(NameId("Built"), location->getBuiltStateId());

    // Zero or absent values such as Gold, BuildMaterials and the empty state name are expected to
    // be left out of the saved set.
    RefPtr<CPropertySet> saved(new CPropertySet());
    location->saveProperties(saved.get());
    for (const char* key : {"Materials", "Stone", "Money", "BuildGold", "BuildWorkers", "LockTimeOnAppear"})
        EXPECT_TRUE(saved->hasValue(key)) << key;
    for (const char* key : {"Gold", "BuildMaterials", "BuildingStateName", "HideAfterBuild", "IsVisibleSlot"})
        EXPECT_FALSE(saved->hasValue(key)) << key;
    // Loading the saved set into a second location gives the same stock, so the save and load
    // round-trip.
    GOnRoadLocationNode* copy = r.add("Rock", 220, saved.get());
    for (const auto& [name, amount] : stock)
        EXPECT_EQ(amount, copy->getItemCount(name)) << name.getName().c_str();
    EXPECT_EQ(saved->getInt("LockTimeOnAppear"), 700);

    // A file cannot free more workers than any creation makes at once.
    std::u16string many;
    // 1005 entries of one kind; both the freed-worker list and the item count stop at
    // kMaxCreatedCount.
    for (int i = 0; i < 1005; ++i)
        many += u"Digger;";
    RefPtr<CPropertySet> crowd = propertiesOf({}, {{"Workers", many.c_str()}});
    GOnRoadLocationNode* greedy = r.add("Rock", 240, crowd.get());
    EXPECT_EQ(u32(kMaxCreatedCount), greedy->getFreedWorkerKinds().getSize());
    EXPECT_EQ(kMaxCreatedCount, greedy->getItemCount(NameId("Digger")));

    // The rows: "Workers" and "ObjectsToHide" keep their text only; the stock rows clamp at 0.
    EXPECT_TRUE(location->setPropertyByName("Workers", makeStringWValue(StringW(u"Miner"))));
    EXPECT_EQ(0, location->getItemCount(NameId("Miner")));
    EXPECT_TRUE(location->setPropertyByName("ObjectsToHide", makeStringWValue(StringW(u"Well"))));
    EXPECT_EQ(2u, location->getObjectsToHide().getSize());
    // -5 is accepted and reads back as 0 for each of the three stock rows.
    for (const char* key : {"Stone", "Money", "Food"})
    {
        EXPECT_TRUE(location->setPropertyByName(key, makeIntValue(-5))) << key;
        EXPECT_EQ(0, getIntValue(location->getPropertyByName(key).get())) << key;
    }
    // The table keeps Stone right after IsVisibleSlot and Money right after Stone.
    const PropertyTable& table = location->getPropertyTable();
    const s32 stone = findPropertyIndex(table, "Stone");
    EXPECT_EQ(findPropertyIndex(table, "IsVisibleSlot") + 1, stone);
    EXPECT_EQ(stone + 1, findPropertyIndex(table, "Money"));
}

TEST(OnRoadLocationTest, AppearingBecomesIdleAfterItsLockTimeAndHandsOverThePointer)
{
    // Runs once with the real cursor and once with a host that has none.
    for (bool withCursor : {true, false})
    {
        RoadWorld r;
        ASSERT_TRUE(r.w.ready());
        ISceneHost* host = getSceneHost();
        ASSERT_NE(nullptr, host);
        ASSERT_NE(nullptr, host->getCursorControl());
        // The cursor sits at (12, 34), the position the location is expected to report as its
        // single mouse move.
        host->getCursorControl()->setPosition(Position2D<s32>(12, 34));
        NoCursorHost noCursor(host);
        // noCursor is a local of this iteration, so the original host is reinstalled right after
        // the loop below, before anything can leave the scope.
        if (!withCursor)
            SharedService<ISceneHost>::install(&noCursor);
        CountingLocation* location = r.add<CountingLocation>("Rock", 200);
        location->restartAppear();
        EXPECT_EQ(OnRoadLocation_Appearing, location->getLocationState());
        EXPECT_EQ(NameId("Appear"), location->getCurrentStateName());
        u32 updates = 0;
        // Steps of 50 ms, capped at 20; the location is expected to leave Appearing on the 11th
        // step, after 550 ms of updates.
        while (location->getLocationState() == OnRoadLocation_Appearing && updates < 20)
        {
            location->update(50);
            ++updates;
        }
        SharedService<ISceneHost>::install(host);
        EXPECT_EQ(11u, updates) << withCursor;
        EXPECT_EQ(OnRoadLocation_Idle, location->getLocationState());
        EXPECT_TRUE(location->getCanBeHit());
        if (withCursor)
            EXPECT_EQ((std::vector<std::pair<s32, s32>>{{12, 34}}), location->moves);
        else
            EXPECT_TRUE(location->moves.empty());
        // A location that is not idle keeps its state.
        ASSERT_TRUE(location->orderBuild(true));
        // orderBuild(true) puts the location in Finishing, and restartAppear does not pull it back
        // to Appearing.
        location->restartAppear();
        EXPECT_EQ(OnRoadLocation_Finishing, location->getLocationState());
    }
}

TEST(OnRoadLocationTest, ABuildOrderRunsToBuiltAndTheWorkerBringsTheReward)
{
    RoadWorld r;
    ASSERT_TRUE(r.w.ready());
    GOnRoadLocationNode* location = r.add("Rock", 200, propertiesOf({{"Materials", 7}}).get());
    ASSERT_TRUE(location->isReachable());
    // Ordering pays Rock's 5 gold at once (150 to 145) and shows "Selected"; a second order while
    // waiting is refused.
    ASSERT_TRUE(location->orderBuild(false));
    EXPECT_EQ(OnRoadLocation_WaitingForWorkers, location->getLocationState());
    EXPECT_EQ(145, r.w.stock(GameNames::Gold));
    EXPECT_EQ(NameId("Selected"), location->getCurrentStateName());
    EXPECT_FALSE(location->orderBuild(false));

    ASSERT_TRUE(r.w.runUntil([&] { return location->getLocationState() == OnRoadLocation_Building; }));
    EXPECT_EQ(NameId("Building"), location->getCurrentStateName());
    // The worker took the reward when it arrived.
    EXPECT_EQ(0, location->getItemCount(GameNames::Materials));
    // Counts level time spent in Building; Rock's build time is 1000 ms, and one extra 100 ms is
    // allowed for step rounding.
    u32 building = 0;
    while (location->getLocationState() == OnRoadLocation_Building && building < 5000)
    {
        r.w.run(10);
        building += 10;
    }
    EXPECT_GE(building, 1000u);
    EXPECT_LE(building, 1100u);
    ASSERT_TRUE(r.w.runUntil([&] { return location->getLocationState() == OnRoadLocation_Built; }));
    EXPECT_FALSE(location->isEnabled());
    EXPECT_FALSE(location->getCanBeHit());
    EXPECT_EQ(NameId("Built"), location->getCurrentStateName());
    // The reward of 7 materials shows up as a kind 7 history entry with amount 7, beside a kind 0
    // entry.
    EXPECT_TRUE(r.historyHas(7, kRock, 7));
    EXPECT_TRUE(r.historyHas(0, kRock));
    // The worker carries the 7 materials home: 40 + 7 = 47, and all 3 workers end up back at the
    // office.
    EXPECT_TRUE(r.w.runUntil([&] { return r.w.stock(GameNames::Materials) == 47; }));
    EXPECT_TRUE(r.w.runUntil([&] { return r.w.atHome() == 3; }));
}

TEST(OnRoadLocationTest, RefusedOrdersLeaveTheLocationIdle)
{
    struct Case
    {
        const char* name;
        s32 buildGold;
        f32 y;
    };
    // One case asks 1000 gold against the 150 in stock; the other sits at y 120, off the road.
    const Case cases[] = {{"cost missing", 1000, 48}, {"off the road", 5, 120}};
    for (const Case& c : cases)
    {
        RoadWorld r;
        ASSERT_TRUE(r.w.ready());
        GOnRoadLocationNode* location =
            r.add("Rock", 200, propertiesOf({{"Materials", 3}, {"BuildGold", c.buildGold}}).get(), c.y);
        EXPECT_FALSE(location->orderBuild(false)) << c.name;
        EXPECT_EQ(OnRoadLocation_Idle, location->getLocationState());
        // A refused order takes nothing: the 3 materials stay at the location and the 150 gold
        // stays in the level.
        EXPECT_EQ(3, location->getItemCount(GameNames::Materials)) << c.name;
        EXPECT_EQ(150, r.w.stock(GameNames::Gold)) << c.name;
    }
}

TEST(OnRoadLocationTest, QuickOrdersFollowTheTutorials)
{
    RoadWorld r;
    ASSERT_TRUE(r.w.ready());
    RefPtr<FakeTutorialScene> scene(new FakeTutorialScene());
    RefPtr<CPropertySet> file = propertiesOf({{"Materials", 6}}, {{"FirstTutorialFileName", u"First.xml"}});
    GOnRoadLocationNode* location = r.add("Rock", 200, file.get());
    // The FirstTutorialFileName row alone makes the location report a tutorial.
    EXPECT_TRUE(location->hasTutorial());
    location->orderQuick(scene.get(), r.level());
    EXPECT_EQ(OnRoadLocation_WaitingForWorkersQuick, location->getLocationState());
    // The first-time tutorial only shows the way: nothing is paid and the reward stays.
    EXPECT_EQ(150, r.w.stock(GameNames::Gold));
    // The first-time run ends back in Idle with the tutorial marked shown, so the next quick order
    // is a real build.
    ASSERT_TRUE(r.w.runUntil([&] { return location->getLocationState() == OnRoadLocation_Idle; }));
    EXPECT_TRUE(location->isFirstTutorialShown());
    EXPECT_FALSE(location->hasTutorial());
    EXPECT_EQ(6, location->getItemCount(GameNames::Materials));
    EXPECT_EQ(NameId("Normal"), location->getCurrentStateName());

    // The second quick order pays 5 gold and runs to Built, recording the 6 materials in history.
    location->orderQuick(scene.get(), r.level());
    EXPECT_EQ(145, r.w.stock(GameNames::Gold));
    ASSERT_TRUE(r.w.runUntil([&] { return location->getLocationState() == OnRoadLocation_Built; }));
    EXPECT_TRUE(r.historyHas(7, kRock, 6));
    // Neither quick order above went through the screen's startTutorial.
    EXPECT_TRUE(scene->started.empty());

    // The common tutorial explains a cost the level cannot pay, and orders nothing.
    RefPtr<CPropertySet> common =
        propertiesOf({{"BuildGold", 1000}}, {{"CommonTutorialFileName", u"Common.xml"}});
    // This location costs 1000 gold, which the 145 left cannot cover, so the quick order only
    // starts Common.xml for Rock.
    GOnRoadLocationNode* expensive = r.add("Rock", 180, common.get());
    expensive->orderQuick(scene.get(), r.level());
    EXPECT_EQ(OnRoadLocation_Idle, expensive->getLocationState());
    ASSERT_EQ(1u, scene->started.size());
    EXPECT_EQ("Common.xml", scene->started[0].first);
    EXPECT_EQ(kRock, scene->started[0].second);
    // Without the play screen or the level nothing happens either.
    expensive->orderQuick(nullptr, r.level());
    EXPECT_EQ(1u, scene->started.size());
}

TEST(OnRoadLocationTest, TheCrowdCountsArrivingWorkers)
{
    struct Case
    {
        s32 needed;
        std::vector<const char*> crowdStates; // after each arrival; empty: no crowd
        std::vector<bool> visible;
    };
    // Needing 3 workers, the crowd shows "1" and then "2", and the third arrival makes the workers
    // visible. Needing 1, no crowd node is made and the worker stays visible.
    const Case cases[] = {{3, {"1", "2", "2"}, {false, false, true}}, {1, {}, {true}}};
    for (const Case& c : cases)
    {
        RoadWorld r;
        ASSERT_TRUE(r.w.ready());
        GOnRoadLocationNode* location = r.add("Rock", 200, propertiesOf({{"BuildWorkers", c.needed}}).get());
        // The three workers the level start spawned at the office, in the office's order for
        // Worker1.
        const Array<GWorkerNode*> workers = r.w.office->getWorkersByKind().findValue(NameId("Worker1"));
        ASSERT_EQ(3u, workers.getSize());
        for (u32 i = 0; i < c.visible.size(); ++i)
        {
            // Each worker is first announced as incoming and then entered, the order the crowd
            // counting expects.
            location->addIncomingWorker(workers[i]);
            location->onWorkerEntered(workers[i]);
            EXPECT_EQ(c.visible[i], workers[i]->isVisible()) << c.needed << " " << i;
            if (c.crowdStates.empty())
                EXPECT_EQ(nullptr, location->getCrowdNode());
            else
                EXPECT_EQ(NameId(c.crowdStates[i]), location->getCrowdState()) << i;
        }
        if (c.needed == 3)
        {
            ASSERT_NE(nullptr, location->getCrowdNode());
            EXPECT_FLOAT_EQ(GOnRoadLocationNode::kCrowdDepth, location->getCrowdNode()->getPosition().z);
            // After three arrivals the crowd state is "2"; one decrement keeps that state and the
            // shown count at 2.
            location->decrementCrowd();
            EXPECT_EQ(NameId("2"), location->getCrowdState());
            EXPECT_EQ(2, location->getCrowdShown());
        }
        // Sends the arrived workers away, without the two options, at the end of each case.
        location->dismissWorkers(false, false);
    }
}

TEST(OnRoadLocationTest, PickUpsFinishOnceTheirStockIsTaken)
{
    RoadWorld r;
    ASSERT_TRUE(r.w.ready());
    RefPtr<CPropertySet> pickUp(new CPropertySet());
    // A pick-up with 4 gold: taking 1 leaves 3, so it stays Idle.
    pickUp->setBool("IsPickUp", true);
    pickUp->setInt("Gold", 4);
    GOnRoadLocationNode* gold = r.add("OnRoadGold", 200, pickUp.get());
    gold->takeItem(GameNames::Gold, 1);
    EXPECT_EQ(OnRoadLocation_Idle, gold->getLocationState());
    // A copy of the stock, so takeItems receives a map separate from the one it empties.
    const Map<NameId, s32> all = gold->getStock();
    gold->takeItems(all);
    EXPECT_EQ(OnRoadLocation_Finishing, gold->getLocationState());
    // One update moves it from Finishing to Built and records a kind 0 history entry.
    gold->update(50);
    EXPECT_EQ(OnRoadLocation_Built, gold->getLocationState());
    EXPECT_TRUE(r.historyHas(0, NameId("OnRoadGold")));

    // Entries of 0 or less count as taken.
    pickUp->setInt("Gold", 0);
    GOnRoadLocationNode* empty = r.add("OnRoadGold", 180, pickUp.get());
    empty->takeItem(GameNames::Gold, 0);
    EXPECT_EQ(OnRoadLocation_Finishing, empty->getLocationState());
}

TEST(OnRoadLocationTest, ABuiltLocationSpawnsPickUpsAndFreesWorkers)
{
    RoadWorld r;
    ASSERT_TRUE(r.w.ready());
    // Built with SpawnResource, this location drops its 6 gold as a new pick-up and frees two
    // Worker1s; the Relic has no pick-up description and drops nothing.
    RefPtr<CPropertySet> file =
        propertiesOf({{"Gold", 6}}, {{"Quest", u"Relic"}, {"Workers", u"Worker1;Worker1"}});
    file->setBool("SpawnResource", true);
    GOnRoadLocationNode* location = r.add("Rock", 200, file.get());
    const s32 before = r.w.office->countWorkers();
    // orderBuild(true) skips the workers; one 50 ms update brings it to Built with an empty stock.
    ASSERT_TRUE(location->orderBuild(true));
    location->update(50);
    ASSERT_EQ(OnRoadLocation_Built, location->getLocationState());
    EXPECT_TRUE(location->isStockEmpty());
    // Gold has a pick-up description, the relic none; freed workers have none either.
    std::vector<GOnRoadLocationNode*> spawned;
    for (BaseNode* child : r.level()->getOnRoadLocationsNode()->getChildren())
        if (child->getName() == NameId("OnRoadGold"))
            spawned.push_back(nodeCast<GOnRoadLocationNode>(child));
    ASSERT_EQ(1u, spawned.size());
    EXPECT_EQ(6, spawned[0]->getItemCount(GameNames::Gold));
    EXPECT_EQ(NameId("OnRoadGold"), spawned[0]->getTemplateName());
    EXPECT_EQ(before + 2, r.w.office->countWorkers());
    // The two freed workers walk home, raising the office count from 3 to 5.
    EXPECT_TRUE(r.w.runUntil([&] { return r.w.atHome() == 5; }));
    // Finishing again after Built spawns no second pick-up.
    location->finishBuilt();
    EXPECT_EQ(1u, spawned.size());
}

TEST(OnRoadLocationTest, MagicFinishesAtOnceAndEnableMakesItUsableAgain)
{
    RoadWorld r;
    ASSERT_TRUE(r.w.ready());
    GOnRoadLocationNode* location = r.add("Rock", 200, propertiesOf({{"Gold", 2}}).get());
    // finishBuilt on an idle location goes straight to Built, plays "Fight" and disables it.
    location->finishBuilt();
    EXPECT_EQ(OnRoadLocation_Built, location->getLocationState());
    EXPECT_EQ(NameId("Fight"), location->getCurrentStateName());
    EXPECT_FALSE(location->isEnabled());
    EXPECT_TRUE(r.historyHas(0, kRock));
    // enable() returns it to Idle and enabled.
    location->enable();
    EXPECT_EQ(OnRoadLocation_Idle, location->getLocationState());
    EXPECT_TRUE(location->isEnabled());
    // The reset after magic plays "Reset", then "Normal".
    EXPECT_EQ(NameId("Normal"), location->getCurrentStateName());
}

TEST(OnRoadLocationTest, ItemSlotsTakeTheQuestItems)
{
    struct Case
    {
        const char16_t* quest;
        std::vector<std::pair<const char*, s32>> slots;
    };
    // "Key;Axe;Key" makes one slot per item kind with its count (Axe 1, Key 2); "QuestAxe" matches
    // no item and makes no slot.
    const Case cases[] = {{u"Key;Axe;Key", {{"Axe", 1}, {"Key", 2}}}, {u"QuestAxe", {}}};
    for (const Case& c : cases)
    {
        RoadWorld r;
        ASSERT_TRUE(r.w.ready());
        // The slot template is a FakeSlot named SlotHint; a second postLoad is needed after adding
        // it to the collection.
        RefPtr<FakeSlot> hint(new FakeSlot(ContentRef(), nullptr, nullptr));
        hint->setName(NameId("SlotHint"));
        r.w.collection->addChild(hint.get());
        r.w.collection->postLoad();
        RefPtr<CPropertySet> file = propertiesOf({}, {{"BuildQuest", c.quest}});
        // IsVisibleSlot false makes every slot start hidden.
        file->setBool("IsVisibleSlot", false);
        GOnRoadLocationNode* location = r.add("Rock", 200, file.get());
        ASSERT_EQ(c.slots.size(), location->getItemSlots().getSize());
        std::vector<std::pair<std::string, s32>> made;
        for (const RefPtr<BaseNode>& node : location->getItemSlots())
        {
            auto* slot = static_cast<FakeSlot*>(node.get());
            made.push_back({slot->item.getName().c_str(), slot->amount});
            EXPECT_EQ(location, slot->owner);
            EXPECT_EQ(r.level(), slot->getLevelScene());
            EXPECT_FALSE(slot->isVisible());
            EXPECT_EQ(location->getSlotHolder(), slot->getParent());
        }
        // Sorted, because the order the slots come in is not what is being tested.
        std::sort(made.begin(), made.end());
        EXPECT_EQ((std::vector<std::pair<std::string, s32>>(c.slots.begin(), c.slots.end())), made);
        if (c.slots.empty())
            continue;
        // The two Keys of the quest also count as a build cost of 2 Key.
        EXPECT_EQ(2, location->getBuildCost().findValue(NameId("Key")));
        // A hover on a location with open slots is its own; one on another control is not.
        RefPtr<CEvent> hover(new CHoveredEvent(nullptr, location));
        EXPECT_TRUE(location->onEvent(hover.get()));
        RefPtr<CEvent> other(new CHoveredEvent(nullptr, r.w.house));
        EXPECT_FALSE(location->onHoverEntered(other.get()));
        // The leave, sent as the engine sends it: the control that lost the hover is its sender.
        RefPtr<CEvent> left(new CUnhoveredEvent(location, nullptr));
        EXPECT_TRUE(location->onEvent(left.get()));
        RefPtr<CEvent> otherLeft(new CUnhoveredEvent(r.w.house, nullptr));
        EXPECT_FALSE(location->onHoverLeft(otherLeft.get()));
        // A press on the location goes on as presses of its slots while an item is dragged.
        RefPtr<CEvent> selected(new GQuestItemSelectedEvent(NameId("Axe")));
        location->onEvent(selected.get());
        EXPECT_EQ(NameId("Axe"), location->getDraggedItem());
        RefPtr<CEvent> pressed(new CControlPressedEvent(location));
        EXPECT_TRUE(location->onControlPressed(pressed.get()));
        RefPtr<CEvent> dropped(new GQuestItemDroppedEvent(NameId("Axe")));
        location->onEvent(dropped.get());
        EXPECT_TRUE(location->getDraggedItem().isEmpty());
        // One Key fills a slot; an item not in the quest changes nothing, and the quest list still
        // has its two kinds.
        location->fillSlot(NameId("Key"));
        location->fillSlot(NameId("Nothing"));
        EXPECT_EQ(2u, location->getBuildQuestItems().getSize());
        // Paying: items the level holds go, a cost equal to the stock stays.
        r.level()->addResource(NameId("Axe"), 1);
        RefPtr<CPropertySet> cost = propertiesOf({{"BuildGold", 150}, {"BuildMaterials", 10}});
        location->loadProperties(cost.get());
        // The Axe is taken from the level and materials drop from 40 to 30, yet the call reports
        // false.
        EXPECT_FALSE(location->payRequiredItems(NameId("Axe")));
        EXPECT_EQ(0, r.level()->getResourceAmount(NameId("Axe")));
        EXPECT_EQ(150, r.w.stock(GameNames::Gold));
        EXPECT_EQ(30, r.w.stock(GameNames::Materials));
        // The second Key, after the paid Axe, leaves no slot open.
        location->fillSlot(NameId("Key"));
        EXPECT_FALSE(location->hasOpenSlots());
        // Recomputing reachability also refreshes the slot exactly once.
        const s32 refreshes = static_cast<FakeSlot*>(location->getItemSlots()[0].get())->refreshes;
        location->refreshReachability();
        EXPECT_EQ(refreshes + 1, static_cast<FakeSlot*>(location->getItemSlots()[0].get())->refreshes);
    }
}

TEST(OnRoadLocationTest, HoverShowsWhetherTheOfficeCanBuildIt)
{
    struct Case
    {
        const char* name;
        f32 y; // 48 on the road, 120 off it
        s32 buildGold;
        bool hovered;
        bool paused;
        const char* expected;
    };
    // On the road with a cost of 5 the office can build it. Unhovered, it plays the kill-hover
    // state. A cost of 1000 or a spot off the road shows "DisableHover". While paused, the state
    // set before stays.
    const Case cases[] = {
        {"affordable", 48, 5, true, false, "NormalHover"},
        {"left", 48, 5, false, false, "NormalKillHover"},
        {"too dear", 48, 1000, true, false, "DisableHover"},
        {"unreachable", 120, 5, true, false, "DisableHover"},
        {"paused", 48, 5, true, true, "FirstOnRoadOff"},
    };
    for (const Case& c : cases)
    {
        RoadWorld r;
        ASSERT_TRUE(r.w.ready());
        GOnRoadLocationNode* location =
            r.add("Rock", 200, propertiesOf({{"BuildGold", c.buildGold}}).get(), c.y);
        // Clears both flags and starts from "FirstOnRoadOff", so the hover state is the only thing
        // that can change.
        location->setFirstOnRoad(false);
        location->setImpending(false);
        location->setStateIfChanged(NameId("FirstOnRoadOff"));
        r.level()->setPaused(c.paused);
        location->setHovered(c.hovered);
        location->updateHoverVisual();
        EXPECT_EQ(NameId(c.expected), location->getCurrentStateName()) << c.name;
        // The pause is lifted so no case leaves the level paused.
        r.level()->setPaused(false);
    }
}

TEST(OnRoadLocationTest, TheBuildStateLastsTheBuildTime)
{
    RoadWorld r;
    ASSERT_TRUE(r.w.ready());
    GOnRoadLocationNode* location = r.add("Rock", 200);
    ASSERT_NE(nullptr, location->getTemplateRoot());
    // A part under the template root carries a Building state whose key-frame animator ends at t
    // 100.
    BaseNode* part = new ControlNode(ContentRef(), location->getTemplateRoot(), nullptr);
    part->drop();
    CNodeState* building = new CNodeState(NameId("Building"));
    RefPtr<IXMLReader> reader = readerOver("<Animator Type=\"KeyFrame\"><Properties>"
                                           "<vector3d Name=\"Position\" Value=\"0;0;0\"/></Properties>"
                                           "<KeyFrame t=\"0\" Value0=\"0;0;0\"/>"
                                           "<KeyFrame t=\"100\" Value0=\"9;0;0\"/></Animator>");
    ASSERT_TRUE(readToFirstElement(reader.get()));
    RefPtr<KeyFrame> frames(new KeyFrame());
    frames->readXml(reader.get(), nullptr, nullptr, StringW(u"Animator"));
    building->addAnimator(frames.get());
    part->addState(building);
    building->drop();
    // Ordering the build stretches the animator's last key to 1000, Rock's build time.
    ASSERT_TRUE(location->orderBuild(false));
    ASSERT_EQ(2u, frames->getKeys().getSize());
    EXPECT_EQ(1000u, frames->getKeys()[1].t);
}
