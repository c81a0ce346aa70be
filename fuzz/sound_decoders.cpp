// Feeds arbitrary bytes to the sound loader registry under a WAV name, an Ogg name and no
// extension, so that both the extension pass and the content-test pass run. A decoder that opens
// is read to its end (capped), rewound, read again in part, and written out as WAV. The first
// byte picks the name (0 WAV, 1 Ogg, 2 none); the seeds are files of tools/soundgen with that
// byte put in front.
#include "DiscardLog.h"
#include "FuzzInputFile.h"

#include "engine/audio/SoundDecoder.h"
#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/io/ContentRef.h"
#include "engine/io/MemoryFile.h"

#include <cstdint>

namespace
{
const char* const names[] = {"f.wav", "f.ogg", "f"};
constexpr u32 kFramesPerRead = 4096;
constexpr u32 kMaxFrames = 1u << 20;
} // namespace

// libvorbisfile 1.3.7 loses the headers of a chained stream's link when a later link fails to
// open; nothing of ours (scripts/lsan.supp says more). A fast unwind from libvorbis may not reach
// the libvorbisfile frames, so the header readers are named too.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisfile.so\nleak:vorbis_info_init\nleak:vorbis_synthesis_headerin\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    discardLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CSoundLoaderRegistry* registry = new CSoundLoaderRegistry();
    RefPtr<IReadFile> file = makeNamedInputFile(data, size, names);
    if (!file)
        return 0;
    RefPtr<CSoundDecoder> decoder(registry->createDecoder(file.get(), ContentRef()));
    if (!decoder)
        return 0;

    // Exact-size reads too: a decoder that writes more than it was asked for is caught.
    u8* chunk = new u8[kFramesPerRead * decoder->getBytesPerFrame()];
    u32 total = 0;
    while (total < kMaxFrames)
    {
        const u32 got = decoder->read(chunk, kFramesPerRead);
        if (got == 0)
            break;
        if (got > kFramesPerRead)
            __builtin_trap();
        total += got;
    }
    if (decoder->rewind())
        decoder->read(chunk, kFramesPerRead);
    delete[] chunk;

    if (decoder->getDecodedSize() < kMaxFrames)
    {
        RefPtr<IWriteFile> out(static_cast<IWriteFile*>(new CMemoryFile(StringW("out.wav"), 4096)));
        registry->writeSound(out.get(), decoder.get());
    }
    return 0;
}
