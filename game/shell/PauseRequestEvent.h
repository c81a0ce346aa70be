// Game event 4142: a request to pause (true) or resume (false) the game, posted by tutorial steps
// and the game-play scene; the level and the level map freeze their animations while paused.
// Beside it the tutorial's other requests to the level: a modifier, and whether buildings exist.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Event.h"
#include "engine/core/NameId.h"

class GPauseRequestEvent : public CEventOf<4142, 4096>
{
public:
    explicit GPauseRequestEvent(bool pause) : CEventOf(EVENT_CATEGORY_GAME), value(pause) {}
    bool value;
};

// Game event 4143: set (or create) the level modifier of that type name to the value.
class GLevelModifierEvent : public CEventOf<4143, 4096>
{
public:
    GLevelModifierEvent(f32 modifierValue, NameId modifierType)
        : CEventOf(EVENT_CATEGORY_GAME), value(modifierValue), type(modifierType)
    {
    }
    f32 value;
    NameId type;
};

// Game event 4144: the receiver sets answer when a building of one of the names stands on one of
// the places.
class GBuildingExistsQueryEvent : public CEventOf<4144, 4096>
{
public:
    GBuildingExistsQueryEvent(const Array<NameId>& buildingNames, const Array<NameId>& placeNames)
        : CEventOf(EVENT_CATEGORY_GAME), buildings(buildingNames), places(placeNames)
    {
    }
    Array<NameId> buildings;
    Array<NameId> places;
    bool answer = false;
};
