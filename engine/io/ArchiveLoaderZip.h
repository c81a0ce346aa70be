// Recognises zip files (by extension or by their first local header) and opens them as archives.
#pragma once

#include "engine/io/FileArchive.h"

class CArchiveLoaderZip : public IArchiveLoader
{
public:
    explicit CArchiveLoaderZip(IFileSystem* fileSystem) : fileSystem(fileSystem) {}

    bool isALoadableFileFormat(IReadFile* file) const override;
    // "zip" or "pk3", letter case ignored.
    bool isALoadableFileFormat(const StringW& path) const override;
    // The password is not used: entries are read as plain data.
    IFileArchive* createArchive(IReadFile* file, const char* password) const override;
    IFileArchive* createArchive(const StringW& path, const char* password) const override;

private:
    IFileSystem* fileSystem;
};
