// CCriticalSection on the standard recursive mutex.
#include "engine/core/CriticalSection.h"

// The mutex is recursive, so one thread may enter again; each enter needs its own leave.
CCriticalSection::CCriticalSection() : section(new std::recursive_mutex) {}

CCriticalSection::~CCriticalSection()
{
    delete section;
}

void CCriticalSection::enter()
{
    section->lock();
}

void CCriticalSection::leave()
{
    section->unlock();
}
