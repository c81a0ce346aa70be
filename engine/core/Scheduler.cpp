// CScheduler: interval callbacks with deferred adds and removes during an update.
#include "engine/core/Scheduler.h"

namespace
{
bool handleUpdateEvent(CEventListener* listener, CEvent* event)
{
    return static_cast<CScheduler*>(listener)->onUpdateEvent(event);
}
} // namespace

CScheduler::CScheduler()
{
    eventMask = EVENT_CATEGORY_SYSTEM;
    entries.reallocate(1024);
}

CScheduler::~CScheduler()
{
    for (Array<Entry>* list : {&entries, &pendingAdds})
    {
        for (Entry& entry : *list)
        {
            if (entry.object->scheduler == this)
                entry.object->scheduler = nullptr;
            entry.object->drop();
        }
    }
}

bool CScheduler::onEvent(CEvent* event)
{
    return dispatchEvent(event, event->getTypeId() == CUpdateEvent::TypeId ? &handleUpdateEvent : nullptr);
}

bool CScheduler::onUpdateEvent(CEvent* event)
{
    if (CUpdateEvent* update = eventCast<CUpdateEvent>(event))
        this->update(update->step);
    return false;
}

u32 CScheduler::getNow() const
{
    // Whole milliseconds, wrapping every 2^32 like every other millisecond count of the engine.
    return static_cast<u32>(static_cast<u64>(clock));
}

void CScheduler::add(CScheduledObject* object)
{
    if (!object)
        return;
    object->scheduler = this;
    s32 removed = pendingRemoves.linearSearch(object);
    if (removed >= 0)
    {
        // Removed and added again within one update: the old entry stays, with its lastCall.
        pendingRemoves.eraseUnordered(static_cast<u32>(removed));
        if (object == calling)
            callingRejoined = true;
        return;
    }
    object->grab();
    Entry entry{object, getNow()};
    if (updating)
        pendingAdds.append(entry);
    else
        entries.append(entry);
}

void CScheduler::remove(CScheduledObject* object)
{
    if (!object)
        return;
    bool registeredHere = object->scheduler == this;
    if (registeredHere)
        object->scheduler = nullptr;
    if (updating)
    {
        // The entry goes in the purge at the end of the update; an object that has moved to
        // another scheduler meanwhile is no business of this one.
        if (registeredHere)
            pendingRemoves.append(object);
        return;
    }
    for (u32 i = 0; i < entries.getSize(); ++i)
    {
        if (entries[i].object == object)
        {
            entries.eraseUnordered(i);
            object->drop();
            return;
        }
    }
}

void CScheduler::update(u32 ms)
{
    updating = true;
    if (enabled)
    {
        f64 step = static_cast<f64>(timeSpeed) * static_cast<f64>(ms);
        // A negative or undefined speed leaves the clock where it is rather than corrupting it.
        if (step > 0.0 && clock + step < 1.8e19)
            clock += step;
        u32 now = getNow();
        for (u32 i = 0; i < entries.getSize(); ++i)
        {
            CScheduledObject* object = entries[i].object;
            if (object->scheduler != this)
                continue;
            // Elapsed time in unsigned arithmetic stays right when the millisecond count wraps.
            u32 elapsed = now - entries[i].lastCall;
            if (elapsed < object->interval)
                continue;
            calling = object;
            callingRejoined = false;
            bool keep = object->onTimer(elapsed);
            // Joining again during its own callback starts the object anew from now.
            keep = keep || (callingRejoined && object->scheduler == this);
            calling = nullptr;
            if (keep)
                entries[i].lastCall = now;
            else if (object->scheduler == this)
                object->scheduler = nullptr;
        }
    }
    purge();
    for (const Entry& entry : pendingAdds)
        entries.append(entry);
    pendingAdds.clear();
    updating = false;
}

void CScheduler::purge()
{
    u32 i = 0;
    while (i < entries.getSize())
    {
        CScheduledObject* object = entries[i].object;
        if (object->scheduler == this && object->getRefCount() > 1)
        {
            ++i;
            continue;
        }
        // Only the scheduler holds it, or it left: the entry goes and with it the reference.
        entries.eraseUnordered(i);
        if (object->scheduler == this)
            object->scheduler = nullptr;
        object->drop();
    }
    pendingRemoves.clear();
}
