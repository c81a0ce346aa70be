// CEventListener: delivery modes and handler lists.
#include "engine/core/EventListener.h"

namespace
{
// Offers the event to a snapshot of the list, so that handlers may add or remove handlers while
// it runs: a handler added meanwhile waits for the next event, one removed is not offered it.
bool callHandlers(Array<CEventListener*>& list, CEvent* event)
{
    u32 count = list.getSize();
    if (count == 0)
        return false;
    constexpr u32 INLINE_COUNT = 16;
    CEventListener* inlineCopy[INLINE_COUNT];
    Array<CEventListener*> heapCopy;
    CEventListener** snapshot = inlineCopy;
    // Up to 16 handlers are copied to the stack; a longer list is copied whole into a heap array.
    if (count > INLINE_COUNT)
    {
        heapCopy = list;
        snapshot = heapCopy.getData();
    }
    else
    {
        for (u32 i = 0; i < count; ++i)
            inlineCopy[i] = list[i];
    }

    for (u32 i = 0; i < count; ++i)
    {
        CEventListener* handler = snapshot[i];
        // Cheap test first: when the list still has its old size and the same pointer at i, the
        // handler is present; otherwise a search decides, so one removed meanwhile is skipped.
        bool unchanged = list.getSize() == count && list[i] == handler;
        if (!unchanged && list.linearSearch(handler) < 0)
            continue;
        // The first handler returning true stops the walk; later ones do not see the event.
        if (handler->onEvent(event))
            return true;
    }
    return false;
}

void removeFirst(Array<CEventListener*>& list, CEventListener* listener)
{
    // A listener not in the list leaves it unchanged; of duplicates only the first goes.
    s32 index = list.linearSearch(listener);
    if (index >= 0)
        list.erase(static_cast<u32>(index));
}
} // namespace

CEventListener::~CEventListener() = default;

// These defaults report the event as not handled, which lets deliverEvent go on to its second
// step.
bool CEventListener::onEvent(CEvent*)
{
    return false;
}

bool CEventListener::forwardEventUp(s32, CEvent*)
{
    return false;
}

bool CEventListener::forwardEventDown(s32, CEvent*)
{
    return false;
}

bool CEventListener::deliverEvent(s32 mode, CEvent* event)
{
    switch (mode)
    {
    case DELIVER_HANDLE:
        return onEvent(event);
    case DELIVER_HANDLE_THEN_DOWN:
        // Because of ||, the second step runs only when the first returns false.
        return onEvent(event) || forwardEventDown(mode, event);
    case DELIVER_DOWN_THEN_HANDLE:
        return forwardEventDown(mode, event) || onEvent(event);
    case DELIVER_HANDLE_THEN_UP:
        return onEvent(event) || forwardEventUp(mode, event);
    case DELIVER_UP_THEN_HANDLE:
        return forwardEventUp(mode, event) || onEvent(event);
    default:
        return false;
    }
}

bool CEventListener::callPreHandlers(CEvent* event)
{
    return callHandlers(preHandlers, event);
}

bool CEventListener::callPostHandlers(CEvent* event)
{
    return callHandlers(postHandlers, event);
}

void CEventListener::addPreHandler(CEventListener* listener)
{
    preHandlers.append(listener);
}

void CEventListener::removePreHandler(CEventListener* listener)
{
    removeFirst(preHandlers, listener);
}

void CEventListener::addPostHandler(CEventListener* listener)
{
    postHandlers.append(listener);
}

void CEventListener::removePostHandler(CEventListener* listener)
{
    removeFirst(postHandlers, listener);
}

bool CEventListener::dispatchEvent(CEvent* event, EventHandler handler)
{
    if (callPreHandlers(event))
        return true;
    // Read before the handler runs: if the list was empty then, post-handlers that the handler
    // adds are not called for this event; if it was not, the list is walked as it stands after the
    // handler.
    bool hadPostHandlers = !postHandlers.isEmpty();
    if (handler && handler(this, event))
        return true;
    if (hadPostHandlers)
        return callPostHandlers(event);
    return false;
}
