// RIFF/WAVE decoder for 8- and 16-bit integer PCM, plain or in the extensible format, mono or
// stereo. The chunk scan is shared with the WAV loader's content test.
#pragma once

#include "engine/audio/SoundDecoder.h"

class IReadFile;

// What the chunk scan found in a RIFF/WAVE file.
struct WavDescription
{
    enum Kind : u32
    {
        None = 0,
        Pcm = 1,        // "fmt " tag 1
        Extensible = 2, // "fmt " tag 0xFFFE
    };

    u32 kind = None;
    // The start of the "fmt " chunk as stored; only the first 16 bytes for Pcm.
    u8 formatBlock[40] = {};
    u32 dataSize = 0;   // bytes of samples present in the file
    u32 dataOffset = 0; // file position of the first sample byte

    u16 getChannels() const;
    u32 getSampleRate() const;
    u16 getBitsPerSample() const;
    u32 getChannelMask() const;
    // The format code of the samples; SF_none for anything but 8- or 16-bit integer PCM in one
    // or two channels.
    s32 getFormat() const;

    // Reads the file from its start; false (and a cleared description) when it is no RIFF/WAVE
    // file with a usable "fmt " and a non-empty "data" chunk.
    bool scan(IReadFile* file);
};

class CWavDecoder : public CSoundDecoder
{
public:
    // Keeps one reference to the file for its lifetime.
    explicit CWavDecoder(IReadFile* file);
    ~CWavDecoder() override;

    bool rewind() override;
    u32 read(void* buffer, u32 frames) override;

    CWavDecoder(const CWavDecoder&) = delete;
    CWavDecoder& operator=(const CWavDecoder&) = delete;

private:
    IReadFile* file;
    WavDescription description;
};
