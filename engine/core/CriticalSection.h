// Reference-counted recursive lock: the owning thread may enter it again while it holds it.
#pragma once

#include "engine/core/RefCounted.h"

#include <mutex>

class CCriticalSection : public CRefCounted
{
public:
    CCriticalSection();

    void enter();
    void leave();

protected:
    ~CCriticalSection() override;

private:
    std::recursive_mutex* section;
};

// Holds a critical section from construction to the end of the scope.
class CCriticalSectionLock
{
public:
    explicit CCriticalSectionLock(CCriticalSection* lock) : section(lock)
    {
        if (section)
            section->enter();
    }
    ~CCriticalSectionLock()
    {
        if (section)
            section->leave();
    }
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

private:
    CCriticalSection* section;
};
