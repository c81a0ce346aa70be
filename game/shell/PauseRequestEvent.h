// Game event 4142: a request to pause (true) or resume (false) the game, posted by tutorial steps
// and the game-play scene; the level and the level map freeze their animations while paused.
#pragma once

#include "engine/core/Event.h"

class GPauseRequestEvent : public CEventOf<4142, 4096>
{
public:
    explicit GPauseRequestEvent(bool pause) : CEventOf(EVENT_CATEGORY_GAME), value(pause) {}
    bool value;
};
