// The worker node on the fixture level: its states with their body states and walking sound, the
// distance kept behind a worker that left the same building, the stage-end celebration, the player's
// magic at a quest element, the carry icon, and a walk from the office to a house and back.
#include "game/shell/PauseRequestEvent.h"
#include "game/world/BuildingEvents.h"
#include "game/world/LevelEvents.h"
#include "tests/game/world/BuildingTestSupport.h"
#include "tests/game/world/WorkerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The objectives' events; the worker reads no payload.
template <s32 Id> class ObjectiveEvent : public CEventOf<Id, 4096>
{
public:
    // Builds an event of the given Id in the game category. The two aliases below give the
    // final-stage and stage-start events their ids.
    ObjectiveEvent() : CEventOf<Id, 4096>(EVENT_CATEGORY_GAME) {}
};
using FinalStageEvent = ObjectiveEvent<4106>;
using StageStartEvent = ObjectiveEvent<4099>;

// Constructs E from the arguments and holds it in a RefPtr for the duration of onEvent(), so the
// event is released when the call returns.
template <class E, class... A> void send(GWorkerNode& worker, A... args)
{
    RefPtr<CEvent> event(new E(args...));
    worker.onEvent(event.get());
}

// A building that records the states it is put into.
class RecordingBuilding : public GBuildingNode
{
public:
    using GBuildingNode::GBuildingNode;
    // Records each state name, then forwards to the base class so the building still changes
    // state. The magic test checks that EndMagic was the last recorded state.
    void setStateRecursive(NameId name, StateFallback fallback, s32 depth) override
    {
        states.push_back(name);
        GBuildingNode::setStateRecursive(name, fallback, depth);
    }
    std::vector<NameId> states;
};

// An on-road location with a fixed cost that counts its finishes.
class CostingLocation : public GOnRoadLocationNode
{
public:
    using GOnRoadLocationNode::GOnRoadLocationNode;
    // Returns a cost of 5 Gold and 2 Stone whatever description is passed. The magic test's 5 Gold
    // case finishes the location and its 4 Gold case does not.
    Map<NameId, s32> getBuildCost(BuildingDescription* = nullptr) const override
    {
        return nameCounts({{"Gold", 5}, {"Stone", 2}});
    }
    // Counts the calls instead of running the base class's finish, so the test can see whether the
    // magic completed the build.
    void finishBuilt() override { ++finished; }
    s32 finished = 0;
};

// A node whose clones record the states they are put into.
class RecordingNode : public ControlNode
{
public:
    using ControlNode::ControlNode;
    using BaseNode::clone;
    // Cloning as RecordingNode means a worker built from a template holding this node gets a
    // RecordingNode carry icon. The carry icon test's static_cast depends on this. The using
    // declaration above keeps the base class's other clone overloads visible.
    BaseNode* clone(BaseNode* parent, BaseNode* manager) const override
    {
        return cloneNodeAs<RecordingNode>(this, parent, manager);
    }
    // Records the state, then forwards it; the carry icon test expects the carried item's name as
    // the last state.
    void setStateRecursive(NameId name, StateFallback fallback, s32 depth) override
    {
        states.push_back(name);
        ControlNode::setStateRecursive(name, fallback, depth);
    }
    std::vector<NameId> states;
};
} // namespace

TEST(WorkerNodeTest, ClassAndSpawn)
{
    WorkerLevel w;
    ASSERT_TRUE(w.ready());
    RecordingWorker* worker = w.spawn();
    EXPECT_TRUE(worker->isKindOf(GAME_TYPE_WORKER_NODE));
    EXPECT_TRUE(worker->isKindOf(GAME_TYPE_CHARACTER_NODE));
    EXPECT_EQ(worker->getTypeName(), StringW(u"GWorkerNode"));
    EXPECT_EQ(worker->getHome(), w.office);
    EXPECT_EQ(worker->getScheduler(), w.scheduler.get());
    // A new worker starts at speed 260. setSpeed() clamps to the range 100 to 300, so 1000 becomes
    // 300 and -5 becomes 100.
    EXPECT_EQ(worker->getSpeed(), 260);
    EXPECT_EQ(worker->getState(), WorkerState_AtHome) << "a new worker arrives home at once";
    EXPECT_EQ(w.office->getWorkersPresent(NameId("Worker1")), 1);
    EXPECT_EQ(worker->getRunSound(), NameId("RunWorker"));
    worker->setSpeed(1000);
    EXPECT_EQ(worker->getSpeed(), 300);
    worker->setSpeed(-5);
    EXPECT_EQ(worker->getSpeed(), 100);
}

