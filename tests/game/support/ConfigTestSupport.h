// XML readers over literal text for the configuration tests.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/XMLReader.h"

#include <cstring>
#include <string>

// A reader over single-byte text.
inline RefPtr<IXMLReader> readerOver(const std::string& text)
{
    auto* bytes = new u8[text.size() + 1];
    std::memcpy(bytes, text.data(), text.size());
    RefPtr<IReadFile> file(new CMemoryReadFile(bytes, s32(text.size()), StringW(u"test.xml"), true));
    return RefPtr<IXMLReader>(new CXMLReader(file.get()));
}
