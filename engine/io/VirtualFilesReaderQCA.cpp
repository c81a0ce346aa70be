/*
 * Mounts a packed archive. The constructor checks a header starting with 'Q', 'C', 'A' and zero
 * that gives the table offset and the entry count, walks the table, and sorts the entries for
 * findArchiveEntry. Table records and entry data are unscrambled by scramblePackedBytes, which is
 * given each block's position in the file. openFile reads a whole entry into memory and serves it
 * as a memory read file.
 */
#include "engine/io/VirtualFilesReaderQCA.h"

#include "engine/core/ByteOrder.h"
#include "engine/core/Logger.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/PackedArchive.h"

#include <new>

CVirtualFilesReaderQCA::CVirtualFilesReaderQCA(IReadFile* archiveFile, const char* phrase)
    : passPhrase(phrase), file(archiveFile), archiveName(toArchiveName(archiveFile->getFileName()))
{
    file->grab();
    readTable();
    entries.sort();
}

CVirtualFilesReaderQCA::~CVirtualFilesReaderQCA()
{
    file->drop();
}

void CVirtualFilesReaderQCA::logArchiveProblem(const char* problem, const StringW& detail) const
{
    StringW message(problem);
    message.append(detail);
    CLogger::getInstance()->log(message, 2);
}

// A count of zero reads nothing. filePosition must be where the bytes were read, since the
// unscrambling is given that position.
bool CVirtualFilesReaderQCA::readScrambled(u8* buffer, u32 count, u32 filePosition)
{
    if (count > 0 && file->read(buffer, s32(count)) != s32(count))
        return false;
    scramblePackedBytes(buffer, count, filePosition, passPhrase.c_str(), passPhrase.length());
    return true;
}

void CVirtualFilesReaderQCA::readTable()
{
    // Offsets, sizes and the count come from an untrusted file: each is checked against the file's
    // size before it is used.
    const u64 fileSize = u64(file->getSize() > 0 ? file->getSize() : 0);
    u8 header[kPackedArchiveHeaderSize];
    if (file->read(header, s32(kPackedArchiveHeaderSize)) != s32(kPackedArchiveHeaderSize) ||
        header[0] != 'Q' || header[1] != 'C' || header[2] != 'A' || header[3] != 0)
    {
        logArchiveProblem("Not a packed archive: ", archiveName);
        return;
    }
    const u32 tableOffset = readLittleU32(header + 4);
    const u32 entryCount = readLittleU32(header + 8);
    // The count is checked in 64 bits against the smallest record size, so a huge count fails here
    // rather than looping over a table that cannot fit.
    if (tableOffset < kPackedArchiveHeaderSize || tableOffset > fileSize ||
        u64(entryCount) * kPackedArchiveRecordFixedSize > fileSize - tableOffset ||
        !file->seek(s32(tableOffset), false))
    {
        logArchiveProblem("Unable to read file description: ", archiveName);
        return;
    }

    // Room for the longest name a two-byte length allows, 65535 bytes, plus the 4-byte offset and
    // 4-byte size after it.
    u8* record = new (std::nothrow) u8[0xFFFF + 8];
    if (!record)
        return;
    // Tracks the file's read position: after the seek every read is sequential, so adding what was
    // read keeps the two equal.
    u32 position = tableOffset;
    bool failed = false;
    for (u32 i = 0; i < entryCount && !failed; ++i)
    {
        u8 lengthBytes[2];
        failed = !readScrambled(lengthBytes, 2, position);
        if (failed)
            break;
        position += 2;
        // The length is little-endian: bytes 0x05, 0x00 give a five-byte name.
        const u32 nameLength = u32(lengthBytes[0]) | (u32(lengthBytes[1]) << 8);
        failed = !readScrambled(record, nameLength + 8, position);
        if (failed)
            break;
        position += nameLength + 8;

        PackedFileEntry entry;
        entry.name.reserve(nameLength + 1);
        // Each name byte becomes one character of the same value.
        for (u32 c = 0; c < nameLength; ++c)
            entry.name.append(wchar(record[c]));
        entry.dataOffset = readLittleU32(record + nameLength);
        entry.dataSize = readLittleU32(record + nameLength + 4);
        if (entry.dataOffset < kPackedArchiveHeaderSize || u64(entry.dataOffset) + entry.dataSize > fileSize)
        {
            logArchiveProblem("Packed archive entry lies outside the archive: ", entry.name);
            // A bad entry is logged and skipped while the rest of the table is still read.
            continue;
        }
        entries.append(entry);
    }
    delete[] record;

    if (failed)
    {
        logArchiveProblem("Unable to read file description: ", archiveName);
        // A short read anywhere in the table discards every entry, including ones already
        // accepted.
        entries.clear();
    }
}

s32 CVirtualFilesReaderQCA::findFile(const StringW& name) const
{
    return findArchiveEntry(entries, name);
}

IReadFile* CVirtualFilesReaderQCA::createAndOpenFile(const StringW& name)
{
    s32 index = findFile(name);
    return index < 0 ? nullptr : openFile(u32(index));
}

const FileArchiveEntry* CVirtualFilesReaderQCA::getFileInfo(u32 index) const
{
    return index < entries.getSize() ? &entries[index] : nullptr;
}

IReadFile* CVirtualFilesReaderQCA::openFile(u32 index)
{
    if (index >= entries.getSize())
        return nullptr;
    const PackedFileEntry& entry = entries[index];
    // The table check keeps every entry inside the archive, whose size fits 32 bits.
    if (entry.dataSize == 0)
        return nullptr;
    u8* block = new (std::nothrow) u8[entry.dataSize];
    if (!block)
    {
        logArchiveProblem("Not enough memory for decompressing ", entry.name);
        return nullptr;
    }
    if (!file->seek(s32(entry.dataOffset), false) ||
        file->read(block, s32(entry.dataSize)) != s32(entry.dataSize))
    {
        delete[] block;
        logArchiveProblem("Unable to read packed archive entry: ", entry.name);
        return nullptr;
    }
    scramblePackedBytes(block, entry.dataSize, entry.dataOffset, passPhrase.c_str(), passPhrase.length());
    return new CMemoryReadFile(block, s32(entry.dataSize), entry.name, true);
}