TEST(WorkerNodeTest, Transitions)
{
    struct Case
    {
        const char* name;
        std::function<void(WorkerLevel&, RecordingWorker&)> act;
        s32 state;
        const char* body; // the last state set, "" for none
        bool walkingSound;
    };
    // goTo() alone only waits to set off (state 1). The 30 ms run lets the set-off happen, so the
    // worker is walking (state 2) with MoveRight.
    auto walking = [](WorkerLevel& w, RecordingWorker& r) {
        r.goTo(w.house, false);
        w.run(30);
    };
    const Case cases[] = {
        {"goTo waits to set off", [](WorkerLevel& w, RecordingWorker& r) { r.goTo(w.house, false); }, 1, "",
         false},
        {"goTo sets off on the hook", walking, 2, "MoveRight", true},
        {"arrival", [&](WorkerLevel& w, RecordingWorker& r) { walking(w, r), runUntil(w, r, 4); }, 4, "Stand",
         false},
        {"stand", [&](WorkerLevel& w, RecordingWorker& r) { walking(w, r), r.stand(); }, 5, "Stand", false},
        {"standing runs out",
         [&](WorkerLevel& w, RecordingWorker& r) {
             // 2950 ms of standing is still within the stand time, so the worker stays in state 5.
             walking(w, r), r.stand();
             w.run(2950);
         },
         5, "Stand", false},
        {"then sets off home",
         [&](WorkerLevel& w, RecordingWorker& r) {
             // At 3100 ms the stand time has run out, and the worker sets off home (state 3) with
             // the walking sound.
             walking(w, r), r.stand();
             w.run(3100);
         },
         3, "MoveLeft", true},
        {"a standing worker redirected walks from the building it stood at",
         [&](WorkerLevel& w, RecordingWorker& r) {
             // Redirected to the office while standing, the worker sets off from the house it
             // stood at, walking left.
             walking(w, r), r.stand(), r.redirectTo(w.office, true), w.run(30);
         },
         3, "MoveLeft", true},
        {"hold", [&](WorkerLevel& w, RecordingWorker& r) { walking(w, r), r.hold(), w.run(5000); }, 6, "Hold",
         false},
        {"happy", [&](WorkerLevel& w, RecordingWorker& r) { walking(w, r), r.happy(); }, 7, "Happy", false},
        {"happy runs out without a path",
         [&](WorkerLevel& w, RecordingWorker& r) { walking(w, r), r.happy(), w.run(3100); }, 3, "MoveLeft", true},
        {"stand with a celebration pending",
         [&](WorkerLevel& w, RecordingWorker& r) {
             // The stage end arrives while the worker walks, and stand() then turns the pending
             // celebration into Happy (state 7) instead of plain standing.
             walking(w, r);
             send<GStageEndedEvent>(r, false);
             r.stand();
         },
         7, "Happy", false},
        {"magic", [&](WorkerLevel& w, RecordingWorker& r) { walking(w, r), r.startMagic(); }, 8, "Magic",
         false},
        {"magic work", [&](WorkerLevel& w, RecordingWorker& r) { walking(w, r), r.startMagicWork(false); }, 9,
         "MagicWork", false},
        {"magic work runs out",
         [&](WorkerLevel& w, RecordingWorker& r) {
             // After 5100 ms the magic work has ended and the worker walks home (state 3).
             walking(w, r), r.startMagic(), r.startMagicWork(false), w.run(5100);
         },
         3,
         "MoveLeft", true},
        {"4109 at home only marks the celebration",
         [](WorkerLevel&, RecordingWorker& r) { send<GStageEndedEvent>(r, false); }, 0, "", false},
        {"the selection change shares 4109 and is ignored",
         [&](WorkerLevel& w, RecordingWorker& r) {
             // The worker arrives, then heads home. The selection change that follows leaves it
             // walking home, with no celebration started.
             walking(w, r), runUntil(w, r, 4), r.returnHome(false);
             send<GSelectionChangedEvent>(r, nullptr, nullptr);
         },
         3, "MoveLeft", true},
        {"4100 at home changes nothing", [](WorkerLevel&, RecordingWorker& r) { send<GLevelRestartedEvent>(r); },
         0, "", false},
        {"4100 brings a walker home at once",
         [&](WorkerLevel& w, RecordingWorker& r) { walking(w, r), send<GLevelRestartedEvent>(r); }, 0,
         "MoveRight", false},
    };
    // Each case gets a fresh level and worker. The body-state list and the sound log are cleared
    // after spawning, so the checks see only what the case's act produced.
    for (const Case& c : cases)
    {
        WorkerLevel w;
        ASSERT_TRUE(w.ready());
        RecordingWorker* worker = w.spawn();
        worker->states.clear();
        FakeSound::playLog().clear();
        c.act(w, *worker);
        EXPECT_EQ(worker->getState(), c.state) << c.name;
        EXPECT_EQ(worker->lastState(), NameId(c.body)) << c.name;
        // The run cue exists exactly when the walking sound is expected, and in that case the
        // sound log must contain RunWorker.
        EXPECT_EQ(worker->getRunCue() != nullptr, c.walkingSound) << c.name;
        if (c.walkingSound)
        {
            EXPECT_NE(playedNames().find("RunWorker;"), std::string::npos) << c.name;
        }
    }
}

