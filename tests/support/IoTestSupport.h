// Helpers for the file-layer tests: temporary folders, wide text from std strings, reading a file
// to the end, and zip archives built with zlib.
#pragma once

#include "engine/core/String.h"
#include "engine/io/PathUtils.h"
#include "engine/io/ReadFile.h"

#include <string>
#include <vector>

// A fresh folder below the system's temporary folder, removed with everything in it at the end.
// With enter set, it is the current folder for its lifetime.
class TempFolder
{
public:
    explicit TempFolder(bool enter = false);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return root; }
    // root + "/" + relative, as wide text.
    StringW wide(const std::string& relative = "") const;
    // Writes bytes to root/relative, creating the folders on the way.
    void writeFile(const std::string& relative, const std::string& bytes) const;

private:
    std::string root;
    std::string previousFolder;
};

inline StringW W(const std::string& text)
{
    return fromSystemText(text.data(), text.size());
}

// UTF-8 of wide text, backslashes kept (unlike the disk form).
inline std::string U8(const StringW& text)
{
    std::string out;
    for (u32 i = 0; i < text.length(); ++i)
    {
        const wchar one[2] = {text[i], 0};
        if (text[i] == u'\\')
            out.push_back('\\');
        else if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.length())
        {
            const wchar pair[3] = {text[i], text[i + 1], 0};
            out += toSystemPath(StringW(pair));
            ++i;
        }
        else
            out += toSystemPath(StringW(one));
    }
    return out;
}

// Everything from the current position to the end, read in pieces of at most chunk bytes.
std::string readAll(IReadFile* file, s32 chunk = 4096);

struct ZipEntryFixture
{
    std::string name;
    std::string data;
    // 0 stored, 8 deflated (the data is compressed here), anything else is written as given.
    u16 method = 0;
    // Sizes and CRC go to a data descriptor after the data and to the central directory only.
    bool dataDescriptor = false;
    // Both headers give sizes of all ones and a zip64 field with the sizes (zero in the local field
    // of a data-descriptor entry, whose descriptor then has 8-byte sizes), as streaming zippers write.
    bool zip64 = false;
};

// A zip file with a central directory and its end record.
std::vector<u8> buildZip(const std::vector<ZipEntryFixture>& entries);
// Raw deflate data (no zlib header), as zip stores it.
std::string deflateRaw(const std::string& data);

inline std::string toString(const std::vector<u8>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}
