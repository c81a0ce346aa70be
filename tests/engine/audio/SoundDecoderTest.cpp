/*
 * Decodes generated Ogg Vorbis and WAV bytes from memory files and checks format, frame count and
 * samples, reading in odd piece sizes and again after rewind. Grouped cases cover what each
 * decoder must accept and what it must refuse. A refused file reports 0 frames and reads nothing.
 * The Ogg tests also rewrite the last granule position to see how a claimed length that the data
 * does not back is handled.
 */
#include "AudioTestSupport.h"

#include "engine/audio/OggDecoder.h"
#include "engine/audio/WavDecoder.h"

#include <gtest/gtest.h>

namespace
{
// Wraps the bytes in a memory file named sound.ogg, the name getFileName reports back.
RefPtr<CSoundDecoder> openOgg(const SoundBytes& bytes)
{
    RefPtr<IReadFile> file = memoryFile(bytes, "sound.ogg");
    return RefPtr<CSoundDecoder>(new COggDecoder(file.get()));
}

RefPtr<CSoundDecoder> openWav(const SoundBytes& bytes)
{
    RefPtr<IReadFile> file = memoryFile(bytes, "sound.wav");
    return RefPtr<CSoundDecoder>(new CWavDecoder(file.get()));
}
} // namespace

TEST(OggDecoder, DecodesMonoAndStereoWholeAndAfterRewind)
{
    struct Case
    {
        u32 channels;
        s32 format;
    };
    // Covers one and two channels, each with the format it maps to.
    for (const Case& c : {Case{1, SF_mono16}, Case{2, SF_stereo16}})
    {
        const VorbisTone tone{c.channels, 22050, 5000};
        RefPtr<CSoundDecoder> decoder = openOgg(encodeVorbis(tone));
        EXPECT_EQ(decoder->getChannels(), s32(c.channels));
        EXPECT_EQ(decoder->getSampleRate(), 22050);
        EXPECT_EQ(decoder->getFormat(), c.format);
        EXPECT_EQ(decoder->getTotalFrames(), 5000u);
        EXPECT_STREQ(decoder->getFileName().c_str(), "sound.ogg");

        // Odd piece sizes: every read still delivers whole frames.
        const SoundBytes first = decodeAll(*decoder, 333);
        // 5000 frames at 2 or 4 bytes a frame give 10000 or 20000 bytes.
        EXPECT_EQ(first.size(), 5000u * decoder->getBytesPerFrame());
        // Past the end, read returns 0, even with a null buffer.
        EXPECT_EQ(decoder->read(nullptr, 10), 0u);
        ASSERT_TRUE(decoder->rewind());
        // After rewind the same bytes come back, this time read in pieces of 4096.
        EXPECT_EQ(decodeAll(*decoder, 4096), first);
        // The sine is really there, not silence.
        s32 peak = 0;
        for (size_t i = 0; i + 1 < first.size(); i += 2)
            peak = std::max(peak, std::abs(s32(s16(first[i] | (first[i + 1] << 8)))));
        // A peak over 8000 out of a 32767 maximum rules out silence or near-silence.
        EXPECT_GT(peak, 8000);
    }
}

TEST(OggDecoder, RefusesWhatItCannotPlay)
{
    // Several pages: the claimed length is the last page's, counted from the first page's.
    SoundBytes stereo = encodeVorbis({2, 22050, 22050});
    // Cutting to the first 200 bytes ends the file inside its headers.
    SoundBytes truncatedHeaders(stereo.begin(), stereo.begin() + 200);
    SoundBytes claimsTooMuch = stereo;
    // 2^30 stereo frames are 2^32 bytes: the size no longer fits 32 bits.
    ASSERT_TRUE(setLastGranule(claimsTooMuch, s64(1) << 30));
    SoundBytes claimsAbsurdly = stereo;
    ASSERT_TRUE(setLastGranule(claimsAbsurdly, s64(1) << 62));

    struct Case
    {
        const char* what;
        SoundBytes bytes;
    };
    // Each case must be refused the same way: no frames, a failed rewind and no samples.
    const Case cases[] = {
        {"six channels", encodeVorbis({6, 8000, 2000})},
        {"headers cut short", truncatedHeaders},
        {"a claimed length past 32 bits of bytes", claimsTooMuch},
        {"an absurd claimed length", claimsAbsurdly},
        {"a WAV file", makeSimpleWav(1, 8000, 16, 100)},
        {"nothing", {}},
    };
    for (const Case& c : cases)
    {
        RefPtr<CSoundDecoder> decoder = openOgg(c.bytes);
        EXPECT_EQ(decoder->getTotalFrames(), 0u) << c.what;
        EXPECT_TRUE(decoder->getFileName().getUsed() <= 1) << c.what;
        EXPECT_FALSE(decoder->rewind()) << c.what;
        u8 buffer[64];
        EXPECT_EQ(decoder->read(buffer, 8), 0u) << c.what;
    }
}