TEST(WorkerNodeTest, KeepsDistanceBehindAWorkerThatLeftTheSameBuilding)
{
    WorkerLevel w;
    ASSERT_TRUE(w.ready());
    RecordingWorker* worker = w.spawn();
    worker->goTo(w.house, false);
    // The second goTo() makes the house the previous building, so the house's departure timer and
    // speed decide when the worker may set off.
    worker->goTo(w.office, false);
    ASSERT_EQ(worker->getPreviousBuilding(), w.house);
    // Left 100 ms ago at 260: 25 pixels is not above 1.5 x a 40 pixel width.
    w.house->setDepartureSpeed(260);
    w.house->setDepartureTimer(100);
    EXPECT_EQ(w.house->distanceCovered(), 25);
    worker->update(30);
    EXPECT_EQ(worker->getState(), WorkerState_SettingOff);
    w.house->setDepartureTimer(237); // 60 exactly
    worker->update(30);
    EXPECT_EQ(worker->getState(), WorkerState_SettingOff);
    // At 300 ms the worker ahead is more than 60 pixels away, so this worker sets off. Its own
    // departure restarts the house's timer, which is why the distance reads 0.
    w.house->setDepartureTimer(300);
    worker->update(30);
    EXPECT_EQ(worker->getState(), WorkerState_WalkingHome);
    EXPECT_EQ(w.house->distanceCovered(), 0) << "its own departure resets the timer";
}

TEST(WorkerNodeTest, StandingLeavesAtOnceWhenTheSpeedFactorIsNotOne)
{
    WorkerLevel w;
    ASSERT_TRUE(w.ready());
    // Through a modifier: the office's recomputations reset the settings to their defaults.
    RefPtr<CEvent> modifier(new GLevelModifierEvent(1.5f, NameId("WorkerSpeedM")));
    // The modifier reaches the office through the level, which sets the speed factor to 1.5.
    // Because the factor is not one, stand() sets off at once and records Standing as the previous
    // state.
    w.placed.level->onEvent(modifier.get());
    RecordingWorker* worker = w.spawn();
    worker->goTo(w.house, false);
    worker->stand();
    EXPECT_EQ(worker->getState(), WorkerState_SettingOff);
    EXPECT_EQ(worker->getPreviousState(), WorkerState_Standing);
}

TEST(WorkerNodeTest, AStandingWorkerCelebratesItsWholeHappyTimeWhenItsStandTimeIsUp)
{
    WorkerLevel w;
    ASSERT_TRUE(w.ready());
    RecordingWorker* worker = w.spawn();
    worker->goTo(w.house, false);
    worker->stand();
    // 2950 ms stays under the stand time, leaving the worker standing just before its stand time
    // runs out.
    w.run(2950);
    ASSERT_EQ(worker->getState(), WorkerState_Standing);
    // Standing, the stage end only marks the celebration; the next step starts it, past the
    // stand time.
    send<GStageEndedEvent>(*worker, false);
    ASSERT_EQ(worker->getState(), WorkerState_Standing);
    // The 100 ms step passes the stand time and starts the pending celebration instead of the walk
    // home.
    worker->update(100);
    EXPECT_EQ(worker->getState(), WorkerState_Celebrating);
    EXPECT_EQ(worker->lastState(), NameId("Happy"));
    // The happy time is counted from the start of the celebration: 2950 ms later it still
    // celebrates, and after 100 ms more it has stopped.
    w.run(2950);
    EXPECT_EQ(worker->getState(), WorkerState_Celebrating);
    w.run(100);
    EXPECT_NE(worker->getState(), WorkerState_Celebrating);
}

