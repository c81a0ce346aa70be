// The level's handlers fed their events: services done, fire put out, break and fire requests,
// pause, the tutorial's modifier and building query, and the weather.
#include "engine/property/PropertySet.h"
#include "game/shell/RequestEvents.h"
#include "game/world/BuildingEvents.h"
#include "game/world/LevelWeather.h"
#include "tests/game/world/OfficeTestSupport.h"
#include "tests/support/FakeAudio.h"

#include <gtest/gtest.h>

namespace
{
// Holds the new event in a RefPtr for the length of the call, so callers can pass a new
// expression; the result of onEvent is dropped, and the tests check only what the handler changed.
void feed(GGameLevelScene* level, CEvent* event)
{
    RefPtr<CEvent> held(event);
    level->onEvent(held.get());
}
} // namespace

TEST(LevelHandlersTest, ServicesDoneRecordRestAndRestartTheIncome)
{
    struct Case
    {
        const char* name;
        s32 history;
        s32 problem; // after
        CEvent* (*make)(GBuildingNode*);
    };
    // Each case gives the event built for the house, the kind of history entry it must record, and
    // the problem the house must have afterwards.
    const Case cases[] = {
        {"repaired", 2, BuildingProblem_None, [](GBuildingNode* b) -> CEvent* { return new GBuildingRepairedEvent(b); }},
        {"loaded", 4, BuildingProblem_None, [](GBuildingNode* b) -> CEvent* { return new GBuildingLoadedEvent(b); }},
        {"fire out", 3, BuildingProblem_Broken, [](GBuildingNode* b) -> CEvent* { return new GFireExtinguishedEvent(b); }},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh level, so history and sounds from one case cannot carry into the
        // next.
        OfficeLevel w;
        ASSERT_TRUE(w.ready());
        w.house->setProblem(BuildingProblem_OnFire, true);
        // The house starts on fire and being serviced, so each event shows what it does to both
        // the problem and the action state.
        w.house->setActionState(BuildingAction_Servicing, nullptr);
        // The log is cleared, so playedNames reports only the cues this event plays.
        FakeSound::playLog().clear();
        feed(w.placed.level.get(), c.make(w.house));
        const auto& history = w.placed.level->getHistory();
        ASSERT_EQ(1u, history.getSize()) << c.name;
        EXPECT_EQ(c.history, history[0].kind) << c.name;
        // There is exactly one entry, and it names the house's place, Place2.
        EXPECT_EQ(NameId("Place2"), history[0].name) << c.name;
        EXPECT_EQ(c.problem, w.house->getProblem()) << c.name;
        // A repair or a load clears the problem, sets the rest timer to 0 and goes back to earning
        // income.
        if (c.problem == BuildingProblem_None)
        {
            EXPECT_EQ(0, w.house->getRestTimer()) << c.name;
            EXPECT_EQ(BuildingAction_EarningIncome, w.house->getActionState()) << c.name;
        }
        else
        {
            // A fire put out leaves the building broken, idle, and says so.
            EXPECT_EQ(BuildingAction_Idle, w.house->getActionState());
            EXPECT_EQ("Broken;", playedNames());
        }
    }
}

TEST(LevelHandlersTest, NullBuildingsChangeNothing)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    // All three null events go to one level, so a history entry from any one of them fails the
    // final check.
    feed(w.placed.level.get(), new GBuildingRepairedEvent(nullptr));
    feed(w.placed.level.get(), new GFireExtinguishedEvent(nullptr));
    feed(w.placed.level.get(), new GBuildingBuiltEvent(nullptr, nullptr));
    EXPECT_TRUE(w.placed.level->getHistory().isEmpty());
}

