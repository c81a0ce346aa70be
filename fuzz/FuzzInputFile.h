// What the codec fuzz targets share: the first input byte picks a file name from a table, and
// the rest becomes a read file over an exact-size copy, so that any read past the end is caught.
#pragma once

#include "engine/io/MemoryReadFile.h"

#include <cstdint>
#include <cstring>

// Null for an empty input.
template <size_t N>
RefPtr<IReadFile> makeNamedInputFile(const uint8_t* data, size_t size, const char* const (&names)[N])
{
    if (size == 0)
        return nullptr;
    const char* name = names[data[0] % N];
    ++data;
    --size;
    u8* copy = new u8[size ? size : 1];
    if (size)
        std::memcpy(copy, data, size);
    return RefPtr<IReadFile>(
        static_cast<IReadFile*>(new CMemoryReadFile(copy, s32(size), StringW(name), true)));
}
