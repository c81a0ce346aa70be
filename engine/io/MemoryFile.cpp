/*
 * Keeps the written bytes in equal fixed-size blocks indexed by position / blockSize. Writes add
 * blocks until the end position is covered, then copy piecewise across block boundaries. Reads use
 * the same block arithmetic up to the written size. size is the highest position written, and
 * seeks are bounded by it.
 */
#include "engine/io/MemoryFile.h"

#include "engine/core/Logger.h"

#include <cstring>
#include <new>

namespace
{
// Used when the requested block size is zero or negative, which the division and modulo below
// could not take.
constexpr s32 kFallbackBlockSize = 4096;
}

CMemoryFile::CMemoryFile(const StringW& fileName, s32 bytesPerBlock)
    : blockSize(bytesPerBlock > 0 ? bytesPerBlock : kFallbackBlockSize), name(fileName)
{
}

CMemoryFile::~CMemoryFile()
{
    for (u8* block : blocks)
        delete[] block;
}

s32 CMemoryFile::write(const void* buffer, s32 count)
{
    if (!buffer || count <= 0)
        return 0;

    // Computed in 64 bits so that position plus count cannot overflow s32 before the range test.
    s64 end = s64(position) + count;
    // A write that ends exactly on a block boundary gets the next block too.
    s64 blocksNeeded = end / blockSize + 1;
    // An end beyond the s32 range is refused because positions are stored as s32.
    bool failed = end > s64(0x7FFFFFFF);
    while (!failed && s64(blocks.getSize()) < blocksNeeded)
    {
        u8* block = new (std::nothrow) u8[size_t(blockSize)];
        if (!block)
        {
            failed = true;
            break;
        }
        // The append may throw while growing the array; the fresh block is then freed so it does
        // not leak.
        try
        {
            blocks.append(block);
        }
        catch (const std::bad_alloc&)
        {
            delete[] block;
            failed = true;
        }
    }
    // On failure nothing is copied and size and position stay unchanged. Blocks already added are
    // kept for later writes.
    if (failed)
    {
        String message("Not enough memory for write data in virtualFile ");
        message.append(String(name.c_str()));
        CLogger::getInstance()->log(message, 3);
        return 0;
    }

    const u8* source = static_cast<const u8*>(buffer);
    s32 remaining = count;
    s32 at = position;
    // With 4096-byte blocks, position 4000 and count 200: 96 bytes go to block 0 at offset 4000,
    // then 104 to block 1 at offset 0.
    while (remaining > 0)
    {
        s32 offset = at % blockSize;
        s32 piece = blockSize - offset < remaining ? blockSize - offset : remaining;
        std::memcpy(blocks[u32(at / blockSize)] + offset, source, size_t(piece));
        source += piece;
        at += piece;
        remaining -= piece;
    }
    position = at;
    if (position > size)
        size = position;
    return count;
}

s32 CMemoryFile::read(void* buffer, s32 count)
{
    if (!buffer || count <= 0)
        return 0;
    // Reads stop at the written size, so the unwritten tail of the last block is never returned.
    if (count > size - position)
        count = size - position;
    if (count <= 0)
        return 0;

    u8* target = static_cast<u8*>(buffer);
    s32 remaining = count;
    while (remaining > 0)
    {
        s32 offset = position % blockSize;
        s32 piece = blockSize - offset < remaining ? blockSize - offset : remaining;
        std::memcpy(target, blocks[u32(position / blockSize)] + offset, size_t(piece));
        target += piece;
        position += piece;
        remaining -= piece;
    }
    return count;
}

bool CMemoryFile::seek(s32 offset, bool relative)
{
    s64 target = relative ? s64(position) + offset : s64(offset);
    if (target < 0 || target > size)
        return false;
    position = s32(target);
    return true;
}
