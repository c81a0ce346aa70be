/*
 * Implements the file system over the disk and a list of mounted archives. Reads try
 * createReadFile first and then each archive in mounting order. Archives are made by loaders tried
 * in registration order, either from the path's name or by sniffing the opened file. The list
 * keeps one reference to each mounted archive. Memory files, XML readers and writers, and unique
 * file names are built on these same calls.
 */
#include "engine/io/FileSystem.h"

#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/io/ArchiveLoaderFolder.h"
#include "engine/io/ArchiveLoaderQCA.h"
#include "engine/io/ArchiveLoaderZip.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/PathUtils.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"

#include <cstdio>

#include <unistd.h>

namespace
{
// Enough to find a free name in any folder that is not nearly full of them; bounded so that a
// folder that claims every name exists cannot hang the caller.
constexpr u32 kMaxUniqueNameAttempts = 100000;
} // namespace

// A caller's generator is grabbed so the destructor can drop it in either case. The built-in
// loaders are registered first in this order, so QCA is tried before zip and zip before folder.
CFileSystem::CFileSystem(CApplication* owner, CRandom* generator) : application(owner), random(generator)
{
    if (random)
        random->grab();
    else
        random = new CRandom();
    addArchiveLoader(new CArchiveLoaderQCA(this));
    addArchiveLoader(new CArchiveLoaderZip(this));
    addArchiveLoader(new CArchiveLoaderFolder(this));
}

// Archives are released before the loaders that created them, then the generator.
CFileSystem::~CFileSystem()
{
    for (IFileArchive* archive : archives)
        archive->drop();
    for (IArchiveLoader* loader : loaders)
        loader->drop();
    random->drop();
}

// With checkArchives, a name found in any archive answers true without touching the disk.
// Otherwise the disk file is opened only to test it and is then dropped.
bool CFileSystem::existFile(const StringW& path, bool checkArchives) const
{
    if (checkArchives)
    {
        for (IFileArchive* archive : archives)
            if (archive->findFile(path) != -1)
                return true;
    }
    IReadFile* file = createReadFile(path);
    if (!file)
        return false;
    file->drop();
    return true;
}

bool CFileSystem::removeFile(const StringW& path)
{
    // unlink, not remove: a folder of that name is no file and stays.
    return !path.empty() && ::unlink(toSystemPath(path).c_str()) == 0;
}

bool CFileSystem::renameFile(const StringW& oldPath, const StringW& newPath)
{
    // Empty paths are refused before they reach the system call.
    if (oldPath.empty() || newPath.empty())
        return false;
    // Replaces an existing file of the new name, so a save can be written aside and moved over it.
    return std::rename(toSystemPath(oldPath).c_str(), toSystemPath(newPath).c_str()) == 0;
}

StringW CFileSystem::getUniqueFileName(const StringW& folder, const StringW& prefix)
{
    for (u32 attempt = 0; attempt < kMaxUniqueNameAttempts; ++attempt)
    {
        // Six digits plus the terminator fit because the modulo keeps the value at most 999998,
        // e.g. 42 prints as "000042".
        char digits[8];
        std::snprintf(digits, sizeof(digits), "%06u", random->nextMT() % 999999u);
        StringW candidate = prefix + StringW(digits);
        // Only the disk is checked, since a new file is written there and archive entries cannot
        // block it.
        if (!existFile(folder + u"/" + candidate, false))
            return candidate;
    }
    // After every attempt has found a taken name, the failure is logged and an empty name is
    // returned.
    StringW message(u"Could not find an unused file name in ");
    message.append(folder);
    CLogger::getInstance()->log(message, 3);
    return StringW();
}

// The disk is tried before any archive, so a loose file takes precedence over an archive entry of
// the same path.
IReadFile* CFileSystem::createAndOpenFile(const StringW& path)
{
    if (IReadFile* file = createReadFile(path))
        return file;
    for (IFileArchive* archive : archives)
        if (IReadFile* file = archive->createAndOpenFile(path))
            return file;
    return nullptr;
}

IReadFile* CFileSystem::createMemoryReadFile(void* data, s32 size, const StringW& name,
                                             bool deleteWhenDropped)
{
    // Null data gives no file. A nonpositive size is turned into an empty file by the constructor.
    if (!data)
        return nullptr;
    return new CMemoryReadFile(data, size, name, deleteWhenDropped);
}

