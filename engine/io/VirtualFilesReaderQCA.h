// A packed asset archive mounted as an archive. Its entry table is read once; each entry opens as
// an unscrambled copy in memory.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/io/FileArchive.h"

struct PackedFileEntry : FileArchiveEntry
{
    u32 dataOffset = 0;
    u32 dataSize = 0;
};

class CVirtualFilesReaderQCA : public IFileArchive
{
public:
    // Takes a reference to file and reads the table; an unreadable table leaves the archive empty.
    CVirtualFilesReaderQCA(IReadFile* file, const char* passPhrase);
    ~CVirtualFilesReaderQCA() override;

    const StringW& getArchiveName() const override { return archiveName; }
    const char* getArchiveType() const override { return "qca"; }
    u32 getFileCount() const override { return entries.getSize(); }
    IReadFile* openFile(u32 index) override;
    IReadFile* createAndOpenFile(const StringW& name) override;
    s32 findFile(const StringW& name) const override;
    const FileArchiveEntry* getFileInfo(u32 index) const override;
    // Names are always looked up unchanged.
    void setBasePath(const StringW&) override {}

private:
    void readTable();
    // Reads count bytes at the running position and unscrambles them; false on a short read.
    bool readScrambled(u8* buffer, u32 count, u32 filePosition);
    void logArchiveProblem(const char* problem, const StringW& detail) const;

    Array<PackedFileEntry> entries;
    String passPhrase;
    IReadFile* file;
    StringW archiveName;
};
