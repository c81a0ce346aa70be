// Recognises packed asset archives (".qca", or files that start with their magic) and opens them.
#pragma once

#include "engine/io/FileArchive.h"

class CArchiveLoaderQCA : public IArchiveLoader
{
public:
    explicit CArchiveLoaderQCA(IFileSystem* fileSystem) : fileSystem(fileSystem) {}

    bool isALoadableFileFormat(IReadFile* file) const override;
    bool isALoadableFileFormat(const StringW& path) const override;
    // The password is the pass phrase the archive was scrambled with (null: none).
    IFileArchive* createArchive(IReadFile* file, const char* password) const override;
    IFileArchive* createArchive(const StringW& path, const char* password) const override;

private:
    IFileSystem* fileSystem;
};
