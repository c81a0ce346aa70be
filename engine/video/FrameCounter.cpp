/*
 * Adds up each frame's primitives and, once at least 1500 ms of real time have passed since the
 * window began, turns the window's frame and primitive counts into per-second rates rounded up and
 * starts a new window.
 */
#include "engine/video/FrameCounter.h"

#include <cmath>

void FrameCounter::registerFrame(u32 now, u32 primitives)
{
    primitivesTotal += primitives;
    primitivesCounted += primitives;
    framesCounted += 1;
    primitivesLastFrame = primitives;

    const u32 ms = now - windowStart;
    if (ms < 1500)
        return;

    const f32 r = 1.0f / f32(ms);
    framesPerSecond = u32(std::ceil(f32(framesCounted) * 1000.0f * r));
    primitivesPerSecond = u32(std::ceil(f32(primitivesCounted) * 1000.0f * r));
    windowStart = now;
    framesCounted = 0;
    primitivesCounted = 0;
}