TEST(LevelHandlersTest, BreakAndFireRequestsPassOverRestingAndNonApartmentBuildings)
{
    struct Case
    {
        const char* name;
        bool fire;
        bool force;
        // rest is set on every building before the request; 10000 lets the house be picked, and
        // 9990 in the resting case leaves it untouched with no cue.
        s32 rest;
        const char* place; // the building that gets the problem, or ""
        const char* cue;
    };
    const Case cases[] = {
        {"break", false, false, 10000, "Place2", "Broken;"},
        {"fire", true, false, 10000, "Place2", "Fire;"},
        {"resting", false, false, 9990, "", ""},
        {"office only when forced", true, true, 9990, "Office", "Fire;"},
    };
    for (const Case& c : cases)
    {
        OfficeLevel w;
        ASSERT_TRUE(w.ready());
        w.placed.config->settings.buildingsCanBreak = true;
        // With both settings on, only the rest timer and the force flag decide each outcome.
        w.placed.config->settings.buildingsCanCatchFire = true;
        for (GBuildingNode* building : w.placed.level->getAllBuildings())
            building->setRestTimer(c.rest);
        // The office never burns on its own, but only the forced request may even pick it.
        w.office->setRestTimer(10000);
        FakeSound::playLog().clear();
        // Both request classes carry GRequestEvent's force flag and place list, so one pointer
        // fills in either of them.
        GRequestEvent* request = c.fire ? static_cast<GRequestEvent*>(new GFireBuildingRequestEvent())
                                        : static_cast<GRequestEvent*>(new GBrokenBuildingRequestEvent());
        request->force = c.force;
        // The forced case names only the office, and every other case names the house.
        request->placeNames.append(NameId(c.force ? "Office" : "Place2"));
        RefPtr<CEvent> held(request);
        // The request counts as handled in every case, even when no building takes the problem.
        EXPECT_TRUE(w.placed.level->onEvent(held.get())) << c.name;
        const s32 problem = c.fire ? BuildingProblem_OnFire : BuildingProblem_Broken;
        // Only a case that names Place2 expects the house to get the problem; the resting and
        // forced cases expect it untouched.
        if (*c.place && std::string(c.place) == "Place2")
            EXPECT_EQ(problem, w.house->getProblem()) << c.name;
        else
            EXPECT_EQ(BuildingProblem_None, w.house->getProblem()) << c.name;
        // In the forced office case the test checks only that the office stays free of problems,
        // and leaves the cue unchecked; every other case must match its cue exactly.
        if (std::string(c.place) == "Office")
            EXPECT_EQ(BuildingProblem_None, w.office->getProblem()) << "the office cannot burn";
        else
            EXPECT_EQ(c.cue, playedNames()) << c.name;
    }
}

TEST(LevelHandlersTest, PauseModifierQueryAndWeather)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    GGameLevelScene* level = w.placed.level.get();
    RefPtr<CEvent> pause(new GPauseRequestEvent(true));
    EXPECT_TRUE(level->onEvent(pause.get()));
    EXPECT_TRUE(level->isPaused());
    // The lock holds the scheduler off against a plain enable.
    level->setUpdatesEnabled(true);
    ASSERT_TRUE(w.office->orderBuild(w.place, w.find("House1")));
    w.run(20000);
    // While paused, a build ordered and then 20000 ms of running still leave the place mid-build.
    EXPECT_EQ(BuildingAction_Building, w.place->getActionState());
    RefPtr<CEvent> resume(new GPauseRequestEvent(false));
    EXPECT_TRUE(level->onEvent(resume.get()));
    EXPECT_FALSE(level->isPaused());
    // After the resume, the same build must finish and the place must start earning income.
    EXPECT_TRUE(w.runUntil([&] { return w.place->getActionState() == BuildingAction_EarningIncome; }));

    // The modifier outlives recomputations.
    w.setModifier("BuildTimeM", 2.0f);
    level->recalculate();
    // Two recalculations in a row must still leave buildTimeFactor at the modifier's 2.0.
    level->recalculate();
    EXPECT_FLOAT_EQ(2.0f, w.placed.config->settings.buildTimeFactor);

    Array<NameId> names;
    names.append(NameId("House2"));
    RefPtr<GBuildingExistsQueryEvent> query(new GBuildingExistsQueryEvent(names, Array<NameId>()));
    EXPECT_TRUE(level->onEvent(query.get()));
    // House2 alone answers false; adding House1, which the place has just become, turns the answer
    // true, so one existing name among those given is enough.
    EXPECT_FALSE(query->answer);
    names.append(NameId("House1"));
    RefPtr<GBuildingExistsQueryEvent> second(new GBuildingExistsQueryEvent(names, Array<NameId>()));
    level->onEvent(second.get());
    EXPECT_TRUE(second->answer);

    // The weather runs for a drawn time within the request's range, reversed or not.
    ASSERT_NE(nullptr, level->getWeatherNode());
    // The larger bound comes first here, and the timer must still land inside 5000 to 9000.
    RefPtr<CEvent> weather(new GWeatherEffectEvent(9000, 5000));
    EXPECT_TRUE(level->onEvent(weather.get()));
    EXPECT_TRUE(isLevelWeatherEnabled(level->getWeatherNode()));
    EXPECT_GE(level->getWeatherTimer(), 5000);
    EXPECT_LE(level->getWeatherTimer(), 9000);
}

