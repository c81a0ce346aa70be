// The picture track of a Theora video in an Ogg file: finds the Theora stream and its headers,
// advances a play clock, decodes the frame that is due (catching up by at most one extra frame per
// step) and converts the displayed picture to A8R8G8B8 or R8G8B8. The sound track is the video
// node's business.
#pragma once

#include "engine/core/Dimension2D.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

#include <ogg/ogg.h>
#include <theora/theora.h>

class CSoftwareImage;
class IReadFile;

class CTheoraVideo
{
public:
    // The largest frame rate taken from a header; faster streams are refused.
    static constexpr f32 MaxFramesPerSecond = 1000.0f;
    // The largest coded frame taken from a header, in pixels: the decoder allocates several frames
    // of that size at once.
    static constexpr u64 MaxFramePixels = 4096ull * 4096ull;

    CTheoraVideo();
    virtual ~CTheoraVideo();
    CTheoraVideo(const CTheoraVideo&) = delete;
    CTheoraVideo& operator=(const CTheoraVideo&) = delete;

    // Opens the path through the application's file system; false when it has no Theora stream.
    bool open(const StringW& path);
    // Releases the file and resets; always false.
    bool close();
    // Starts the current file again from its first byte.
    bool rewind();
    // Resets, then reads the headers of file (a reference is kept); null only resets.
    bool readHeaders(IReadFile* file);
    // Moves the play clock on; true when a new frame was decoded.
    bool advance(u32 ms);

    // Converts the current picture into the image (R8G8B8 or A8R8G8B8; other formats untouched).
    void copyToImage(CSoftwareImage* image) const;
    // Into a row-major buffer size.width pixels wide; nothing when it is smaller than the picture.
    void convertToARGB(u32* pixels, const Dimension2D<u32>& size) const;
    // Three bytes per pixel in the order B, G, R, rows pitch bytes apart.
    void convertToRGB(u8* pixels, const Dimension2D<u32>& size, u32 pitch) const;

    // The displayed picture; what the node shows.
    u32 getPictureWidth() const { return pictureWidth; }
    u32 getPictureHeight() const { return pictureHeight; }
    // The encoded frame (whole 16-pixel blocks) around the picture.
    u32 getFrameWidth() const { return frameWidth; }
    u32 getFrameHeight() const { return frameHeight; }
    u32 getPictureOffsetX() const { return offsetX; }
    u32 getPictureOffsetY() const { return offsetY; }
    f32 getFps() const { return fps; }
    f32 getFrameTime() const { return frameTime; }
    u32 getPlayTime() const { return playTime; }
    bool isEnded() const { return ended; }
    s32 getFrameNumber() const { return frameNumber; }
    s32 getSkippedFrames() const { return skippedFrames; }
    // The decoded planes, for checks of the conversion.
    const yuv_buffer& getPlanes() const { return planes; }

private:
    void clearCodecState();
    // Reads up to 4096 bytes into the sync state; the count read.
    s32 feedSync();
    void decodeFrame(bool allowSkip);
    // False when the decoded planes cannot hold the picture at its offset.
    bool planesHoldPicture() const;
    template <class Store> void convert(Store store) const;

    IReadFile* file = nullptr; // one reference
    bool headersRead = false;
    u32 playTime = 0;
    f32 frameTime = 0.0f;
    s32 frameNumber = -1;
    s32 skippedFrames = 0;
    u32 pictureWidth = 0;
    u32 pictureHeight = 0;
    u32 frameWidth = 0;
    u32 frameHeight = 0;
    u32 offsetX = 0;
    u32 offsetY = 0;
    f32 fps = 0.0f;
    bool ended = true;

    ogg_sync_state sync;
    ogg_page page;
    ogg_packet packet;
    ogg_stream_state stream;
    theora_info info;
    theora_comment comment;
    theora_state decoder;
    yuv_buffer planes;
};
