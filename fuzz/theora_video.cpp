// Plays arbitrary bytes as a Theora video: the stream search, the three headers, the frame clock
// (with large steps that make the decoder catch up) and the conversion of every decoded picture
// into both image formats.
#include "DiscardLog.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/MemoryReadFile.h"
#include "game/nodes/TheoraVideo.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    discardLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* copy = new u8[size + 1];
    std::memcpy(copy, data, size);
    RefPtr<CMemoryReadFile> file(new CMemoryReadFile(copy, s32(size), StringW(u"fuzz.ogv"), true));
    CTheoraVideo video;
    if (!video.readHeaders(file.get()))
        return 0;
    const Dimension2D<u32> picture(video.getPictureWidth(), video.getPictureHeight());
    if (!CSoftwareImage::isSizeAllowed(picture.width, picture.height, ColorFormat::A8R8G8B8) ||
        u64(picture.width) * picture.height > 4096u * 4096u)
        return 0;
    RefPtr<CSoftwareImage> argb(new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, picture));
    RefPtr<CSoftwareImage> rgb(new CSoftwareImage(ContentRef(), ColorFormat::R8G8B8, picture));
    const u32 steps[] = {0, 40, 10, 1000, 3};
    for (int i = 0; i < 64 && !video.isEnded(); ++i)
    {
        if (video.advance(steps[i % 5]))
        {
            video.copyToImage(argb.get());
            video.copyToImage(rgb.get());
        }
    }
    video.rewind();
    video.advance(0);
    video.copyToImage(argb.get());
    return 0;
}
