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
    // A source that moves only when told moves one step here and returns true; a source that
    // moves by itself returns false.
    virtual bool advanceStep() { return false; }
};

IClockSource* getSystemClockSource();

// A clock that stands still until advanced, then jumps by a fixed step: runs driven by it give the
// same updates on every machine, and never wait for real time.
class CSteppedClockSource : public IClockSource
{
public:
    // 0 is stored as 1.
    explicit CSteppedClockSource(u32 stepMilliseconds);

    bool queryFrequency(s64& frequency) override;
    bool readCounter(s64& count) override;
    u32 getTickCount() override;
    bool advanceStep() override;

    u32 getStep() const { return step; }

private:
    u32 step;
    s64 now = 0;
};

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
    // Moves a stepped source one step and samples it; false (nothing done) for a source that moves
    // by itself.
    bool advanceStep();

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
