// Game events 4139-4141, 4145 and 4147: what timed requests (and the tutorial and a developer key)
// ask of the level: break a building or set one on fire, drop resources on the road, start the
// weather effect.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Event.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "game/shell/GameUtilities.h"

// The family base: which buildings qualify, and how.
class GRequestEvent : public CEventOf<4139, 4096>
{
public:
    GRequestEvent() : CEventOf(EVENT_CATEGORY_GAME) {}

    Array<NameId> buildingTypes; // description names; empty: any
    Array<NameId> placeNames; // node names; empty: any
    bool force = false; // any kind of building, the problem forced
    bool silent = false; // no cue
};

class GBrokenBuildingRequestEvent : public CEventKindOf<GRequestEvent, 4140>
{
};

class GFireBuildingRequestEvent : public CEventKindOf<GRequestEvent, 4147>
{
};

class GResourcesRequestEvent : public CEventKindOf<GRequestEvent, 4141>
{
public:
    NameId templateName;
    Map<NameId, IntPair> resourceRanges;
    f32 waitTimeMin = 0.0f;
    f32 waitTimeMax = 0.0f;
};

class GWeatherEffectEvent : public CEventOf<4145, 4096>
{
public:
    GWeatherEffectEvent(s32 minimum, s32 maximum)
        : CEventOf(EVENT_CATEGORY_GAME), durationMin(minimum), durationMax(maximum)
    {
    }
    s32 durationMin;
    s32 durationMax;
};
