// What the sound loaders share: a decoder is handed out only when it opened.
#pragma once

#include "engine/audio/SoundDecoder.h"

// Returns the decoder when it has a length; otherwise releases it and returns null.
inline CSoundDecoder* keepOpenDecoder(CSoundDecoder* decoder)
{
    if (decoder->getTotalFrames() != 0)
        return decoder;
    decoder->drop();
    return nullptr;
}
