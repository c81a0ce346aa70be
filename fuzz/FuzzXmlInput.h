// What the XML document fuzz targets share: a reader over an exact-size copy of the input, so that
// any read past the end is caught, and the check that stops the run at a broken promise.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/XMLReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

inline RefPtr<IXMLReader> readerOver(const uint8_t* data, size_t size, const wchar* name = u"fuzz.xml")
{
    u8* copy = new u8[size ? size : 1];
    std::memcpy(copy, data, size);
    RefPtr<IReadFile> file(new CMemoryReadFile(copy, s32(size), StringW(name), true));
    return RefPtr<IXMLReader>(new CXMLReader(file.get()));
}
