// Writes packed asset archives: the plain header, the entries' bytes, then the entry table, all
// after the header scrambled with the pass phrase. The engine only reads them.
#pragma once

#include "engine/core/Types.h"

#include <string>
#include <vector>

struct PackedArchiveSource
{
    // '/' between folders; every character must fit one byte (ASCII or Latin-1).
    std::string name;
    std::vector<u8> data;
};

// The bytes of an archive holding entries in the given order; false with error set when an entry
// cannot be stored (a name too long or outside Latin-1, an archive past 2 GiB).
bool buildPackedArchive(const std::vector<PackedArchiveSource>& entries, const std::string& passPhrase,
                        std::vector<u8>& archive, std::string& error);

// Every regular file below folder, named by its path relative to it, sorted by name. File names
// are UTF-8 on the disk and are stored as Latin-1.
bool collectFolder(const std::string& folder, std::vector<PackedArchiveSource>& entries, std::string& error);

// Writes the bytes to a temporary file beside path and renames it over path.
bool writeFileReplacing(const std::string& path, const std::vector<u8>& bytes, std::string& error);

bool packFolder(const std::string& folder, const std::string& archivePath, const std::string& passPhrase,
                std::string& error);
