// Helpers for the property tests: XML readers over literal text and the text an XML writer
// produced, as plain ASCII for comparisons.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"

#include <cstring>
#include <string>

// A reader over single-byte text (no byte-order mark).
inline RefPtr<IXMLReader> readerOver(const std::string& text)
{
    auto* bytes = new u8[text.size() + 1];
    std::memcpy(bytes, text.data(), text.size());
    RefPtr<IReadFile> file(new CMemoryReadFile(bytes, s32(text.size()), StringW(u"test.xml"), true));
    return RefPtr<IXMLReader>(new CXMLReader(file.get()));
}

// Advances the reader to its first element; false when there is none.
inline bool readToFirstElement(IXMLReader* reader)
{
    while (reader->read())
    {
        if (reader->getNodeType() == XmlNodeType::Element)
            return true;
    }
    return false;
}

// A writer over a growable memory file, and the written text without the byte-order mark, each
// UTF-16 unit narrowed (the tests write ASCII only).
struct XmlOutput
{
    RefPtr<CMemoryFile> file{new CMemoryFile(StringW(u"out.xml"), 256)};
    RefPtr<IXMLWriter> writer{new CXMLWriter(file.get())};

    std::string text() const
    {
        s32 size = file->getSize();
        std::string bytes(size_t(size), '\0');
        file->seek(0);
        file->read(bytes.data(), size);
        std::string result;
        size_t start = bytes.size() >= 2 && u8(bytes[0]) == 0xFF && u8(bytes[1]) == 0xFE ? 2 : 0;
        for (size_t i = start; i + 1 < bytes.size(); i += 2)
            result.push_back(bytes[i]);
        return result;
    }
};
