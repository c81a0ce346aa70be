#include "engine/audio/SoundDecoder.h"

u32 CSoundDecoder::read(void*, u32)
{
    return 0;
}

bool CSoundDecoder::setLength(s64 frames)
{
    totalFrames = 0;
    const u64 bytesPerFrame = getBytesPerFrame();
    // A hostile header may claim any length; sizes are computed in 64 bits before they are kept.
    if (frames <= 0 || bytesPerFrame == 0 || u64(frames) > 0xFFFFFFFFull / bytesPerFrame)
        return false;
    totalFrames = u32(frames);
    return true;
}
