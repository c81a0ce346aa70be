// Mounting a folder of the disk as an archive: names are looked up as files below it.
#pragma once

#include "engine/io/FileArchive.h"

class CArchiveLoaderFolder : public IArchiveLoader
{
public:
    explicit CArchiveLoaderFolder(IFileSystem* fileSystem) : fileSystem(fileSystem) {}

    // A folder is never an open file.
    bool isALoadableFileFormat(IReadFile*) const override { return false; }
    // A path without an extension may name a folder.
    bool isALoadableFileFormat(const StringW& path) const override;
    IFileArchive* createArchive(IReadFile*, const char*) const override { return nullptr; }
    IFileArchive* createArchive(const StringW& path, const char* password) const override;

private:
    IFileSystem* fileSystem;
};

class CVirtualFilesReaderFolder : public IFileArchive
{
public:
    // folder must be an absolute path; '\\' becomes '/' and a final '/' is added.
    explicit CVirtualFilesReaderFolder(const StringW& folder);

    const StringW& getArchiveName() const override { return folderPath; }
    const char* getArchiveType() const override { return "mount"; }
    // A folder keeps no entry list.
    u32 getFileCount() const override { return 0; }
    IReadFile* openFile(u32) override { return nullptr; }
    IReadFile* createAndOpenFile(const StringW& name) override;
    // 1 when the file exists (not an index), else -1.
    s32 findFile(const StringW& name) const override;
    const FileArchiveEntry* getFileInfo(u32) const override { return nullptr; }
    void setBasePath(const StringW& path) override { basePath = path; }

private:
    StringW folderPath;
    StringW basePath;
};
