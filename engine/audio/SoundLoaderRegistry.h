// The registry of sound loaders that turn sound files into decoders, and of the sound writers.
// Owned by the service registry and handed to the audio drivers.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventListener.h"

struct ContentRef;
class CSoundDecoder;
class IReadFile;
class ISoundLoader;
class ISoundWriter;
class IWriteFile;

class CSoundLoaderRegistry : public CEventListener
{
public:
    // Loaders WAV, Ogg Vorbis; writer WAV.
    CSoundLoaderRegistry();
    ~CSoundLoaderRegistry() override;

    // First the loaders that take the file's extension, then every loader whose content test
    // passes; a decoder with one reference for the caller, or null.
    CSoundDecoder* createDecoder(IReadFile* file, const ContentRef& ref) const;
    // Through the first writer that takes the file's name.
    bool writeSound(IWriteFile* file, CSoundDecoder* decoder) const;

    CSoundLoaderRegistry(const CSoundLoaderRegistry&) = delete;
    CSoundLoaderRegistry& operator=(const CSoundLoaderRegistry&) = delete;

private:
    Array<ISoundLoader*> loaders;
    Array<ISoundWriter*> writers;
};
