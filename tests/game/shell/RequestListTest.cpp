// Timed requests on a stepped scheduler with recording targets.
#include "tests/game/support/GameHarness.h"

#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "game/shell/GameNames.h"
#include "game/shell/RequestEvents.h"
#include "game/shell/RequestList.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The list of one "RandomEvents" element holding the given events.
RefPtr<GRequestList> readRequests(const std::string& events)
{
    RefPtr<GRequestList> list(new GRequestList());
    RefPtr<IXMLReader> reader = readerOver("<RandomEvents>" + events + "</RandomEvents>");
    // The first read moves the reader onto the opening RandomEvents element, which is where
    // GRequestList::read starts taking the Event children that follow.
    reader->read();
    list->read(*reader);
    return list;
}

// Wraps the attributes in a single Event element and expects exactly one request from it. When the
// type is not recognised it returns an empty reference after the expectation has recorded the
// failure.
RefPtr<GRequest> readRequest(const std::string& attributes)
{
    RefPtr<GRequestList> list = readRequests("<Event " + attributes + "/>");
    EXPECT_EQ(list->getSize(), 1u) << attributes;
    // The list is local and goes away on return, so the request is wrapped with shared to keep the
    // returned reference holding it.
    return list->getSize() ? RefPtr<GRequest>::shared(list->get(0)) : RefPtr<GRequest>();
}
} // namespace

TEST(RequestListTest, KindsByTypeName)
{
    RefPtr<GRequestList> list = readRequests(
        "<Event Type=\"OneTimeBrokenBuildingRequest\"/><Event Type=\"OneTimeFireBuildingRequest\"/>"
        "<Event Type=\"RegularBrokenBuildingRequest\"/><Event Type=\"OneTimeResourcesRequest\"/>"
        "<Event Type=\"Bogus\"/><Event/><Other Type=\"RegularResourcesRequest\"/>"
        "<Event Type=\"RegularResourcesRequest\"/><Event Type=\"RegularWeatherEffectRequest\"/>");
    // Of the nine elements, three make nothing: "Bogus", the Event without a Type and the element
    // named Other. The six recognised ones keep their document order.
    ASSERT_EQ(list->getSize(), 6u);
    EXPECT_NE(dynamic_cast<GOneTimeBrokenBuildingRequest*>(list->get(0)), nullptr);
    EXPECT_NE(dynamic_cast<GOneTimeFireBuildingRequest*>(list->get(1)), nullptr);
    EXPECT_NE(dynamic_cast<GRegularBrokenBuildingRequest*>(list->get(2)), nullptr);
    EXPECT_NE(dynamic_cast<GOneTimeResourcesRequest*>(list->get(3)), nullptr);
    EXPECT_NE(dynamic_cast<GRegularResourcesRequest*>(list->get(4)), nullptr);
    EXPECT_NE(dynamic_cast<GRegularWeatherEffectRequest*>(list->get(5)), nullptr);
    // With no attribute beyond Type, the interval is 500. That is the same step the timing tests
    // below round their waits up to.
    EXPECT_EQ(list->get(0)->getInterval(), 500u);

    EXPECT_EQ(readRequests("<Event Type=\"Bogus\"/>")->getSize(), 0u);
    // An empty-form list holds nothing and leaves the events after it alone.
    RefPtr<GRequestList> empty(new GRequestList());
    RefPtr<IXMLReader> reader = readerOver("<Level><RandomEvents/><Event Type=\"OneTimeFireBuildingRequest\"/></Level>");
    // The first read lands on Level and the second on the self-closing RandomEvents. The list must
    // stop there rather than take the Event that follows it as a sibling.
    reader->read();
    reader->read();
    empty->read(*reader);
    EXPECT_EQ(empty->getSize(), 0u);
}

// Each event is a kind of its own id, of 4096 and of 0. Only the three request events are also a
// kind of 4139 and cast to GRequestEvent; the weather event is neither.
TEST(RequestEventsTest, IdsAndKindChains)
{
    RefPtr<CEvent> broken(new GBrokenBuildingRequestEvent());
    RefPtr<CEvent> fire(new GFireBuildingRequestEvent());
    RefPtr<CEvent> resources(new GResourcesRequestEvent());
    RefPtr<CEvent> weather(new GWeatherEffectEvent(1, 2));
    const struct
    {
        CEvent* event;
        s32 id;
        bool family;
    } cases[] = {{broken.get(), 4140, true}, {fire.get(), 4147, true}, {resources.get(), 4141, true}, {weather.get(), 4145, false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.event->getTypeId(), c.id);
        EXPECT_TRUE(c.event->isKindOf(c.id) && c.event->isKindOf(4096) && c.event->isKindOf(0));
        EXPECT_EQ(c.event->isKindOf(4139), c.family) << c.id;
        EXPECT_EQ(eventCast<GRequestEvent>(c.event) != nullptr, c.family) << c.id;
        EXPECT_EQ(c.event->getCategoryMask(), u32(EVENT_CATEGORY_GAME));
    }
    // Members of the request family do not match each other's ids, and a cast to a sibling type
    // gives null.
    EXPECT_FALSE(broken->isKindOf(4147));
    EXPECT_FALSE(fire->isKindOf(4140));
    EXPECT_EQ(eventCast<GResourcesRequestEvent>(broken.get()), nullptr);
}

