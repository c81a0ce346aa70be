/*
 * Recognises ZIP archives by their four-byte local header signature or by a .zip or .pk3
 * extension, and wraps an opened file in a CVirtualFilesReaderZip; any password is ignored.
 */
#include "engine/io/ArchiveLoaderZip.h"

#include "engine/io/FileSystem.h"
#include "engine/io/VirtualFilesReaderZip.h"

bool CArchiveLoaderZip::isALoadableFileFormat(IReadFile* file) const
{
    if (!file)
        return false;
    // Reads from the file's current position without rewinding, so the position moves on by four
    // bytes; createArchive rewinds to 0 before use.
    u8 signature[4] = {};
    if (file->read(signature, 4) != 4)
        return false;
    return signature[0] == 0x50 && signature[1] == 0x4B && signature[2] == 0x03 && signature[3] == 0x04;
}

bool CArchiveLoaderZip::isALoadableFileFormat(const StringW& path) const
{
    return hasExtension(path, "zip") || hasExtension(path, "pk3");
}

IFileArchive* CArchiveLoaderZip::createArchive(IReadFile* file, const char*) const
{
    if (!file)
        return nullptr;
    file->seek(0, false);
    return new CVirtualFilesReaderZip(file);
}

IFileArchive* CArchiveLoaderZip::createArchive(const StringW& path, const char* password) const
{
    // Opens through the file system when one was given, builds the archive, then drops the
    // reference taken here whether or not an archive was made.
    IReadFile* file = fileSystem ? fileSystem->createAndOpenFile(path) : createReadFile(path);
    if (!file)
        return nullptr;
    IFileArchive* archive = createArchive(file, password);
    file->drop();
    return archive;
}
