// Reads arbitrary bytes as a property set, then writes, clones and re-reads it. A second read of
// what was written must give the same number of entries with the same names: reading, writing and
// cloning agree on every value that a hostile file can produce.
#include "DiscardLog.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"
#include "engine/property/PropertySet.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
RefPtr<CPropertySet> readSet(IReadFile* file)
{
    RefPtr<CPropertySet> set(new CPropertySet());
    RefPtr<IXMLReader> reader(new CXMLReader(file));
    while (reader->read())
    {
        if (reader->getNodeType() == XmlNodeType::Element)
        {
            set->readXml(reader.get(), false, StringW());
            break;
        }
    }
    return set;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    discardLog();
    // As at start-up: the registry brings the content value types.
    CServiceRegistry::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    u8* copy = new u8[size ? size : 1];
    std::memcpy(copy, data, size);
    RefPtr<IReadFile> file(new CMemoryReadFile(copy, s32(size), u"fuzz.xml", true));
    RefPtr<CPropertySet> set = readSet(file.get());

    RefPtr<CPropertySet> copySet = set->clone();
    RefPtr<CMemoryFile> out(new CMemoryFile(u"out.xml", 4096));
    {
        RefPtr<IXMLWriter> writer(new CXMLWriter(out.get()));
        copySet->writeXml(writer.get(), true, StringW(), true);
    }
    out->seek(0);
    RefPtr<CPropertySet> again = readSet(out.get());

    // Entries without a value are not written, so count only the written ones.
    u32 written = 0;
    for (u32 i = 0; i < copySet->getCount(); ++i)
    {
        if (copySet->getAt(s32(i)))
        {
            if (written >= again->getCount() || !(again->getNameAt(written) == copySet->getNameAt(i)))
                std::abort();
            ++written;
        }
    }
    if (written != again->getCount())
        std::abort();
    return 0;
}
