// The tutorial actions as each Type reads them, and the requests the four posting kinds (and the
// building-exists query) send to the step's target.
#include "engine/nodes/ListEvents.h"
#include "engine/nodes/ListNode.h"
#include "engine/scene/ControlEvents.h"
#include "game/nodes/GameTypeIds.h"
#include "game/objectives/TutorialActions.h"
#include "game/objectives/TutorialScript.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/shell/RequestEvents.h"
#include "game/world/BuildingEvents.h"
#include "game/world/ObjectiveEvents.h"
#include "tests/game/support/GameTestSupport.h"
#include "tests/game/world/BuildingTestSupport.h"
#include "tests/support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// The single action of an "Action" element.
RefPtr<GTutorialAction> readAction(const std::string& attributes)
{
    // Each call parses into a fresh hint list, so actions from different cases never share state
    // or hold references to one another.
    RefPtr<GTutorialHintList> list(new GTutorialHintList());
    // The attributes are pasted into a one-hint, one-action script, so each case exercises the
    // same reading path a full tutorial script takes.
    list->readXML(*readerOver("<Tutorial><Hint><Actions><Action " + attributes + "/></Actions></Hint></Tutorial>"));
    GTutorialHint* hint = list->getHint(0);
    // A null result means the script produced no hint or not exactly one action, for example an
    // unknown Type; the callers' ASSERT_TRUE then names the failing attribute string.
    if (!hint || hint->actions.getSize() != 1)
        return nullptr;
    return hint->actions[0];
}

// Turns string literals into NameIds so an expected list can be compared to a read one with plain
// vector equality.
std::vector<NameId> names(std::initializer_list<const char*> texts)
{
    std::vector<NameId> out;
    for (const char* text : texts)
        out.push_back(NameId(text));
    return out;
}

// Copies an engine Array into a std::vector, which gtest can compare and print on failure.
std::vector<NameId> list(const Array<NameId>& values)
{
    return std::vector<NameId>(values.begin(), values.end());
}

// Records what the actions post; answers building queries with answer.
class RecordingTarget : public CEventListener
{
public:
    // Each event becomes one text line that starts with its type id. Pause and modifier events add
    // their payload to that line. Request and query events also store their two name lists. The
    // return value lets a test choose whether the action sees its post as handled.
    bool onEvent(CEvent* event) override
    {
        std::string line = std::to_string(event->getTypeId());
        if (auto* pause = dynamic_cast<GPauseRequestEvent*>(event))
            line += pause->value ? " pause" : " resume";
        if (auto* modifier = dynamic_cast<GLevelModifierEvent*>(event))
            line += " " + std::to_string(modifier->value) + " " + std::to_string(modifier->type.getId());
        // requestLists is replaced, not appended, so after several posts it holds only the lists
        // of the latest request or query.
        if (auto* request = dynamic_cast<GRequestEvent*>(event))
            requestLists = {list(request->buildingTypes), list(request->placeNames)};
        if (auto* query = dynamic_cast<GBuildingExistsQueryEvent*>(event))
        {
            requestLists = {list(query->buildings), list(query->places)};
            // Writing the answer back into the query is how the building-exists action learns
            // whether a matching building stands.
            query->answer = answer;
        }
        // The line is recorded for every event, including kinds the casts above do not recognise,
        // so the tests also see posts they did not expect.
        events.push_back(line);
        return handles;
    }
    // Records a hand-up with its mode and event type; returning false ends the climb here, so each
    // hand-up appears exactly once.
    bool forwardEventUp(s32 mode, CEvent* event) override
    {
        events.push_back("up " + std::to_string(mode) + " " + std::to_string(event->getTypeId()));
        return false;
    }

    std::vector<std::string> events;
    std::vector<std::vector<NameId>> requestLists;
    // With handles set to false, the request tests see whether the action goes on to
    // forwardEventUp.
    bool handles = true;
    bool answer = false;
};
} // namespace

