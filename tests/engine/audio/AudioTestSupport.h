// Helpers of the audio tests: memory files over generated sound bytes, decoding a whole sound,
// and a write file that takes only so many bytes.
#pragma once

#include "engine/audio/SoundDecoder.h"
#include "engine/core/RefCounted.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/WriteFile.h"
#include "tools/soundgen/SoundFixtures.h"

#include <cstring>
#include <string>

// A read file over a copy of bytes, under a name (its extension picks the loader first).
inline RefPtr<IReadFile> memoryFile(const SoundBytes& bytes, const char* name)
{
    u8* copy = new u8[bytes.size() ? bytes.size() : 1];
    if (!bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    return RefPtr<IReadFile>(new CMemoryReadFile(copy, s32(bytes.size()), StringW(name), true));
}

// Every frame from the decoder's current position, read in pieces of step frames.
inline SoundBytes decodeAll(CSoundDecoder& decoder, u32 step = 1000)
{
    SoundBytes out;
    SoundBytes piece(u64(step) * decoder.getBytesPerFrame());
    while (u32 frames = decoder.read(piece.data(), step))
        out.insert(out.end(), piece.begin(), piece.begin() + u64(frames) * decoder.getBytesPerFrame());
    return out;
}

// Keeps what is written, up to a limit past which writes fall short.
class LimitedWriteFile : public IWriteFile
{
public:
    explicit LimitedWriteFile(size_t byteLimit, const char* fileName = "out.wav")
        : limit(byteLimit), name(fileName)
    {
    }

    s32 write(const void* buffer, s32 size) override
    {
        size_t count = size_t(size);
        if (position + count > limit)
            count = position < limit ? limit - position : 0;
        if (bytes.size() < position + count)
            bytes.resize(position + count);
        if (count)
            std::memcpy(bytes.data() + position, buffer, count);
        position += count;
        return s32(count);
    }
    bool seek(s32 to, bool relative = false) override
    {
        const s64 target = relative ? s64(position) + to : to;
        if (target < 0 || size_t(target) > bytes.size())
            return false;
        position = size_t(target);
        return true;
    }
    s32 getPos() const override { return s32(position); }
    const StringW& getFileName() const override { return name; }

    SoundBytes bytes;

private:
    size_t limit;
    size_t position = 0;
    StringW name;
};
