/*
 * Routes the video and audio driver created and released events to virtual hooks that processors
 * override; the base hooks ignore the event and return false.
 */
#include "engine/content/ContentProcessor.h"

namespace
{

CEventListener::EventHandler handlerFor(s32 typeId)
{
    // Each lambda casts the listener back to IContentProcessor; any other type id gives a null
    // handler.
    switch (typeId)
    {
    case CVideoDriverReleasedEvent::TypeId:
        return [](CEventListener* l, CEvent* e)
        { return static_cast<IContentProcessor*>(l)->onVideoDriverReleased(e); };
    case CVideoDriverCreatedEvent::TypeId:
        return [](CEventListener* l, CEvent* e)
        { return static_cast<IContentProcessor*>(l)->onVideoDriverCreated(e); };
    case CAudioDriverReleasedEvent::TypeId:
        return [](CEventListener* l, CEvent* e)
        { return static_cast<IContentProcessor*>(l)->onAudioDriverReleased(e); };
    case CAudioDriverCreatedEvent::TypeId:
        return [](CEventListener* l, CEvent* e)
        { return static_cast<IContentProcessor*>(l)->onAudioDriverCreated(e); };
    default:
        return nullptr;
    }
}

} // namespace

bool IContentProcessor::onEvent(CEvent* event)
{
    // A null event gets a null handler without its type being read.
    return dispatchEvent(event, event ? handlerFor(event->getTypeId()) : nullptr);
}

bool IContentProcessor::onVideoDriverReleased(CEvent*)
{
    return false;
}

bool IContentProcessor::onVideoDriverCreated(CEvent*)
{
    return false;
}

bool IContentProcessor::onAudioDriverReleased(CEvent*)
{
    return false;
}

bool IContentProcessor::onAudioDriverCreated(CEvent*)
{
    return false;
}