TEST(TutorialActionsTest, EachTypeMakesItsKindAndReadsItsAttributes)
{
    // One row per Type spelling: the attribute text, the kind number it must produce, and an
    // optional check of the parsed fields.
    struct Case
    {
        const char* attributes;
        s32 kind;
        std::function<void(GTutorialAction&)> check;
    };
    // Worked examples from the rows: 'Cottage; Farm;;' reads as Cottage and Farm, so spaces are
    // trimmed and empty entries dropped. Indices '0; 2,-3 x4 -' reads as 0, 2, -3, 4. WaitAction
    // turns off only for 'false', since 'False' leaves it true. WaitBuilt='yes' is false.
    // Value='1e999' is out of float range and leaves the default 1.0. A missing List has id -1.
    const Case cases[] = {
        {"Type='Timed' Time='250'", 1, [](GTutorialAction& a) { EXPECT_EQ(dynamic_cast<GTutorialTimedAction&>(a).remainingMs, 250); }},
        {"Type='Timed'", 1, [](GTutorialAction& a) { EXPECT_TRUE(a.isDone()); }},
        {"Type='MouseClick'", 2, [](GTutorialAction& a) { EXPECT_FALSE(a.isDone()); }},
        {"Type='BuildingPress' Buildings='Cottage; Farm;;' Places='P1'", 3,
         [](GTutorialAction& a) {
             auto& b = dynamic_cast<GTutorialBuildingPressAction&>(a);
             EXPECT_EQ(list(b.buildings), names({"Cottage", "Farm"}));
             EXPECT_EQ(list(b.places), names({"P1"}));
         }},
        {"Type='ControlPress' Controls='A;B'", 4,
         [](GTutorialAction& a) { EXPECT_EQ(list(dynamic_cast<GTutorialControlPressAction&>(a).controls), names({"A", "B"})); }},
        {"Type='WindowSlotPress' Controls='Shop'", 4,
         [](GTutorialAction& a) { EXPECT_TRUE(dynamic_cast<GTutorialWindowSlotPressAction&>(a).waitAction); }},
        {"Type='WindowSlotPress' WaitAction='False'", 4,
         [](GTutorialAction& a) { EXPECT_TRUE(dynamic_cast<GTutorialWindowSlotPressAction&>(a).waitAction); }},
        {"Type='WindowSlotPress' WaitAction='false'", 4,
         [](GTutorialAction& a) { EXPECT_FALSE(dynamic_cast<GTutorialWindowSlotPressAction&>(a).waitAction); }},
        {"Type='ListItemPress' List='BuildList' Indices='0; 2,-3 x4 -'", 5,
         [](GTutorialAction& a) {
             auto& l = dynamic_cast<GTutorialListItemPressAction&>(a);
             EXPECT_EQ(l.list, NameId("BuildList"));
             EXPECT_EQ(std::vector<s32>(l.indices.begin(), l.indices.end()), (std::vector<s32>{0, 2, -3, 4}));
         }},
        {"Type='ListItemHovered'", 6,
         [](GTutorialAction& a) {
             auto& l = dynamic_cast<GTutorialListItemHoveredAction&>(a);
             EXPECT_EQ(l.list.getId(), -1);
             EXPECT_TRUE(l.indices.isEmpty());
         }},
        {"Type='ResourcesProduced' Places='P'", 7, nullptr},
        {"Type='WorkerArrived'", 9, nullptr},
        {"Type='WorkerLeaved'", 10, nullptr},
        {"Type='BuildingCompleted' WaitBuilt='true'", 13,
         [](GTutorialAction& a) { EXPECT_TRUE(dynamic_cast<GTutorialBuildingCompletedAction&>(a).waitBuilt); }},
        {"Type='BuildingCompleted' WaitBuilt='yes'", 13,
         [](GTutorialAction& a) { EXPECT_FALSE(dynamic_cast<GTutorialBuildingCompletedAction&>(a).waitBuilt); }},
        {"Type='BuildingCompletedOrExist' Buildings='Cottage'", 14, nullptr},
        {"Type='ObjectivesGroupCompleted' Name='G1'", 22,
         [](GTutorialAction& a) { EXPECT_EQ(dynamic_cast<GTutorialObjectivesGroupCompletedAction&>(a).name, NameId("G1")); }},
        {"Type='RandomResourceAppear' Buildings='Mine' Resources='Gold;Stone'", 23,
         [](GTutorialAction& a) {
             auto& r = dynamic_cast<GTutorialRandomResourceAppearAction&>(a);
             EXPECT_EQ(list(r.buildings), names({"Mine"}));
             EXPECT_EQ(list(r.resources), names({"Gold", "Stone"}));
         }},
        {"Type='GenerateBrokenBuildingRequest' BuildingTypes='Farm'", 0,
         [](GTutorialAction& a) { EXPECT_FALSE(dynamic_cast<GTutorialBuildingRequestAction&>(a).fire); }},
        {"Type='GenerateFireBuildingRequest' PlaceNames='P2'", 0,
         [](GTutorialAction& a) { EXPECT_TRUE(dynamic_cast<GTutorialBuildingRequestAction&>(a).fire); }},
        {"Type='GeneratePauseRequest'", 20,
         [](GTutorialAction& a) { EXPECT_FALSE(dynamic_cast<GTutorialGeneratePauseRequestAction&>(a).hasValue); }},
        {"Type='LevelModifierRequest' Modifier='Speed'", 21,
         [](GTutorialAction& a) {
             auto& m = dynamic_cast<GTutorialLevelModifierRequestAction&>(a);
             EXPECT_EQ(m.value, 1.0f);
             EXPECT_EQ(m.modifier, NameId("Speed"));
         }},
        {"Type='LevelModifierRequest' Value='1e999'", 21,
         [](GTutorialAction& a) { EXPECT_EQ(dynamic_cast<GTutorialLevelModifierRequestAction&>(a).value, 1.0f); }},
    };
    // Every row is parsed on its own; the attribute string is streamed into each expectation so a
    // failure shows which row broke.
    for (const Case& c : cases)
    {
        RefPtr<GTutorialAction> action = readAction(c.attributes);
        ASSERT_TRUE(action) << c.attributes;
        EXPECT_EQ(action->kind(), c.kind) << c.attributes;
        if (c.check)
            c.check(*action);
    }
}

