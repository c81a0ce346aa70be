/*
 * Packs a folder into one archive file. collectFolder reads every regular file into memory under a
 * Latin-1 name and sorts the entries. buildPackedArchive lays out the header, the data and the
 * entry table in one byte vector and then scrambles it. writeFileReplacing puts the result on disk
 * through a temporary file. packFolder runs the three steps in that order, stops at the first
 * failure and leaves its message in error; all numbers are written low byte first.
 */
#include "tools/qcapack/PackedArchiveWriter.h"

#include "engine/io/PackedArchive.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace
{
// Only the low 16 bits of value are kept, low byte first.
void putU16(std::vector<u8>& out, u32 value)
{
    out.push_back(u8(value));
    out.push_back(u8(value >> 8));
}

void putU32(std::vector<u8>& out, u32 value)
{
    for (u32 i = 0; i < 4; ++i)
        out.push_back(u8(value >> (8 * i)));
}

// Latin-1 bytes of a UTF-8 name; false for a character above U+00FF or broken UTF-8.
bool toLatin1(const std::string& utf8, std::string& latin1)
{
    latin1.clear();
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        // ASCII bytes pass unchanged. The only other sequences accepted are two-byte ones led by
        // 0xC2 or 0xC3, which cover exactly U+0080 to U+00FF.
        u8 c = u8(utf8[i]);
        if (c < 0x80)
        {
            latin1.push_back(char(c));
        }
        else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() && (u8(utf8[i + 1]) & 0xC0) == 0x80)
        {
            // The lead's low bits (2 or 3) shifted by six give 0x80 or 0xC0, and the continuation
            // byte adds its low six bits; for example, C3 A9 gives 0xC0 | 0x29 = 0xE9.
            latin1.push_back(char(((c & 0x1F) << 6) | (u8(utf8[++i]) & 0x3F)));
        }
        else
        {
            return false;
        }
    }
    return true;
}
} // namespace

bool buildPackedArchive(const std::vector<PackedArchiveSource>& entries, const std::string& passPhrase,
                        std::vector<u8>& archive, std::string& error)
{
    archive.clear();
    for (u8 byte : kPackedArchiveMagic)
        archive.push_back(byte);
    // The fields after the magic are the table offset, the entry count and a reserved word, four
    // bytes each.
    putU32(archive, 0); // table offset, filled in below
    putU32(archive, u32(entries.size()));
    putU32(archive, 0); // reserved

    std::vector<u32> offsets;
    for (const PackedArchiveSource& entry : entries)
    {
        if (entry.name.size() > 0xFFFF)
        {
            error = "name too long: " + entry.name.substr(0, 64) + "...";
            return false;
        }
        // Each offset counts from the start of the archive, header included.
        offsets.push_back(u32(archive.size()));
        archive.insert(archive.end(), entry.data.begin(), entry.data.end());
        // The size is checked after each entry, so the error can name the entry that crossed the
        // limit and every stored offset fits in 31 bits.
        if (archive.size() > 0x7FFFFFFFu)
        {
            error = "archive would exceed 2 GiB at " + entry.name;
            return false;
        }
    }

    const u32 tableOffset = u32(archive.size());
    // Each table record holds a 16-bit name length, the name bytes, a 32-bit data offset and a
    // 32-bit data size, in the same order as entries.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        putU16(archive, u32(entries[i].name.size()));
        archive.insert(archive.end(), entries[i].name.begin(), entries[i].name.end());
        putU32(archive, offsets[i]);
        putU32(archive, u32(entries[i].data.size()));
    }
    if (archive.size() > 0x7FFFFFFFu)
    {
        error = "archive would exceed 2 GiB";
        return false;
    }
    // Bytes 4 to 7, the placeholder written after the magic, now get the real table offset, low
    // byte first.
    for (u32 i = 0; i < 4; ++i)
        archive[4 + i] = u8(tableOffset >> (8 * i));

    // Scrambling runs last, over the finished bytes, so every offset and size above is computed on
    // the plain layout.
    scramblePackedBytes(archive.data(), u32(archive.size()), 0, passPhrase.c_str(), u32(passPhrase.size()));
    return true;
}

bool collectFolder(const std::string& folder, std::vector<PackedArchiveSource>& entries, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code code;
    // The error_code overloads keep filesystem failures from throwing; they come back through
    // error instead.
    if (!fs::is_directory(folder, code))
    {
        error = "not a folder: " + folder;
        return false;
    }
    fs::recursive_directory_iterator it(folder, code), end;
    // The loop stops at the first listing failure, and the check after the loop reports it.
    for (; !code && it != end; it.increment(code))
    {
        // Only entries whose status is a regular file are stored; directories are walked into but
        // get no entry of their own.
        if (!it->is_regular_file(code))
            continue;
        // generic_string separates folders with '/' on every platform, as the entry names require.
        std::string relative = fs::relative(it->path(), folder, code).generic_string();
        PackedArchiveSource entry;
        if (!toLatin1(relative, entry.name))
        {
            error = "file name has characters beyond Latin-1: " + relative;
            return false;
        }
        std::ifstream in(it->path(), std::ios::binary);
        entry.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Reading to the end sets eofbit, which counts as success. A stream that is neither good
        // nor at its end failed, for example because the file could not be opened.
        if (!in.good() && !in.eof())
        {
            error = "cannot read " + it->path().string();
            return false;
        }
        entries.push_back(std::move(entry));
    }
    if (code)
    {
        error = "cannot list " + folder + ": " + code.message();
        return false;
    }
    // The reader sorts by 16-bit units; Latin-1 bytes compared unsigned give the same order.
    std::sort(entries.begin(), entries.end(),
              [](const PackedArchiveSource& a, const PackedArchiveSource& b)
              {
                  return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(),
                                                      b.name.end(),
                                                      [](char x, char y) { return u8(x) < u8(y); });
              });
    return true;
}

bool writeFileReplacing(const std::string& path, const std::vector<u8>& bytes, std::string& error)
{
    // The target is replaced only after the complete bytes are written and closed, so a failed
    // write leaves any existing file at path as it was.
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
    {
        error = "cannot create " + temporary;
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs even after a short write so the handle is released, and a failing close also
    // counts as a failed write.
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        // The temporary is removed on every failure, including a failed rename.
        std::remove(temporary.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool packFolder(const std::string& folder, const std::string& archivePath, const std::string& passPhrase,
                std::string& error)
{
    std::vector<PackedArchiveSource> entries;
    std::vector<u8> archive;
    // The && chain stops at the first failing step, so nothing is written when collecting or
    // building fails, and error holds that step's message.
    return collectFolder(folder, entries, error) && buildPackedArchive(entries, passPhrase, archive, error) &&
           writeFileReplacing(archivePath, archive, error);
}
