// A 60 s stereo Ogg Vorbis file decoded through the engine's decoder (over a memory read file, in
// stream-sized reads) against bare vorbisfile calls over the same bytes with the same reads.
// "x_realtime" is seconds of sound decoded per second.
#include "engine/audio/OggDecoder.h"
#include "engine/io/MemoryReadFile.h"
#include "tools/soundgen/SoundFixtures.h"

#include <benchmark/benchmark.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Sixty seconds at 44,100 frames per second gives the 2,646,000 frames that a full decode must
// return.
constexpr u32 kSeconds = 60;
constexpr u32 kRate = 44100;
// Half a second per read; with 16-bit stereo samples each read fills 22,050 × 4 = 88,200 bytes,
// the size of both chunk buffers below.
constexpr u32 kFramesPerRead = 22050;

// Encoded once, on first use, and shared by both benchmarks, so each decodes the same bytes and
// the encoding stays outside the timed loops.
const SoundBytes& oggFile()
{
    // Tone and hiss at a middle quality: a bit rate like music's (about 130 kbit/s).
    static const SoundBytes bytes = encodeVorbis({2, kRate, kSeconds * kRate, 0.4f, 440, 0.3f});
    return bytes;
}

// The read position that the vorbisfile callbacks below share; each iteration starts a fresh one
// at zero.
struct MemorySource
{
    const SoundBytes* bytes;
    size_t position;
};

// Copies at most what remains after the position and advances it, so at the end it copies nothing
// and returns zero, which vorbisfile takes as the end of the data.
size_t memoryRead(void* buffer, size_t size, size_t count, void* source)
{
    MemorySource* memory = static_cast<MemorySource*>(source);
    const size_t wanted = std::min(size * count, memory->bytes->size() - memory->position);
    std::memcpy(buffer, memory->bytes->data() + memory->position, wanted);
    memory->position += wanted;
    return wanted / size;
}

// Turns whence into an absolute position (SEEK_SET uses offset alone) and refuses anything before
// the start or past the end with -1, leaving the position as it was.
int memorySeek(void* source, ogg_int64_t offset, int whence)
{
    MemorySource* memory = static_cast<MemorySource*>(source);
    s64 position = offset;
    if (whence == SEEK_CUR)
        position += s64(memory->position);
    else if (whence == SEEK_END)
        position += s64(memory->bytes->size());
    if (position < 0 || position > s64(memory->bytes->size()))
        return -1;
    memory->position = size_t(position);
    return 0;
}

long memoryTell(void* source)
{
    return long(static_cast<MemorySource*>(source)->position);
}

// As a rate the counter is divided by the run's seconds: 10 decodes of 60 s in 2 s give 300 times
// real time.
void reportRealTime(benchmark::State& state)
{
    state.counters["x_realtime"] =
        benchmark::Counter(f64(kSeconds) * f64(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_OggDecoder(benchmark::State& state)
{
    const SoundBytes& bytes = oggFile();
    SoundBytes chunk(kFramesPerRead * 4);
    for (auto _ : state)
    {
        RefPtr<IReadFile> file(new CMemoryReadFile(const_cast<u8*>(bytes.data()), s32(bytes.size()),
                                                   StringW("music.ogg"), false));
        RefPtr<COggDecoder> decoder(new COggDecoder(file.get()));
        u64 frames = 0;
        // read returns frames, not bytes, and zero ends the stream.
        while (u32 got = decoder->read(chunk.data(), kFramesPerRead))
            frames += got;
        benchmark::DoNotOptimize(frames);
        // A short or long count makes the timing meaningless, so the run is marked failed.
        if (frames != u64(kSeconds) * kRate)
            state.SkipWithError("the decoder lost frames");
    }
    reportRealTime(state);
}
BENCHMARK(BM_OggDecoder)->Unit(benchmark::kMillisecond);

void BM_OvReadAlone(benchmark::State& state)
{
    const SoundBytes& bytes = oggFile();
    SoundBytes chunk(kFramesPerRead * 4);
    // With no close callback, ov_clear leaves the memory source alone; it lives on the stack of
    // each iteration.
    const ov_callbacks callbacks = {&memoryRead, &memorySeek, nullptr, &memoryTell};
    for (auto _ : state)
    {
        MemorySource source{&bytes, 0};
        OggVorbis_File vorbis;
        if (ov_open_callbacks(&source, &vorbis, nullptr, 0, callbacks) != 0)
        {
            state.SkipWithError("vorbisfile refused the file");
            // After SkipWithError the loop must be left; a failed open leaves nothing to clear.
            break;
        }
        u64 total = 0;
        for (;;)
        {
            // The same reads as the decoder's: one chunk at a time, ov_read until it is full.
            size_t filled = 0;
            while (filled < chunk.size())
            {
                int section = 0;
                const long got = ov_read(&vorbis, reinterpret_cast<char*>(chunk.data()) + filled,
                                         int(chunk.size() - filled), 0, 2, 1, &section);
                // Zero is the end of the stream and a negative value an error; either stops
                // filling this chunk.
                if (got <= 0)
                    break;
                filled += size_t(got);
            }
            // Only an empty chunk ends the decode, so a last chunk cut short is still counted in
            // total, which counts bytes.
            if (filled == 0)
                break;
            total += filled;
        }
        ov_clear(&vorbis);
        benchmark::DoNotOptimize(total);
    }
    reportRealTime(state);
}
BENCHMARK(BM_OvReadAlone)->Unit(benchmark::kMillisecond);
} // namespace
