/*
 * Keeps one pixel block per image, with rows packed at width times bytes per pixel and no padding,
 * plus a flag that says whether the destructor frees the block. initFormat fixes the format, size
 * and pitch, turning any size over the shared limits into 0 x 0; allocate then gets the block, so
 * the constructors call them in that order. Conversions between formats go through blit, which
 * clips the rectangles and hands a BlitJob to a routine looked up per format pair, with
 * convertColor as the per-pixel fallback. maxDataSize is one value shared by every image.
 */
#include "engine/image/SoftwareImage.h"

#include "engine/core/Logger.h"
#include "engine/image/ColorConverter.h"
#include "engine/io/ContentTypes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{

// setMaxDataSize only affects sizes checked afterwards, not images that already exist.
u64 maxDataSize = u64(256) * 1024 * 1024;

} // namespace

CSoftwareImage::CSoftwareImage(const ContentRef& ref, ColorFormat newFormat, const Dimension2D<u32>& newSize)
    : CContentObject(ref, ContentSharing::Shared)
{
    initFormat(newFormat, newSize);
    allocate();
}

CSoftwareImage::CSoftwareImage(const ContentRef& ref, ColorFormat newFormat, const Dimension2D<u32>& newSize,
                               void* foreignData, bool ownForeignMemory, bool deleteMemory)
    : CContentObject(ref, ContentSharing::Shared)
{
    initFormat(newFormat, newSize);
    if (ownForeignMemory)
    {
        // initFormat zeroes a size that is over the limits, so this branch covers both refused and
        // empty sizes.
        if (size.width == 0 || size.height == 0)
        {
            // The size was refused: the block cannot be used, but it is still ours to free.
            if (deleteMemory)
                delete[] static_cast<u8*>(foreignData);
            return;
        }
        // The block is taken as it is, with the pitch computed from the size; it must hold at
        // least pitch times height bytes.
        data = static_cast<u8*>(foreignData);
        deleteData = deleteMemory;
        return;
    }
    // When allocation fails, the image stays empty and nothing is copied; a null data pointer
    // gives an all-zero block.
    if (allocate())
    {
        if (foreignData)
            std::memcpy(data, foreignData, size_t(getDataSize()));
        else
            std::memset(data, 0, size_t(getDataSize()));
    }
    // The copy is ours whatever the caller asked for its own block.
    deleteData = true;
    (void)deleteMemory;
}

CSoftwareImage::CSoftwareImage(const ContentRef& ref, ColorFormat newFormat, const CSoftwareImage* source)
    : CContentObject(ref, ContentSharing::Shared)
{
    if (!source)
    {
        initFormat(newFormat, Dimension2D<u32>(0, 0));
        return;
    }
    initFormat(newFormat, source->size);
    // The flag is carried over, but the margins are not.
    imageFlag = source->imageFlag;
    if (!allocate() || !source->data)
        return;
    // blit returns 0 when no routine exists for this format pair. Because both sizes are equal, a
    // routine that is found covers the whole image.
    if (blit(BlitOperation::Copy, this, nullptr, nullptr, source, nullptr, Color()) == 0)
    {
        // No blit routine for this pair: convert row by row so that no pixel stays undefined.
        for (u32 y = 0; y < size.height; ++y)
            convertColor(source->data + size_t(y) * source->pitch, source->format, s32(size.width),
                         data + size_t(y) * pitch, format);
    }
}

CSoftwareImage::~CSoftwareImage()
{
    // Only blocks allocated here, or handed over with deleteMemory, are freed; a caller's block
    // kept without deleteMemory is left alone.
    if (deleteData)
        delete[] data;
}

u32 CSoftwareImage::getContentType() const
{
    return ContentType::Image;
}

bool CSoftwareImage::isSizeAllowed(u64 width, u64 height, ColorFormat imageFormat)
{
    // Checking each side against MaxDimension first keeps the product small, at most 16384 x 16384
    // x 4 bytes. Example with the default limit: 8192 x 8192 A8R8G8B8 is 268435456 bytes, exactly
    // the limit, and is allowed; 8192 x 8193 is not. A zero side passes, because it needs no
    // bytes.
    const u64 bytes = getBytesPerPixelFromFormat(imageFormat);
    if (bytes == 0 || width > MaxDimension || height > MaxDimension)
        return false;
    return width * height * bytes <= maxDataSize;
}

