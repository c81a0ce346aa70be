/*
 * Disk write file over C stdio: the constructor opens it, every method returns 0 or false when it
 * did not open, and createWriteFile hands out only opened files.
 */
#include "engine/io/WriteFile.h"

#include "engine/io/PathUtils.h"

#include <climits>

CWriteFile::CWriteFile(const StringW& fileName, bool append) : name(fileName)
{
    // An empty name leaves file null, so isOpen reports false.
    if (name.empty())
        return;
    file = std::fopen(toSystemPath(name).c_str(), append ? "ab" : "wb");
}

CWriteFile::~CWriteFile()
{
    if (file)
        std::fclose(file);
}

s32 CWriteFile::write(const void* buffer, s32 size)
{
    if (!file || !buffer || size <= 0)
        return 0;
    return s32(std::fwrite(buffer, 1, size_t(size), file));
}

bool CWriteFile::seek(s32 position, bool relative)
{
    if (!file)
        return false;
    return std::fseek(file, long(position), relative ? SEEK_CUR : SEEK_SET) == 0;
}

bool CWriteFile::flush()
{
    if (!file)
        return false;
    // ferror also reports a failure from any earlier fwrite that fflush alone would not show.
    return std::fflush(file) == 0 && !std::ferror(file);
}

s32 CWriteFile::getPos() const
{
    if (!file)
        return 0;
    long position = std::ftell(file);
    // Positions beyond s32 range report 0, like failure.
    return position < 0 || position > long(INT_MAX) ? 0 : s32(position);
}

IWriteFile* createWriteFile(const StringW& fileName, bool append)
{
    CWriteFile* file = new CWriteFile(fileName, append);
    if (file->isOpen())
        return file;
    // Releases the only reference to the unopened file.
    file->drop();
    return nullptr;
}
