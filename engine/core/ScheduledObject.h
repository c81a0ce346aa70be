// Base of everything a scheduler calls back at intervals (state animation, particles, spawners,
// tasks, objectives).
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"

class IScheduler;

class CScheduledObject : public virtual CRefCounted
{
public:
    // Called with the scheduler milliseconds since the last call once the interval has passed;
    // false has the scheduler drop the object.
    virtual bool onTimer(u32 elapsedMs) = 0;

    // Moves the object from its current scheduler to the given one; null only detaches.
    void setScheduler(IScheduler* newScheduler);
    IScheduler* getScheduler() const { return scheduler; }

    u32 getInterval() const { return interval; }
    void setInterval(u32 milliseconds) { interval = milliseconds; }

protected:
    CScheduledObject() = default;
    // Leaves the scheduler it is registered with.
    ~CScheduledObject() override;

private:
    friend class CScheduler;

    u32 interval = 30;
    IScheduler* scheduler = nullptr; // not a counted reference
};
