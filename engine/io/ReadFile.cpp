/*
 * Reads a disk file through C stdio. open runs once from the constructor and either leaves a
 * regular file open at position 0 with its size measured, or leaves file null, so that read and
 * seek give 0 and false. createReadFile hands out only files that opened.
 */
#include "engine/io/ReadFile.h"

#include "engine/io/PathUtils.h"

#include <climits>
#include <filesystem>
#include <system_error>

CReadFile::CReadFile(const StringW& fileName) : name(fileName)
{
    open();
}

CReadFile::~CReadFile()
{
    if (file)
        std::fclose(file);
}

void CReadFile::open()
{
    if (name.empty())
        return;
    std::string path = toSystemPath(name);
    // A folder opens as a stream here but reads nothing: only regular files count.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return;
    file = std::fopen(path.c_str(), "rb");
    if (!file)
        return;
    // Sizes and positions are 32-bit: a larger file is left closed rather than misread.
    long end = -1;
    // The size is found by seeking to the end and reading the position; the stream is then put
    // back at the start for the first read.
    if (std::fseek(file, 0, SEEK_END) == 0)
        end = std::ftell(file);
    if (end < 0 || end > long(INT_MAX) || std::fseek(file, 0, SEEK_SET) != 0)
    {
        std::fclose(file);
        file = nullptr;
        return;
    }
    size = s32(end);
}

s32 CReadFile::read(void* buffer, s32 count)
{
    if (!isOpen() || !buffer || count <= 0)
        return 0;
    return s32(std::fread(buffer, 1, size_t(count), file));
}

bool CReadFile::seek(s32 position, bool relative)
{
    if (!isOpen())
        return false;
    return std::fseek(file, long(position), relative ? SEEK_CUR : SEEK_SET) == 0;
}

s32 CReadFile::getPos() const
{
    if (!file)
        return 0;
    long position = std::ftell(file);
    // A failed ftell, or a position past the 32-bit range, reports 0.
    return position < 0 || position > long(INT_MAX) ? 0 : s32(position);
}

IReadFile* createReadFile(const StringW& fileName)
{
    CReadFile* file = new CReadFile(fileName);
    if (file->isOpen())
        return file;
    file->drop();
    return nullptr;
}
