#include "engine/io/VirtualFilesReaderZip.h"

#include "engine/core/ByteOrder.h"
#include "engine/core/Logger.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/ReadFileWindow.h"

#include <algorithm>
#include <new>
#include <zlib.h>

namespace
{
constexpr u32 kLocalHeaderSize = 30;
constexpr u32 kCentralHeaderSignature = 0x02014b50;
constexpr u32 kCentralHeaderSize = 46;
constexpr u32 kEndOfCentralDirectorySignature = 0x06054b50;
constexpr u32 kEndOfCentralDirectorySize = 22;
constexpr u32 kDataDescriptorSignature = 0x08074b50;
constexpr u16 kFlagDataDescriptor = 1 << 3;
// A size of all ones in a header defers to the zip64 field among the entry's extra fields; streaming
// zippers write it so, whatever the entry's size.
constexpr u32 kSizeInZip64 = 0xFFFFFFFFu;
constexpr u16 kZip64FieldId = 0x0001;
// Deflate cannot expand data more than about 1032 times; a header claiming more is corrupt, and
// trusting it would let a tiny entry ask for gigabytes.
constexpr u64 kMaxInflateRatio = 1032;

// Reads exactly count bytes at offset; false on any short read or failed seek.
bool readAt(IReadFile* file, u64 offset, void* buffer, u32 count)
{
    if (offset > 0x7FFFFFFFu || count > 0x7FFFFFFFu || !file->seek(s32(offset), false))
        return false;
    return count == 0 || file->read(buffer, s32(count)) == s32(count);
}

// The data of the zip64 field among the extra fields, or null; a field running past the end is ignored.
const u8* findZip64Field(const u8* extra, u32 length, u32& fieldSize)
{
    for (u32 at = 0; at + 4 <= length;)
    {
        const u32 size = readLittleU16(extra + at + 2);
        if (at + 4 + size > length)
            return nullptr;
        if (readLittleU16(extra + at) == kZip64FieldId)
        {
            fieldSize = size;
            return extra + at + 4;
        }
        at += 4 + size;
    }
    return nullptr;
}

// Replaces each size that defers to the zip64 field by the field's 8-byte value, which lists the
// uncompressed size first. False when a deferred size is missing or needs more than 32 bits.
bool takeZip64Sizes(const u8* field, u32 fieldSize, u32& uncompressedSize, u32& compressedSize)
{
    u32 at = 0;
    for (u32* size : {&uncompressedSize, &compressedSize})
    {
        if (*size != kSizeInZip64)
            continue;
        if (!field || at + 8 > fieldSize || readLittleU32(field + at + 4) != 0 ||
            readLittleU32(field + at) == kSizeInZip64)
            return false;
        *size = readLittleU32(field + at);
        at += 8;
    }
    return true;
}
} // namespace

CVirtualFilesReaderZip::CVirtualFilesReaderZip(IReadFile* archiveFile)
    : file(archiveFile), archiveName(toArchiveName(archiveFile->getFileName()))
{
    file->grab();
    scanLocalHeaders();
    entries.sort();

    StringW message(u"CVirtualFilesReaderZip created with ");
    message.append(entries.getSize());
    message.append(u" files");
    CLogger::getInstance()->log(message, 0);
}

CVirtualFilesReaderZip::~CVirtualFilesReaderZip()
{
    file->drop();
}

void CVirtualFilesReaderZip::logArchiveProblem(const char* problem) const
{
    StringW message(problem);
    message.append(archiveName);
    CLogger::getInstance()->log(message, 2);
}

