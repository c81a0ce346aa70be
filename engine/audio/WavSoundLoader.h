// The loader of RIFF/WAVE PCM files (".wav").
#pragma once

#include "engine/audio/SoundLoader.h"

class CWavSoundLoader : public ISoundLoader
{
public:
    bool isLoadableExtension(const StringW& extension) const override;
    bool isLoadableContent(IReadFile* file) const override;
    CSoundDecoder* createDecoder(IReadFile* file, const ContentRef& ref) const override;
};
