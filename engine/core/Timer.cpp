// CTimer on std::chrono's steady clock.
#include "engine/core/Timer.h"

#include <chrono>

namespace
{
class CSteadyClockSource : public IClockSource
{
public:
    using Clock = std::chrono::steady_clock;

    // Steady clock ticks are 1/den of a second, so den is the counter frequency; a nanosecond
    // clock gives 1000000000.
    bool queryFrequency(s64& frequency) override
    {
        static_assert(Clock::period::num == 1, "the counter must tick in fractions of a second");
        frequency = static_cast<s64>(Clock::period::den);
        return true;
    }
    bool readCounter(s64& count) override
    {
        count = static_cast<s64>(Clock::now().time_since_epoch().count());
        return true;
    }
    u32 getTickCount() override
    {
        // These are milliseconds since the clock's epoch cut to 32 bits, so the value wraps about
        // every 49.7 days.
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
        return static_cast<u32>(ms.count());
    }
};
} // namespace

IClockSource* getSystemClockSource()
{
    // There is one instance for the whole program, shared by every timer built without a source.
    static CSteadyClockSource source;
    return &source;
}

CSteppedClockSource::CSteppedClockSource(u32 stepMilliseconds) : step(stepMilliseconds ? stepMilliseconds : 1) {}

bool CSteppedClockSource::queryFrequency(s64& frequency)
{
    // At 1000 counts per second the counter reads milliseconds, so getRealTime returns now itself.
    frequency = 1000;
    return true;
}

bool CSteppedClockSource::readCounter(s64& count)
{
    count = now;
    return true;
}

u32 CSteppedClockSource::getTickCount()
{
    return u32(u64(now));
}

bool CSteppedClockSource::advanceStep()
{
    now += step;
    return true;
}

CTimer::CTimer(IClockSource* source)
{
    clock.source = source ? source : getSystemClockSource();
    // A source with no counter, or with a frequency of 0, leaves hasCounter false, and getRealTime
    // then always uses the tick count.
    clock.hasCounter = clock.source->queryFrequency(clock.frequency) && clock.frequency > 0;
    startTime = lastRealTime = getRealTime();
}

u32 CTimer::getRealTime() const
{
    s64 count = 0;
    if (clock.hasCounter && clock.source->readCounter(count) && count >= 0)
    {
        // Split so that count * 1000 cannot overflow: a nanosecond counter would after 106 days.
        s64 seconds = count / clock.frequency;
        s64 rest = count % clock.frequency;
        // With frequency 1000000000 and count 2500000000: seconds is 2, rest is 500000000, and ms
        // is 2000 + 500 = 2500.
        s64 ms = seconds * 1000 + rest * 1000 / clock.frequency;
        return static_cast<u32>(static_cast<u64>(ms));
    }
    return clock.source->getTickCount();
}

void CTimer::sampleRealTime()
{
    lastRealTime = getRealTime();
}

bool CTimer::advanceStep()
{
    if (!clock.source->advanceStep())
        return false;
    sampleRealTime();
    return true;
}

u32 CTimer::getVirtualTime() const
{
    if (isStopped())
        return accumulated;
    // Unsigned subtraction wraps, so the span stays correct when the u32 real time has wrapped
    // since startTime.
    return accumulated + (lastRealTime - startTime);
}

void CTimer::stop()
{
    // Only the outermost stop adds the running span to accumulated; nested stops only raise the
    // count.
    if (stopCount <= 0)
        accumulated += lastRealTime - startTime;
    ++stopCount;
}

void CTimer::start()
{
    --stopCount;
    // Restarting the span at the current time keeps the stopped interval out of the virtual time.
    if (stopCount <= 0)
        startTime = lastRealTime = getRealTime();
}
