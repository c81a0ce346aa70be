/*
 * Implements the silent driver. It holds a reference to the file system and one to the loader
 * registry, reports itself inactive, makes no sound from a file, and never consumes an update. The
 * path form of createSound opens the file through the file system and hands it to the file form.
 */
#include "engine/audio/NullAudioDriver.h"

#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"

CNullAudioDriver::CNullAudioDriver(const CAudioDriverParams&, IFileSystem* files,
                                   CSoundLoaderRegistry* loaders)
    : fileSystem(files), soundLoaders(loaders)
{
    if (fileSystem)
        fileSystem->grab();
    if (soundLoaders)
        soundLoaders->grab();
}

CNullAudioDriver::~CNullAudioDriver()
{
    // Releases the two references in the reverse order of the grabs in the constructor.
    if (soundLoaders)
        soundLoaders->drop();
    if (fileSystem)
        fileSystem->drop();
}

void CNullAudioDriver::setActive(bool) {}

bool CNullAudioDriver::isActive() const
{
    return false;
}

ISound* CNullAudioDriver::createSound(IReadFile*, const ContentRef&)
{
    return nullptr;
}

ISound* CNullAudioDriver::createSound(const StringW& path, const ContentRef& ref)
{
    if (!fileSystem)
        return nullptr;
    IReadFile* file = fileSystem->createAndOpenFile(path);
    if (!file)
        return nullptr;
    ISound* sound = createSound(file, ref);
    // Drops the reference createAndOpenFile returned, whether or not a sound came of it.
    file->drop();
    return sound;
}

String CNullAudioDriver::getInfo() const
{
    return String("Null audio device");
}

bool CNullAudioDriver::onUpdateEvent(CUpdateEvent*)
{
    return false;
}
