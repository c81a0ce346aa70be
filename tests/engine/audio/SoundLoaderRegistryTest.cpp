/*
 * Checks how the sound loader registry picks a decoder for a file and how it writes a decoder's
 * sound out as WAV. The loader is picked by the name's extension, without regard to case, and when
 * that loader fails, by the content. The writer puts a 44-byte header and the samples from the
 * sound's beginning into the file. It fails when the file takes fewer bytes than it needs, the
 * name lacks ".wav", or there is no decoder.
 */
#include "AudioTestSupport.h"

#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/audio/WavDecoder.h"
#include "engine/io/ContentRef.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

TEST(SoundLoaderRegistry, PicksTheLoaderByExtensionThenByContent)
{
    RefPtr<CSoundLoaderRegistry> registry(new CSoundLoaderRegistry());
    const SoundBytes ogg = encodeVorbis({2, 8000, 4000});
    const SoundBytes wav = makeSimpleWav(1, 8000, 8, 100);
    struct Case
    {
        const char* name;
        const SoundBytes& bytes;
        s32 format; // SF_none: no decoder
    };
    const Case cases[] = {
        {"music.OGG", ogg, SF_stereo16},
        {"music.ogg", ogg, SF_stereo16},
        {"click.wav", wav, SF_mono8},
        {"click.WaV", wav, SF_mono8},
        {"wav-named.ogg", wav, SF_mono8}, // the Ogg loader fails by extension; the content finds WAV
        {"ogg-named.wav", ogg, SF_stereo16},
        {"no-extension", ogg, SF_stereo16},
        {"folder.ogg/sound", wav, SF_mono8}, // a dot only in a folder name
        {"noise.ogg", SoundBytes(300, 0x5A), SF_none},
        {"empty.wav", {}, SF_none},
    };
    for (const Case& c : cases)
    {
        RefPtr<IReadFile> file = memoryFile(c.bytes, c.name);
        // Each file gets a fresh memory file and an empty ContentRef.
        RefPtr<CSoundDecoder> decoder(registry->createDecoder(file.get(), ContentRef()));
        if (c.format == SF_none)
        {
            EXPECT_EQ(decoder, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(decoder, nullptr) << c.name;
        EXPECT_EQ(decoder->getFormat(), c.format) << c.name;
        EXPECT_STREQ(decoder->getFileName().c_str(), c.name);
        // The decoder delivers exactly the decoded size it reports.
        EXPECT_EQ(decodeAll(*decoder).size(), decoder->getDecodedSize()) << c.name;
    }
    // A null file gives a null decoder.
    EXPECT_EQ(registry->createDecoder(nullptr, ContentRef()), nullptr);
}

TEST(WavSoundWriter, WritesTheWholeSoundFromTheStart)
{
    RefPtr<CSoundLoaderRegistry> registry(new CSoundLoaderRegistry());
    struct Case
    {
        const char* what;
        SoundBytes source;
        const char* name;
    };
    const Case cases[] = {
        {"16-bit stereo WAV", makeSimpleWav(2, 8000, 16, 3000), "in.wav"},
        {"8-bit mono WAV", makeSimpleWav(1, 11025, 8, 5001), "in.wav"},
        {"Ogg Vorbis", encodeVorbis({1, 22050, 7000}), "in.ogg"},
    };
    for (const Case& c : cases)
    {
        RefPtr<IReadFile> file = memoryFile(c.source, c.name);
        RefPtr<CSoundDecoder> decoder(registry->createDecoder(file.get(), ContentRef()));
        ASSERT_NE(decoder, nullptr) << c.what;
        const SoundBytes samples = decodeAll(*decoder);
        ASSERT_TRUE(decoder->rewind());
        // Part of the sound already read: the writer still starts from the beginning.
        u8 skipped[400];
        // Reads 100 bytes' worth of frames: 25 for 16-bit stereo, 100 for 8-bit mono and 50 for
        // mono Ogg. The 400-byte buffer holds any of them.
        decoder->read(skipped, 100 / decoder->getBytesPerFrame());

        RefPtr<LimitedWriteFile> out(new LimitedWriteFile(1 << 20));
        ASSERT_TRUE(registry->writeSound(out.get(), decoder.get())) << c.what;
        // Expects a 44-byte header followed by exactly the samples decoded above.
        ASSERT_EQ(out->bytes.size(), 44 + samples.size()) << c.what;
        EXPECT_EQ(SoundBytes(out->bytes.begin() + 44, out->bytes.end()), samples) << c.what;

        // The written file reads back as the same sound.
        RefPtr<IReadFile> written = memoryFile(out->bytes, "written.wav");
        RefPtr<CSoundDecoder> again(new CWavDecoder(written.get()));
        EXPECT_EQ(again->getFormat(), decoder->getFormat()) << c.what;
        EXPECT_EQ(again->getSampleRate(), decoder->getSampleRate()) << c.what;
        EXPECT_EQ(decodeAll(*again), samples) << c.what;
    }
}

TEST(WavSoundWriter, ReportsWhatItCouldNotWrite)
{
    RefPtr<CSoundLoaderRegistry> registry(new CSoundLoaderRegistry());
    RefPtr<IReadFile> file = memoryFile(makeSimpleWav(2, 8000, 16, 3000), "in.wav");
    RefPtr<CSoundDecoder> decoder(registry->createDecoder(file.get(), ContentRef()));
    ASSERT_NE(decoder, nullptr);

    // The whole file needs 44 + 3000 × 4 = 12044 bytes. Each limit stops the write earlier: before
    // the header, inside it, right after it, or inside the data.
    for (size_t limit : {size_t(0), size_t(20), size_t(44), size_t(5000)})
    {
        RefPtr<LimitedWriteFile> out(new LimitedWriteFile(limit));
        EXPECT_FALSE(registry->writeSound(out.get(), decoder.get())) << limit;
    }
    // Only names with ".wav" have a writer.
    RefPtr<LimitedWriteFile> other(new LimitedWriteFile(1 << 20, "out.ogg"));
    EXPECT_FALSE(registry->writeSound(other.get(), decoder.get()));
    // An .ogg name is refused before any byte is written.
    EXPECT_TRUE(other->bytes.empty());
    RefPtr<LimitedWriteFile> noDecoder(new LimitedWriteFile(1 << 20));
    EXPECT_FALSE(registry->writeSound(noDecoder.get(), nullptr));
}

TEST(WavSoundWriter, AStreamShorterThanItClaimsGetsATruthfulHeader)
{
    // The Ogg stream claims more frames than it holds.
    SoundBytes ogg = encodeVorbis({1, 22050, 22050});
    ASSERT_TRUE(setLastGranule(ogg, 100000));
    RefPtr<CSoundLoaderRegistry> registry(new CSoundLoaderRegistry());
    RefPtr<IReadFile> file = memoryFile(ogg, "long.ogg");
    RefPtr<CSoundDecoder> decoder(registry->createDecoder(file.get(), ContentRef()));
    ASSERT_NE(decoder, nullptr);
    // The claimed 100000 frames are 200000 bytes, far more than the 22050 frames actually encoded.
    ASSERT_GT(decoder->getDecodedSize(), 100000u);

    RefPtr<LimitedWriteFile> out(new LimitedWriteFile(1 << 20));
    ASSERT_TRUE(registry->writeSound(out.get(), decoder.get()));
    RefPtr<IReadFile> written = memoryFile(out->bytes, "written.wav");
    RefPtr<CSoundDecoder> again(new CWavDecoder(written.get()));
    // The header's data size matches the bytes written after the 44-byte header, not the claim.
    EXPECT_EQ(again->getDecodedSize(), out->bytes.size() - 44);
    // The RIFF size at bytes 4 to 7 must equal the file size less 8. Its low three bytes suffice
    // because the writer's limit keeps the file under 2^20 bytes.
    EXPECT_EQ(u32(out->bytes[4] | (out->bytes[5] << 8) | (out->bytes[6] << 16)), out->bytes.size() - 8);
}

TEST(SoundLoaderRegistry, AnOggStreamWithDamagedHeadersIsRefusedWithoutLeaks)
{
    // A fuzzing find: Vorbis headers that vorbisfile takes apart half-way; the sanitizer build
    // reports any block of it left behind. The corpus file's first byte picks the name (0: WAV).
    std::ifstream input(QRN_SOURCE_DIR "/fuzz/corpus/sound_decoders/header_leak", std::ios::binary);
    // Reads the whole corpus file into bytes.
    SoundBytes bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1u);
    bytes.erase(bytes.begin());
    RefPtr<CSoundLoaderRegistry> registry(new CSoundLoaderRegistry());
    RefPtr<IReadFile> file = memoryFile(bytes, "f.wav");
    RefPtr<CSoundDecoder> decoder(registry->createDecoder(file.get(), ContentRef()));
    // Nothing is expected of the result; the test passes when creating, decoding, rewinding and
    // releasing the decoder all run through.
    if (decoder)
    {
        decodeAll(*decoder);
        decoder->rewind();
    }
}