TEST(OggDecoder, AClaimedLengthBeyondTheDataDecodesOnlyTheData)
{
    SoundBytes mono = encodeVorbis({1, 22050, 22050});
    // 2^29 mono frames at 2 bytes are 2^30 bytes, which fits in 32 bits, so unlike the stereo case
    // above this length is accepted as claimed.
    ASSERT_TRUE(setLastGranule(mono, s64(1) << 29));
    RefPtr<CSoundDecoder> decoder = openOgg(mono);
    EXPECT_EQ(decoder->getTotalFrames(), 1u << 29);
    EXPECT_EQ(decoder->getDecodedSize(), u64(1) << 30);
    // Only the encoded 22050 frames exist, so decoding stops far short of the claimed 2^30 bytes.
    const SoundBytes decoded = decodeAll(*decoder, 22050);
    EXPECT_GT(decoded.size(), 0u);
    // The last block is no longer trimmed to the true length: at most one block more.
    EXPECT_LE(decoded.size(), (22050u + 2048u) * 2);
}

TEST(OggDecoder, TruncatedStreamDecodesWhatItHolds)
{
    SoundBytes mono = encodeVorbis({1, 22050, 44100});
    // Keeping the first two thirds of the bytes ends the stream part way, so its length must come
    // from the last page that survives.
    mono.resize(mono.size() * 2 / 3);
    RefPtr<CSoundDecoder> decoder = openOgg(mono);
    ASSERT_GT(decoder->getTotalFrames(), 0u);
    EXPECT_LT(decoder->getTotalFrames(), 44100u);
    const SoundBytes decoded = decodeAll(*decoder);
    EXPECT_GT(decoded.size(), 0u);
    EXPECT_LE(decoded.size(), 44100u * 2);
}

TEST(OggDecoder, VideoFileDecodesItsSoundTrack)
{
    const SoundBytes video = encodeTheoraWithVorbis({2, 11025, 22050});
    // Bytes 28 to 34 hold the Theora header, so the video stream comes first and the decoder must
    // pass over it to find the Vorbis one.
    ASSERT_EQ(std::string(video.begin() + 28, video.begin() + 35), "\x80theora");
    RefPtr<IReadFile> file = memoryFile(video, "clip.ogv");
    RefPtr<CSoundDecoder> decoder(new COggDecoder(file.get()));
    EXPECT_EQ(decoder->getFormat(), SF_stereo16);
    EXPECT_EQ(decoder->getSampleRate(), 11025);
    EXPECT_EQ(decoder->getTotalFrames(), 22050u);
    // 22050 stereo 16-bit frames are 22050 × 4 bytes.
    EXPECT_EQ(decodeAll(*decoder).size(), 22050u * 4);
}

