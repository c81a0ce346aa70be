// The blitter: routines that copy, convert, fill and blend rectangles of pixels between images.
#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Types.h"
#include "engine/image/ColorFormat.h"

enum class BlitOperation : s32
{
    End = 0, // ends the routine table
    Fill = 1,
    FillBlend = 2,
    Copy = 3,
    CopyBlend = 4,
    CopyBlendTinted = 5,
};

struct BlitJob
{
    // right and bottom are exclusive.
    Recti destinationRect;
    Recti sourceRect;
    u32 color = 0; // A8R8G8B8
    const u8* source = nullptr;
    u8* destination = nullptr;
    u32 width = 0;
    u32 height = 0;
    u32 sourcePitch = 0;
    u32 destinationPitch = 0;
    u32 sourceBytesPerPixel = 0;
    u32 destinationBytesPerPixel = 0;
};

using BlitRoutine = void (*)(const BlitJob&);

// The routine for an operation and a pair of formats (-1 for a missing image), or null.
BlitRoutine findBlitRoutine(BlitOperation operation, s32 sourceFormat, s32 destinationFormat);