TEST(WorkerNodeTest, StageEndWhileWalkingHomeCelebratesThenWalksOn)
{
    WorkerLevel w;
    ASSERT_TRUE(w.ready());
    RecordingWorker* worker = w.spawn();
    worker->goTo(w.house, false);
    ASSERT_TRUE(runUntil(w, *worker, WorkerState_Working));
    worker->returnHome(false);
    w.run(100);
    ASSERT_EQ(worker->getState(), WorkerState_WalkingHome);
    // The position and path count are recorded so the test can show that celebrating freezes both.
    const f32 x = worker->getPosition().x;
    const u32 points = worker->getPathCount();
    send<GStageEndedEvent>(*worker, false);
    EXPECT_EQ(worker->getState(), WorkerState_Celebrating);
    EXPECT_EQ(worker->lastState(), NameId("Happy"));
    EXPECT_EQ(worker->getRunCue(), nullptr);
    // The stage end starts a 3000 ms happy timer, drops the run cue and stops the worker in place.
    EXPECT_EQ(worker->getHappyTimer(), 3000);
    w.run(2950);
    EXPECT_EQ(worker->getState(), WorkerState_Celebrating);
    EXPECT_EQ(worker->getPosition().x, x) << "it stops where it is";
    EXPECT_EQ(worker->getPathCount(), points) << "its path stays";
    FakeSound::playLog().clear();
    // When the timer runs out, the worker resumes walking home on its kept path, and the walking
    // sound starts again.
    w.run(100);
    EXPECT_EQ(worker->getState(), WorkerState_WalkingHome);
    EXPECT_NE(worker->getRunCue(), nullptr);
    EXPECT_EQ(playedNames(), "RunWorker;");
    EXPECT_LT(worker->getPosition().x, x) << "and walks on";
    EXPECT_TRUE(runUntil(w, *worker, WorkerState_AtHome));
    // x = 16 is where the office's arrival point puts the worker, the same value the road walk
    // test checks on return.
    EXPECT_NEAR(worker->getPosition().x, 16.0f, 1e-3f);

    // The final stage uses the end-level time; a stage start forgets the celebration.
    send<FinalStageEvent>(*worker);
    // The final-stage event sets a pending celebration value, and a stage start clears it back to
    // 0.
    EXPECT_EQ(worker->getHappyPending(), 7);
    send<StageStartEvent>(*worker);
    EXPECT_EQ(worker->getHappyPending(), 0);
}