TEST(WavDecoder, ReadsPlainAndExtensiblePcm)
{
    // stereo16 is both the data written and the samples expected in several cases.
    const SoundBytes stereo16 = wavSamples(2, 16, 50);
    struct Case
    {
        const char* what;
        SoundBytes file;
        s32 format;
        u32 frames;
        SoundBytes samples;
    };
    // The last two cases claim more data than the file holds; the decoder must keep to the 50
    // frames actually present, even for a claim of 0xFFFFFFFF. The odd 5-byte chunk and its pad
    // byte must be skipped to reach the format chunk.
    const Case cases[] = {
        {"mono 8-bit", makeSimpleWav(1, 8000, 8, 77), SF_mono8, 77, wavSamples(1, 8, 77)},
        {"stereo 8-bit", makeSimpleWav(2, 8000, 8, 40), SF_stereo8, 40, wavSamples(2, 8, 40)},
        {"mono 16-bit", makeSimpleWav(1, 8000, 16, 30), SF_mono16, 30, wavSamples(1, 16, 30)},
        {"stereo 16-bit", makeSimpleWav(2, 8000, 16, 50), SF_stereo16, 50, stereo16},
        {"extensible stereo", makeWav({wavExtensibleFormatChunk(2, 8000, 16, 3), {"data", stereo16, -1}}),
         SF_stereo16, 50, stereo16},
        {"extensible mono",
         makeWav({wavExtensibleFormatChunk(1, 8000, 8, 4), {"data", wavSamples(1, 8, 9), -1}}), SF_mono8, 9,
         wavSamples(1, 8, 9)},
        {"lower-case ids", makeWav({wavFormatChunk(2, 8000, 16), {"data", stereo16, -1}}, "riff", "wave"),
         SF_stereo16, 50, stereo16},
        {"a LIST chunk after the data",
         makeWav({wavFormatChunk(2, 8000, 16), {"data", stereo16, -1}, {"LIST", SoundBytes(30, 7), -1}}),
         SF_stereo16, 50, stereo16},
        {"an odd chunk and its pad byte before the data",
         makeWav({{"junk", SoundBytes(5, 9), -1}, wavFormatChunk(2, 8000, 16), {"data", stereo16, -1}}),
         SF_stereo16, 50, stereo16},
        {"a data chunk that claims more than the file holds",
         makeWav({wavFormatChunk(2, 8000, 16), {"data", stereo16, 100000}}), SF_stereo16, 50, stereo16},
        {"a data chunk that claims 4 GiB",
         makeWav({wavFormatChunk(2, 8000, 16), {"data", stereo16, 0xFFFFFFFF}}), SF_stereo16, 50, stereo16},
    };
    // Every case runs at 8000 Hz. Samples are decoded once in 7-frame pieces, then again after
    // rewind at decodeAll's default size.
    for (const Case& c : cases)
    {
        RefPtr<CSoundDecoder> decoder = openWav(c.file);
        EXPECT_EQ(decoder->getFormat(), c.format) << c.what;
        EXPECT_EQ(decoder->getTotalFrames(), c.frames) << c.what;
        EXPECT_EQ(decoder->getSampleRate(), 8000) << c.what;
        EXPECT_EQ(decodeAll(*decoder, 7), c.samples) << c.what;
        ASSERT_TRUE(decoder->rewind()) << c.what;
        EXPECT_EQ(decodeAll(*decoder), c.samples) << c.what;
    }
}

TEST(WavDecoder, RefusesAnythingButEightAndSixteenBitIntegerPcm)
{
    const SoundBytes data = wavSamples(2, 16, 20);
    // A plain format chunk grown to 42 bytes, past the 40 the decoder accepts.
    SoundBytes longFormat = wavFormatChunk(2, 8000, 16).contents;
    longFormat.resize(42);
    SoundBytes cutShort = makeSimpleWav(2, 8000, 16, 20);
    // Cutting to 24 bytes ends the file inside the format chunk.
    cutShort.resize(24);
    struct Case
    {
        const char* what;
        SoundBytes file;
    };
    const Case cases[] = {
        {"24-bit", makeWav({wavFormatChunk(2, 8000, 24), {"data", data, -1}})},
        {"32-bit", makeWav({wavFormatChunk(1, 8000, 32), {"data", data, -1}})},
        {"float", makeWav({wavFormatChunk(1, 8000, 32, 3), {"data", data, -1}})},
        {"extensible float", makeWav({wavExtensibleFormatChunk(2, 8000, 16, 3, true), {"data", data, -1}})},
        {"extensible 24-bit", makeWav({wavExtensibleFormatChunk(2, 8000, 24, 3), {"data", data, -1}})},
        {"extensible stereo without its channel mask",
         makeWav({wavExtensibleFormatChunk(2, 8000, 16, 0), {"data", data, -1}})},
        {"three channels", makeWav({wavFormatChunk(3, 8000, 16), {"data", data, -1}})},
        {"a rate of 0", makeWav({wavFormatChunk(2, 0, 16), {"data", data, -1}})},
        {"a format chunk over 40 bytes", makeWav({{"fmt ", longFormat, -1}, {"data", data, -1}})},
        {"no format chunk", makeWav({{"data", data, -1}})},
        {"no data chunk", makeWav({wavFormatChunk(2, 8000, 16)})},
        {"an empty data chunk", makeWav({wavFormatChunk(2, 8000, 16), {"data", {}, -1}})},
        {"not RIFF", makeWav({wavFormatChunk(2, 8000, 16), {"data", data, -1}}, "RIFX")},
        {"not WAVE", makeWav({wavFormatChunk(2, 8000, 16), {"data", data, -1}}, "RIFF", "AVI ")},
        {"a format chunk cut short", cutShort},
        {"an Ogg file", encodeVorbis({1, 8000, 800})},
    };
    // A refused file reports 0 frames and reads nothing.
    for (const Case& c : cases)
    {
        RefPtr<CSoundDecoder> decoder = openWav(c.file);
        EXPECT_EQ(decoder->getTotalFrames(), 0u) << c.what;
        u8 buffer[16];
        EXPECT_EQ(decoder->read(buffer, 2), 0u) << c.what;
    }
}
