// Small original sound files made on the fly for the audio tests, the decode benchmark and the
// fuzz corpus: Ogg Vorbis encoded with libvorbisenc, an Ogg video (a Theora stream, then Vorbis)
// made with libtheora's encoder, RIFF/WAVE files assembled chunk by chunk, and a rewrite of an
// Ogg file's claimed length.
#pragma once

#include "engine/core/Types.h"

#include <string>
#include <vector>

using SoundBytes = std::vector<u8>;

struct VorbisTone
{
    u32 channels = 1;
    u32 sampleRate = 44100;
    u32 frames = 4410;
    f32 quality = 0.0f;  // libvorbisenc's VBR quality, -0.1 to 1
    f32 frequency = 440; // of the sine in every channel
    f32 noise =
        0.2f; // amplitude of a fixed pseudo-random hiss, which keeps the stream from shrinking to nothing
};

// A complete Ogg Vorbis file (one logical stream).
SoundBytes encodeVorbis(const VorbisTone& tone);
// An Ogg file holding a tiny Theora stream, whose first page comes first, and a Vorbis stream.
SoundBytes encodeTheoraWithVorbis(const VorbisTone& tone);
// Sets the granule position (the claimed length, in frames) of the last page and mends its CRC;
// false when the bytes hold no Ogg page.
bool setLastGranule(SoundBytes& ogg, s64 granule);

// One chunk of a RIFF/WAVE file: a four-character id and its contents.
struct WavChunk
{
    std::string id;
    SoundBytes contents;
    // A declared size that differs from the contents (a truncated or hostile file); -1 for the real one.
    s64 declaredSize = -1;
};

// A "fmt " chunk of tag 1 (or 3 for float), or of tag 0xFFFE with a channel mask and integer
// PCM sub-format (floatSubFormat picks IEEE float instead).
WavChunk wavFormatChunk(u32 channels, u32 sampleRate, u32 bitsPerSample, u16 tag = 1);
WavChunk wavExtensibleFormatChunk(u32 channels, u32 sampleRate, u32 bitsPerSample, u32 channelMask,
                                  bool floatSubFormat = false);
// Unsigned 8-bit or signed 16-bit samples counting up from start, frames x channels of them.
SoundBytes wavSamples(u32 channels, u32 bitsPerSample, u32 frames, u32 start = 0);
// "RIFF" size "WAVE" and the chunks, each padded to an even size; riff and wave replace the ids.
SoundBytes makeWav(const std::vector<WavChunk>& chunks, const char* riff = "RIFF", const char* wave = "WAVE");
// The plain case: one "fmt " and one "data" chunk.
SoundBytes makeSimpleWav(u32 channels, u32 sampleRate, u32 bitsPerSample, u32 frames);

// Writes bytes to a file; false when it cannot be written.
bool writeBytes(const std::string& path, const SoundBytes& bytes);
