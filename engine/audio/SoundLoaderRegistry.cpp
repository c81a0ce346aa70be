/*
 * Holds the WAV and Ogg loaders and the WAV writer, and picks among them. Decoding tries loaders
 * by extension, then by sniffing content. Writing goes through the first writer that accepts the
 * file name.
 */
#include "engine/audio/SoundLoaderRegistry.h"

#include "engine/audio/OggSoundLoader.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/audio/WavSoundLoader.h"
#include "engine/audio/WavSoundWriter.h"
#include "engine/io/PathUtils.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"

CSoundLoaderRegistry::CSoundLoaderRegistry()
{
    // Append order is the order both passes ask the loaders in.
    loaders.append(new CWavSoundLoader());
    loaders.append(new COggSoundLoader());
    writers.append(new CWavSoundWriter());
}

CSoundLoaderRegistry::~CSoundLoaderRegistry()
{
    // The registry owns one reference to each loader and writer.
    for (u32 i = 0; i < loaders.getSize(); ++i)
        loaders[i]->drop();
    for (u32 i = 0; i < writers.getSize(); ++i)
        writers[i]->drop();
}

CSoundDecoder* CSoundLoaderRegistry::createDecoder(IReadFile* file, const ContentRef& ref) const
{
    if (!file)
        return nullptr;
    StringW extension = getFileExtension(file->getFileName());
    extension.toLower();

    for (u32 i = 0; i < loaders.getSize(); ++i)
    {
        if (!loaders[i]->isLoadableExtension(extension))
            continue;
        // Each attempt starts at offset 0, since a failed test or decoder may leave the file
        // anywhere.
        file->seek(0);
        if (CSoundDecoder* decoder = loaders[i]->createDecoder(file, ref))
            return decoder;
    }
    // Loaders already tried by extension are asked again here, so a file whose extension misleads
    // can still open through a content match.
    for (u32 i = 0; i < loaders.getSize(); ++i)
    {
        file->seek(0);
        if (!loaders[i]->isLoadableContent(file))
            continue;
        file->seek(0);
        if (CSoundDecoder* decoder = loaders[i]->createDecoder(file, ref))
            return decoder;
    }
    return nullptr;
}

bool CSoundLoaderRegistry::writeSound(IWriteFile* file, CSoundDecoder* decoder) const
{
    if (!file)
        return false;
    for (u32 i = 0; i < writers.getSize(); ++i)
    {
        // The first matching writer's result is final; no other writer is tried after it returns
        // false.
        if (writers[i]->isWritableFileName(file->getFileName()))
            return writers[i]->writeSound(file, decoder);
    }
    return false;
}