TEST(WorkerNodeTest, PlayerAtAQuestElementCastsMagic)
{
    WorkerLevel w;
    ASSERT_TRUE(w.ready());
    // The level is placed under an owner that records events; the test clears and inspects that
    // record.
    w.placeUnderOwner();
    BaseNode* buildings = w.house->getParent();
    // A quest element sits beside the house under the same parent, with its arrival point on the
    // road at (200, 48).
    auto* quest = new RecordingBuilding(ContentRef(), buildings, w.house->getSceneManager());
    quest->drop();
    quest->setTemplateName(NameId("QuestElementFire"));
    quest->setArrivalPoint(Vector2(200, 48));
    auto* location = new CostingLocation(ContentRef(), buildings, w.house->getSceneManager());
    location->drop();
    location->setReachable(true);

    struct Case
    {
        s32 gold;
        bool finished;
    };
    // With 5 Gold the player meets the location's Gold cost and finishes it; with 4 it does not,
    // yet it still ends in WorkingMagic.
    for (const Case c : {Case{5, true}, Case{4, false}})
    {
        // A new player is spawned for each case. The office's departure timer is pushed far ahead
        // so the player sets off without waiting.
        RecordingWorker* player = w.spawn("Player1");
        // The office's own hook, not run here, would have counted the time since the last departure.
        w.office->setDepartureTimer(10000);
        player->goTo(quest, false);
        ASSERT_TRUE(runUntil(w, *player, WorkerState_Working));
        w.placed.owner->events.clear();
        // returnHome() from a quest element does not walk home. It enters AwaitingMagicTarget with
        // the Magic body state and hands itself to the level as its magic worker.
        player->returnHome(false);
        EXPECT_EQ(player->getState(), WorkerState_AwaitingMagicTarget);
        EXPECT_EQ(player->lastState(), NameId("Magic"));
        // The level takes the magic event: the worker waits there for the player's click.
        EXPECT_TRUE(w.placed.owner->all<GMagicEvent>().empty());
        EXPECT_EQ(w.placed.level->getMagicWorker(), player);

        player->addItem(NameId("Gold"), c.gold);
        quest->states.clear();
        FakeSound::playLog().clear();
        const s32 before = location->finished;
        // When the cost is paid, the magic finishes the location, plays AntimagicUsed and puts the
        // quest element into EndMagic.
        player->applyMagicTo(location);
        EXPECT_EQ(location->finished - before, c.finished ? 1 : 0) << c.gold;
        EXPECT_EQ(playedNames().find("AntimagicUsed") != std::string::npos, c.finished) << c.gold;
        EXPECT_EQ(!quest->states.empty() && quest->states.back() == NameId("EndMagic"), c.finished) << c.gold;
        EXPECT_EQ(player->getState(), WorkerState_WorkingMagic);
    }
    w.placed.flush();
}

TEST(WorkerNodeTest, AWorkerGoneWhileTheLevelWaitsForItsMagicTargetIsForgotten)
{
    WorkerLevel w;
    ASSERT_TRUE(w.ready());
    w.placeUnderOwner();
    // The worker has no parent, so the RefPtr holds its only reference.
    RefPtr<RecordingWorker> player(new RecordingWorker(ContentRef(), nullptr, w.placed.level->getSceneManager()));
    RefPtr<CEvent> magic(new GMagicEvent(nullptr, player.get()));
    w.placed.level->onMagic(magic.get());
    ASSERT_EQ(w.placed.level->getMagicWorker(), player.get());

    // Releasing that reference destroys the worker, and the level's magic worker reads null
    // afterwards; the level does not keep the worker alive.
    player = nullptr;
    EXPECT_EQ(w.placed.level->getMagicWorker(), nullptr);
    w.placed.level->cancelMagic(); // nothing left to cancel
    w.placed.flush();
}

TEST(WorkerNodeTest, CarryIconShowsCarriedGoodsOnTheWayHome)
{
    struct Case
    {
        bool supply;
        const char* item;
        bool shown;
    };
    // Only a worker without the supply flag that carries Gold shows the icon. A supply worker, or
    // one carrying an item named like its own template, keeps it hidden.
    const Case cases[] = {{false, "Gold", true}, {true, "Gold", false}, {false, "Worker1", false}};
    for (const Case& c : cases)
    {
        BuildingWorld world;
        BaseNode* content = world.addTemplate("Worker1");
        BuildingWorld::addChild(content, "Body")->setBounds(Vector3(40, 60, 0));
        // The icon is a RecordingNode inside the template, so the worker's copy records the item
        // state it is put into.
        auto* icon = new RecordingNode(ContentRef(), content, nullptr);
        icon->drop();
        icon->setName(NameId("CarryIcon"));
        RefPtr<GLevelConfig> config = readFixtureLevelConfig();
        world.level->setLevelConfig(config.get());
        world.add<GMajorOfficeNode>("Office");
        world.bind();
        ASSERT_NE(world.level->getMajorOffice(), nullptr);

        RefPtr<GWorkerNode> worker(new GWorkerNode(ContentRef(), nullptr, world.manager.get()));
        worker->setTemplateName(NameId("Worker1"));
        // The refresh instantiates the Worker1 template, giving the worker its carry icon and
        // body. The icon starts hidden at scale 0.7.
        worker->refreshIfDirty();
        ASSERT_NE(worker->getCarryIcon(), nullptr);
        ASSERT_NE(worker->getBody(), nullptr);
        EXPECT_FALSE(worker->getCarryIcon()->isVisible());
        EXPECT_FLOAT_EQ(worker->getCarryIcon()->getScale().x, 0.7f);
        worker->setLevelScene(world.level.get());
        worker->setSupplyFlag(c.supply);
        worker->addItem(NameId(c.item), 3);
        worker->returnHome(false);
        auto* shownIcon = static_cast<RecordingNode*>(worker->getCarryIcon());
        EXPECT_EQ(shownIcon->isVisible(), c.shown) << c.item << c.supply;
        // When shown, the icon's last state is the carried item's name.
        EXPECT_EQ(!shownIcon->states.empty() && shownIcon->states.back() == NameId(c.item), c.shown);
        worker->setScheduler(nullptr);
    }
}

