// CTheoraVideo: Ogg framing through libogg, decoding through libtheora's legacy interface, and the
// integer YUV to RGB conversion of the displayed picture.
#include "game/nodes/TheoraVideo.h"

#include "engine/app/Application.h"
#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
constexpr s32 kReadSize = 4096;

u8 clampByte(s32 value)
{
    // The colour formula can leave the byte range: Y=255 with U=V=128 gives 278, which is held to
    // 255.
    return u8(value < 0 ? 0 : value > 255 ? 255 : value);
}
} // namespace

CTheoraVideo::CTheoraVideo()
{
    // The first reset clears these records: they must hold nothing to free.
    std::memset(&sync, 0, sizeof(sync));
    std::memset(&page, 0, sizeof(page));
    std::memset(&packet, 0, sizeof(packet));
    std::memset(&stream, 0, sizeof(stream));
    std::memset(&info, 0, sizeof(info));
    std::memset(&comment, 0, sizeof(comment));
    std::memset(&decoder, 0, sizeof(decoder));
    std::memset(&planes, 0, sizeof(planes));
}

CTheoraVideo::~CTheoraVideo()
{
    close();
}

bool CTheoraVideo::open(const StringW& path)
{
    // The old file's reference is given up before the new file is opened; with no application or
    // file system, file stays null and readHeaders only resets.
    if (file)
        file->drop();
    file = nullptr;
    CApplication* application = CApplication::getInstance();
    IFileSystem* files = application ? application->getFileSystem() : nullptr;
    if (files)
        file = files->createAndOpenFile(path);
    return readHeaders(file);
}

bool CTheoraVideo::close()
{
    if (file)
        file->drop();
    file = nullptr;
    return readHeaders(nullptr);
}

bool CTheoraVideo::rewind()
{
    // Passing the same file keeps the reference readHeaders already holds, and its seek starts the
    // file again.
    return readHeaders(file);
}

void CTheoraVideo::clearCodecState()
{
    // Clearing relies on each record being either zeroed by the constructor or set up by an
    // earlier readHeaders.
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    theora_clear(&decoder);
    theora_comment_clear(&comment);
    theora_info_clear(&info);
    std::memset(&planes, 0, sizeof(planes));
}

s32 CTheoraVideo::feedSync()
{
    if (!file)
        return 0;
    // Room is asked for kReadSize bytes, but only the count actually read is committed; 0 stands
    // for end of file, no file or no buffer.
    char* buffer = ogg_sync_buffer(&sync, kReadSize);
    if (!buffer)
        return 0;
    const s32 bytes = file->read(buffer, kReadSize);
    if (bytes <= 0)
        return 0;
    ogg_sync_wrote(&sync, bytes);
    return bytes;
}

