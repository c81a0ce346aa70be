/*
 * Accepts a file by the extension "ogg", compared exactly, or by a trial Vorbis open, and passes
 * each new decoder through keepOpenDecoder.
 */
#include "engine/audio/OggSoundLoader.h"

#include "engine/audio/OggDecoder.h"
#include "engine/audio/SoundLoaderSupport.h"

bool COggSoundLoader::isLoadableExtension(const StringW& extension) const
{
    return extension == u"ogg";
}

bool COggSoundLoader::isLoadableContent(IReadFile* file) const
{
    return COggDecoder::isVorbis(file);
}

CSoundDecoder* COggSoundLoader::createDecoder(IReadFile* file, const ContentRef&) const
{
    return keepOpenDecoder(new COggDecoder(file));
}
