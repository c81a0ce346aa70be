// Schedulers turn the main loop's update events into interval callbacks on a clock of their own
// that can be slowed down, sped up or paused.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventListener.h"
#include "engine/core/ScheduledObject.h"
#include "engine/core/Types.h"

class IScheduler : public CEventListener
{
public:
    // Adding takes a reference and starts the object's interval now; both are deferred while
    // the scheduler is updating.
    virtual void add(CScheduledObject* object) = 0;
    virtual void remove(CScheduledObject* object) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setTimeSpeed(f32 speed) = 0;
    virtual f32 getTimeSpeed() const = 0;
};

class CScheduler : public IScheduler
{
public:
    CScheduler();
    ~CScheduler() override;

    bool onEvent(CEvent* event) override;

    void add(CScheduledObject* object) override;
    void remove(CScheduledObject* object) override;
    void setEnabled(bool value) override { enabled = value; }
    bool isEnabled() const override { return enabled; }
    void setTimeSpeed(f32 speed) override { timeSpeed = speed; }
    f32 getTimeSpeed() const override { return timeSpeed; }

    // Advances the clock by timeSpeed * ms and calls every object whose interval has passed.
    virtual void update(u32 ms);
    // Updates by the event's step and answers false, so the event goes on to later listeners.
    virtual bool onUpdateEvent(CEvent* event);

    // Scheduler milliseconds since construction.
    f64 getClock() const { return clock; }
    u32 getEntryCount() const { return entries.getSize(); }

private:
    struct Entry
    {
        CScheduledObject* object;
        u32 lastCall;
    };

    u32 getNow() const;
    void purge();

    bool enabled = true;
    f32 timeSpeed = 1.0f;
    bool updating = false;
    Array<Entry> entries;
    Array<Entry> pendingAdds;
    Array<CScheduledObject*> pendingRemoves;
    // The object whose callback runs, and whether it left and joined again meanwhile (a state
    // that ends and starts itself again): such an object stays, whatever its callback answers.
    CScheduledObject* calling = nullptr;
    bool callingRejoined = false;
    // Double precision: a float of milliseconds loses whole steps after hours of play.
    f64 clock = 0.0;
};
