// The game tests' harness beyond the stage: stepping a scheduler with the event flush after each
// step, a listener that records the game events it is offered, and the fixture documents in
// tests/game/data/. Every test starts with a fresh shared random generator (GameHarness.cpp).
#pragma once

#include "engine/core/Event.h"
#include "engine/core/EventListener.h"
#include "engine/core/RefCounted.h"
#include "engine/core/Scheduler.h"
#include "engine/io/XMLReader.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/GameApplication.h"
#include "tests/game/support/ConfigTestSupport.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// ms of scheduler time in steps: each step updates the scheduler, then flushes the queued events of
// the given scene manager (the game object's when none is given), so hooks of 20, 30, 50 and 500 ms
// fire on exact multiples of a 10 ms step.
inline void advance(CScheduler& scheduler, u32 ms, u32 step = 10, SceneManager* manager = nullptr)
{
    if (!manager)
    {
        GGameApplication* game = GGameApplication::getInstance();
        manager = game ? game->getSceneManager() : nullptr;
    }
    for (u32 done = 0; done < ms; done += step)
    {
        scheduler.update(step);
        if (manager)
            manager->flushEvents();
    }
}

// Records the game events offered to it, with the scheduler-free order of arrival. It handles them
// when told to; otherwise delivery goes on to its parent (a second recorder, when set).
class GameEventRecorder : public CEventListener
{
public:
    GameEventRecorder() { setEventMask(EVENT_CATEGORY_GAME); }

    bool onEvent(CEvent* event) override
    {
        if (!event || !(event->getCategoryMask() & getEventMask()))
            return false;
        events.push_back(RefPtr<CEvent>::shared(event));
        return handles;
    }
    bool forwardEventUp(s32 mode, CEvent* event) override { return parent && parent->deliverEvent(mode, event); }

    std::vector<s32> typeIds() const
    {
        std::vector<s32> ids;
        for (const RefPtr<CEvent>& event : events)
            ids.push_back(event->getTypeId());
        return ids;
    }
    template <typename T> T* last() const { return events.empty() ? nullptr : eventCast<T>(events.back().get()); }

    bool handles = true;
    GameEventRecorder* parent = nullptr;
    std::vector<RefPtr<CEvent>> events;
};

// A fixture document of tests/game/data/.
inline std::string gameTestDataPath(const std::string& name)
{
    return std::string(QRN_SOURCE_DIR) + "/tests/game/data/" + name;
}

inline std::string readTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline RefPtr<IXMLReader> readerOverFixture(const std::string& name)
{
    return readerOver(readTextFile(gameTestDataPath(name)));
}
