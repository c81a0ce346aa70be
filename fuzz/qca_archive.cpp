// Opens arbitrary bytes as a packed archive and reads every entry. The first byte picks the pass
// phrase (none, so that table fields can be found directly, or the configured one).
#include "DiscardLog.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/PackedArchive.h"
#include "engine/io/VirtualFilesReaderQCA.h"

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
    if (size == 0)
        return 0;
    const char* passPhrase = (data[0] & 1) ? getPackedArchivePassPhrase() : "";
    ++data;
    --size;
    u8* copy = new u8[size ? size : 1];
    std::memcpy(copy, data, size);
    CMemoryReadFile* file = new CMemoryReadFile(copy, s32(size), u"fuzz.qca", true);
    CVirtualFilesReaderQCA* archive = new CVirtualFilesReaderQCA(file, passPhrase);
    file->drop();
    for (u32 i = 0; i < archive->getFileCount(); ++i)
    {
        const PackedFileEntry* entry = static_cast<const PackedFileEntry*>(archive->getFileInfo(i));
        if (u64(entry->dataOffset) + entry->dataSize > size)
            std::abort();
        // Names may repeat: the lookup finds one of the entries of that name.
        s32 found = archive->findFile(entry->name);
        if (found < 0 || !(archive->getFileInfo(u32(found))->name == entry->name))
            std::abort();
        IReadFile* opened = archive->openFile(i);
        if (opened)
        {
            if (opened->getSize() != s32(entry->dataSize))
                std::abort();
            u8 buffer[4096];
            while (opened->read(buffer, sizeof(buffer)) > 0)
            {
            }
            opened->drop();
        }
    }
    archive->drop();
    return 0;
}