TEST(TutorialActionsTest, PauseRequestsPauseForTheStepOrForGood)
{
    // Each row gives the events the target must see when the action starts and when it finishes.
    // 4142 is the type id that RecordingTarget prints with " pause" or " resume", so it is the
    // pause request's type.
    struct Case
    {
        const char* value; // null: no attribute
        std::vector<std::string> atStart;
        std::vector<std::string> atFinish;
    };
    // Rows show the rule. With no Value or an empty one, the game pauses at start and resumes at
    // finish, for this step only. 'true' pauses and sends nothing at finish. 'no' resumes at
    // start.
    const Case cases[] = {
        {nullptr, {"4142 pause"}, {"4142 resume"}},
        {"", {"4142 pause"}, {"4142 resume"}},
        {"true", {"4142 pause"}, {}},
        {"no", {"4142 resume"}, {}},
    };
    for (const Case& c : cases)
    {
        // Builds the optional Value attribute, keeping a missing attribute apart from an empty
        // one.
        const std::string value = c.value ? std::string(" Value='") + c.value + "'" : "";
        RefPtr<GTutorialAction> action = readAction("Type='GeneratePauseRequest'" + value);
        RefPtr<RecordingTarget> target(new RecordingTarget());
        action->start(target.get());
        EXPECT_EQ(target->events, c.atStart) << value;
        target->events.clear();
        // Updating does not complete a pause action, so a hint holding one waits on its other
        // actions.
        action->update(30);
        EXPECT_FALSE(action->isDone());
        action->finish();
        EXPECT_EQ(target->events, c.atFinish) << value;
    }
    // Without a target nothing is sent.
    RefPtr<GTutorialAction> alone = readAction("Type='GeneratePauseRequest'");
    // Starting and finishing with a null target must simply send nothing; there is no listener to
    // check.
    alone->start(nullptr);
    alone->finish();
}

