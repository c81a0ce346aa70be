// The tutorial actions as each Type reads them, and the requests the four posting kinds (and the
// building-exists query) send to the step's target.
#include "game/objectives/TutorialActions.h"
#include "game/objectives/TutorialScript.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/shell/RequestEvents.h"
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
    RefPtr<GTutorialHintList> list(new GTutorialHintList());
    list->readXML(*readerOver("<Tutorial><Hint><Actions><Action " + attributes + "/></Actions></Hint></Tutorial>"));
    GTutorialHint* hint = list->getHint(0);
    if (!hint || hint->actions.getSize() != 1)
        return nullptr;
    return hint->actions[0];
}

std::vector<NameId> names(std::initializer_list<const char*> texts)
{
    std::vector<NameId> out;
    for (const char* text : texts)
        out.push_back(NameId(text));
    return out;
}

std::vector<NameId> list(const Array<NameId>& values)
{
    return std::vector<NameId>(values.begin(), values.end());
}

// Records what the actions post; answers building queries with answer.
class RecordingTarget : public CEventListener
{
public:
    bool onEvent(CEvent* event) override
    {
        std::string line = std::to_string(event->getTypeId());
        if (auto* pause = dynamic_cast<GPauseRequestEvent*>(event))
            line += pause->value ? " pause" : " resume";
        if (auto* modifier = dynamic_cast<GLevelModifierEvent*>(event))
            line += " " + std::to_string(modifier->value) + " " + std::to_string(modifier->type.getId());
        if (auto* request = dynamic_cast<GRequestEvent*>(event))
            requestLists = {list(request->buildingTypes), list(request->placeNames)};
        if (auto* query = dynamic_cast<GBuildingExistsQueryEvent*>(event))
        {
            requestLists = {list(query->buildings), list(query->places)};
            query->answer = answer;
        }
        events.push_back(line);
        return handles;
    }
    bool forwardEventUp(s32 mode, CEvent* event) override
    {
        events.push_back("up " + std::to_string(mode) + " " + std::to_string(event->getTypeId()));
        return false;
    }

    std::vector<std::string> events;
    std::vector<std::vector<NameId>> requestLists;
    bool handles = true;
    bool answer = false;
};
} // namespace

TEST(TutorialActionsTest, EachTypeMakesItsKindAndReadsItsAttributes)
{
    struct Case
    {
        const char* attributes;
        s32 kind;
        std::function<void(GTutorialAction&)> check;
    };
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
    struct Case
    {
        const char* value; // null: no attribute
        std::vector<std::string> atStart;
        std::vector<std::string> atFinish;
    };
    const Case cases[] = {
        {nullptr, {"4142 pause"}, {"4142 resume"}},
        {"", {"4142 pause"}, {"4142 resume"}},
        {"true", {"4142 pause"}, {}},
        {"no", {"4142 resume"}, {}},
    };
    for (const Case& c : cases)
    {
        const std::string value = c.value ? std::string(" Value='") + c.value + "'" : "";
        RefPtr<GTutorialAction> action = readAction("Type='GeneratePauseRequest'" + value);
        RefPtr<RecordingTarget> target(new RecordingTarget());
        action->start(target.get());
        EXPECT_EQ(target->events, c.atStart) << value;
        target->events.clear();
        action->update(30);
        EXPECT_FALSE(action->isDone());
        action->finish();
        EXPECT_EQ(target->events, c.atFinish) << value;
    }
    // Without a target nothing is sent.
    RefPtr<GTutorialAction> alone = readAction("Type='GeneratePauseRequest'");
    alone->start(nullptr);
    alone->finish();
}

TEST(TutorialActionsTest, RequestsGoToTheTargetOrUpItsAncestors)
{
    RefPtr<RecordingTarget> target(new RecordingTarget());
    target->handles = false;

    RefPtr<GTutorialAction> fire = readAction("Type='GenerateFireBuildingRequest' BuildingTypes='Farm' PlaceNames='P2;P3'");
    fire->update(30); // not started: no target yet
    EXPECT_TRUE(target->events.empty());
    fire->start(target.get());
    EXPECT_TRUE(fire->isDone());
    fire->update(30);
    EXPECT_EQ(target->events, (std::vector<std::string>{"4147", "up 3 4147"}));
    EXPECT_EQ(target->requestLists, (std::vector<std::vector<NameId>>{names({"Farm"}), names({"P2", "P3"})}));

    target->events.clear();
    RefPtr<GTutorialAction> broken = readAction("Type='GenerateBrokenBuildingRequest'");
    broken->start(target.get());
    broken->update(30);
    EXPECT_EQ(target->events, (std::vector<std::string>{"4140", "up 3 4140"}));

    target->events.clear();
    target->handles = true;
    RefPtr<GTutorialAction> modifier = readAction("Type='LevelModifierRequest' Value='2.5' Modifier='Speed'");
    modifier->start(target.get());
    modifier->update(30);
    EXPECT_TRUE(target->events.empty());
    modifier->finish();
    EXPECT_EQ(target->events,
              (std::vector<std::string>{"4143 " + std::to_string(2.5f) + " " + std::to_string(NameId("Speed").getId())}));
}

TEST(TutorialActionsTest, BuildingCompletedOrExistAsksOnEveryUpdateUntilABuildingStands)
{
    RefPtr<RecordingTarget> target(new RecordingTarget());
    target->handles = false;
    RefPtr<GTutorialAction> action = readAction("Type='BuildingCompletedOrExist' Buildings='Cottage' Places='P1'");
    action->update(30);
    EXPECT_TRUE(target->events.empty());
    action->start(target.get());
    action->update(30);
    EXPECT_FALSE(action->isDone());
    target->answer = true;
    action->update(30);
    EXPECT_TRUE(action->isDone());
    // Asked twice, never handed up.
    EXPECT_EQ(target->events, (std::vector<std::string>{"4144", "4144"}));
    EXPECT_EQ(target->requestLists, (std::vector<std::vector<NameId>>{names({"Cottage"}), names({"P1"})}));
}

TEST(TutorialActionsTest, TimedCountsDownAndKindsOneFourAndFiveWaitForAPress)
{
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
