// The loader of Ogg Vorbis files (".ogg").
#pragma once

#include "engine/audio/SoundLoader.h"

class COggSoundLoader : public ISoundLoader
{
public:
    bool isLoadableExtension(const StringW& extension) const override;
    bool isLoadableContent(IReadFile* file) const override;
    CSoundDecoder* createDecoder(IReadFile* file, const ContentRef& ref) const override;
};
