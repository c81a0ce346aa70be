// Opens arbitrary bytes as a zip archive, then opens and reads every entry, by index and by name.
#include "DiscardLog.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/VirtualFilesReaderZip.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Reads the entry in 4096-byte chunks until read returns zero or less, then aborts if the byte
// count differs from getSize(), so the fuzzer records any size mismatch as a crash. A null entry,
// one that failed to open, is skipped.
void readToEnd(IReadFile* file)
{
    if (!file)
        return;
    u8 buffer[4096];
    s32 total = 0;
    for (s32 got; (got = file->read(buffer, sizeof(buffer))) > 0;)
        total += got;
    if (total != file->getSize())
        std::abort();
    file->drop();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    discardLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // At least one byte is allocated, so an empty input still gives a real buffer to copy into and
    // wrap.
    u8* copy = new u8[size ? size : 1];
    std::memcpy(copy, data, size);
    CMemoryReadFile* file = new CMemoryReadFile(copy, s32(size), u"fuzz.zip", true);
    CVirtualFilesReaderZip* archive = new CVirtualFilesReaderZip(file);
    file->drop();
    for (u32 i = 0; i < archive->getFileCount(); ++i)
    {
        readToEnd(archive->openFile(i));
        // Each entry is opened a second time through its stored name, so lookup by name is
        // exercised as well as access by index.
        readToEnd(archive->createAndOpenFile(archive->getFileInfo(i)->name));
    }
    archive->drop();
    return 0;
}
