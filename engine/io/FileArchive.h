// Archives mounted in the file system and the loaders that recognise and open them.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/io/ReadFile.h"

class IFileSystem;

// What every archive entry record starts with; an archive's own record type adds the rest
// (ZipFileEntry for "zip", PackedFileEntry for "qca").
struct FileArchiveEntry
{
    StringW name;

    bool operator<(const FileArchiveEntry& other) const { return name < other.name; }
};

// The index of the entry with exactly this name in entries sorted by name, or -1.
template <typename Entry> s32 findArchiveEntry(const Array<Entry>& entries, const StringW& name)
{
    u32 low = 0;
    u32 high = entries.getSize();
    while (low < high)
    {
        u32 middle = low + (high - low) / 2;
        if (entries[middle].name < name)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < entries.getSize() && entries[low].name == name)
        return s32(low);
    return -1;
}

class IFileArchive : public CRefCounted
{
public:
    // The archive file's name with '/' separators, or a mounted folder's full path ending in '/'.
    virtual const StringW& getArchiveName() const = 0;
    // "zip", "qca" or "mount".
    virtual const char* getArchiveType() const = 0;
    virtual u32 getFileCount() const = 0;
    // A new read file for entry index, or null. The caller owns the reference.
    virtual IReadFile* openFile(u32 index) = 0;
    // A new read file for the named entry, or null. The caller owns the reference.
    virtual IReadFile* createAndOpenFile(const StringW& name) = 0;
    // The entry's index, or -1.
    virtual s32 findFile(const StringW& name) const = 0;
    // The entry's record, or null out of range.
    virtual const FileArchiveEntry* getFileInfo(u32 index) const = 0;
    virtual void setBasePath(const StringW& path) = 0;
};

class IArchiveLoader : public CRefCounted
{
public:
    // The file is expected at position 0; its position afterwards is unspecified.
    virtual bool isALoadableFileFormat(IReadFile* file) const = 0;
    virtual bool isALoadableFileFormat(const StringW& path) const = 0;
    // A new archive over the open file (which it keeps a reference to), or null.
    virtual IFileArchive* createArchive(IReadFile* file, const char* password) const = 0;
    virtual IFileArchive* createArchive(const StringW& path, const char* password) const = 0;
};

// True when the text after the path's last '.' equals extension, ASCII letter case ignored.
bool hasExtension(const StringW& path, const char* extension);
// The file's name with every '\\' turned into '/'.
StringW toArchiveName(const StringW& fileName);
