// XML in memory for the emitter tests, and the engine generator's state.
#pragma once

#include "engine/app/ServiceRegistry.h"
#include "engine/core/Random.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"

#include <string>
#include <utility>

// A reader over a copy of ASCII text, standing on the first element named elementName.
inline RefPtr<IXMLReader> readerAt(const std::string& text, const char16_t* elementName)
{
    u8* bytes = new u8[text.size()];
    std::copy(text.begin(), text.end(), bytes);
    RefPtr<IReadFile> file(new CMemoryReadFile(bytes, s32(text.size()), StringW(u"mem.xml"), true));
    RefPtr<IXMLReader> reader(new CXMLReader(file.get()));
    while (reader->read())
        if (reader->getNodeType() == XmlNodeType::Element && reader->getNodeName() == elementName)
            break;
    return reader;
}

// Runs write(writer) into memory and gives back the document's text narrowed to its low bytes.
template <typename Write> std::string writtenText(Write&& write)
{
    RefPtr<CMemoryFile> file(new CMemoryFile(StringW(u"out.xml"), 1024));
    {
        RefPtr<IXMLWriter> writer(new CXMLWriter(file.get()));
        write(writer.get());
    }
    std::string bytes(size_t(file->getSize()), '\0');
    file->seek(0);
    file->read(bytes.data(), s32(bytes.size()));
    std::string text;
    const size_t start = bytes.size() >= 2 && u8(bytes[0]) == 0xFF && u8(bytes[1]) == 0xFE ? 2 : 0;
    for (size_t i = start; i + 1 < bytes.size(); i += 2)
        text.push_back(bytes[i]);
    return text;
}

inline std::pair<u32, u32> generatorState()
{
    CRandom* random = CServiceRegistry::getInstance()->getRandom();
    return {random->getW(), random->getZ()};
}