TEST(TutorialActionsTest, RequestsGoToTheTargetOrUpItsAncestors)
{
    // The target declines every event here, so each request should be seen once by the target and
    // once more as a hand-up in mode 3.
    RefPtr<RecordingTarget> target(new RecordingTarget());
    target->handles = false;

    RefPtr<GTutorialAction> fire = readAction("Type='GenerateFireBuildingRequest' BuildingTypes='Farm' PlaceNames='P2;P3'");
    // Before start the action has no target, so an update must post nothing.
    fire->update(30); // not started: no target yet
    EXPECT_TRUE(target->events.empty());
    fire->start(target.get());
    // A building request counts as done as soon as it is started, so it never holds its hint back.
    EXPECT_TRUE(fire->isDone());
    fire->update(30);
    // By the first update after start, the target has received type 4147 and the same event has
    // been handed up with mode 3.
    EXPECT_EQ(target->events, (std::vector<std::string>{"4147", "up 3 4147"}));
    // BuildingTypes arrive first and PlaceNames second, each split on ';'.
    EXPECT_EQ(target->requestLists, (std::vector<std::vector<NameId>>{names({"Farm"}), names({"P2", "P3"})}));

    target->events.clear();
    RefPtr<GTutorialAction> broken = readAction("Type='GenerateBrokenBuildingRequest'");
    broken->start(target.get());
    broken->update(30);
    // The broken-building request posts its own type, 4140, also handed up because the target
    // still declines it.
    EXPECT_EQ(target->events, (std::vector<std::string>{"4140", "up 3 4140"}));

    target->events.clear();
    // The modifier case needs a target that handles events, so no hand-up line is expected.
    target->handles = true;
    RefPtr<GTutorialAction> modifier = readAction("Type='LevelModifierRequest' Value='2.5' Modifier='Speed'");
    modifier->start(target.get());
    modifier->update(30);
    // A modifier request posts nothing at start or on update.
    EXPECT_TRUE(target->events.empty());
    modifier->finish();
    // At finish it posts once, carrying the parsed value 2.5 and the id of the Speed NameId.
    EXPECT_EQ(target->events,
              (std::vector<std::string>{"4143 " + std::to_string(2.5f) + " " + std::to_string(NameId("Speed").getId())}));
}

TEST(TutorialActionsTest, BuildingCompletedOrExistAsksOnEveryUpdateUntilABuildingStands)
{
    RefPtr<RecordingTarget> target(new RecordingTarget());
    // The declining target shows that queries are not handed up even when unhandled.
    target->handles = false;
    RefPtr<GTutorialAction> action = readAction("Type='BuildingCompletedOrExist' Buildings='Cottage' Places='P1'");
    // Before start there is no target, so no query is sent and nothing is recorded.
    action->update(30);
    EXPECT_TRUE(target->events.empty());
    action->start(target.get());
    // Each update after start asks again; the default answer of false keeps the action waiting.
    action->update(30);
    EXPECT_FALSE(action->isDone());
    target->answer = true;
    // Once the target answers true, the next update completes the action.
    action->update(30);
    EXPECT_TRUE(action->isDone());
    // Asked twice, never handed up.
    EXPECT_EQ(target->events, (std::vector<std::string>{"4144", "4144"}));
    EXPECT_EQ(target->requestLists, (std::vector<std::vector<NameId>>{names({"Cottage"}), names({"P1"})}));
}