void CVirtualFilesReaderZip::scanLocalHeaders()
{
    // Sizes are unsigned and every step must move forward and stay inside the file, so a hostile
    // header can neither seek backwards nor make the scan run forever.
    const u64 fileSize = u64(file->getSize() > 0 ? file->getSize() : 0);
    u64 headerOffset = 0;
    u8 raw[kLocalHeaderSize];
    u8 name[0x10000];
    u8 extra[0x10000];

    while (headerOffset + kLocalHeaderSize <= fileSize)
    {
        if (!readAt(file, u32(headerOffset), raw, kLocalHeaderSize))
            break;
        ZipFileEntry entry;
        ZipLocalFileHeader& header = entry.header;
        header.signature = readLittleU32(raw);
        // The central directory or the end of the file ends the walk.
        if (header.signature != kLocalHeaderSignature)
            break;
        if (entries.getSize() >= kMaxEntries)
        {
            logArchiveProblem("Zip archive has too many entries, the rest are ignored: ");
            break;
        }
        header.versionNeeded = readLittleU16(raw + 4);
        header.generalPurposeFlags = readLittleU16(raw + 6);
        header.compressionMethod = readLittleU16(raw + 8);
        header.modificationTime = readLittleU16(raw + 10);
        header.modificationDate = readLittleU16(raw + 12);
        header.crc32 = readLittleU32(raw + 14);
        header.compressedSize = readLittleU32(raw + 18);
        header.uncompressedSize = readLittleU32(raw + 22);
        header.nameLength = readLittleU16(raw + 26);
        header.extraFieldLength = readLittleU16(raw + 28);

        u64 dataOffset = headerOffset + kLocalHeaderSize + header.nameLength + header.extraFieldLength;
        if (dataOffset > fileSize || file->read(name, header.nameLength) != s32(header.nameLength))
        {
            logArchiveProblem("Zip archive is truncated: ");
            break;
        }

        // A streamed entry's sizes follow its data; sizes of all ones defer to the zip64 field. The
        // central directory holds them for both.
        const bool streamed = header.generalPurposeFlags & kFlagDataDescriptor;
        bool zip64 = false;
        if (streamed || header.compressedSize == kSizeInZip64 || header.uncompressedSize == kSizeInZip64)
        {
            u32 fieldSize = 0;
            const u8* field = nullptr;
            if (readAt(file, dataOffset - header.extraFieldLength, extra, header.extraFieldLength))
                field = findZip64Field(extra, header.extraFieldLength, fieldSize);
            zip64 = field != nullptr;
            if (streamed || !takeZip64Sizes(field, fieldSize, header.uncompressedSize, header.compressedSize))
            {
                const CentralRecord* record = findCentralRecord(u32(headerOffset));
                if (!record)
                {
                    logArchiveProblem("Zip archive entry has no sizes: ");
                    break;
                }
                header.crc32 = record->crc32;
                header.compressedSize = record->compressedSize;
                header.uncompressedSize = record->uncompressedSize;
            }
            if (header.compressedSize == kSizeInZip64 || header.uncompressedSize == kSizeInZip64)
            {
                logArchiveProblem(
                    "Zip archive entry of 4 GiB or more is not supported, the rest are ignored: ");
                break;
            }
        }

        u64 dataEnd = dataOffset + header.compressedSize;
        if (dataEnd > fileSize)
        {
            logArchiveProblem("Zip archive is truncated: ");
            break;
        }

        // Names are taken byte by byte, each byte one character of the same value.
        entry.storedName.reserve(u32(header.nameLength) + 1);
        for (u32 i = 0; i < header.nameLength; ++i)
            entry.storedName.append(wchar(name[i]));
        entry.name = entry.storedName;
        s32 lastSlash = entry.storedName.findLast(u'/');
        if (lastSlash >= 0)
            entry.folderPart = entry.storedName.subString(0, lastSlash + 1);
        entry.dataOffset = s32(dataOffset);
        entries.append(entry);

        headerOffset = dataEnd;
        if (streamed)
        {
            // The descriptor (crc and both sizes, 8 bytes each beside a zip64 field) may or may not
            // start with its own signature.
            u8 signature[4];
            bool signed_ =
                readAt(file, dataEnd, signature, 4) && readLittleU32(signature) == kDataDescriptorSignature;
            headerOffset += (signed_ ? 4 : 0) + (zip64 ? 20 : 12);
        }
    }
}

void CVirtualFilesReaderZip::readCentralDirectory()
{
    centralDirectoryRead = true;
    const u32 fileSize = u32(file->getSize() > 0 ? file->getSize() : 0);
    if (fileSize < kEndOfCentralDirectorySize)
        return;

    // The end record sits in the last 22 bytes plus a comment of at most 65535 bytes.
    u32 tailSize =
        fileSize < kEndOfCentralDirectorySize + 0xFFFF ? fileSize : kEndOfCentralDirectorySize + 0xFFFF;
    u32 tailOffset = fileSize - tailSize;
    u8* tail = new (std::nothrow) u8[tailSize];
    if (!tail)
        return;
    u32 directoryOffset = 0;
    u32 directorySize = 0;
    bool found = false;
    if (readAt(file, tailOffset, tail, tailSize))
    {
        for (u32 i = tailSize - kEndOfCentralDirectorySize + 1; i-- > 0;)
        {
            if (readLittleU32(tail + i) == kEndOfCentralDirectorySignature)
            {
                directorySize = readLittleU32(tail + i + 12);
                directoryOffset = readLittleU32(tail + i + 16);
                found = u64(directoryOffset) + directorySize <= u64(tailOffset) + i;
                break;
            }
        }
    }
    delete[] tail;
    if (!found || directorySize == 0)
        return;

    u8* directory = new (std::nothrow) u8[directorySize];
    if (!directory)
        return;
    if (readAt(file, directoryOffset, directory, directorySize))
    {
        u32 at = 0;
        while (at + kCentralHeaderSize <= directorySize &&
               readLittleU32(directory + at) == kCentralHeaderSignature &&
               centralRecords.getSize() < kMaxEntries)
        {
            const u8* record = directory + at;
            const u32 nameLength = readLittleU16(record + 28);
            const u32 extraLength = readLittleU16(record + 30);
            CentralRecord entry{readLittleU32(record + 42), readLittleU32(record + 16),
                                readLittleU32(record + 20), readLittleU32(record + 24)};
            if (entry.compressedSize == kSizeInZip64 || entry.uncompressedSize == kSizeInZip64)
            {
                // Sizes that cannot be had stay all ones: the scan then refuses the entry.
                const u32 available = directorySize - at - kCentralHeaderSize;
                u32 fieldSize = 0;
                const u8* field = nullptr;
                if (nameLength <= available)
                    field = findZip64Field(record + kCentralHeaderSize + nameLength,
                                           std::min(extraLength, available - nameLength), fieldSize);
                CentralRecord taken = entry;
                if (takeZip64Sizes(field, fieldSize, taken.uncompressedSize, taken.compressedSize))
                    entry = taken;
            }
            centralRecords.append(entry);
            at += kCentralHeaderSize + nameLength + extraLength + readLittleU16(record + 32);
        }
    }
    delete[] directory;
    centralRecords.sort();
}