// One-time broken and fire requests force the problem; a wait that may be under half a second
// is silent.
TEST(RequestTest, OneTimeFlagsFollowTheTimeRange)
{
    const struct
    {
        const char* attributes;
        s32 id;
        bool silent;
    } cases[] = {{"Type=\"OneTimeBrokenBuildingRequest\" TimeRange=\"0;400\"", 4140, true},
                 {"Type=\"OneTimeBrokenBuildingRequest\" TimeRange=\"500;900\"", 4140, false},
                 {"Type=\"OneTimeFireBuildingRequest\" TimeRange=\"300\" BuildingTypes=\"Inn;Mill\"", 4147, true}};
    for (const auto& c : cases)
    {
        // A fresh scheduler and target for each case, so events from one case cannot be counted in
        // the next.
        CScheduler scheduler;
        GameEventRecorder target;
        RefPtr<GRequest> request = readRequest(c.attributes);
        request->start(&target, &scheduler);
        advance(scheduler, 1000);
        // By 1000 ms every case's wait is over. The range "0;400" and the single value "300" can
        // draw a wait under 500 and come out silent, while "500;900" cannot.
        ASSERT_EQ(target.events.size(), 1u) << c.attributes;
        EXPECT_EQ(target.events[0]->getTypeId(), c.id);
        const GRequestEvent* event = eventCast<GRequestEvent>(target.events[0].get());
        EXPECT_TRUE(event->force);
        EXPECT_EQ(event->silent, c.silent) << c.attributes;
        // Once it has fired, a one-time request is no longer registered with the scheduler.
        EXPECT_EQ(request->getScheduler(), nullptr);
    }
}

TEST(RequestTest, OneTimeFiresWhenItsWaitRunsOutAndNotWhileSuspended)
{
    CScheduler scheduler;
    GameEventRecorder target;
    RefPtr<GRequest> request = readRequest("Type=\"OneTimeResourcesRequest\" TimeRange=\"1000;3000\" Template=\"Chest\" "
                                           "GoldRange=\"5-10\" WaitTimeRange=\"1.5;0.5\" PlaceNames=\"North\"");
    // A default-constructed CRandom draws the same first number the request draws at start, so the
    // test knows the wait in advance.
    CRandom expected;
    const s32 wait = expected.nextIntInRange(1000, 3000);
    request->start(&target, &scheduler);
    auto* oneTime = dynamic_cast<GOneTimeRequest*>(request.get());
    EXPECT_EQ(oneTime->getTimeLeft(), wait);

    request->setSuspended(true);
    // Ten seconds pass while suspended without firing and without the time left going down.
    advance(scheduler, 10000);
    EXPECT_TRUE(target.events.empty());
    EXPECT_EQ(oneTime->getTimeLeft(), wait);
    request->setSuspended(false);

    // Rounding the wait up to a multiple of 500 gives the update that fires it. For a wait of 1234
    // that is 1500: 1490 ms pass silently and the next 10 complete the update.
    const u32 firing = (u32(wait) + 499) / 500 * 500;
    advance(scheduler, firing - 10);
    EXPECT_TRUE(target.events.empty());
    advance(scheduler, 10);
    ASSERT_EQ(target.events.size(), 1u);
    const GResourcesRequestEvent* event = target.last<GResourcesRequestEvent>();
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(event->force || event->silent);
    EXPECT_EQ(event->templateName, NameId("Chest"));
    // "5-10" is read as the gold range 5 to 10. Materials and Money are in the ranges as well,
    // though the element does not name them.
    EXPECT_EQ(event->resourceRanges.findValue(GameNames::Gold).first, 5);
    EXPECT_EQ(event->resourceRanges.findValue(GameNames::Gold).second, 10);
    EXPECT_TRUE(event->resourceRanges.contains(GameNames::Materials));
    EXPECT_TRUE(event->resourceRanges.contains(GameNames::Money));
    // The WaitTimeRange "1.5;0.5" is stored with its ends in order: min 0.5, max 1.5.
    EXPECT_FLOAT_EQ(event->waitTimeMin, 0.5f);
    EXPECT_FLOAT_EQ(event->waitTimeMax, 1.5f);
    ASSERT_EQ(event->placeNames.getSize(), 1u);
}