TEST(TutorialActionsTest, TimedCountsDownAndKindsOneFourAndFiveWaitForAPress)
{
    // The countdown runs on update time: 100 ms minus 60 leaves 40, and the second 60 takes it
    // below zero, so it is done.
    RefPtr<GTutorialAction> timed = readAction("Type='Timed' Time='100'");
    timed->update(60);
    EXPECT_FALSE(timed->isDone());
    timed->update(60);
    EXPECT_TRUE(timed->isDone());

    struct Case
    {
        const char* type;
        bool waitsForNoPress;
    };
    // Every script pairs MouseClick with the listed type. A hint waits for no press only when
    // neither action is of kind 1 (Timed), kind 4 (ControlPress, WindowSlotPress) or kind 5
    // (ListItemPress).
    for (const Case& c : {Case{"Timed", false}, Case{"ControlPress", false}, Case{"WindowSlotPress", false},
                          Case{"ListItemPress", false}, Case{"MouseClick", true}, Case{"ListItemHovered", true},
                          Case{"BuildingCompleted", true}})
    {
        RefPtr<GTutorialHintList> script(new GTutorialHintList());
        script->readXML(*readerOver(std::string("<Tutorial><Hint><Actions><Action Type='MouseClick'/><Action Type='") +
                                    c.type + "'/></Actions></Hint></Tutorial>"));
        EXPECT_EQ(script->getHint(0)->waitsForNoPress(), c.waitsForNoPress) << c.type;
    }
}

namespace
{
// A window slot as the slot-press kind sees it: a control of the slot's kind with its owner.
class FakeWindowSlot : public ControlNode
{
public:
    // A plain control with no content; the kind override below makes the slot-press action treat
    // it as a window slot.
    FakeWindowSlot(BaseNode* parent, GBuildingNode* slotOwner)
        : ControlNode(ContentRef(), parent, nullptr), owner(slotOwner)
    {
    }
    // Reporting the window-slot type id while keeping the base kinds lets the fake pass both the
    // slot check and ordinary control checks.
    bool isKindOf(s32 id) const override { return id == GAME_TYPE_WINDOW_SLOT_NODE || ControlNode::isKindOf(id); }
    // The building the owner hook returns for this slot. The hook, not the node tree, ties a slot
    // to its building.
    GBuildingNode* owner;
};

class FakeSlotFilledEvent : public CEventOf<4121, 4096>
{
public:
    // Carries the slot that was filled; the filledSlot hook installed by ActionWorld reads it back
    // out.
    explicit FakeSlotFilledEvent(BaseNode* filled) : CEventOf(EVENT_CATEGORY_GAME), slot(filled) {}
    BaseNode* slot;
};

// Two buildings (a cottage at P1, a farm at P2), controls, a list and window slots of both.
struct ActionWorld : BuildingWorld
{
    GBuildingNode* cottage;
    GBuildingNode* farm;
    BaseNode* apartmentButton;
    BaseNode* other;
    BaseNode* hintWindow;
    ListNode* buildList;
    BaseNode* notAList;
    FakeWindowSlot* cottageSlot;
    FakeWindowSlot* farmSlot;