IWriteFile* CFileSystem::createMemoryWriteFile(const StringW& name, s32 blockSize)
{
    return new CMemoryFile(name, blockSize);
}

// Returns a fixed-size memory file over the caller's block; writes past its end are cut short
// instead of growing it.
IWriteFile* CFileSystem::createMemoryWriteFile(void* data, s32 size, const StringW& name,
                                               bool deleteWhenDropped)
{
    if (!data)
        return nullptr;
    return new CMemoryReadFile(data, size, name, deleteWhenDropped);
}

IWriteFile* CFileSystem::createAndWriteFile(const StringW& path, bool append)
{
    return createWriteFile(path, append);
}

// Takes over the reference the loader created; the pointer returned carries none of its own.
IFileArchive* CFileSystem::mount(IFileArchive* archive)
{
    archives.append(archive);
    return archive;
}

IFileArchive* CFileSystem::mountFromFile(IReadFile* file, const char* password)
{
    for (IArchiveLoader* loader : loaders)
    {
        // Rewinds before both the test and the creation, because the test may leave the position
        // anywhere. A loader that recognises the file but fails to create an archive lets the next
        // loader try.
        file->seek(0, false);
        if (!loader->isALoadableFileFormat(file))
            continue;
        file->seek(0, false);
        if (IFileArchive* archive = loader->createArchive(file, password))
            return mount(archive);
    }
    return nullptr;
}

IFileArchive* CFileSystem::addArchive(IReadFile* file, const char* password)
{
    // A null file is refused without logging. A file that no loader accepts is logged at level 3.
    if (!file)
        return nullptr;
    if (IFileArchive* archive = mountFromFile(file, password))
        return archive;
    StringW message(u"Could not create archive for: ");
    message.append(file->getFileName());
    CLogger::getInstance()->log(message, 3);
    return nullptr;
}

IFileArchive* CFileSystem::addFileArchive(const StringW& path, const char* password)
{
    // A first pass matches loaders by the path alone, e.g. by extension, without opening anything.
    for (IArchiveLoader* loader : loaders)
    {
        if (!loader->isALoadableFileFormat(path))
            continue;
        if (IFileArchive* archive = loader->createArchive(path, password))
            return mount(archive);
    }

    IFileArchive* archive = nullptr;
    // As a fallback the file is opened and its content sniffed. This call's reference is dropped
    // afterwards, since an archive keeps its own.
    if (IReadFile* file = createAndOpenFile(path))
    {
        archive = mountFromFile(file, password);
        file->drop();
    }
    if (!archive)
    {
        StringW message(u"Could not create archive for: ");
        message.append(path);
        CLogger::getInstance()->log(message, 3);
    }
    return archive;
}

void CFileSystem::removeArchive(IFileArchive* archive)
{
    // An archive that is not mounted is ignored, so removing it twice drops it only once. Later
    // archives move down one index.
    s32 index = archives.linearSearch(archive);
    if (index < 0)
        return;
    archives.erase(u32(index));
    archive->drop();
}

IFileArchive* CFileSystem::getArchive(u32 index) const
{
    return index < archives.getSize() ? archives[index] : nullptr;
}

void CFileSystem::addArchiveLoader(IArchiveLoader* loader)
{
    // Null loaders are ignored. Added loaders come after the built-in ones, so they are tried
    // last.
    if (loader)
        loaders.append(loader);
}

IXMLReader* CFileSystem::createXMLReader(IReadFile* file)
{
    if (!file)
        return nullptr;
    return new CXMLReader(file);
}

IXMLReader* CFileSystem::createXMLReader(const StringW& path)
{
    // Opens through the disk and then the archives. The opening reference is dropped once the
    // reader is made.
    IReadFile* file = createAndOpenFile(path);
    if (!file)
        return nullptr;
    IXMLReader* reader = createXMLReader(file);
    file->drop();
    return reader;
}

IXMLWriter* CFileSystem::createXMLWriter(IWriteFile* file)
{
    return new CXMLWriter(file);
}

IXMLWriter* CFileSystem::createXMLWriter(const StringW& path)
{
    // Opens without appending, so an existing file is written from its start.
    IWriteFile* file = createAndWriteFile(path, false);
    if (!file)
        return nullptr;
    IXMLWriter* writer = createXMLWriter(file);
    file->drop();
    return writer;
}
