/*
 * Treats a disk folder as an archive: the loader accepts extensionless paths that resolve to an
 * existing folder, and the reader resolves each name by opening folderPath plus the name on disk.
 * No entry list is kept, so every lookup goes to the disk.
 */
#include "engine/io/ArchiveLoaderFolder.h"

#include "engine/io/NamedReadFile.h"
#include "engine/io/PathUtils.h"

bool CArchiveLoaderFolder::isALoadableFileFormat(const StringW& path) const
{
    // Only the extension is checked here; whether the folder exists is checked in createArchive.
    return getFileExtension(path).empty();
}

IFileArchive* CArchiveLoaderFolder::createArchive(const StringW& path, const char*) const
{
    // The folder is queried directly, so the current folder never changes.
    StringW fullPath = getFullPath(path);
    if (fullPath.empty() || !isExistingFolder(fullPath))
        return nullptr;
    return new CVirtualFilesReaderFolder(fullPath);
}

CVirtualFilesReaderFolder::CVirtualFilesReaderFolder(const StringW& folder)
    : folderPath(toArchiveName(folder))
{
    // This lets names be appended directly; an empty path becomes "/".
    if (folderPath.empty() || folderPath[folderPath.length() - 1] != u'/')
        folderPath.append(u'/');
}

IReadFile* CVirtualFilesReaderFolder::createAndOpenFile(const StringW& name)
{
    CNamedReadFile* file = new CNamedReadFile(folderPath + name, name);
    // A file that failed to open is dropped here, so the caller gets null and holds no reference.
    if (file->isOpen())
        return file;
    file->drop();
    return nullptr;
}

s32 CVirtualFilesReaderFolder::findFile(const StringW& name) const
{
    // The file is opened only to test that it exists, and it closes when it leaves scope.
    CNamedReadFile file(folderPath + name, name);
    return file.isOpen() ? 1 : -1;
}
