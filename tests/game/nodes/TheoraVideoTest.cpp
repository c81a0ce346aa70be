// The Theora decoder on the kit's two videos: stream selection, sizes, the frame clock with its
// one-frame catch-up, the YUV conversion of the displayed picture at its offset, and files that
// are not playable or carry hostile headers.
#include "VideoTestSupport.h"

#include "engine/core/RefCounted.h"
#include "game/nodes/TheoraVideo.h"

#include <gtest/gtest.h>

namespace
{
// The conversion's formula over the decoded planes at a picture point.
u32 expectedPixel(const CTheoraVideo& video, u32 x, u32 y)
{
    // Recomputes one displayed pixel from the decoder's planes, for comparison with what
    // copyToImage wrote.
    const yuv_buffer& p = video.getPlanes();
    // Picture points are shifted by the picture offset into the larger coded frame, such as (4, 6)
    // for Clip2.
    const u32 row = video.getPictureOffsetY() + y, column = video.getPictureOffsetX() + x;
    const s32 luma = p.y[std::ptrdiff_t(row) * p.y_stride + column];
    // The chroma planes are half size on both axes, so one u and v sample covers a 2 x 2 block of
    // luma.
    const std::ptrdiff_t chroma = std::ptrdiff_t(row / 2) * p.uv_stride + column / 2;
    const s32 u = s32(p.u[chroma]) - 128, v = s32(p.v[chroma]) - 128;
    // Fixed-point coefficients scaled by 256, rounded with +128 and >> 8, then clamped to 0..255
    // with alpha always full; luma 16 with u and v at 128 gives c 0 and black, 0xFF000000.
    const s32 c = 298 * (luma - 16);
    auto clamp = [](s32 value) { return u32(value < 0 ? 0 : value > 255 ? 255 : value); };
    return 0xFF000000u | clamp((c + 409 * v + 128) >> 8) << 16 | clamp((c - 100 * u - 208 * v + 128) >> 8) << 8 |
           clamp((c + 516 * u + 128) >> 8);
}

bool openBytes(VideoApplication& app, CTheoraVideo& video, const std::string& bytes)
{
    // The helper drops its file reference right after readHeaders, whatever the result.
    IReadFile* file = app.openBytes(bytes);
    const bool opened = video.readHeaders(file);
    file->drop();
    return opened;
}
} // namespace

TEST(TheoraVideoTest, KitVideosGiveTheirSizesRateAndFrameCount)
{
    VideoApplication app;
    struct Case
    {
        const char* file;
        u32 pictureWidth, pictureHeight, frameWidth, frameHeight, offsetX, offsetY;
        int frames;
    } cases[] = {{"Clip1.ogv", 320, 240, 320, 240, 0, 0, 45}, {"Clip2.ogv", 200, 150, 208, 160, 4, 6, 36}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        CTheoraVideo video;
        ASSERT_TRUE(video.open(StringW(kitVideoPath(c.file).c_str())));
        EXPECT_EQ(video.getPictureWidth(), c.pictureWidth);
        EXPECT_EQ(video.getPictureHeight(), c.pictureHeight);
        EXPECT_EQ(video.getFrameWidth(), c.frameWidth);
        EXPECT_EQ(video.getFrameHeight(), c.frameHeight);
        EXPECT_EQ(video.getPictureOffsetX(), c.offsetX);
        EXPECT_EQ(video.getPictureOffsetY(), c.offsetY);
        EXPECT_FLOAT_EQ(video.getFps(), 15.0f);
        int frames = 0;
        for (int step = 0; step < 1000 && !video.isEnded(); ++step)
        {
            // A 10 ms step never makes more than one frame due at 15 per second, so each decode is
            // one frame and none are skipped; a decode that reaches the end is not counted.
            if (video.advance(step == 0 ? 0 : 10) && !video.isEnded())
                ++frames;
        }
        EXPECT_TRUE(video.isEnded());
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(video.getSkippedFrames(), 0);
        // Rewinding plays from the first frame again.
        ASSERT_TRUE(video.rewind());
        // After rewind the frame number is -1, so the next advance(0) decodes frame 0.
        EXPECT_EQ(video.getFrameNumber(), -1);
        EXPECT_TRUE(video.advance(0));
        EXPECT_EQ(video.getFrameNumber(), 0);
    }
}

TEST(TheoraVideoTest, FrameClockAsksForTheCeilingAndCatchesUpOneFrameAtMost)
{
    VideoApplication app;
    CTheoraVideo video;
    ASSERT_TRUE(video.open(StringW(kitVideoPath("Clip1.ogv").c_str())));
    struct Step
    {
        u32 ms;
        bool decoded;
        s32 frame;
    } steps[] = {{0, true, 0}, {40, true, 1}, {10, false, 1}, {30, true, 2}, {0, false, 2}};
    for (const Step& s : steps)
    {
        EXPECT_EQ(video.advance(s.ms), s.decoded) << s.ms;
        EXPECT_EQ(video.getFrameNumber(), s.frame);
    }
    // 1080 ms at 15 frames a second asks for frame 17, but only one late frame is dropped.
    EXPECT_TRUE(video.advance(1000));
    EXPECT_EQ(video.getFrameNumber(), 17);
    EXPECT_EQ(video.getSkippedFrames(), 1);
    EXPECT_LT(video.getFrameTime(), 400.0f);
}

