// The request kinds, their factory and the list reader.
#include "game/shell/RequestList.h"

#include "engine/core/EventListener.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/io/XMLReader.h"
#include "engine/property/PropertyData.h"
#include "game/shell/ConfigReading.h"
#include "game/shell/GameNames.h"
#include "game/shell/RequestEvents.h"

#include <algorithm>
#include <cmath>

namespace
{
// Any problem found while reading the range is reported against kLevelDocument, the same document
// RequestTargets::read logs its wait-time repair to.
IntPair readRange(const IXMLReader& reader, const char16_t* attribute)
{
    return readValueRangeAttribute(reader, StringW(attribute), kLevelDocument);
}

// Every targeted event takes the building and place lists the same way, so each make function
// calls this first and then adds its own fields.
void copyTargets(const RequestTargets& targets, GRequestEvent& event)
{
    event.buildingTypes = targets.buildingTypes;
    event.placeNames = targets.placeNames;
}

// Shared by the one-time and regular resources kinds. The new event carries its one reference to
// deliver, which hands it on and then drops it.
CEvent* makeResourcesEvent(const RequestTargets& targets)
{
    GResourcesRequestEvent* event = new GResourcesRequestEvent();
    copyTargets(targets, *event);
    event->templateName = targets.templateName;
    event->resourceRanges = targets.resourceRanges;
    event->waitTimeMin = targets.waitTimeMin;
    event->waitTimeMax = targets.waitTimeMax;
    return event;
}

// One-time broken and fire events force the problem on any kind of building; a short wait
// (below half a second) makes them silent.
template <typename Event> CEvent* makeForcedEvent(const RequestTargets& targets, const IntPair& timeRange)
{
    // Only the lower bound of the range decides silence. A TimeRange of 200..5000 that draws 4000
    // still makes a silent event, because 200 < 500.
    Event* event = new Event();
    copyTargets(targets, *event);
    event->force = true;
    event->silent = timeRange.first < 500;
    return event;
}
} // namespace

// The two lists are read for every targeted kind; the resources fields only when resources is
// true. For example, a WaitTimeRange of "-2,1" becomes 0..1, and "5,3" becomes 3..5; both are
// logged once as mended.
void RequestTargets::read(const IXMLReader& reader, bool resources)
{
    buildingTypes = readNameListAttribute(reader, StringW(u"BuildingTypes"));
    placeNames = readNameListAttribute(reader, StringW(u"PlaceNames"));
    if (!resources)
        return;
    templateName = readNameAttribute(reader, StringW(u"Template"));
    resourceRanges[GameNames::Materials] = readRange(reader, u"MaterialsRange");
    resourceRanges[GameNames::Gold] = readRange(reader, u"GoldRange");
    resourceRanges[GameNames::Money] = readRange(reader, u"MoneyRange");
    const Vector2 wait = parseVector2dW(reader.getAttributeValue(StringW(u"WaitTimeRange")).c_str());
    waitTimeMin = std::isfinite(wait.x) ? std::max(wait.x, 0.0f) : 0.0f;
    waitTimeMax = std::isfinite(wait.y) ? std::max(wait.y, 0.0f) : 0.0f;
    // Computed from the clamped values against the raw reading. A NaN or infinite part was
    // replaced by 0, which never equals the raw value, so it also counts as mended.
    const bool mended = waitTimeMin != wait.x || waitTimeMax != wait.y || waitTimeMin > waitTimeMax;
    if (waitTimeMin > waitTimeMax)
        std::swap(waitTimeMin, waitTimeMax);
    if (mended)
        logConfigProblem(kLevelDocument, reader.getNodeName(),
                         "WaitTimeRange below 0, not finite or reversed, mended");
}

// The target is cleared as well, so an update that still arrives finds no target and delivers
// nothing (a one-time request then ends).
void GRequest::stop()
{
    target = nullptr;
    setScheduler(nullptr);
}

// Callers check target before calling. drop releases the reference the event was created with.
void GRequest::deliver(CEvent* event)
{
    target->deliverEvent(DELIVER_HANDLE_THEN_UP, event);
    event->drop();
}

// Without a shared generator the draw falls back to the lower bound: (1000, 5000) gives 1000.
s32 GRequest::draw(const IntPair& range)
{
    CRandom* random = getSharedRandom();
    return random ? random->nextIntInRange(range.first, range.second) : range.first;
}

// Returning true keeps the request scheduled. A suspended request stays but does not count down.
// With timeLeft 700 and 500 ms ticks, the first tick leaves 200 and the second reaches -300, so
// the event is posted and false ends the request.
bool GOneTimeRequest::update(s32 ms)
{
    if (suspended)
        return true;
    timeLeft -= ms;
    if (timeLeft > 0)
        return true;
    if (!target)
        return false;
    deliver(makeEvent());
    return false;
}

// Each start draws a new wait. The target is set before the request joins the scheduler, so the
// first tick already sees it.
void GOneTimeRequest::start(CEventListener* newTarget, IScheduler* scheduler)
{
    timeLeft = draw(timeRange);
    target = newTarget;
    setScheduler(scheduler);
}

void GOneTimeRequest::read(IXMLReader& reader)
{
    timeRange = readRange(reader, u"TimeRange");
}

// A skip longer than the remaining wait suspends the request and takes it out of its scheduler
// instead of firing it. With timeLeft 3000, a skip of 5000 suspends it and a skip of 2000 leaves
// 1000. An exact 3000 leaves 0, which fires on the next tick.
void GOneTimeRequest::skipTime(s32 ms)
{
    if (timeLeft < ms)
    {
        suspended = true;
        setScheduler(nullptr);
    }
    else
        timeLeft -= ms;
}

