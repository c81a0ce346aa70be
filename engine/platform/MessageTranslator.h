// Turns the SDL events of the main window into the window messages the application handles, one
// event into zero or more messages: focus into activation, minimise and size into WM_SIZE, keys
// into key messages with their virtual-key numbers and the typed character merged in, the
// window's close button into the system close command.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Types.h"
#include "engine/platform/WindowMessages.h"

union SDL_Event;

class CMessageTranslator
{
public:
    // Events of other windows are left out; 0 (no window yet) keeps all.
    void setWindowId(u32 id) { windowId = id; }
    u32 getWindowId() const { return windowId; }

    // Appends the messages for event. next is the event that follows it in the queue, or null:
    // a key-down takes the character from a text-input event there, and then true is returned so
    // that the caller drops that event.
    bool translate(const SDL_Event& event, const SDL_Event* next, Array<WindowMessage>& out) const;

    // The SDL event type with which another start of the program asks this one to show its window.
    static u32 getRaiseEventType();

private:
    bool isOurs(u32 eventWindowId) const
    {
        return windowId == 0 || eventWindowId == 0 || eventWindowId == windowId;
    }
    void translateWindowEvent(const SDL_Event& event, Array<WindowMessage>& out) const;
    bool translateKey(const SDL_Event& event, const SDL_Event* next, Array<WindowMessage>& out) const;

    u32 windowId = 0;
};

// The first UTF-16 unit of UTF-8 text (a character beyond 16 bits gives its high surrogate), or 0.
wchar getFirstUtf16Unit(const char* utf8);
