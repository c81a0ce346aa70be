// Frames per second and primitive counts, measured over windows of at least 1.5 s.
#pragma once

#include "engine/core/Types.h"

class FrameCounter
{
public:
    // Called once per frame with the current real time in ms and the frame's primitives.
    void registerFrame(u32 now, u32 primitives);

    u32 getFramesPerSecond() const { return framesPerSecond; }
    u32 getPrimitivesLastFrame() const { return primitivesLastFrame; }
    u32 getPrimitivesPerSecond() const { return primitivesPerSecond; }
    u32 getPrimitivesTotal() const { return primitivesTotal; }

private:
    u32 framesPerSecond = 60;
    u32 primitivesLastFrame = 0;
    u32 windowStart = 0;
    u32 framesCounted = 0;
    u32 primitivesCounted = 0;
    u32 primitivesPerSecond = 0;
    u32 primitivesTotal = 0;
};
