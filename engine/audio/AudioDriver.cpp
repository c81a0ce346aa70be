/*
 * Routes incoming events through the listener's dispatch, and gives a typed handler that forwards
 * to onUpdateEvent only to update events.
 */
#include "engine/audio/AudioDriver.h"

namespace
{
bool callOnUpdateEvent(CEventListener* listener, CEvent* event)
{
    return static_cast<IAudioDriver*>(listener)->onUpdateEvent(static_cast<CUpdateEvent*>(event));
}
} // namespace

bool IAudioDriver::onEvent(CEvent* event)
{
    const bool isUpdate = event && event->getTypeId() == CUpdateEvent::TypeId;
    return dispatchEvent(event, isUpdate ? &callOnUpdateEvent : nullptr);
}
