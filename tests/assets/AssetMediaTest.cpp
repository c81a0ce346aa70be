// The kit's sounds and videos decode: every Ogg Vorbis file with the libraries the audio driver uses,
// the WAV file as PCM, every sound file as a sound of the OpenAL driver (OpenAL Soft's null
// backend), and both videos as a Theora picture stream with a Vorbis sound track.
#include "tests/assets/AssetTestSupport.h"

#include "engine/audio/OpenALAudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/io/ContentRef.h"
#include "engine/io/FileSystem.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// A byte buffer with a read position, handed to vorbisfile through the callbacks below in place of
// a file.
struct Memory
{
    std::string bytes;
    size_t position = 0;
};

size_t readMemory(void* target, size_t size, size_t count, void* source)
{
    Memory* memory = static_cast<Memory*>(source);
    // Clamps to the bytes left: with 10 bytes, position 8 and a request of 4 items of 1 byte, 2
    // bytes are copied and the position becomes 10.
    const size_t wanted = std::min(size * count, memory->bytes.size() - memory->position);
    std::memcpy(target, memory->bytes.data() + memory->position, wanted);
    memory->position += wanted;
    // Returns whole items, as fread does; an item size of zero returns 0 instead of dividing.
    return size ? wanted / size : 0;
}

int seekMemory(void* source, ogg_int64_t offset, int whence)
{
    Memory* memory = static_cast<Memory*>(source);
    // Any whence other than SEEK_SET or SEEK_CUR counts from the end of the buffer.
    const long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (long long)memory->position
                                                                       : (long long)memory->bytes.size();
    // A target before the start or past the end returns -1 and leaves the position unchanged.
    if (base + offset < 0 || base + offset > (long long)memory->bytes.size())
        return -1;
    memory->position = size_t(base + offset);
    return 0;
}

long tellMemory(void* source)
{
    return long(static_cast<Memory*>(source)->position);
}

// The streams of an Ogg file with their codecs, read from the opening pages.
struct VideoFacts
{
    int theoraStreams = 0;
    int vorbisStreams = 0;
    th_info info{};
    int decodedFrames = 0;
};

// Copies the whole file into the sync buffer at once, then walks its pages; the first Theora
// stream is decoded, and every stream's codec is only counted from its opening page.
VideoFacts inspectVideo(const std::string& bytes)
{
    VideoFacts facts;
    th_info_init(&facts.info);
    th_comment comment;
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, long(bytes.size()));
    ogg_stream_state theora{};
    bool haveTheora = false;
    int headers = 0;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1)
    {
        // A beginning-of-stream page carries the stream's identification packet, read through a
        // throwaway stream state just to learn its codec.
        if (ogg_page_bos(&page))
        {
            ogg_stream_state probe;
            ogg_stream_init(&probe, ogg_page_serialno(&page));
            ogg_stream_pagein(&probe, &page);
            ogg_packet packet;
            if (ogg_stream_packetout(&probe, &packet) == 1)
            {
                // An identification packet holds a type byte and then the codec name in bytes 1 to
                // 6; the length check keeps memcmp inside the packet.
                if (packet.bytes > 7 && std::memcmp(packet.packet + 1, "theora", 6) == 0)
                {
                    ++facts.theoraStreams;
                    if (!haveTheora)
                    {
                        ogg_stream_init(&theora, ogg_page_serialno(&page));
                        haveTheora = true;
                        // The probe consumed this page, so the first Theora header is fed here;
                        // the Theora stream state itself only receives the later pages.
                        if (th_decode_headerin(&facts.info, &comment, &setup, &packet) > 0)
                            ++headers;
                    }
                }
                else if (packet.bytes > 7 && std::memcmp(packet.packet + 1, "vorbis", 6) == 0)
                {
                    ++facts.vorbisStreams;
                }
            }
            ogg_stream_clear(&probe);
            continue;
        }
        // Pages of the Vorbis track, and of any second Theora stream, are skipped.
        if (!haveTheora || ogg_page_serialno(&page) != theora.serialno)
            continue;
        ogg_stream_pagein(&theora, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&theora, &packet) == 1)
        {
            // Theora has three headers; the decoder exists only after the third, and later packets
            // count as frames when it accepts them.
            if (headers < 3)
            {
                if (th_decode_headerin(&facts.info, &comment, &setup, &packet) > 0)
                    ++headers;
                if (headers == 3)
                    decoder = th_decode_alloc(&facts.info, setup);
                continue;
            }
            ogg_int64_t granule = 0;
            // Non-negative results include duplicate-frame packets, so those count as decoded too.
            if (decoder && th_decode_packetin(decoder, &packet, &granule) >= 0)
                ++facts.decodedFrames;
        }
    }
    if (decoder)
        th_decode_free(decoder);
    th_setup_free(setup);
    if (haveTheora)
        ogg_stream_clear(&theora);
    ogg_sync_clear(&sync);
    th_comment_clear(&comment);
    return facts;
}
} // namespace