u64 CSoftwareImage::getMaxDataSize()
{
    return maxDataSize;
}

void CSoftwareImage::setMaxDataSize(u64 bytes)
{
    maxDataSize = bytes;
}

void CSoftwareImage::initFormat(ColorFormat newFormat, const Dimension2D<u32>& newSize)
{
    format = newFormat;
    // For the five formats this gives 2, 3 or 4 bytes per pixel.
    bitsPerPixel = u8(getBitsPerPixelFromFormat(newFormat));
    bytesPerPixel = bitsPerPixel / 8;
    masks = getColorMasks(newFormat);
    size = isSizeAllowed(newSize.width, newSize.height, newFormat) ? newSize : Dimension2D<u32>(0, 0);
    // There is no row padding: the pitch is exactly the bytes of one row, and fill and the copy
    // paths rely on that.
    pitch = size.width * bytesPerPixel;
}

bool CSoftwareImage::allocate()
{
    // deleteData is set even when nothing gets allocated, in which case data stays null.
    deleteData = true;
    if (size.width == 0 || size.height == 0)
        return false;
    // nothrow new makes a failed allocation yield an empty image instead of an exception.
    data = new (std::nothrow) u8[size_t(getDataSize())];
    if (!data)
    {
        // Size and pitch go back to zero, so getDataSize and every bounds check see an empty
        // image.
        size = Dimension2D<u32>(0, 0);
        pitch = 0;
        return false;
    }
    return true;
}

void CSoftwareImage::setMargins(s32 left, s32 top, s32 right, s32 bottom)
{
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
}

Color CSoftwareImage::getPixel(u32 x, u32 y) const
{
    // Reads outside the image, or from an image without pixels, give Color(0).
    if (!data || x >= size.width || y >= size.height)
        return Color(0);
    return Color(pixelToArgb(data + size_t(y) * pitch + size_t(x) * bytesPerPixel, format));
}

void CSoftwareImage::setPixel(u32 x, u32 y, Color color)
{
    // Writes outside the image are ignored.
    if (!data || x >= size.width || y >= size.height)
        return;
    argbToPixel(color.color, data + size_t(y) * pitch + size_t(x) * bytesPerPixel, format);
}

void CSoftwareImage::fill(Color color)
{
    if (!data)
        return;
    const size_t count = size_t(size.width) * size.height;
    const uintptr_t address = reinterpret_cast<uintptr_t>(data);
    // Example: an A8R8G8B8 block at an address ending in 2 fails the 4-byte test and is filled
    // pixel by pixel. R8G8B8 is excluded because its case below already works per pixel.
    if (address % bytesPerPixel != 0 && format != ColorFormat::R8G8B8)
    {
        // A caller's block need not be aligned to whole pixels.
        for (size_t i = 0; i < count; ++i)
            argbToPixel(color.color, data + i * bytesPerPixel, format);
        return;
    }
    // Formats outside these cases are left unchanged.
    switch (format)
    {
    case ColorFormat::A1R5G5B5:
    case ColorFormat::A4R4G4B4:
    case ColorFormat::R5G6B5:
    {
        // The 16-bit pixel is built once and then repeated over every pixel.
        u16 value;
        argbToPixel(color.color, reinterpret_cast<u8*>(&value), format);
        std::fill_n(reinterpret_cast<u16*>(data), count, value);
        break;
    }
    case ColorFormat::A8R8G8B8:
        // The Color's 32-bit value is used directly as each A8R8G8B8 pixel.
        std::fill_n(reinterpret_cast<u32*>(data), count, color.color);
        break;
    case ColorFormat::R8G8B8:
        for (size_t i = 0; i < count; ++i)
            argbToPixel(color.color, data + i * 3, format);
        break;
    }
}

