// Base of every event receiver: an event mask, pre- and post-handler lists and the three entry
// points (handle, forward up, forward down) that the delivery modes combine.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Event.h"
#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"

// First argument of CEventListener::deliverEvent.
enum DeliveryMode : s32
{
    DELIVER_HANDLE = 0,           // onEvent only
    DELIVER_HANDLE_THEN_DOWN = 1, // onEvent, else forwardEventDown
    DELIVER_DOWN_THEN_HANDLE = 2, // forwardEventDown, else onEvent
    DELIVER_HANDLE_THEN_UP = 3,   // onEvent, else forwardEventUp
    DELIVER_UP_THEN_HANDLE = 4,   // forwardEventUp, else onEvent
};

class CEventListener : public virtual CRefCounted
{
public:
    // A class's handler for one event type id: calls a virtual method of the listener.
    using EventHandler = bool (*)(CEventListener* listener, CEvent* event);

    CEventListener() = default;
    ~CEventListener() override;

    virtual bool onEvent(CEvent* event);
    virtual bool forwardEventUp(s32 mode, CEvent* event);
    virtual bool forwardEventDown(s32 mode, CEvent* event);

    // Routes the event by delivery mode; false for an unknown mode.
    bool deliverEvent(s32 mode, CEvent* event);

    // Each offers the event to the handlers in list order; true at the first that handles it.
    bool callPreHandlers(CEvent* event);
    bool callPostHandlers(CEvent* event);

    // No duplicate test and no references held; removal takes the first occurrence.
    void addPreHandler(CEventListener* listener);
    void removePreHandler(CEventListener* listener);
    void addPostHandler(CEventListener* listener);
    void removePostHandler(CEventListener* listener);

    const Array<CEventListener*>& getPreHandlers() const { return preHandlers; }
    const Array<CEventListener*>& getPostHandlers() const { return postHandlers; }

    u32 getEventMask() const { return eventMask; }
    void setEventMask(u32 mask) { eventMask = mask; }

protected:
    // The standard onEvent of a class with an event map: pre-handlers, then the handler the map
    // gave for the event's type id (null when none), then the post-handlers when there were any
    // before the handler ran.
    bool dispatchEvent(CEvent* event, EventHandler handler);

    u32 eventMask = 0;
    Array<CEventListener*> preHandlers;
    Array<CEventListener*> postHandlers;
};