// Setting end to 1 rather than leaving it at or below 0 keeps a finished request from reading as
// "no end". With end 400 and a 500 ms tick, end goes to -100, becomes 1, and false ends the
// request before any event.
bool GRegularRequest::update(s32 ms)
{
    if (suspended)
        return true;
    if (end > 0)
    {
        // 0 means "no end": a count that lands on it is over as well.
        end -= ms;
        if (end <= 0)
        {
            end = 1;
            return false;
        }
    }
    next -= ms;
    // An exact zero waits one more tick: with next at 1000, two 500 ms ticks leave 0 and the third
    // tick (-500) posts the event.
    if (next >= 0)
        return true;
    if (target)
        deliver(makeEvent());
    // A new period is drawn after every firing, even when no target received an event.
    next = draw(periodRange);
    return true;
}

// A (0, 0) first-time range counts as not given, so the first wait is drawn from the period. A (0,
// 0) last-time range leaves end untouched.
void GRegularRequest::start(CEventListener* newTarget, IScheduler* scheduler)
{
    const bool firstGiven = firstTimeRange.first != 0 || firstTimeRange.second != 0;
    next = draw(firstGiven ? firstTimeRange : periodRange);
    if (lastTimeRange.first != 0 || lastTimeRange.second != 0)
        end = draw(lastTimeRange);
    target = newTarget;
    setScheduler(scheduler);
}

void GRegularRequest::read(IXMLReader& reader)
{
    firstTimeRange = readRange(reader, u"FirstTimeRange");
    lastTimeRange = readRange(reader, u"LastTimeRange");
    periodRange = readRange(reader, u"PeriodRange");
}

// When the end would pass during the skip, the request is suspended and unscheduled. Otherwise, if
// a first-time upper bound was read and the skip passes the next event, a fresh period replaces
// it. In all remaining cases the skip is subtracted from next.
void GRegularRequest::skipTime(s32 ms)
{
    if (end > 0 && end < ms)
    {
        suspended = true;
        setScheduler(nullptr);
    }
    else if (firstTimeRange.second > 0 && next < ms)
        next = draw(periodRange);
    else
        next -= ms;
}

CEvent* GOneTimeBrokenBuildingRequest::makeEvent() const
{
    return makeForcedEvent<GBrokenBuildingRequestEvent>(targets, timeRange);
}

CEvent* GOneTimeFireBuildingRequest::makeEvent() const
{
    return makeForcedEvent<GFireBuildingRequestEvent>(targets, timeRange);
}

// The regular kind sets no force or silent flag; the event carries only the targets.
CEvent* GRegularBrokenBuildingRequest::makeEvent() const
{
    GBrokenBuildingRequestEvent* event = new GBrokenBuildingRequestEvent();
    copyTargets(targets, *event);
    return event;
}

CEvent* GOneTimeResourcesRequest::makeEvent() const
{
    return makeResourcesEvent(targets);
}

CEvent* GRegularResourcesRequest::makeEvent() const
{
    return makeResourcesEvent(targets);
}

// The base ranges are read first, then the weather duration. This kind has no RequestTargets.
void GRegularWeatherEffectRequest::read(IXMLReader& reader)
{
    GRegularRequest::read(reader);
    durationRange = readRange(reader, u"DurationTimeRange");
}

// Both bounds of the duration range go to the event unchanged; no draw is made here.
CEvent* GRegularWeatherEffectRequest::makeEvent() const
{
    return new GWeatherEffectEvent(durationRange.first, durationRange.second);
}

// Names match exactly. Any other type gives null, which GRequestList::read skips.
GRequest* createRequest(const StringW& type)
{
    if (type == u"OneTimeBrokenBuildingRequest")
        return new GOneTimeBrokenBuildingRequest();
    if (type == u"OneTimeFireBuildingRequest")
        return new GOneTimeFireBuildingRequest();
    if (type == u"RegularBrokenBuildingRequest")
        return new GRegularBrokenBuildingRequest();
    if (type == u"OneTimeResourcesRequest")
        return new GOneTimeResourcesRequest();
    if (type == u"RegularResourcesRequest")
        return new GRegularResourcesRequest();
    if (type == u"RegularWeatherEffectRequest")
        return new GRegularWeatherEffectRequest();
    return nullptr;
}

GRequestList::~GRequestList()
{
    clear();
}

// Each request leaves its scheduler before its reference is dropped, then the list is emptied.
void GRequestList::clear()
{
    for (GRequest* request : requests)
    {
        request->setScheduler(nullptr);
        request->drop();
    }
    requests.clear();
}

// The old requests are always released first, so an empty element leaves an empty list. If the
// input ends before the closing tag, the requests read so far are kept.
void GRequestList::read(IXMLReader& reader)
{
    clear();
    if (reader.getNodeType() == XmlNodeType::Element && reader.isEmptyElement())
        return;
    while (reader.read())
    {
        if (isElementEnd(reader, u"RandomEvents"))
            return;
        if (!isElementStart(reader, u"Event"))
            continue;
        GRequest* request = createRequest(reader.getAttributeValue(StringW(u"Type")));
        if (!request)
            continue;
        // The reader still stands on the "Event" start tag, so the request reads its attributes
        // from it.
        request->read(reader);
        requests.append(request);
    }
}
