/*
 * Wraps a caller's memory block as a file that can be read and overwritten in place but never
 * grows. Both read and write clamp to the bytes left before the end, and seeks may reach the end
 * itself.
 */
#include "engine/io/MemoryReadFile.h"

#include <cstring>

// A null block or nonpositive size gives size 0, so every read and write returns 0.
CMemoryReadFile::CMemoryReadFile(void* block, s32 blockSize, const StringW& fileName, bool deleteBlock)
    : data(static_cast<u8*>(block)), size(block && blockSize > 0 ? blockSize : 0), name(fileName),
      deleteWhenDropped(deleteBlock)
{
}

CMemoryReadFile::~CMemoryReadFile()
{
    // The block is freed with delete[], so it must have come from new u8[].
    if (deleteWhenDropped)
        delete[] data;
}

s32 CMemoryReadFile::read(void* buffer, s32 count)
{
    if (!buffer || count <= 0)
        return 0;
    s32 available = size - position;
    if (count > available)
        count = available;
    if (count <= 0)
        return 0;
    std::memcpy(buffer, data + position, size_t(count));
    position += count;
    return count;
}

s32 CMemoryReadFile::write(const void* buffer, s32 count)
{
    if (!buffer || count <= 0)
        return 0;
    // Writes past the end are cut short: with size 10 at position 8, a 5-byte write stores 2 bytes
    // and returns 2.
    s32 available = size - position;
    if (count > available)
        count = available;
    if (count <= 0)
        return 0;
    std::memcpy(data + position, buffer, size_t(count));
    position += count;
    return count;
}

bool CMemoryReadFile::seek(s32 offset, bool relative)
{
    s64 target = relative ? s64(position) + offset : s64(offset);
    // Seeking to exactly size is allowed and leaves nothing to read.
    if (target < 0 || target > size)
        return false;
    position = s32(target);
    return true;
}