    // The cottage gets the display name Cottage1 and the farm Farm1. Rows that filter by Buildings
    // use these names, while Places filters use P1 and P2.
    ActionWorld()
    {
        addTemplate("House");
        cottage = add("P1");
        farm = add("P2");
        bind();
        give(cottage, describe("<Name Value=\"Cottage1\"/>"), "House");
        give(farm, describe("<Name Value=\"Farm1\"/>"), "House");
        apartmentButton = addChild(level.get(), "ApartmentButton");
        other = addChild(level.get(), "Other");
        hintWindow = addChild(level.get(), "HintWindow");
        // A plain node that shares the list's name, so the tests can show that list events from it
        // are treated differently from those of the real list.
        notAList = addChild(level.get(), "BuildList");
        buildList = new ListNode(ContentRef(), level.get(), nullptr);
        buildList->drop();
        buildList->setName(NameId("BuildList"));
        cottageSlot = new FakeWindowSlot(level.get(), cottage);
        cottageSlot->drop();
        farmSlot = new FakeWindowSlot(level.get(), farm);
        farmSlot->drop();
        // The action reaches window slots only through these process-wide hooks. filledSlot maps
        // the fake fill event to its slot; owner maps a fake slot to its building and returns null
        // for anything else.
        TutorialWindowSlotAccess access;
        access.filledSlot = [](CEvent* event) -> BaseNode* {
            FakeSlotFilledEvent* filled = eventCast<FakeSlotFilledEvent>(event);
            return filled ? filled->slot : nullptr;
        };
        access.owner = [](BaseNode* slot) -> GBuildingNode* {
            auto* fake = dynamic_cast<FakeWindowSlot*>(slot);
            return fake ? fake->owner : nullptr;
        };
        setTutorialWindowSlotAccess(access);
    }
    // Restores default hooks so tests that run later do not see the fake slots.
    ~ActionWorld() { setTutorialWindowSlotAccess(TutorialWindowSlotAccess()); }
};

using MakeEvent = std::function<CEvent*(ActionWorld&)>;

// The factories take member pointers, so each event is built against the world passed in when the
// case runs.
MakeEvent press(BaseNode* ActionWorld::*control)
{
    return [control](ActionWorld& w) -> CEvent* { return new CControlPressedEvent(w.*control); };
}
MakeEvent pressBuilding(GBuildingNode* ActionWorld::*building)
{
    return [building](ActionWorld& w) -> CEvent* { return new CControlPressedEvent(w.*building); };
}
MakeEvent pressSlot(FakeWindowSlot* ActionWorld::*slot)
{
    return [slot](ActionWorld& w) -> CEvent* { return new CControlPressedEvent(w.*slot); };
}
// With onList false the press comes from the plain node named BuildList rather than from the list
// itself.
MakeEvent listPress(s32 index, bool onList = true)
{
    return [index, onList](ActionWorld& w) -> CEvent* {
        return new CListItemPressedEvent(onList ? static_cast<BaseNode*>(w.buildList) : w.notAList, index, NameId());
    };
}
MakeEvent hover(s32 index)
{
    return [index](ActionWorld& w) -> CEvent* { return new CListItemHoverEvent(w.buildList, index); };
}
template <class E> MakeEvent ofBuilding(GBuildingNode* ActionWorld::*building)
{
    return [building](ActionWorld& w) -> CEvent* { return new E(w.*building); };
}
MakeEvent built(GBuildingNode* ActionWorld::*building)
{
    return [building](ActionWorld& w) -> CEvent* { return new GBuildingBuiltEvent(w.*building, nullptr); };
}
MakeEvent locationBuilt(GBuildingNode* ActionWorld::*building)
{
    return [building](ActionWorld& w) -> CEvent* {
        return new GOnRoadLocationBuiltEvent(w.*building, nullptr, Map<NameId, s32>());
    };
}
template <class E> MakeEvent worker(GBuildingNode* ActionWorld::*building)
{
    return [building](ActionWorld& w) -> CEvent* { return new E(w.*building, nullptr); };
}
MakeEvent produced(GBuildingNode* ActionWorld::*building)
{
    return [building](ActionWorld& w) -> CEvent* { return new GResourcesEarnedEvent(w.*building, Map<NameId, s32>()); };
}
MakeEvent slotFilled(FakeWindowSlot* ActionWorld::*slot)
{
    // A null member pointer yields a fill event with no slot, which the filledSlot hook passes on
    // as null.
    return [slot](ActionWorld& w) -> CEvent* { return new FakeSlotFilledEvent(slot ? w.*slot : nullptr); };
}
MakeEvent groupCompleted(const char* name)
{
    return [name](ActionWorld&) -> CEvent* {
        auto* event = new GGroupCompletedEvent();
        event->groupName = NameId(name);
        return event;
    };
}
// Builds a road resource drop at the given building naming the given resource, as matched by
// RandomResourceAppear.
MakeEvent dropped(GBuildingNode* ActionWorld::*building, const char* resource)
{
    return [building, resource](ActionWorld& w) -> CEvent* { return new GRoadResourceDroppedEvent(w.*building, NameId(resource)); };
}
} // namespace

