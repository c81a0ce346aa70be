/*
 * Reads integer PCM WAV files. WavDescription scans the RIFF chunks once for the format block and
 * for the data chunk's offset and size. CWavDecoder takes channels, rate, format and length from
 * that description, then reads whole frames straight from the data chunk. It stays closed, with no
 * length and no file name, when the scan fails or the sound is not mono or stereo 8- or 16-bit
 * PCM.
 */
#include "engine/audio/WavDecoder.h"

#include "engine/core/ByteOrder.h"
#include "engine/io/ReadFile.h"

#include <climits>
#include <cstring>

namespace
{
// Compares four bytes case-insensitively against a lower-case tag, so "RIFF" and "riff" both
// match.
bool isTag(const u8* bytes, const char* tag)
{
    for (int i = 0; i < 4; ++i)
    {
        u8 c = bytes[i];
        if (c >= 'A' && c <= 'Z')
            c = u8(c - 'A' + 'a');
        if (c != u8(tag[i]))
            return false;
    }
    return true;
}

// The sub-format of integer PCM in an extensible "fmt " chunk.
constexpr u8 kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                  0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr u32 kFrontCentre = 4;
constexpr u32 kFrontLeftRight = 3;

// Moves past count bytes; false when the file ends first (a truncated chunk ends the scan).
bool skip(IReadFile* file, u64 count)
{
    // Checked against the file size in 64 bits, so a chunk size reaching past the end fails
    // instead of seeking beyond it.
    const u64 target = u64(file->getPos()) + count;
    if (target > u64(file->getSize()))
        return false;
    return file->seek(s32(target));
}
} // namespace

u16 WavDescription::getChannels() const
{
    return readLittleU16(formatBlock + 2);
}

u32 WavDescription::getSampleRate() const
{
    return readLittleU32(formatBlock + 4);
}

u16 WavDescription::getBitsPerSample() const
{
    return readLittleU16(formatBlock + 14);
}

u32 WavDescription::getChannelMask() const
{
    return readLittleU32(formatBlock + 20);
}

s32 WavDescription::getFormat() const
{
    const u32 rate = getSampleRate();
    // The decoder keeps the rate as s32, so larger rates are refused.
    if (rate == 0 || rate > INT_MAX)
        return SF_none;
    const u16 channelCount = getChannels();
    if (kind == Extensible)
    {
        if (std::memcmp(formatBlock + 24, kPcmSubFormat, sizeof kPcmSubFormat) != 0)
            return SF_none;
        // Extensible files must declare exactly the front-centre mask for mono and the
        // front-left-right mask for stereo.
        const u32 mask = getChannelMask();
        if (!(channelCount == 1 && mask == kFrontCentre) && !(channelCount == 2 && mask == kFrontLeftRight))
            return SF_none;
    }
    else if (kind != Pcm)
        return SF_none;
    // For example, 2 channels at 16 bits give SF_stereo16; any other count or width gives SF_none.
    return getSoundFormat(channelCount, getBitsPerSample());
}

bool WavDescription::scan(IReadFile* file)
{
    *this = WavDescription();
    if (!file || !file->seek(0))
        return false;
    u8 header[12];
    if (file->read(header, 12) != 12 || !isTag(header, "riff") || !isTag(header + 8, "wave"))
        return false;

    u8 chunk[8];
    // Walks chunks until fewer than 8 header bytes remain. A later fmt chunk replaces an earlier
    // one, and an fmt chunk bigger than the format block is skipped like any unknown chunk.
    while (file->read(chunk, 8) == 8)
    {
        const u32 size = readLittleU32(chunk + 4);
        bool complete = true;
        if (isTag(chunk, "fmt ") && size <= sizeof formatBlock)
        {
            u8 block[sizeof formatBlock] = {};
            complete = file->read(block, s32(size)) == s32(size);
            const u16 tag = readLittleU16(block);
            // A plain PCM block keeps only its first 16 bytes, with the rest zeroed; a tag other
            // than PCM or extensible leaves the kind as it was.
            if (complete && tag == 1)
            {
                kind = Pcm;
                std::memset(formatBlock, 0, sizeof formatBlock);
                std::memcpy(formatBlock, block, 16);
            }
            else if (complete && tag == 0xFFFE)
            {
                kind = Extensible;
                std::memcpy(formatBlock, block, sizeof formatBlock);
            }
        }
        else if (isTag(chunk, "data"))
        {
            // A header claiming 1000 bytes with 600 left gives a dataSize of 600; the skip then
            // fails and ends the scan, keeping that clipped size.
            dataOffset = u32(file->getPos());
            // A truncated file plays the samples it holds.
            const u32 present = u32(file->getSize()) - dataOffset;
            dataSize = size < present ? size : present;
            complete = skip(file, size);
        }
        else
            complete = skip(file, size);
        // RIFF pads odd-sized chunks with one byte, which must be skipped to reach the next
        // header.
        if (!complete || ((size & 1) && !skip(file, 1)))
            break;
    }
    if (dataSize == 0 || dataOffset == 0 || kind == None)
    {
        *this = WavDescription();
        return false;
    }
    return true;
}

CWavDecoder::CWavDecoder(IReadFile* source) : file(source)
{
    if (!file)
        return;
    file->grab();
    if (!description.scan(file))
        return;
    channels = description.getChannels();
    sampleRate = s32(description.getSampleRate());
    format = description.getFormat();
    // Trailing bytes short of a frame are dropped: 10 data bytes of 16-bit stereo, at 4 bytes a
    // frame, give 2 frames.
    if (format != SF_none && setLength(description.dataSize / getBytesPerFrame()))
    {
        fileName = String(file->getFileName().c_str());
        rewind();
    }
}

CWavDecoder::~CWavDecoder()
{
    if (file)
        file->drop();
}

bool CWavDecoder::rewind()
{
    return file && totalFrames > 0 && file->seek(s32(description.dataOffset));
}

u32 CWavDecoder::read(void* buffer, u32 frames)
{
    if (!file || !buffer || frames == 0 || totalFrames == 0)
        return 0;
    const u32 bytesPerFrame = getBytesPerFrame();
    const s64 position = file->getPos();
    const s64 end = s64(description.dataOffset) + description.dataSize;
    if (position < s64(description.dataOffset) || position >= end)
        return 0;
    // Reads stay inside the data chunk: with 4-byte frames, 10 bytes left and 5 frames asked for,
    // wanted is 8 bytes.
    const u64 remaining = u64(end - position) / bytesPerFrame;
    u64 wanted = (frames < remaining ? frames : remaining) * u64(bytesPerFrame);
    u8* out = static_cast<u8*>(buffer);
    u64 got = 0;
    while (got < wanted)
    {
        const u64 missing = wanted - got;
        // Repeats short reads, and caps each call at INT_MAX since the count is passed as s32.
        const s32 count = file->read(out + got, missing > INT_MAX ? INT_MAX : s32(missing));
        if (count <= 0)
            break;
        got += u64(count);
    }
    return u32(got / bytesPerFrame);
}
