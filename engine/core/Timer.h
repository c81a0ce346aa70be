// The application clock: real milliseconds from a high-resolution counter, and a virtual time that
// stops while the main loop is paused and advances only when the loop samples the real time.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"

// Where the clock reads time. The system source is the monotonic steady clock; tests pass their
// own to drive the timer by hand.
class IClockSource
{
public:
    virtual ~IClockSource() = default;
    // Counts per second of the high-resolution counter; false when there is none.
    virtual bool queryFrequency(s64& frequency) = 0;
    virtual bool readCounter(s64& count) = 0;
    // Milliseconds of the coarse system tick, the fallback without a counter.
    virtual u32 getTickCount() = 0;
};

IClockSource* getSystemClockSource();

struct CPerformanceClock
{
    s64 frequency = 0;
    bool hasCounter = false;
    IClockSource* source = nullptr;
};

class CTimer : public CRefCounted
{
public:
    // With no source given, the system clock.
    explicit CTimer(IClockSource* source = nullptr);

    // Milliseconds from the counter, or the tick count when there is no counter or it fails.
    u32 getRealTime() const;
    // Called by the main loop at the start of each step.
    void sampleRealTime();

    // accumulated while stopped; accumulated + (lastRealTime - startTime) while running.
    u32 getVirtualTime() const;
    bool isStopped() const { return stopCount > 0; }

    // Stops nest: as many starts as stops resume the clock, without counting the stopped time.
    void stop();
    void start();

private:
    CPerformanceClock clock;
    s32 stopCount = 0;
    u32 startTime = 0;
    u32 accumulated = 0;
    u32 lastRealTime = 0;
};
