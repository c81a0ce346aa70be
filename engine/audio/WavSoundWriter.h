// Writes a decoder's sound as a canonical 44-byte-header PCM WAV file.
#pragma once

#include "engine/audio/SoundLoader.h"

class CWavSoundWriter : public ISoundWriter
{
public:
    // Any name that contains ".wav" (case-sensitive).
    bool isWritableFileName(const StringW& fileName) const override;
    // Rewinds the decoder and copies the whole sound; false when it cannot rewind or a write
    // falls short.
    bool writeSound(IWriteFile* file, CSoundDecoder* decoder) const override;
};
