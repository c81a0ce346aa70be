// Timed requests: scheduled objects that, once started, count down a random wait and then post a
// game event to their target (the level): break a building, set one on fire, drop resources on the
// road, start the weather effect. A level's "RandomEvents" element, and an objectives group's, hold
// a list of them.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/RefCounted.h"
#include "engine/core/ScheduledObject.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "game/shell/GameUtilities.h"

class CEvent;
class CEventListener;
class IScheduler;
class IXMLReader;

class GRequest : public CScheduledObject
{
public:
    static constexpr u32 kInterval = 500;

    GRequest() { setInterval(kInterval); }

    bool onTimer(u32 elapsedMs) override { return update(s32(elapsedMs)); }

    // Counts the wait down; posts the event when it runs out. False ends the request.
    virtual bool update(s32 ms) = 0;
    // New draws; the events go to target; moves to the scheduler.
    virtual void start(CEventListener* target, IScheduler* scheduler) = 0;
    // No target, out of its scheduler.
    virtual void stop();
    // The attributes of the "Event" element the reader stands on.
    virtual void read(IXMLReader& reader) = 0;
    virtual void skipTime(s32 ms) = 0;

    bool isSuspended() const { return suspended; }
    void setSuspended(bool value) { suspended = value; }
    CEventListener* getTarget() const { return target; }

protected:
    // To the target's own handler, else up from it (delivery mode 3); the event is released.
    void deliver(CEvent* event);
    // A draw from the shared generator in [range.first, range.second].
    static s32 draw(const IntPair& range);

    bool suspended = false;
    CEventListener* target = nullptr; // no reference: the target owns the requests' list
};

// Which buildings a request picks from and what it drops: the payload of the building and
// resources kinds.
struct RequestTargets
{
    void read(const IXMLReader& reader, bool resources);

    Array<NameId> buildingTypes;
    Array<NameId> placeNames;
    NameId templateName;
    Map<NameId, IntPair> resourceRanges;
    f32 waitTimeMin = 0.0f;
    f32 waitTimeMax = 0.0f;
};

// Fires once per start.
class GOneTimeRequest : public GRequest
{
public:
    bool update(s32 ms) override;
    void start(CEventListener* target, IScheduler* scheduler) override;
    void read(IXMLReader& reader) override;
    void skipTime(s32 ms) override;

    s32 getTimeLeft() const { return timeLeft; }
    const IntPair& getTimeRange() const { return timeRange; }

protected:
    // A new event with one reference.
    virtual CEvent* makeEvent() const = 0;

    s32 timeLeft = 0;
    IntPair timeRange;
};

// Fires every period until its end.
class GRegularRequest : public GRequest
{
public:
    bool update(s32 ms) override;
    void start(CEventListener* target, IScheduler* scheduler) override;
    void read(IXMLReader& reader) override;
    void skipTime(s32 ms) override;

    s32 getTimeToNext() const { return next; }
    s32 getTimeToEnd() const { return end; }
    const IntPair& getPeriodRange() const { return periodRange; }

protected:
    virtual CEvent* makeEvent() const = 0;

    s32 next = 0;
    s32 end = 0; // 0: no end
    IntPair firstTimeRange;
    IntPair lastTimeRange;
    IntPair periodRange;
};

// A request of either shape that picks a building (and, for the resources kinds, what to drop).
template <typename Shape, bool Resources> class GTargetedRequest : public Shape
{
public:
    void read(IXMLReader& reader) override
    {
        Shape::read(reader);
        targets.read(reader, Resources);
    }
    RequestTargets targets;
};

class GOneTimeBrokenBuildingRequest : public GTargetedRequest<GOneTimeRequest, false>
{
protected:
    CEvent* makeEvent() const override;
};

class GOneTimeFireBuildingRequest : public GTargetedRequest<GOneTimeRequest, false>
{
protected:
    CEvent* makeEvent() const override;
};

class GRegularBrokenBuildingRequest : public GTargetedRequest<GRegularRequest, false>
{
protected:
    CEvent* makeEvent() const override;
};

class GOneTimeResourcesRequest : public GTargetedRequest<GOneTimeRequest, true>
{
protected:
    CEvent* makeEvent() const override;
};

class GRegularResourcesRequest : public GTargetedRequest<GRegularRequest, true>
{
protected:
    CEvent* makeEvent() const override;
};

class GRegularWeatherEffectRequest : public GRegularRequest
{
public:
    void read(IXMLReader& reader) override;
    IntPair durationRange;

protected:
    CEvent* makeEvent() const override;
};

// A new, not started request of the named kind (one reference), or null.
GRequest* createRequest(const StringW& type);

class GRequestList : public virtual CRefCounted
{
public:
    GRequestList() = default;
    ~GRequestList() override;
    GRequestList(const GRequestList&) = delete;
    GRequestList& operator=(const GRequestList&) = delete;

    // Releases the requests, then, from the "RandomEvents" start tag the reader stands on, reads
    // every "Event" of a known "Type" up to the end tag. An element in the empty form holds none.
    void read(IXMLReader& reader);
    void clear();

    u32 getSize() const { return requests.getSize(); }
    GRequest* get(u32 index) const { return requests[index]; }
    const Array<GRequest*>& getRequests() const { return requests; }

private:
    Array<GRequest*> requests; // one reference each
};
