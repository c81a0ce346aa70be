// CScheduledObject registration.
#include "engine/core/ScheduledObject.h"

#include "engine/core/Scheduler.h"

CScheduledObject::~CScheduledObject()
{
    if (scheduler)
        scheduler->remove(this);
}

void CScheduledObject::setScheduler(IScheduler* newScheduler)
{
    // add sets the object's scheduler field and remove clears it; this method only forwards, and
    // the current scheduler again changes nothing.
    if (newScheduler == scheduler)
        return;
    if (scheduler)
        scheduler->remove(this);
    if (newScheduler)
        newScheduler->add(this);
}
