// Encoders of the kit's sounds and videos: Vorbis and Theora streams framed in Ogg pages (fixed stream
// serial numbers, no time stamps, so a run repeats its bytes), and 16-bit PCM WAV files.
#pragma once

#include "tools/kitgen/Canvas.h"

#include <cstdint>
#include <memory>
#include <vector>

struct OggPage
{
    std::vector<uint8_t> bytes;
    double endTime = 0.0; // seconds at the end of the page's last complete packet
};

// Mono Vorbis at a sample rate and quality (-0.1 to 1).
class VorbisStream
{
public:
    VorbisStream(int sampleRate, float quality, uint32_t serial);
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    // The page that opens the stream, then the pages of the other two headers.
    OggPage firstHeaderPage();
    std::vector<OggPage> otherHeaderPages();
    // Samples in [-1, 1]; finish() ends the stream. The data pages made so far are taken out.
    void write(const std::vector<float>& samples);
    void finish();
    std::vector<OggPage> takePages();

private:
    struct State;
    std::unique_ptr<State> state;
};

// A Theora stream of pictures of a size, shown at the frame rate; the encoded frame is the picture size
// rounded up to whole 16-pixel blocks with the picture at the given offset inside it.
class TheoraStream
{
public:
    TheoraStream(int width, int height, int offsetX, int offsetY, int framesPerSecond, int quality,
                 uint32_t serial);
    ~TheoraStream();
    TheoraStream(const TheoraStream&) = delete;
    TheoraStream& operator=(const TheoraStream&) = delete;

    OggPage firstHeaderPage();
    std::vector<OggPage> otherHeaderPages();
    // One picture of the stream's picture size; last marks the end of the stream.
    void write(const Canvas& picture, bool last);
    std::vector<OggPage> takePages();

private:
    struct State;
    std::unique_ptr<State> state;
};

// Samples are rounded to 16 bits before they are encoded, so the encoders see exact values.
std::vector<float> quantise(const std::vector<float>& samples);
std::vector<uint8_t> encodeOggVorbis(const std::vector<float>& samples, int sampleRate, float quality,
                                     uint32_t serial);
std::vector<uint8_t> encodeWav(const std::vector<float>& samples, int sampleRate);
// The pages of several streams in one file: every opening page first, then the other header pages,
// then the data pages in time order.
std::vector<uint8_t> multiplex(const std::vector<OggPage>& firstPages, const std::vector<OggPage>& headerPages,
                               std::vector<std::vector<OggPage>> dataPages);