const CVirtualFilesReaderZip::CentralRecord*
CVirtualFilesReaderZip::findCentralRecord(u32 localHeaderOffset) const
{
    if (!centralDirectoryRead)
        const_cast<CVirtualFilesReaderZip*>(this)->readCentralDirectory();
    u32 low = 0;
    u32 high = centralRecords.getSize();
    while (low < high)
    {
        u32 middle = low + (high - low) / 2;
        if (centralRecords[middle].localHeaderOffset < localHeaderOffset)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < centralRecords.getSize() && centralRecords[low].localHeaderOffset == localHeaderOffset)
        return &centralRecords[low];
    return nullptr;
}

s32 CVirtualFilesReaderZip::findFile(const StringW& name) const
{
    return findArchiveEntry(entries, name);
}

IReadFile* CVirtualFilesReaderZip::createAndOpenFile(const StringW& name)
{
    bool hasBase = name.length() >= basePath.length();
    for (u32 i = 0; hasBase && i < basePath.length(); ++i)
        hasBase = name[i] == basePath[i];
    s32 index = findFile(hasBase ? name : basePath + name);
    return index < 0 ? nullptr : openFile(u32(index));
}

const FileArchiveEntry* CVirtualFilesReaderZip::getFileInfo(u32 index) const
{
    return index < entries.getSize() ? &entries[index] : nullptr;
}

IReadFile* CVirtualFilesReaderZip::openFile(u32 index)
{
    if (index >= entries.getSize())
        return nullptr;
    const ZipFileEntry& entry = entries[index];
    switch (entry.header.compressionMethod)
    {
    case 0:
        return createReadFileWindow(entry.name, file, entry.dataOffset, s32(entry.header.compressedSize));
    case 8:
        return inflateEntry(entry);
    default:
    {
        StringW message(u"File has unsupported compression method: ");
        message.append(entry.name);
        CLogger::getInstance()->log(message, 3);
        return nullptr;
    }
    }
}

IReadFile* CVirtualFilesReaderZip::inflateEntry(const ZipFileEntry& entry)
{
    // The scan has checked that the compressed bytes lie inside the archive.
    const u32 compressedSize = entry.header.compressedSize;
    const u32 uncompressedSize = entry.header.uncompressedSize;
    auto fail = [&](const char16_t* what) -> IReadFile*
    {
        StringW message(what);
        message.append(entry.name);
        CLogger::getInstance()->log(message, 3);
        return nullptr;
    };
    if (uncompressedSize > 0x7FFFFFFFu || uncompressedSize > u64(compressedSize) * kMaxInflateRatio + 1024)
        return fail(u"Error decompressing ");

    // One spare byte: inflate needs a non-null output even for an empty entry.
    u8* output = new (std::nothrow) u8[size_t(uncompressedSize) + 1];
    u8* input = new (std::nothrow) u8[size_t(compressedSize) + 1];
    if (!output || !input)
    {
        delete[] output;
        delete[] input;
        return fail(u"Not enough memory for decompressing ");
    }
    if (!readAt(file, u32(entry.dataOffset), input, compressedSize))
    {
        delete[] output;
        delete[] input;
        return fail(u"Error decompressing ");
    }

    z_stream stream = {};
    stream.next_in = input;
    stream.avail_in = compressedSize;
    stream.next_out = output;
    stream.avail_out = uncompressedSize;
    bool inflated = false;
    // Raw deflate data: no zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) == Z_OK)
    {
        // Exactly the size the header gives, no less.
        inflated = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.total_out == uncompressedSize;
        inflateEnd(&stream);
    }
    delete[] input;
    if (!inflated)
    {
        delete[] output;
        return fail(u"Error decompressing ");
    }
    return new CMemoryReadFile(output, s32(uncompressedSize), entry.name, true);
}
