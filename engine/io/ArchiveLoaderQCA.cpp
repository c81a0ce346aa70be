/*
 * Recognises packed archives by the magic at the start of the file or by the .qca extension, and
 * wraps an opened file in a CVirtualFilesReaderQCA together with the pass phrase.
 */
#include "engine/io/ArchiveLoaderQCA.h"

#include "engine/io/FileSystem.h"
#include "engine/io/PackedArchive.h"
#include "engine/io/VirtualFilesReaderQCA.h"

bool CArchiveLoaderQCA::isALoadableFileFormat(IReadFile* file) const
{
    if (!file)
        return false;
    u8 header[kPackedArchiveHeaderSize] = {};
    // Rewinds before and after reading, so the check starts at 0 and leaves the file at 0 for the
    // archive reader.
    file->seek(0, false);
    s32 got = file->read(header, s32(kPackedArchiveHeaderSize));
    file->seek(0, false);
    // A file shorter than the full header is refused even when its first four bytes match; only
    // those four bytes are compared.
    if (got != s32(kPackedArchiveHeaderSize))
        return false;
    for (u32 i = 0; i < 4; ++i)
        if (header[i] != kPackedArchiveMagic[i])
            return false;
    return true;
}

bool CArchiveLoaderQCA::isALoadableFileFormat(const StringW& path) const
{
    return hasExtension(path, "qca");
}

IFileArchive* CArchiveLoaderQCA::createArchive(IReadFile* file, const char* password) const
{
    if (!file)
        return nullptr;
    file->seek(0, false);
    return new CVirtualFilesReaderQCA(file, password);
}

IFileArchive* CArchiveLoaderQCA::createArchive(const StringW& path, const char* password) const
{
    // Opens through the file system when one was given, and directly otherwise.
    IReadFile* file = fileSystem ? fileSystem->createAndOpenFile(path) : createReadFile(path);
    if (!file)
        return nullptr;
    IFileArchive* archive = createArchive(file, password);
    // The reference opened here is dropped whether or not an archive was made.
    file->drop();
    return archive;
}
