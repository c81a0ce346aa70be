/*
 * Supports file-layer tests with temporary folders, full reads and hand-built zip archives.
 * TempFolder makes a unique folder with mkdtemp and can make it the current folder; on destruction
 * it restores the old current folder before removing the tree. buildZip writes each entry's local
 * header, data and optional descriptor while collecting the matching central records, then appends
 * the directory and its end record. deflateRaw supplies the data for method 8.
 */
#include "tests/support/IoTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <zlib.h>

namespace fs = std::filesystem;

TempFolder::TempFolder(bool enter)
{
    std::string pattern = (fs::temp_directory_path() / "qrn-io-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the created folder's path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    root = pattern;
    if (enter)
    {
        previousFolder = fs::current_path().string();
        fs::current_path(root);
    }
}

TempFolder::~TempFolder()
{
    std::error_code error;
    // The old folder is restored first so the current folder is not left inside the tree being
    // removed. The error_code overloads keep the destructor from throwing.
    if (!previousFolder.empty())
        fs::current_path(previousFolder, error);
    fs::remove_all(root, error);
}

StringW TempFolder::wide(const std::string& relative) const
{
    return W(relative.empty() ? root : root + "/" + relative);
}

void TempFolder::writeFile(const std::string& relative, const std::string& bytes) const
{
    fs::path target = fs::path(root) / relative;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string readAll(IReadFile* file, s32 chunk)
{
    std::string out;
    std::vector<char> buffer(static_cast<size_t>(chunk));
    for (;;)
    {
        s32 got = file->read(buffer.data(), chunk);
        // Zero or a negative count ends the loop, so a failing read returns what was gathered so
        // far.
        if (got <= 0)
            break;
        out.append(buffer.data(), size_t(got));
    }
    return out;
}

std::string deflateRaw(const std::string& data)
{
    z_stream stream = {};
    // Negative window bits give raw deflate, with no zlib header or checksum.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst-case size, so one Z_FINISH call fits all the output. The string is
    // then cut to total_out.
    std::string out(deflateBound(&stream, uLong(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

namespace
{
void put16(std::vector<u8>& out, u32 value)
{
    out.push_back(u8(value));
    out.push_back(u8(value >> 8));
}

void put32(std::vector<u8>& out, u32 value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(u8(value >> (8 * i)));
}

// A size the reader must not mistake for its low half: 8 bytes, the high half zero.
void put64(std::vector<u8>& out, u32 value)
{
    put32(out, value);
    put32(out, 0);
}

void putZip64Field(std::vector<u8>& out, u32 uncompressed, u32 compressed)
{
    // Extra field id 1 with 16 data bytes: the uncompressed size, then the compressed size, 8
    // bytes each.
    put16(out, 0x0001);
    put16(out, 16);
    put64(out, uncompressed);
    put64(out, compressed);
}
} // namespace

std::vector<u8> buildZip(const std::vector<ZipEntryFixture>& entries)
{
    std::vector<u8> out;
    std::vector<u8> directory;
    for (const ZipEntryFixture& entry : entries)
    {
        const u32 offset = u32(out.size());
        const std::string stored = entry.method == 8 ? deflateRaw(entry.data) : entry.data;
        // The CRC is over the uncompressed data whatever the method.
        const u32 crc =
            u32(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), uInt(entry.data.size())));
        // Flag bit 3 (value 8) moves the CRC and sizes out of the local header, which then carries
        // zeros.
        const u16 flags = entry.dataDescriptor ? 8 : 0;
        const u32 headerCrc = entry.dataDescriptor ? 0 : crc;
        const u32 localCompressed = entry.dataDescriptor ? 0 : u32(stored.size());
        const u32 localUncompressed = entry.dataDescriptor ? 0 : u32(entry.data.size());
        const u32 extraSize = entry.zip64 ? 20 : 0;

        // The local header is 30 bytes before the name and extra field. One stored entry "a"
        // holding "hi" takes 33 bytes, so the directory would start at 33.
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, flags);
        put16(out, entry.method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, headerCrc);
        put32(out, entry.zip64 ? 0xFFFFFFFFu : localCompressed);
        put32(out, entry.zip64 ? 0xFFFFFFFFu : localUncompressed);
        put16(out, u32(entry.name.size()));
        put16(out, extraSize);
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        if (entry.zip64)
            putZip64Field(out, localUncompressed, localCompressed);
        out.insert(out.end(), stored.begin(), stored.end());
        if (entry.dataDescriptor)
        {
            // Descriptor layout: signature, CRC, compressed size, uncompressed size, with the
            // sizes 8 bytes wide for zip64.
            put32(out, 0x08074b50);
            put32(out, crc);
            (entry.zip64 ? put64 : put32)(out, u32(stored.size()));
            (entry.zip64 ? put64 : put32)(out, u32(entry.data.size()));
        }

        // The central record always holds the real CRC and sizes (or all ones plus the zip64
        // field), even where the local header has zeros.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, flags);
        put16(directory, entry.method);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, entry.zip64 ? 0xFFFFFFFFu : u32(stored.size()));
        put32(directory, entry.zip64 ? 0xFFFFFFFFu : u32(entry.data.size()));
        put16(directory, u32(entry.name.size()));
        put16(directory, extraSize);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory.insert(directory.end(), entry.name.begin(), entry.name.end());
        if (entry.zip64)
            putZip64Field(directory, u32(entry.data.size()), u32(stored.size()));
    }
    // The directory follows all entry data; its offset and size go into the end record.
    const u32 directoryOffset = u32(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    // End record: zero disk numbers, the entry count twice, the directory size and offset, and an
    // empty comment.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, u32(entries.size()));
    put16(out, u32(entries.size()));
    put32(out, u32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}
