// The engine's single entry to files: reading from the disk and then from the mounted archives in
// mounting order, writing to the disk, memory files, XML readers and writers, archive loaders.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/io/FileArchive.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"

class CApplication;
class CRandom;
class IXMLReader;
class IXMLWriter;

class IFileSystem : public virtual CRefCounted
{
public:
    virtual bool existFile(const StringW& path, bool checkArchives) const = 0;
    virtual bool removeFile(const StringW& path) = 0;
    virtual bool renameFile(const StringW& oldPath, const StringW& newPath) = 0;
    // prefix followed by six random digits, naming no file in folder yet; the folder is not included.
    virtual StringW getUniqueFileName(const StringW& folder, const StringW& prefix) = 0;
    virtual IReadFile* createAndOpenFile(const StringW& path) = 0;
    virtual IReadFile* createMemoryReadFile(void* data, s32 size, const StringW& name,
                                            bool deleteWhenDropped) = 0;
    virtual IWriteFile* createMemoryWriteFile(const StringW& name, s32 blockSize) = 0;
    virtual IWriteFile* createMemoryWriteFile(void* data, s32 size, const StringW& name,
                                              bool deleteWhenDropped) = 0;
    virtual IWriteFile* createAndWriteFile(const StringW& path, bool append) = 0;
    // Mounting: the list keeps the reference; the pointer returned carries none.
    virtual IFileArchive* addArchive(IReadFile* file, const char* password) = 0;
    virtual IFileArchive* addFileArchive(const StringW& path, const char* password) = 0;
    virtual void removeArchive(IFileArchive* archive) = 0;
    virtual u32 getArchiveCount() const = 0;
    virtual IFileArchive* getArchive(u32 index) const = 0;
    // Takes over the caller's reference.
    virtual void addArchiveLoader(IArchiveLoader* loader) = 0;
    virtual IXMLReader* createXMLReader(IReadFile* file) = 0;
    virtual IXMLReader* createXMLReader(const StringW& path) = 0;
    virtual IXMLWriter* createXMLWriter(IWriteFile* file) = 0;
    virtual IXMLWriter* createXMLWriter(const StringW& path) = 0;
    virtual void setUserDataFolder(const StringW& path) = 0;
    virtual StringW getUserDataFolder() = 0;
    virtual void setCommonDataFolder(const StringW& path) = 0;
    virtual StringW getCommonDataFolder() = 0;
    virtual void setCacheFolder(const StringW& path) = 0;
    virtual StringW getCacheFolder() = 0;
};

class CFileSystem : public IFileSystem
{
public:
    // random draws the unique file names; without one the file system keeps a generator of its own.
    explicit CFileSystem(CApplication* application = nullptr, CRandom* random = nullptr);
    ~CFileSystem() override;

    bool existFile(const StringW& path, bool checkArchives) const override;
    bool removeFile(const StringW& path) override;
    bool renameFile(const StringW& oldPath, const StringW& newPath) override;
    StringW getUniqueFileName(const StringW& folder, const StringW& prefix) override;
    IReadFile* createAndOpenFile(const StringW& path) override;
    IReadFile* createMemoryReadFile(void* data, s32 size, const StringW& name,
                                    bool deleteWhenDropped) override;
    IWriteFile* createMemoryWriteFile(const StringW& name, s32 blockSize) override;
    IWriteFile* createMemoryWriteFile(void* data, s32 size, const StringW& name,
                                      bool deleteWhenDropped) override;
    IWriteFile* createAndWriteFile(const StringW& path, bool append) override;
    IFileArchive* addArchive(IReadFile* file, const char* password) override;
    IFileArchive* addFileArchive(const StringW& path, const char* password) override;
    void removeArchive(IFileArchive* archive) override;
    u32 getArchiveCount() const override { return archives.getSize(); }
    IFileArchive* getArchive(u32 index) const override;
    void addArchiveLoader(IArchiveLoader* loader) override;
    IXMLReader* createXMLReader(IReadFile* file) override;
    IXMLReader* createXMLReader(const StringW& path) override;
    IXMLWriter* createXMLWriter(IWriteFile* file) override;
    IXMLWriter* createXMLWriter(const StringW& path) override;
    void setUserDataFolder(const StringW& path) override { userDataFolder = path; }
    StringW getUserDataFolder() override { return userDataFolder; }
    void setCommonDataFolder(const StringW& path) override { commonDataFolder = path; }
    StringW getCommonDataFolder() override { return commonDataFolder; }
    void setCacheFolder(const StringW& path) override { cacheFolder = path; }
    StringW getCacheFolder() override { return cacheFolder; }

    CApplication* getApplication() const { return application; }

protected:
    // Offers the file to each loader in turn; the first archive made is mounted and returned.
    IFileArchive* mountFromFile(IReadFile* file, const char* password);
    IFileArchive* mount(IFileArchive* archive);

    CApplication* application;
    Array<IArchiveLoader*> loaders;
    Array<IFileArchive*> archives;
    StringW userDataFolder;
    StringW commonDataFolder;
    StringW cacheFolder;
    CRandom* random;
};
