// An image in main memory in one of the five colour formats, with pixel access, copies and blits.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Dimension2D.h"
#include "engine/core/Rect.h"
#include "engine/core/Types.h"
#include "engine/image/Blitter.h"
#include "engine/image/ColorFormat.h"
#include "engine/io/ContentObject.h"

class CSoftwareImage : public CContentObject
{
public:
    // Largest width or height any image may have, whatever its source.
    static constexpr u32 MaxDimension = 16384;

    // Allocates pitch x height bytes (contents undefined). A size over the limits gives an empty image
    // without pixels (size 0 x 0, getData() null).
    CSoftwareImage(const ContentRef& ref, ColorFormat format, const Dimension2D<u32>& size);
    // With ownForeignMemory the caller's block is used as it is (freed with delete[] when deleteMemory
    // is set); otherwise the pixels are copied from data into a new block.
    CSoftwareImage(const ContentRef& ref, ColorFormat format, const Dimension2D<u32>& size, void* data,
                   bool ownForeignMemory, bool deleteMemory);
    // A copy of source converted to format; a null source gives an empty image.
    CSoftwareImage(const ContentRef& ref, ColorFormat format, const CSoftwareImage* source);
    ~CSoftwareImage() override;

    CSoftwareImage(const CSoftwareImage&) = delete;
    CSoftwareImage& operator=(const CSoftwareImage&) = delete;

    u32 getContentType() const override;

    // True when an image of this size and format stays within the dimension and memory limits.
    static bool isSizeAllowed(u64 width, u64 height, ColorFormat format);
    // The largest pixel block, in bytes, that any image may hold (256 MiB unless changed).
    static u64 getMaxDataSize();
    static void setMaxDataSize(u64 bytes);

    Color getPixel(u32 x, u32 y) const;
    void setPixel(u32 x, u32 y, Color color);
    void fill(Color color);

    // Copies into the top-left corner of a caller's buffer at least as large as the image.
    void copyToBuffer(void* target, u32 width, u32 height, ColorFormat format, u32 pitch = 0) const;
    // Copies into a caller's buffer of any size, scaling by nearest pixel.
    void copyToBufferScaling(void* target, u32 width, u32 height, ColorFormat format, u32 pitch = 0) const;
    void copyTo(CSoftwareImage* destination, const Position2D<s32>* position) const;

    // Runs one blitter routine; 1 when one ran. Both rectangles are clipped to their images.
    static s32 blit(BlitOperation operation, CSoftwareImage* destination, const Recti* destinationClip,
                    const Position2D<s32>* position, const CSoftwareImage* source, const Recti* sourceRect,
                    Color color);

    u8* getData() { return data; }
    const u8* getData() const { return data; }
    const Dimension2D<u32>& getSize() const { return size; }
    u32 getWidth() const { return size.width; }
    u32 getHeight() const { return size.height; }
    ColorFormat getFormat() const { return format; }
    u32 getBitsPerPixel() const { return bitsPerPixel; }
    u32 getBytesPerPixel() const { return bytesPerPixel; }
    u32 getPitch() const { return pitch; }
    // Total bytes of the pixel block.
    u64 getDataSize() const { return u64(pitch) * size.height; }
    const ColorMasks& getMasks() const { return masks; }

    u8 getImageFlag() const { return imageFlag; }
    void setImageFlag(u8 flag) { imageFlag = flag; }

    s32 getMarginLeft() const { return marginLeft; }
    s32 getMarginTop() const { return marginTop; }
    s32 getMarginRight() const { return marginRight; }
    s32 getMarginBottom() const { return marginBottom; }
    void setMargins(s32 left, s32 top, s32 right, s32 bottom);

private:
    void initFormat(ColorFormat newFormat, const Dimension2D<u32>& newSize);
    bool allocate();

    u8* data = nullptr;
    Dimension2D<u32> size;
    u8 bitsPerPixel = 0;
    u32 bytesPerPixel = 0;
    u32 pitch = 0;
    ColorFormat format = ColorFormat::A8R8G8B8;
    u8 imageFlag = 0;
    bool deleteData = false;
    ColorMasks masks{};
    s32 marginLeft = 0;
    s32 marginTop = 0;
    s32 marginRight = 0;
    s32 marginBottom = 0;
};