void CSoftwareImage::copyToBuffer(void* target, u32 width, u32 height, ColorFormat targetFormat,
                                  u32 targetPitch) const
{
    // The target must be at least as large as the image, or nothing is written. Target pixels to
    // the right of or below the image keep their old values.
    if (!target || !data || width == 0 || height == 0 || width < size.width || height < size.height)
        return;
    const u32 targetBytes = getBytesPerPixelFromFormat(targetFormat);
    if (targetBytes == 0)
        return;
    // A zero pitch means tightly packed rows; a pitch shorter than one target row is refused.
    if (targetPitch == 0)
        targetPitch = width * targetBytes;
    if (u64(targetPitch) < u64(width) * targetBytes)
        return;

    u8* out = static_cast<u8*>(target);
    if (targetFormat == format)
    {
        // Equal format and pitch allow a single copy of the whole block.
        if (targetPitch == pitch)
        {
            std::memcpy(out, data, size_t(getDataSize()));
            return;
        }
        for (u32 y = 0; y < size.height; ++y)
            std::memcpy(out + size_t(y) * targetPitch, data + size_t(y) * pitch, pitch);
        return;
    }
    // Example: a 100 x 50 R5G6B5 image copied into a 128 x 64 A8R8G8B8 buffer with pitch 0 gets
    // targetPitch 512, and columns 0 to 99 of rows 0 to 49 are written one converted pixel at a
    // time.
    for (u32 y = 0; y < size.height; ++y)
    {
        const u8* s = data + size_t(y) * pitch;
        u8* d = out + size_t(y) * targetPitch;
        for (u32 x = 0; x < size.width; ++x, s += bytesPerPixel, d += targetBytes)
            convertColor(s, format, 1, d, targetFormat);
    }
}

void CSoftwareImage::copyToBufferScaling(void* target, u32 width, u32 height, ColorFormat targetFormat,
                                         u32 targetPitch) const
{
    // Unlike copyToBuffer, this accepts any target size, smaller or larger than the image.
    if (!target || !data || width == 0 || height == 0)
        return;
    const u32 targetBytes = getBytesPerPixelFromFormat(targetFormat);
    if (targetBytes == 0)
        return;
    if (targetPitch == 0)
        targetPitch = width * targetBytes;
    if (u64(targetPitch) < u64(width) * targetBytes)
        return;

    u8* out = static_cast<u8*>(target);
    // When format and size match but the pitch differs, rows are copied one by one and each row's
    // padding bytes are zeroed.
    if (targetFormat == format && width == size.width && height == size.height)
    {
        if (targetPitch == pitch)
        {
            std::memcpy(out, data, size_t(getDataSize()));
            return;
        }
        const size_t rowBytes = size_t(width) * bytesPerPixel;
        for (u32 y = 0; y < height; ++y)
        {
            u8* d = out + size_t(y) * targetPitch;
            std::memcpy(d, data + size_t(y) * pitch, rowBytes);
            std::memset(d + rowBytes, 0, targetPitch - rowBytes);
        }
        return;
    }

    // These are nearest-pixel steps. For a 4-wide source into 3 columns, xStep is 1.333, so sx is
    // 0, 1.33 and 2.67 and columns 0, 1 and 2 are read; a 2-wide source into 5 columns reads
    // columns 0, 0, 0, 1, 1.
    const f32 xStep = f32(size.width) / f32(width);
    const f32 yStep = f32(size.height) / f32(height);
    f32 sy = 0.0f;
    for (u32 y = 0; y < height; ++y, sy += yStep)
    {
        // Float steps can creep up to the edge; never read past the last row or column.
        const u32 row = std::min(u32(sy), size.height - 1);
        const u8* sourceRow = data + size_t(row) * pitch;
        u8* d = out + size_t(y) * targetPitch;
        f32 sx = 0.0f;
        for (u32 x = 0; x < width; ++x, sx += xStep, d += targetBytes)
        {
            const u32 column = std::min(u32(sx), size.width - 1);
            convertColor(sourceRow + size_t(column) * bytesPerPixel, format, 1, d, targetFormat);
        }
    }
}

void CSoftwareImage::copyTo(CSoftwareImage* destination, const Position2D<s32>* position) const
{
    // The whole source goes to the given position, or to 0,0 when it is null, clipped only by the
    // destination's bounds.
    blit(BlitOperation::Copy, destination, nullptr, position, this, nullptr, Color(0));
}