TEST(TutorialActionsTest, EachKindCompletesOnItsEventsAndSwallowsWhatItDoesNotWaitFor)
{
    using W = ActionWorld;
    struct Case
    {
        const char* attributes;
        std::vector<MakeEvent> events;
        // A '1' means the action's onEvent returned true, holding the event back from the rest of
        // the game.
        std::string swallowed; // one '1' or '0' per event
        bool done;
    };
    // Press-waiting kinds hold back presses that do not match but let matching ones through. Any
    // press completes MouseClick. ControlPress with no Controls can never complete.
    // WindowSlotPress lets a press on its slot through but completes only on that slot's fill.
    // Event kinds such as worker, resource, building and group events never hold an event back.
    // With WaitBuilt, presses are held only until the building stands.
    const Case cases[] = {
        {"Type='MouseClick'", {listPress(0)}, "1", true},
        {"Type='MouseClick'", {press(&W::hintWindow)}, "1", true},
        {"Type='BuildingPress' Buildings='Cottage1'", {pressBuilding(&W::farm), press(&W::other), listPress(0)}, "111", false},
        {"Type='BuildingPress' Buildings='Cottage1'", {pressBuilding(&W::cottage)}, "0", true},
        {"Type='BuildingPress' Places='P2'", {pressBuilding(&W::cottage), pressBuilding(&W::farm)}, "10", true},
        {"Type='BuildingPress'", {pressBuilding(&W::farm)}, "0", true},
        {"Type='ControlPress' Controls='ApartmentButton'", {press(&W::other), listPress(0), listPress(0, false)}, "110", false},
        {"Type='ControlPress' Controls='ApartmentButton'", {press(&W::apartmentButton)}, "0", true},
        {"Type='ControlPress'", {press(&W::apartmentButton), press(&W::other)}, "11", false},
        {"Type='WindowSlotPress' Controls='P1'", {slotFilled(&W::farmSlot), slotFilled(nullptr), press(&W::other)}, "101", false},
        {"Type='WindowSlotPress' Controls='P1'", {pressSlot(&W::cottageSlot), pressSlot(&W::farmSlot), slotFilled(&W::cottageSlot)}, "010", true},
        {"Type='WindowSlotPress' Controls='Other'", {press(&W::other)}, "0", false},
        {"Type='WindowSlotPress' Controls='P1' WaitAction='false'", {press(&W::other), pressSlot(&W::farmSlot)}, "00", false},
        {"Type='ListItemPress' List='BuildList' Indices='0;2'", {listPress(1), press(&W::other), hover(2)}, "110", false},
        {"Type='ListItemPress' List='BuildList' Indices='0;2'", {listPress(2)}, "0", true},
        {"Type='ListItemPress' List='BuildList'", {listPress(0)}, "1", false},
        {"Type='ListItemHovered' List='BuildList' Indices='1'", {press(&W::other), listPress(1), hover(0)}, "000", false},
        {"Type='ListItemHovered' List='BuildList' Indices='1'", {hover(1)}, "0", true},
        {"Type='ResourcesProduced' Buildings='Cottage1'", {produced(&W::farm), press(&W::other)}, "00", false},
        {"Type='ResourcesProduced' Buildings='Cottage1'", {produced(&W::cottage)}, "0", true},
        {"Type='WorkerArrived' Places='P2'", {worker<GWorkerLeftEvent>(&W::farm), worker<GWorkerEnteredEvent>(&W::farm)}, "00", true},
        {"Type='WorkerLeaved'", {worker<GWorkerEnteredEvent>(&W::cottage)}, "0", false},
        {"Type='WorkerLeaved'", {worker<GWorkerLeftEvent>(&W::cottage)}, "0", true},
        {"Type='BuildingCompleted' Buildings='Farm1'", {built(&W::cottage), press(&W::other)}, "00", false},
        {"Type='BuildingCompleted' Buildings='Farm1'", {built(&W::farm)}, "0", true},
        {"Type='BuildingCompleted' Places='P1'", {locationBuilt(&W::cottage)}, "0", true},
        {"Type='BuildingCompleted' Places='P1'", {ofBuilding<GBuildingRepairedEvent>(&W::cottage)}, "0", true},
        {"Type='BuildingCompleted' Places='P1'", {ofBuilding<GFireExtinguishedEvent>(&W::cottage)}, "0", true},
        // Presses are held back until the building stands.
        {"Type='BuildingCompleted' Places='P1' WaitBuilt='true'", {press(&W::other), built(&W::cottage), press(&W::other)}, "100", true},
        {"Type='BuildingCompletedOrExist' Places='P1'", {ofBuilding<GBuildingRepairedEvent>(&W::cottage), press(&W::other)}, "00", false},
        {"Type='BuildingCompletedOrExist' Places='P1'", {built(&W::cottage)}, "0", true},
        {"Type='ObjectivesGroupCompleted' Name='G1'", {groupCompleted("G2"), press(&W::other)}, "00", false},
        {"Type='ObjectivesGroupCompleted' Name='G1'", {groupCompleted("G1")}, "0", true},
        {"Type='RandomResourceAppear' Buildings='Farm1' Resources='Gold'", {dropped(&W::cottage, "Gold"), dropped(&W::farm, "Stone")}, "00", false},
        {"Type='RandomResourceAppear' Buildings='Farm1' Resources='Gold'", {dropped(&W::farm, "Gold")}, "0", true},
        {"Type='RandomResourceAppear'", {dropped(&W::cottage, "Stone")}, "0", true},
        {"Type='Timed' Time='100'", {press(&W::other), listPress(0)}, "00", false},
        {"Type='GeneratePauseRequest' Value='true'", {press(&W::other)}, "0", false},
    };
    // One world serves every row; each event is created fresh and released after the action has
    // seen it.
    ActionWorld world;
    for (const Case& c : cases)
    {
        RefPtr<GTutorialAction> action = readAction(c.attributes);
        ASSERT_TRUE(action) << c.attributes;
        std::string swallowed;
        for (const MakeEvent& make : c.events)
        {
            RefPtr<CEvent> event(make(world));
            // The return value of onEvent is recorded for each event in order, so the string's
            // order matches the event list.
            swallowed += action->onEvent(event.get()) ? '1' : '0';
        }
        EXPECT_EQ(swallowed, c.swallowed) << c.attributes;
        EXPECT_EQ(action->isDone(), c.done) << c.attributes;
    }
}