TEST(KitMedia, EveryOggVorbisSoundDecodes)
{
    int sounds = 0;
    for (const std::string& file : kitFiles())
    {
        if (file.rfind("sounds/", 0) != 0 || file.find(".ogg") == std::string::npos)
            continue;
        ++sounds;
        Memory memory{readKitFile(file), 0};
        OggVorbis_File vorbis;
        // No close callback, so vorbisfile never tries to close the Memory object, which lives on
        // the stack.
        const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
        ASSERT_EQ(ov_open_callbacks(&memory, &vorbis, nullptr, 0, callbacks), 0) << file;
        const vorbis_info* info = ov_info(&vorbis, -1);
        ASSERT_TRUE(info) << file;
        // Every kit sound is expected to be mono at 22050 Hz.
        EXPECT_EQ(info->channels, 1) << file;
        EXPECT_EQ(info->rate, 22050) << file;
        const ogg_int64_t frames = ov_pcm_total(&vorbis, -1);
        EXPECT_GT(frames, 1000) << file;
        char pcm[4096];
        int section = 0;
        long total = 0;
        // ov_read with little-endian order (0), 16-bit words (2) and signed samples (1) returns
        // bytes, not samples.
        for (long got; (got = ov_read(&vorbis, pcm, sizeof pcm, 0, 2, 1, &section)) > 0;)
            total += got;
        // Mono 16-bit gives two bytes per frame: 22050 frames must read back as 44100 bytes.
        EXPECT_EQ(total, long(frames) * 2) << file;
        ov_clear(&vorbis);
    }
    EXPECT_GE(sounds, 10);
}

TEST(KitMedia, EverySoundFilePlaysThroughTheOpenALDriver)
{
    // Set before the driver is created, so OpenAL Soft opens its null backend; setenv is POSIX.
    setenv("ALSOFT_DRIVERS", "null", 1); // never a real device in tests
    RefPtr<CFileSystem> files(new CFileSystem());
    ASSERT_TRUE(files->addFileArchive(wideText(kitFolder()), nullptr));
    RefPtr<CSoundLoaderRegistry> loaders(new CSoundLoaderRegistry());
    RefPtr<COpenALAudioDriver> driver(COpenALAudioDriver::create(CAudioDriverParams{1, 0u}, files.get(), loaders.get()));
    ASSERT_TRUE(driver);
    int sounds = 0;
    for (const std::string& file : kitFiles())
    {
        // Every non-XML file under sounds/, so the WAV file is played here as well as the Ogg
        // files.
        if (file.rfind("sounds/", 0) != 0 || file.find(".xml") != std::string::npos)
            continue;
        ++sounds;
        RefPtr<ISound> sound(driver->createSound(wideText(file), ContentRef()));
        ASSERT_TRUE(sound) << file;
        // Playback is started and stopped at once; only the result of the start is checked.
        EXPECT_TRUE(sound->play()) << file;
        sound->stop();
    }
    EXPECT_GE(sounds, 12);
}

TEST(KitMedia, TheWaveSoundIsSixteenBitPcm)
{
    // Checks the canonical 44-byte header layout: RIFF at 0, WAVE and fmt at 8, the format code at
    // 20 (1 means PCM), bits per sample at 34 and the data chunk at 36; a file with another chunk
    // before data fails here.
    const std::string wav = readKitFile("sounds/ButtonOver.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(uint8_t(wav[20]), 1); // PCM
    EXPECT_EQ(uint8_t(wav[34]), 16);
}

TEST(KitMedia, VideosHoldATheoraPictureStreamAndAVorbisTrack)
{
    const struct
    {
        const char* file;
        unsigned pictureWidth, pictureHeight, frameWidth, frameHeight, offsetX;
    } videos[] = {{"videos/Clip1.ogv", 320, 240, 320, 240, 0}, {"videos/Clip2.ogv", 200, 150, 208, 160, 4}};
    for (const auto& video : videos)
    {
        const VideoFacts facts = inspectVideo(readKitFile(video.file));
        EXPECT_EQ(facts.theoraStreams, 1) << video.file;
        EXPECT_EQ(facts.vorbisStreams, 1) << video.file;
        EXPECT_EQ(facts.info.pic_width, video.pictureWidth) << video.file;
        EXPECT_EQ(facts.info.pic_height, video.pictureHeight) << video.file;
        EXPECT_EQ(facts.info.frame_width, video.frameWidth) << video.file;
        EXPECT_EQ(facts.info.frame_height, video.frameHeight) << video.file;
        EXPECT_EQ(facts.info.pic_x, video.offsetX) << video.file;
        EXPECT_GE(facts.decodedFrames, 30) << video.file;
    }
}