TEST(RequestTest, RegularWaitsAPeriodFirstAndEndsAfterItsRunningTime)
{
    CScheduler scheduler;
    GameEventRecorder target;
    RefPtr<GRequest> request = readRequest("Type=\"RegularBrokenBuildingRequest\" PeriodRange=\"2000\" LastTimeRange=\"60000\"");
    request->start(&target, &scheduler);
    auto* regular = dynamic_cast<GRegularRequest*>(request.get());
    EXPECT_EQ(regular->getTimeToNext(), 2000);
    EXPECT_EQ(regular->getTimeToEnd(), 60000);

    // A wait of exactly 0 is not over: the event comes at the update after it.
    advance(scheduler, 2000);
    EXPECT_TRUE(target.events.empty());
    advance(scheduler, 500);
    ASSERT_EQ(target.events.size(), 1u);
    const GRequestEvent* event = target.last<GRequestEvent>();
    EXPECT_FALSE(event->force || event->silent);

    // Suspended time does not count towards the end.
    request->setSuspended(true);
    advance(scheduler, 30000);
    request->setSuspended(false);
    EXPECT_EQ(target.events.size(), 1u);
    // Running time is now 2500 + 57490 = 59990 ms, 10 short of the 60000 end, so the request is
    // still registered.
    advance(scheduler, 57490);
    EXPECT_EQ(request->getScheduler(), &scheduler);
    // Fires come every 2500 ms of running time, because a 2000 ms wait ending exactly on 0 fires
    // one 500 ms update later. That gives 2500, 5000, … 57500: 23 fires within 59990 ms.
    const size_t fired = target.events.size();
    EXPECT_EQ(fired, 23u);
    // The end lands exactly on 0 at 60 s of running: over (0 would otherwise mean "no end").
    advance(scheduler, 10);
    EXPECT_EQ(request->getScheduler(), nullptr);
    // Once unregistered, it posts nothing however much time passes.
    advance(scheduler, 10000);
    EXPECT_EQ(target.events.size(), fired);
}

TEST(RequestTest, RegularFirstWaitIsDrawnFromItsRange)
{
    CScheduler scheduler;
    GameEventRecorder target;
    RefPtr<GRequest> request = readRequest("Type=\"RegularWeatherEffectRequest\" FirstTimeRange=\"1000;5000\" "
                                           "PeriodRange=\"9000;7000\" DurationTimeRange=\"3000;6000\"");
    CRandom expected;
    const s32 first = expected.nextIntInRange(1000, 5000);
    request->start(&target, &scheduler);
    auto* regular = dynamic_cast<GRegularRequest*>(request.get());
    EXPECT_EQ(regular->getTimeToNext(), first);
    // Without LastTimeRange the end stays at 0, which means the request has no end.
    EXPECT_EQ(regular->getTimeToEnd(), 0);
    // The PeriodRange "9000;7000" is stored with its ends in order.
    EXPECT_EQ(regular->getPeriodRange().first, 7000);
    EXPECT_EQ(regular->getPeriodRange().second, 9000);
    advance(scheduler, 6000);
    ASSERT_EQ(target.events.size(), 1u);
    const GWeatherEffectEvent* weather = target.last<GWeatherEffectEvent>();
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(weather->durationMin, 3000);
    EXPECT_EQ(weather->durationMax, 6000);
    // It fires at the first update that takes the wait below 0.
    const s32 fired = (first / 500 + 1) * 500;
    // The second draw is the period drawn at firing, and it has been counting down since. For a
    // first wait of 1234, it fires at 1500, so 4500 ms come off the period.
    EXPECT_EQ(regular->getTimeToNext(), expected.nextIntInRange(7000, 9000) - (6000 - fired));
}

TEST(RequestTest, EventsTheTargetLeavesGoUpToItsParent)
{
    CScheduler scheduler;
    GameEventRecorder parent;
    GameEventRecorder target;
    target.handles = false;
    target.parent = &parent;
    RefPtr<GRequest> request = readRequest("Type=\"OneTimeFireBuildingRequest\"");
    request->start(&target, &scheduler);
    advance(scheduler, 500);
    // The target does not handle the event, so it is offered to the target and then passed on to
    // its parent.
    EXPECT_EQ(target.typeIds(), std::vector<s32>{4147});
    EXPECT_EQ(parent.typeIds(), std::vector<s32>{4147});
}

TEST(RequestTest, StoppedRequestPostsNothing)
{
    CScheduler scheduler;
    GameEventRecorder target;
    RefPtr<GRequest> request = readRequest("Type=\"RegularBrokenBuildingRequest\" PeriodRange=\"1000\"");
    request->start(&target, &scheduler);
    request->stop();
    // Stopping drops both the target and the scheduler, so later updates cannot reach the request.
    EXPECT_EQ(request->getTarget(), nullptr);
    EXPECT_EQ(request->getScheduler(), nullptr);
    advance(scheduler, 5000);
    EXPECT_TRUE(target.events.empty());
    // A restart registers it again with fresh draws.
    request->start(&target, &scheduler);
    // The 1000 ms period ends exactly on 0 at 1000 and fires at the update after it, so one event
    // by 1500.
    advance(scheduler, 1500);
    EXPECT_EQ(target.events.size(), 1u);
}