TEST(TutorialActionsTest, MouseClickTakesTwoPressesWithinTheSkipDelayOnTheApplicationsClock)
{
    GameStage stage;
    ActionWorld world;
    // Each spacing gets a fresh action, so the two runs do not share a pending first press.
    for (const u32 apart : {999u, 1000u})
    {
        RefPtr<GTutorialAction> action = readAction("Type='MouseClick'");
        // Well past the delay since the clock's start, so that the first press cannot complete it.
        stage.clock.now += 5000;
        // The timer reads the stage's fake clock only when it is sampled, so each clock move is
        // followed by a sample.
        stage.application->getTimer()->sampleRealTime();
        RefPtr<CEvent> first(new CControlPressedEvent(world.other));
        // The first press is held back but only arms the double click.
        EXPECT_TRUE(action->onEvent(first.get()));
        EXPECT_FALSE(action->isDone());
        stage.clock.now += apart;
        stage.application->getTimer()->sampleRealTime();
        RefPtr<CEvent> second(new CControlPressedEvent(world.other));
        EXPECT_TRUE(action->onEvent(second.get()));
        // Presses 999 ms apart complete the action; 1000 ms apart is already too late, so the
        // limit is exclusive.
        EXPECT_EQ(action->isDone(), apart < 1000) << apart;
    }
}