TEST(TheoraVideoTest, ConversionReadsThePictureAtItsOffset)
{
    VideoApplication app;
    CTheoraVideo video;
    ASSERT_TRUE(video.open(StringW(kitVideoPath("Clip2.ogv").c_str())));
    RefPtr<CSoftwareImage> image(new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(200, 150)));
    // An unusual fill colour shows any pixel the copy did not write.
    image->fill(Color(0x12345678u));
    // Nothing before the first frame is due.
    video.copyToImage(image.get());
    EXPECT_EQ(image->getPixel(0, 0).color, 0x12345678u);

    // 60 steps of 20 ms reach 1200 ms, inside the clip, so a decoded picture is current.
    for (int i = 0; i < 60; ++i)
        video.advance(20);
    ASSERT_FALSE(video.isEnded());
    video.copyToImage(image.get());
    // The points include both picture corners, (0, 0) and (199, 149), so the offset is checked at
    // its edges.
    for (auto [x, y] : {std::pair<u32, u32>{0, 0}, {100, 75}, {199, 149}, {37, 120}})
        EXPECT_EQ(image->getPixel(x, y).color, expectedPixel(video, x, y)) << x << "," << y;

    // R8G8B8 gets the same colours, blue first.
    RefPtr<CSoftwareImage> rgb(new CSoftwareImage(ContentRef(), ColorFormat::R8G8B8, Dimension2D<u32>(200, 150)));
    video.copyToImage(rgb.get());
    // Three bytes per pixel, with row 75 found through the image pitch.
    const u8* pixel = rgb->getData() + 75 * rgb->getPitch() + 100 * 3;
    const u32 expected = expectedPixel(video, 100, 75);
    EXPECT_EQ(pixel[0], u8(expected));
    EXPECT_EQ(pixel[1], u8(expected >> 8));
    EXPECT_EQ(pixel[2], u8(expected >> 16));

    // A destination smaller than the picture receives nothing.
    RefPtr<CSoftwareImage> small(new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(199, 150)));
    small->fill(Color(0x12345678u));
    video.copyToImage(small.get());
    EXPECT_EQ(small->getPixel(10, 10).color, 0x12345678u);
}

TEST(TheoraVideoTest, FilesWithoutAPlayableStreamStayEnded)
{
    VideoApplication app;
    const std::string clip = readBytes(kitVideoPath("Clip1.ogv"));
    ASSERT_GT(clip.size(), 8192u);
    const std::string vorbis = readBytes(std::string(QRN_SOURCE_DIR) + "/assets/sounds/Checkpoint.ogg");
    ASSERT_FALSE(vorbis.empty());

    // Each case fails at readHeaders: no bytes, one repeated byte, an Ogg file with only Vorbis
    // audio, and just the clip's first 80 bytes.
    struct Case
    {
        const char* name;
        std::string bytes;
    } cases[] = {{"empty", ""},
                 {"noise", std::string(20000, '\x5A')},
                 {"Vorbis only", vorbis},
                 {"first page only", clip.substr(0, 80)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTheoraVideo video;
        EXPECT_FALSE(openBytes(app, video, c.bytes));
        // A failed open leaves the video ended, so advance reports no frame.
        EXPECT_TRUE(video.isEnded());
        EXPECT_FALSE(video.advance(100));
    }
    CTheoraVideo missing;
    EXPECT_FALSE(missing.open(StringW(u"videos/NoSuchClip.ogv")));

    // Cut short after the headers: plays what is there, then ends.
    CTheoraVideo cut;
    // A third of the clip still holds all headers; 400 steps of 20 ms give 8 s, more than 45
    // frames at 15 per second need, so playback has to reach its end.
    ASSERT_TRUE(openBytes(app, cut, clip.substr(0, clip.size() / 3)));
    for (int i = 0; i < 400 && !cut.isEnded(); ++i)
        cut.advance(20);
    EXPECT_TRUE(cut.isEnded());
}

TEST(TheoraVideoTest, HostileHeadersAreRefusedBeforeAnythingIsSized)
{
    VideoApplication app;
    const std::string clip = readBytes(kitVideoPath("Clip1.ogv"));
    // Names a header field by its byte offset, the value to write and its width in bytes, and
    // whether the patched clip should still open.
    struct Case
    {
        const char* name;
        std::size_t field;
        uint64_t value;
        int bytes;
        bool opens;
    } cases[] = {
        {"frame rate numerator 0", 22, 0, 4, false},
        {"frame rate 4294967295 / 1", 22, 0xFFFFFFFF00000001ull, 8, false},
        {"frame rate 1000 / 1", 22, 0x000003E800000001ull, 8, true},
        {"frame 65535 x 65535 blocks", 10, 0xFFFFFFFFull, 4, false},
        {"frame 1024 x 1024 blocks", 10, 0x04000400ull, 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string bytes = clip;
        patchTheoraHeader(bytes, c.field, c.value, c.bytes);
        CTheoraVideo video;
        EXPECT_EQ(openBytes(app, video, bytes), c.opens);
        if (!c.opens)
            continue;
        // A fast stream run for long still counts frames without overflowing.
        EXPECT_TRUE(video.advance(0));
        // 4e9 ms at 1000 frames a second asks for 4e12 frames, well past 32 bits, yet the frame
        // number has to stay non-negative.
        video.advance(4000000000u);
        EXPECT_GE(video.getFrameNumber(), 0);
    }
}
