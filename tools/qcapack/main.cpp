// qcapack: packs a folder into a packed asset archive, or lists an archive's entries.
//   qcapack [--pass-phrase-file FILE | --no-pass-phrase] FOLDER ARCHIVE
//   qcapack --list [--pass-phrase-file FILE | --no-pass-phrase] ARCHIVE
// Without a pass-phrase option the build's configured pass phrase is used: the one the game reads
// "assets.qca" with. The pass phrase is never printed.
#include "engine/core/String.h"
#include "engine/io/PackedArchive.h"
#include "engine/io/PathUtils.h"
#include "engine/io/ReadFile.h"
#include "engine/io/VirtualFilesReaderQCA.h"
#include "tools/qcapack/PackedArchiveWriter.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Exit code 2 marks a command-line mistake, kept apart from 1 for an operation that failed.
int usage()
{
    std::fprintf(stderr, "usage: qcapack [--pass-phrase-file FILE | --no-pass-phrase] FOLDER ARCHIVE\n"
                         "       qcapack --list [--pass-phrase-file FILE | --no-pass-phrase] ARCHIVE\n");
    return 2;
}

// Returns false only when the file cannot be opened.
bool readPassPhraseFile(const std::string& path, std::string& passPhrase)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Only the first line is used, and a carriage return left by a CRLF line ending is dropped so
    // it does not become part of the pass phrase.
    std::getline(in, passPhrase);
    if (!passPhrase.empty() && passPhrase.back() == '\r')
        passPhrase.pop_back();
    return true;
}

int listArchive(const std::string& path, const std::string& passPhrase)
{
    // The path is converted from system text to the engine's string type before the file is
    // opened.
    IReadFile* file = createReadFile(fromSystemText(path.data(), path.size()));
    if (!file)
    {
        std::fprintf(stderr, "qcapack: cannot open %s\n", path.c_str());
        return 1;
    }
    CVirtualFilesReaderQCA* archive = new CVirtualFilesReaderQCA(file, passPhrase.c_str());
    file->drop();
    for (u32 i = 0; i < archive->getFileCount(); ++i)
    {
        const PackedFileEntry* entry = static_cast<const PackedFileEntry*>(archive->getFileInfo(i));
        // Each line shows the entry's data size right-aligned in ten columns, then its name
        // converted back to a system path.
        std::printf("%10u  %s\n", entry->dataSize, toSystemPath(entry->name).c_str());
    }
    // The count is read before drop, because the archive must not be used after it.
    u32 count = archive->getFileCount();
    archive->drop();
    // An archive that lists no entries ends with exit code 1.
    return count > 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The configured pass phrase is the default. Later options replace it in order, so the last
    // pass-phrase option given wins.
    std::string passPhrase = getPackedArchivePassPhrase();
    bool list = false;
    size_t i = 0;
    // Options are read only while arguments start with "--"; the first other argument ends option
    // parsing, and everything from there on is positional.
    for (; i < arguments.size() && arguments[i].rfind("--", 0) == 0; ++i)
    {
        if (arguments[i] == "--list")
        {
            list = true;
        }
        else if (arguments[i] == "--no-pass-phrase")
        {
            passPhrase.clear();
        }
        else if (arguments[i] == "--pass-phrase-file" && i + 1 < arguments.size())
        {
            if (!readPassPhraseFile(arguments[++i], passPhrase))
            {
                std::fprintf(stderr, "qcapack: cannot read the pass phrase file\n");
                return 1;
            }
        }
        else
        {
            return usage();
        }
    }
    // rest holds the positional arguments: one archive for listing, or a folder and an archive for
    // packing.
    std::vector<std::string> rest(arguments.begin() + long(i), arguments.end());

    if (list)
        return rest.size() == 1 ? listArchive(rest[0], passPhrase) : usage();
    if (rest.size() != 2)
        return usage();
    std::string error;
    if (!packFolder(rest[0], rest[1], passPhrase, error))
    {
        std::fprintf(stderr, "qcapack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