TEST(WorkerNodeTest, WalksTheRoadFromTheOfficeToAHouseAndBack)
{
    WorkerLevel w;
    ASSERT_TRUE(w.ready());
    w.placeUnderOwner();
    RecordingWorker* worker = w.spawn();
    // Clearing the record means only the enter and leave events from this walk are counted.
    w.placed.owner->events.clear();
    worker->goTo(w.house, false);
    // goTo() registers the worker as incoming at the house at once, before it sets off.
    EXPECT_EQ(w.house->getIncomingWorkers(NameId("Worker1")), 1);
    w.run(30);
    ASSERT_EQ(worker->getState(), WorkerState_WalkingToWork);
    EXPECT_NEAR(worker->getPosition().x, 16.0f, 4.0f);
    // 224 pixels at 260 per second.
    w.run(800);
    EXPECT_EQ(worker->getState(), WorkerState_WalkingToWork);
    EXPECT_GT(worker->getPosition().x, 200.0f);
    EXPECT_NEAR(worker->getPosition().y, 48.0f, 1e-3f);
    // On arrival at x = 240 the worker moves from incoming to present at the house. Exactly one
    // enter event names the house and this worker.
    ASSERT_TRUE(runUntil(w, *worker, WorkerState_Working, 200));
    EXPECT_NEAR(worker->getPosition().x, 240.0f, 1e-3f);
    EXPECT_EQ(w.house->getIncomingWorkers(NameId("Worker1")), 0);
    EXPECT_EQ(w.house->getWorkersPresent(NameId("Worker1")), 1);
    const auto entered = w.placed.owner->all<GWorkerEnteredEvent>();
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0]->building, w.house);
    EXPECT_EQ(entered[0]->worker, worker);
    EXPECT_FALSE(worker->isVisible()) << "the house hides it";
    EXPECT_EQ(w.placed.owner->all<GWorkerLeftEvent>().size(), 1u) << "it left the office";

    worker->returnHome(false);
    EXPECT_TRUE(worker->isVisible());
    EXPECT_EQ(worker->getState(), WorkerState_WalkingHome);
    // Leaving the house makes the worker visible again, walking left toward the office.
    EXPECT_EQ(worker->getCurrentAnimation(), NameId("MoveLeft"));
    ASSERT_TRUE(runUntil(w, *worker, WorkerState_AtHome, 1200));
    EXPECT_NEAR(worker->getPosition().x, 16.0f, 1e-3f);
    EXPECT_EQ(w.placed.owner->all<GWorkerEnteredEvent>().size(), 2u);
    EXPECT_EQ(w.placed.owner->all<GWorkerEnteredEvent>()[1]->building, w.office);
    w.placed.flush();
}

TEST(WorkerNodeTest, WorksAnOnRoadLocationFacingIt)
{
    WorkerLevel w;
    ASSERT_TRUE(w.ready());
    auto* location = new GOnRoadLocationNode(ContentRef(), w.house->getParent(), w.house->getSceneManager());
    location->drop();
    // The description lists Chop as the work state. The worker combines it with Work and the
    // facing direction to form WorkLeftChop.
    RefPtr<BuildingDescription> description = describe("<WorkerWorkStates Value=\"Chop\"/>");
    location->setLevelDescription(description.get(), false, false);
    // Its look point (0, 0) lies up and to the left of its arrival point: sector 4, left.
    location->setArrivalPoint(Vector2(240, 48));
    RecordingWorker* worker = w.spawn();
    worker->goTo(location, false);
    ASSERT_TRUE(runUntil(w, *worker, WorkerState_Working));
    EXPECT_EQ(worker->lastState(), NameId("WorkLeftChop"));
    EXPECT_EQ(location->getWorkersPresent(NameId("Worker1")), 1);
}