bool CTheoraVideo::readHeaders(IReadFile* source)
{
    // Every field returns to its nothing-open value before reading starts, so each failing return
    // below leaves the object ended and without headers.
    frameTime = 0.0f;
    ended = true;
    headersRead = false;
    playTime = 0;
    frameNumber = -1;
    skippedFrames = 0;
    pictureWidth = pictureHeight = frameWidth = frameHeight = offsetX = offsetY = 0;
    fps = 0.0f;
    clearCodecState();
    if (source != file)
    {
        holdReference(file, source);
    }
    if (!file)
        return false;

    // Seeks to byte 0, so rewind and any repeated read of the same file begin at the first page.
    file->seek(0);
    ogg_sync_init(&sync);
    theora_comment_init(&comment);
    theora_info_init(&info);
    s32 headers = 0;

    // The beginning-of-stream pages come first: pick the Theora one, drop the others.
    bool searching = true;
    while (searching && feedSync() > 0)
    {
        while (ogg_sync_pageout(&sync, &page) > 0)
        {
            if (!ogg_page_bos(&page))
            {
                // ogg_stream_pagein takes only pages whose serial number matches the stream, so
                // this first data page is kept only when it belongs to the Theora stream.
                if (headers > 0)
                    ogg_stream_pagein(&stream, &page);
                searching = false;
                break;
            }
            ogg_stream_state candidate;
            ogg_stream_init(&candidate, ogg_page_serialno(&page));
            ogg_stream_pagein(&candidate, &page);
            // Only the first beginning-of-stream page whose first packet decodes as a Theora
            // header is kept; later beginning-of-stream pages are cleared, Theora or not.
            if (headers == 0 && ogg_stream_packetout(&candidate, &packet) > 0 &&
                theora_decode_header(&info, &comment, &packet) >= 0)
            {
                // The bitwise copy moves the candidate's buffers into stream, which now owns them,
                // so candidate is not cleared on this path.
                std::memcpy(&stream, &candidate, sizeof(stream));
                headers = 1;
            }
            else
            {
                ogg_stream_clear(&candidate);
            }
        }
    }
    if (headers == 0)
        return false;

    // Theora has three header packets and one is counted already. A gap in the stream or a header
    // that fails to decode ends the search; when no packet is ready, the next page is pulled from
    // the sync state, and the file is read further when the sync state has none.
    while (headers < 3)
    {
        const int result = ogg_stream_packetout(&stream, &packet);
        if (result < 0)
            break;
        if (result > 0)
        {
            if (theora_decode_header(&info, &comment, &packet) < 0)
                break;
            ++headers;
            continue;
        }
        if (ogg_sync_pageout(&sync, &page) > 0)
            ogg_stream_pagein(&stream, &page);
        else if (feedSync() == 0)
            break;
    }
    if (headers < 3)
        return false;

    // A header that gives no usable frame rate plays nothing rather than a frame clock that
    // never moves or overflows; a frame larger than any image is refused before the decoder
    // allocates its buffers for it.
    const f64 rate = info.fps_denominator ? f64(info.fps_numerator) / f64(info.fps_denominator) : 0.0;
    // For 30000/1001 the rate is 29.97. A zero denominator gives 0, which is refused, and the
    // negated test also refuses NaN.
    if (!(rate > 0.0) || rate > f64(MaxFramesPerSecond))
    {
        CLogger::getInstance()->log(StringW(u"Video has no usable frame rate: ").append(file->getFileName()), 2);
        return false;
    }
    // The product is taken in 64 bits so that two large dimensions cannot wrap into a small pixel
    // count.
    if (info.width > CSoftwareImage::MaxDimension || info.height > CSoftwareImage::MaxDimension ||
        u64(info.width) * info.height > MaxFramePixels)
    {
        CLogger::getInstance()->log(StringW(u"Video frame too large: ").append(file->getFileName()), 2);
        return false;
    }
    if (theora_decode_init(&decoder, &info) != 0)
        return false;
    headersRead = true;
    ended = false;
    // In this interface width and height are the coded frame, while frame_width and frame_height
    // are the picture shown inside it at offset_x and offset_y.
    pictureWidth = info.frame_width;
    pictureHeight = info.frame_height;
    frameWidth = info.width;
    frameHeight = info.height;
    offsetX = info.offset_x;
    offsetY = info.offset_y;
    fps = f32(rate);
    return headersRead;
}

bool CTheoraVideo::advance(u32 ms)
{
    if (ended)
        return false;
    playTime += ms;
    // Clamped before the conversion: a long run at a high rate must not overflow the frame count.
    const f64 due = std::ceil(f64(f32(fps * f32(playTime) * 0.001f)));
    // The due frame is the play time in frames, rounded up: at 25 fps, 100 ms gives 2.5 and so
    // frame 3, and 120 ms gives 3 again, so nothing is decoded. Only equality is tested, so a jump
    // of several frames still decodes one packet, plus at most one skipped frame.
    const s32 frame = due >= f64(INT_MAX) ? INT_MAX : due <= 0.0 ? 0 : s32(due);
    if (frame == frameNumber)
        return false;
    frameNumber = frame;
    decodeFrame(true);
    return true;
}

void CTheoraVideo::decodeFrame(bool allowSkip)
{
    for (;;)
    {
        // When no packet is ready (0 or a gap), more of the file is read and every full page is
        // fed in; once the file is exhausted the video ends.
        while (ogg_stream_packetout(&stream, &packet) <= 0)
        {
            if (feedSync() == 0)
            {
                ended = true;
                return;
            }
            while (ogg_sync_pageout(&sync, &page) > 0)
                ogg_stream_pagein(&stream, &page);
        }
        // Every packet passes through the decoder, including a skipped one; only the picture
        // output is skipped.
        if (theora_decode_packetin(&decoder, &packet) != 0)
        {
            ended = true;
            return;
        }
        frameTime = f32(theora_granule_time(&decoder, decoder.granulepos) * 1000.0);
        // A frame timed before the play clock is dropped once and the next packet is decoded in
        // its place; allowSkip then turns false, so each call skips at most one frame.
        if (allowSkip && frameTime < f32(playTime))
        {
            ++skippedFrames;
            allowSkip = false;
            continue;
        }
        break;
    }
    // On failure the planes are zeroed, so planesHoldPicture refuses them and no conversion reads
    // stale pointers.
    if (theora_decode_YUVout(&decoder, &planes) != 0)
        std::memset(&planes, 0, sizeof(planes));
}

