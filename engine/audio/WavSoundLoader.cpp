/*
 * Accepts files named with the exact extension "wav" or whose RIFF chunk scan succeeds, and hands
 * each file to a new WAV decoder wrapped by keepOpenDecoder.
 */
#include "engine/audio/WavSoundLoader.h"

#include "engine/audio/SoundLoaderSupport.h"
#include "engine/audio/WavDecoder.h"

bool CWavSoundLoader::isLoadableExtension(const StringW& extension) const
{
    return extension == u"wav";
}

bool CWavSoundLoader::isLoadableContent(IReadFile* file) const
{
    WavDescription description;
    return description.scan(file);
}

CSoundDecoder* CWavSoundLoader::createDecoder(IReadFile* file, const ContentRef&) const
{
    return keepOpenDecoder(new CWavDecoder(file));
}