namespace
{

// Intersection of two rectangles held in 64 bits so that far-off positions cannot overflow.
struct WideRect
{
    s64 left, top, right, bottom;
};

// The result may be inverted (left at or past right) when the rectangles do not meet; callers
// treat that as empty.
WideRect intersect(const WideRect& a, const WideRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

WideRect widen(const Recti& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

s32 CSoftwareImage::blit(BlitOperation operation, CSoftwareImage* destination, const Recti* destinationClip,
                         const Position2D<s32>* position, const CSoftwareImage* source,
                         const Recti* sourceRect, Color color)
{
    if (!destination)
        return 0;
    // With no source, -1 is passed as the source format for the routine lookup.
    const s32 sourceFormat = source ? s32(source->format) : -1;
    const s32 destinationFormat = s32(destination->format);
    const BlitRoutine routine = findBlitRoutine(operation, sourceFormat, destinationFormat);
    if (!routine)
    {
        CLogger::getInstance()->log(String("Blit: blitter == 0, from ") + String(sourceFormat) + ", to " +
                                        String(destinationFormat),
                                    0);
        return 0;
    }
    // An image without pixels ends the blit only after the lookup, so a missing routine is still
    // logged.
    if (!destination->data || (source && !source->data))
        return 0;

    const WideRect destinationBounds{0, 0, destination->size.width, destination->size.height};
    WideRect sourceArea{0, 0, 0, 0};
    s64 positionX = position ? position->x : 0;
    s64 positionY = position ? position->y : 0;
    // Example: a sourceRect of (-5,-3)-(20,10) on a 16 x 16 source at position (100,100) becomes
    // (0,0)-(16,10), and the position moves to (105,103).
    if (source)
    {
        const WideRect sourceBounds{0, 0, source->size.width, source->size.height};
        if (sourceRect)
        {
            // Keep only the part of the rectangle inside the source; what was cut at the top-left moves the
            // target along with it so that the remaining pixels land where they would have.
            const WideRect asked = widen(*sourceRect);
            sourceArea = intersect(asked, sourceBounds);
            positionX += sourceArea.left - asked.left;
            positionY += sourceArea.top - asked.top;
        }
        else
        {
            sourceArea = sourceBounds;
        }
    }
    else if (sourceRect)
    {
        sourceArea = widen(*sourceRect);
    }
    if (sourceArea.left >= sourceArea.right || sourceArea.top >= sourceArea.bottom)
        return 0;

    // A clip rectangle can only narrow the destination, never widen it past its bounds.
    const WideRect clip =
        destinationClip ? intersect(widen(*destinationClip), destinationBounds) : destinationBounds;
    const WideRect target{positionX, positionY, positionX + (sourceArea.right - sourceArea.left),
                          positionY + (sourceArea.bottom - sourceArea.top)};
    const WideRect cut = intersect(target, clip);
    if (cut.left >= cut.right || cut.top >= cut.bottom)
        return 0;

    BlitJob job;
    job.color = color.color;
    job.width = u32(cut.right - cut.left);
    job.height = u32(cut.bottom - cut.top);
    job.destinationRect = Recti(s32(cut.left), s32(cut.top), s32(cut.right), s32(cut.bottom));
    // The source start moves by as much as the clip cut from the target's top-left: a target
    // starting at x -4 and cut to 0 reads from sourceArea.left + 4.
    const s64 sourceX = sourceArea.left + (cut.left - target.left);
    const s64 sourceY = sourceArea.top + (cut.top - target.top);
    job.sourceRect = Recti(s32(sourceX), s32(sourceY), s32(sourceX + job.width), s32(sourceY + job.height));
    job.destinationBytesPerPixel = destination->bytesPerPixel;
    job.destinationPitch = destination->pitch;
    // cut lies inside the destination bounds, so these offsets and the s32 casts above stay in
    // range.
    job.destination = destination->data + size_t(cut.top) * destination->pitch +
                      size_t(cut.left) * destination->bytesPerPixel;
    if (source)
    {
        job.sourceBytesPerPixel = source->bytesPerPixel;
        job.sourcePitch = source->pitch;
        job.source = source->data + size_t(sourceY) * source->pitch + size_t(sourceX) * source->bytesPerPixel;
    }
    else
    {
        job.sourcePitch = job.width * destination->bytesPerPixel;
    }
    // A return of 1 means a routine ran, not how many pixels changed.
    routine(job);
    return 1;
}
