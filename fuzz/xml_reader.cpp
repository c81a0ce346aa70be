// Reads arbitrary bytes as an XML document and pulls every node to the end, asking for each
// attribute by index and by name and through every typed getter.
#include "DiscardLog.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/XMLReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    discardLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader must never touch bytes outside the file, so hand it an exact-size copy.
    u8* copy = new u8[size ? size : 1];
    std::memcpy(copy, data, size);
    CMemoryReadFile* file = new CMemoryReadFile(copy, s32(size), u"fuzz.xml", true);
    CXMLReader* reader = new CXMLReader(file);
    file->drop();

    size_t reads = 0;
    while (reader->read())
    {
        // Every read moves forward or ends: a document of n bytes has fewer than n + 2 nodes.
        if (++reads > size + 2)
            std::abort();
        const StringW& name = reader->getNodeName();
        (void)name.length();
        for (u32 i = 0; i <= reader->getAttributeCount(); ++i)
        {
            const StringW& attributeName = reader->getAttributeName(i);
            (void)reader->getAttributeValue(attributeName);
            (void)reader->getAttributeValueAsInt(i, 1);
            (void)reader->getAttributeValueAsInt64(attributeName, 2);
            (void)reader->getAttributeValueAsFloat(i, 3.f);
        }
    }
    reader->drop();
    return 0;
}
