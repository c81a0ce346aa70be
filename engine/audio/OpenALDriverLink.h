// What a sound and a sound buffer know of the OpenAL driver that made them: the driver while it
// lives, null once it is gone. Sounds may outlive their driver (an audio reset); then they do
// nothing, and never touch the OpenAL names of a driver that came after.
#pragma once

#include "engine/core/RefCounted.h"

#include <atomic>

class COpenALAudioDriver;

class COpenALDriverLink : public CRefCounted
{
public:
    explicit COpenALDriverLink(COpenALAudioDriver* owner) : driver(owner) {}

    COpenALAudioDriver* get() const { return driver.load(std::memory_order_acquire); }
    // Called by the driver as it goes.
    void clear() { driver.store(nullptr, std::memory_order_release); }

private:
    std::atomic<COpenALAudioDriver*> driver;
};
