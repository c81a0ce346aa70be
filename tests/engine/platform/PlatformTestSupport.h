// Shared by the platform tests: an event recorder, a hand-driven clock, a temporary folder and the
// SDL events a user's input would produce.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/EventListener.h"
#include "engine/core/Timer.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// One flat record for every event kind. Fields a given event does not carry stay at their zero
// defaults.
struct RecordedEvent
{
    s32 type = 0;
    s32 x = 0, y = 0;
    u32 virtualKey = 0;
    u16 character = 0;
    bool shift = false, control = false, alt = false, active = false;
    f32 delta = 0.0f;
    u32 step = 0;
};

// Records every event it is offered; handles the events of one chosen type.
class CEventRecorder : public CEventListener
{
public:
    // All bits of the mask are set, so the listener is offered events of every type.
    CEventRecorder() { eventMask = 0xFFFFFFFFu; }

    // Every offered event is recorded, handled or not. The chain of casts picks the first matching
    // kind and copies its fields.
    bool onEvent(CEvent* event) override
    {
        RecordedEvent r;
        r.type = event->getTypeId();
        if (auto* key = eventCast<CKeyDownEvent>(event))
            fillKey(r, *key);
        else if (auto* keyUp = eventCast<CKeyUpEvent>(event))
            fillKey(r, *keyUp);
        else if (auto* wheel = eventCast<CMouseWheelEvent>(event))
        {
            r.x = wheel->x;
            r.y = wheel->y;
            r.delta = wheel->delta;
        }
        else if (tryMouse<CMouseMoveEvent>(event, r) || tryMouse<CMouseLeftDownEvent>(event, r) ||
                 tryMouse<CMouseLeftUpEvent>(event, r) || tryMouse<CMouseRightDownEvent>(event, r) ||
                 tryMouse<CMouseRightUpEvent>(event, r) || tryMouse<CMouseMiddleDownEvent>(event, r) ||
                 tryMouse<CMouseMiddleUpEvent>(event, r))
        {
        }
        else if (auto* activate = eventCast<CWindowActivateEvent>(event))
            r.active = activate->active;
        else if (auto* appActivate = eventCast<CApplicationActivateEvent>(event))
            r.active = appActivate->active;
        else if (auto* update = eventCast<CUpdateEvent>(event))
            r.step = update->step;
        else if (auto* resized = eventCast<CWindowResizedEvent>(event))
        {
            r.x = resized->width;
            r.y = resized->height;
        }
        events.push_back(r);
        // Claims the event only when handledType is non-zero and equals the event's type, so the
        // default 0 handles nothing.
        return handledType != 0 && r.type == handledType;
    }

    size_t count(s32 type) const
    {
        size_t n = 0;
        for (const RecordedEvent& e : events)
            n += e.type == type;
        return n;
    }

    // The recorded events leaving out the update and render ticks.
    std::vector<RecordedEvent> input() const
    {
        std::vector<RecordedEvent> out;
        for (const RecordedEvent& e : events)
            if (e.type != CUpdateEvent::TypeId && e.type != CRenderEvent::TypeId)
                out.push_back(e);
        return out;
    }

    std::vector<RecordedEvent> events;
    // Set this to a type id to make onEvent return true for that type.
    s32 handledType = 0;

private:
    // Fills x and y and returns true only for events of kind M. The || chain in onEvent stops at
    // the first kind that matches, which is why that branch's body is empty.
    template <typename M> static bool tryMouse(CEvent* event, RecordedEvent& r)
    {
        auto* mouse = eventCast<M>(event);
        if (!mouse)
            return false;
        r.x = mouse->x;
        r.y = mouse->y;
        return true;
    }

    template <typename K> static void fillKey(RecordedEvent& r, const K& key)
    {
        r.virtualKey = key.virtualKey;
        r.character = key.character;
        r.shift = key.shift;
        r.control = key.control;
        r.alt = key.alt;
    }
};

class CFakeClock : public IClockSource
{
public:
    bool queryFrequency(s64& frequency) override
    {
        // A frequency of 1000 makes one counter step one millisecond, so raising now by 16
        // advances the clock 16 ms.
        frequency = 1000;
        return true;
    }
    bool readCounter(s64& count) override
    {
        count = now;
        return true;
    }
    // Returns the same value as the counter, cut to 32 bits.
    u32 getTickCount() override { return u32(now); }

    // Starts at 1000; tests move it forward by hand between calls.
    s64 now = 1000;
};

// A fresh folder below the system's temporary folder, removed with everything in it.
class CTempFolder
{
public:
    CTempFolder()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, zero-terminated
        // copy of the pattern.
        std::string pattern = (std::filesystem::temp_directory_path() / "qrn-platform-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        path = mkdtemp(buffer.data());
    }
    ~CTempFolder()
    {
        std::error_code error;
        // Gives the owner full rights again first, so a test that narrowed the folder's
        // permissions cannot block the removal. The error_code overloads keep failures from
        // throwing out of the destructor.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(path, error);
    }
    std::string path;
};

// Sets an environment variable for the lifetime of the object.
class CScopedEnvironment
{
public:
    CScopedEnvironment(const char* variable, const char* value) : name(variable)
    {
        // Saves any previous value so the destructor can put it back.
        if (const char* old = std::getenv(variable))
        {
            hadValue = true;
            previous = old;
        }
        // A null value removes the variable for the object's lifetime.
        if (value)
            setenv(variable, value, 1);
        else
            unsetenv(variable);
    }
    ~CScopedEnvironment()
    {
        // Restores the old value, or removes the variable if it had none before.
        if (hadValue)
            setenv(name.c_str(), previous.c_str(), 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::string name;
    std::string previous;
    bool hadValue = false;
};

inline SDL_Event makeKeyEvent(bool down, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod = KMOD_NONE,
                              Uint32 windowId = 0, bool repeat = false)
{
    SDL_Event e;
    // SDL_zero clears the whole union, so every field not set here, including the timestamp, is
    // zero.
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // A non-zero repeat marks an auto-repeat from a held key.
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = keycode;
    e.key.keysym.mod = mod;
    return e;
}

inline SDL_Event makeTextEvent(const char* text, Uint32 windowId = 0)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = windowId;
    // The event is already zeroed and at most the buffer size minus one bytes are copied, so the
    // text stays terminated; longer text is cut.
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    return e;
}

inline SDL_Event makeButtonEvent(bool down, Uint8 button, int x, int y, Uint32 windowId = 0)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event makeMotionEvent(int x, int y, Uint32 windowId = 0)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event makeWheelEvent(float notches, int x, int y, Uint32 windowId = 0)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = windowId;
    // The whole-notch field is truncated while preciseY keeps the fraction: 0.5 notches give y 0
    // and preciseY 0.5.
    e.wheel.y = int(notches);
    e.wheel.preciseY = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
}

inline SDL_Event makeWindowEvent(Uint8 kind, Uint32 windowId = 0, int data1 = 0, int data2 = 0)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = kind;
    // The two data fields carry whatever the kind needs, such as a new width and height.
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}
