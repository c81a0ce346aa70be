// Per-class event maps: each class that handles events maps an event type id to a handler that
// calls one virtual method of the class. A class's map is a copy of its parent's with the class's
// own entries replacing inherited ones, built once on first use.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/EventListener.h"
#include "engine/core/Map.h"
#include "engine/core/Types.h"

#include <initializer_list>

using EventHandler = CEventListener::EventHandler;
using EventMap = Map<u32, EventHandler>;

struct EventMapEntry
{
    u32 typeId;
    EventHandler handler;
};

// The parent's entries (none for a root class), then the own entries in order; an own entry
// replaces an inherited handler of the same id.
EventMap buildEventMap(const EventMap* parent, std::initializer_list<EventMapEntry> own);

// The map's handler for the event's type id, or null.
EventHandler findEventHandler(const EventMap& map, const CEvent* event);

// The handler of a map entry that runs Method of class T. T must derive from CEventListener
// without a virtual base in between.
template <class T, bool (T::*Method)(CEvent*)> bool callEventMethod(CEventListener* listener, CEvent* event)
{
    return (static_cast<T*>(listener)->*Method)(event);
}
