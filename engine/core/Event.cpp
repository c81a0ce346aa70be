// The class-name text shared by the event classes.
#include "engine/core/Event.h"

const StringW& CEvent::getClassName() const
{
    static const StringW name("#thisClassName");
    return name;
}
