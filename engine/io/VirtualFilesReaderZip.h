// A zip file mounted as an archive. Local file headers are walked once from the start of the file;
// stored entries open as windows onto the archive file, deflated ones are inflated into memory.
#pragma once

#include "engine/core/Array.h"
#include "engine/io/FileArchive.h"

// The local file header of the zip format, as read.
struct ZipLocalFileHeader
{
    u32 signature = 0;
    u16 versionNeeded = 0;
    u16 generalPurposeFlags = 0;
    u16 compressionMethod = 0;
    u16 modificationTime = 0;
    u16 modificationDate = 0;
    u32 crc32 = 0;
    u32 compressedSize = 0;
    u32 uncompressedSize = 0;
    u16 nameLength = 0;
    u16 extraFieldLength = 0;
};

struct ZipFileEntry : FileArchiveEntry
{
    // The stored name up to and including its last '/'.
    StringW folderPart;
    StringW storedName;
    s32 dataOffset = 0;
    ZipLocalFileHeader header;
};

class CVirtualFilesReaderZip : public IFileArchive
{
public:
    // Larger archives are read up to this many entries: no classic zip counts more.
    static constexpr u32 kMaxEntries = 65535;
    static constexpr u32 kLocalHeaderSignature = 0x04034b50;

    // Takes a reference to file and reads its entry table from position 0.
    explicit CVirtualFilesReaderZip(IReadFile* file);
    ~CVirtualFilesReaderZip() override;

    const StringW& getArchiveName() const override { return archiveName; }
    const char* getArchiveType() const override { return "zip"; }
    u32 getFileCount() const override { return entries.getSize(); }
    IReadFile* openFile(u32 index) override;
    IReadFile* createAndOpenFile(const StringW& name) override;
    s32 findFile(const StringW& name) const override;
    const FileArchiveEntry* getFileInfo(u32 index) const override;
    // Names that do not start with the base path are looked up with it in front.
    void setBasePath(const StringW& path) override { basePath = path; }

private:
    struct CentralRecord
    {
        u32 localHeaderOffset;
        u32 crc32;
        u32 compressedSize;
        u32 uncompressedSize;
        bool operator<(const CentralRecord& other) const
        {
            return localHeaderOffset < other.localHeaderOffset;
        }
    };

    void scanLocalHeaders();
    // Entries flagged with a data descriptor carry no sizes in their local header; the central
    // directory at the end of the file has them.
    void readCentralDirectory();
    const CentralRecord* findCentralRecord(u32 localHeaderOffset) const;
    void logArchiveProblem(const char* problem) const;
    IReadFile* inflateEntry(const ZipFileEntry& entry);

    IReadFile* file;
    Array<ZipFileEntry> entries;
    StringW archiveName;
    StringW basePath;
    Array<CentralRecord> centralRecords;
    bool centralDirectoryRead = false;
};