bool CTheoraVideo::planesHoldPicture() const
{
    if (!planes.y || !planes.u || !planes.v || planes.y_width <= 0 || planes.y_height <= 0)
        return false;
    // The sums are taken in 64 bits so that a large offset cannot wrap past the check.
    if (u64(offsetX) + pictureWidth > u64(planes.y_width) || u64(offsetY) + pictureHeight > u64(planes.y_height))
        return false;
    // Chroma planes of half or full size; anything smaller would be read past its end.
    return planes.uv_width >= (planes.y_width + 1) / 2 && planes.uv_height >= (planes.y_height + 1) / 2;
}

template <class Store> void CTheoraVideo::convert(Store store) const
{
    // The shift is 1 when chroma is narrower (or shorter) than luma, so the luma index is halved:
    // column 7 reads chroma column 3. Full-size chroma uses the luma index unchanged.
    const s32 xShift = planes.uv_width < planes.y_width ? 1 : 0;
    const s32 yShift = planes.uv_height < planes.y_height ? 1 : 0;
    for (u32 i = 0; i < pictureHeight; ++i)
    {
        const s32 row = s32(offsetY + i);
        const unsigned char* luma = planes.y + std::ptrdiff_t(row) * planes.y_stride;
        const std::ptrdiff_t chromaRow = std::ptrdiff_t(row >> yShift) * planes.uv_stride;
        for (u32 j = 0; j < pictureWidth; ++j)
        {
            const s32 column = s32(offsetX + j);
            const std::ptrdiff_t chroma = chromaRow + (column >> xShift);
            const s32 u = s32(planes.u[chroma]) - 128;
            const s32 v = s32(planes.v[chroma]) - 128;
            // Integer form with 8 fractional bits: 4768 is 298 times 16, so c is 298 times (Y -
            // 16), and adding 128 rounds before the shift. Y=16 with U=V=128 gives 0 in all three
            // channels; Y=235 gives (65262+128)>>8 = 255.
            const s32 c = 298 * s32(luma[column]) - 4768;
            store(i, j, clampByte((c + 409 * v + 128) >> 8), clampByte((c - 100 * u - 208 * v + 128) >> 8),
                  clampByte((c + 516 * u + 128) >> 8));
        }
    }
}

void CTheoraVideo::convertToARGB(u32* pixels, const Dimension2D<u32>& size) const
{
    // A frameNumber below 0 means that no frame has been decoded since the headers were read.
    if (!pixels || frameNumber < 0 || size.width < pictureWidth || size.height < pictureHeight ||
        !planesHoldPicture())
        return;
    convert([&](u32 i, u32 j, u8 r, u8 g, u8 b) {
        // Alpha is always opaque; rows are size.width pixels apart, with no padding.
        pixels[std::size_t(i) * size.width + j] = 0xFF000000u | u32(r) << 16 | u32(g) << 8 | b;
    });
}

void CTheoraVideo::convertToRGB(u8* pixels, const Dimension2D<u32>& size, u32 pitch) const
{
    if (!pixels || frameNumber < 0 || size.width < pictureWidth || size.height < pictureHeight ||
        pitch < size.width * 3 || !planesHoldPicture())
        return;
    convert([&](u32 i, u32 j, u8 r, u8 g, u8 b) {
        u8* pixel = pixels + std::size_t(i) * pitch + std::size_t(j) * 3;
        pixel[0] = b;
        pixel[1] = g;
        pixel[2] = r;
    });
}

void CTheoraVideo::copyToImage(CSoftwareImage* image) const
{
    if (!image || frameNumber < 0 || !image->getData())
        return;
    if (image->getFormat() == ColorFormat::R8G8B8)
        convertToRGB(image->getData(), image->getSize(), image->getPitch());
    else if (image->getFormat() == ColorFormat::A8R8G8B8 && image->getPitch() == image->getWidth() * 4)
        convertToARGB(reinterpret_cast<u32*>(image->getData()), image->getSize());
}