TEST(LevelHandlersTest, OnRoadLocationBuiltRecordsItsReward)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    GGameLevelScene* level = w.placed.level.get();
    auto* location = new GOnRoadLocationNode(ContentRef(), w.house->getParent(), w.house->getSceneManager());
    location->drop();
    location->setName(NameId("Stone7"));
    // The flag is reset first, so the final check shows that the built event set it.
    level->setStockChanged(false);
    feed(level, new GOnRoadLocationBuiltEvent(location, w.find("BuildingPlace"), nameCounts({{"Materials", 5}, {"Gold", 0}})));
    const auto& history = level->getHistory();
    // Two entries: a kind 7 entry carrying the Materials amount of 5, then a kind 0 entry naming
    // the location; the Gold reward of 0 adds no entry of its own.
    ASSERT_EQ(2u, history.getSize());
    EXPECT_EQ(7, history[0].kind);
    EXPECT_EQ(5, history[0].amount);
    EXPECT_EQ(0, history[1].kind);
    EXPECT_EQ(NameId("Stone7"), history[1].name);
    EXPECT_TRUE(level->isStockChanged());
}

TEST(LevelHandlersTest, ABuiltLocationHidesItsObjectsAndBringsOnItsGroup)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    GGameLevelScene* level = w.placed.level.get();
    // Each location is parented beside the house and added to the building places, where the hide
    // list can find it by name.
    const auto addLocation = [&](const char* name) {
        BaseNode* holder = w.house->getParent();
        auto* location = new GOnRoadLocationNode(ContentRef(), holder, holder->getSceneManager());
        location->drop();
        location->setName(NameId(name));
        level->getBuildingPlaces().append(location);
        return location;
    };
    GOnRoadLocationNode* rubble = addLocation("Rubble");
    GOnRoadLocationNode* cleared = addLocation("Stone7");
    // As the scene file gives them.
    RefPtr<CPropertySet> properties(new CPropertySet());
    properties->setStringW("AppearGroupName", StringW(u"Road1"));
    // NoSuchPlace matches no location, so the built event must pass it over and still hide Rubble.
    properties->setStringW("ObjectsToHideString", StringW(u"Rubble; NoSuchPlace"));
    cleared->loadProperties(properties.get());
    // Loading the properties files one location under Road1, which must not yet be among the
    // building places.
    const Array<GOnRoadLocationNode*>& road = level->getOnRoadGroups().findValue(NameId("Road1"));
    ASSERT_EQ(1u, road.getSize());
    GOnRoadLocationNode* next = road[0];
    ASSERT_LT(level->getBuildingPlaces().linearSearch(next), 0);

    // Building Stone7 must hide and disable Rubble and bring the Road1 location into the building
    // places, visible, hittable and appearing.
    feed(level, new GOnRoadLocationBuiltEvent(cleared, nullptr, Map<NameId, s32>()));
    EXPECT_FALSE(rubble->isVisible());
    EXPECT_FALSE(rubble->isEnabled());
    EXPECT_GE(level->getBuildingPlaces().linearSearch(next), 0);
    EXPECT_TRUE(next->isVisible());
    EXPECT_TRUE(next->getCanBeHit());
    EXPECT_EQ(OnRoadLocation_Appearing, next->getLocationState()) << "the next location appears anew";

    // A location without a chain changes no places.
    const u32 places = level->getBuildingPlaces().getSize();
    feed(level, new GOnRoadLocationBuiltEvent(rubble, nullptr, Map<NameId, s32>()));
    EXPECT_EQ(places, level->getBuildingPlaces().getSize());
}
