/*
 * Converts runs of pixels between the five colour formats. convertColor checks its arguments and
 * copies the bytes unchanged when the two formats match. Otherwise it picks a dedicated loop for
 * the source and destination pair, built from one of the stepping helpers below plus a per-pixel
 * function. Any pair without a dedicated loop reads each pixel as A8R8G8B8 and writes it back in
 * the destination format.
 */
#include "engine/image/ColorConverter.h"

namespace
{

// The helpers step both pointers by the pixel sizes in their names; fn maps one loaded value to
// the value stored.
template <typename Fn> void convert16To16(const u8* s, u8* d, s32 count, Fn fn)
{
    for (s32 i = 0; i < count; ++i, s += 2, d += 2)
        storePixel16(d, fn(loadPixel16(s)));
}

template <typename Fn> void convert16To24(const u8* s, u8* d, s32 count, Fn fn)
{
    for (s32 i = 0; i < count; ++i, s += 2, d += 3)
    {
        const u32 c = fn(loadPixel16(s));
        d[0] = u8(c >> 16);
        d[1] = u8(c >> 8);
        d[2] = u8(c);
    }
}

template <typename Fn> void convert16To32(const u8* s, u8* d, s32 count, Fn fn)
{
    for (s32 i = 0; i < count; ++i, s += 2, d += 4)
        storePixel32(d, fn(loadPixel16(s)));
}

template <typename Fn> void convert24To16(const u8* s, u8* d, s32 count, Fn fn)
{
    // The three bytes are red, green and blue in memory order, packed into 0x00RRGGBB before fn
    // sees them.
    for (s32 i = 0; i < count; ++i, s += 3, d += 2)
        storePixel16(d, fn((u32(s[0]) << 16) | (u32(s[1]) << 8) | s[2]));
}

template <typename Fn> void convert32To16(const u8* s, u8* d, s32 count, Fn fn)
{
    for (s32 i = 0; i < count; ++i, s += 4, d += 2)
        storePixel16(d, fn(loadPixel32(s)));
}

// Any pair without a dedicated loop goes through A8R8G8B8.
void convertThroughArgb(const u8* s, ColorFormat sf, s32 count, u8* d, ColorFormat df)
{
    // Both pixel sizes come from the formats, so this single loop serves every pair.
    const u32 sb = getBytesPerPixelFromFormat(sf);
    const u32 db = getBytesPerPixelFromFormat(df);
    for (s32 i = 0; i < count; ++i, s += sb, d += db)
        argbToPixel(pixelToArgb(s, sf), d, df);
}

} // namespace

void convertColor(const void* source, ColorFormat sourceFormat, s32 count, void* destination,
                  ColorFormat destinationFormat)
{
    // A null pointer, or a count of 0 or less, converts nothing.
    if (!source || !destination || count <= 0)
        return;
    const u32 sourceBytes = getBytesPerPixelFromFormat(sourceFormat);
    const u32 destinationBytes = getBytesPerPixelFromFormat(destinationFormat);
    // A value outside the enum has 0 bytes per pixel and is ignored.
    if (sourceBytes == 0 || destinationBytes == 0)
        return;

    const u8* s = static_cast<const u8*>(source);
    u8* d = static_cast<u8*>(destination);

    if (sourceFormat == destinationFormat)
    {
        // memmove is used so the source and destination runs may overlap.
        std::memmove(d, s, size_t(count) * sourceBytes);
        return;
    }

    switch (sourceFormat)
    {
    case ColorFormat::A1R5G5B5:
        switch (destinationFormat)
        {
        case ColorFormat::R5G6B5:
            // Red moves up one bit, green's 5 bits fill the top of the 6-bit field with its low
            // bit 0, and alpha is dropped, so 0xFFFF becomes 0xFFDF.
            convert16To16(s, d, count,
                          [](u16 p)
                          { return u16(((p & 0x7C00) << 1) | ((p & 0x03E0) << 1) | (p & 0x001F)); });
            return;
        case ColorFormat::R8G8B8:
            // Shifted only: the top bits are not repeated into the low bits here.
            convert16To24(s, d, count,
                          [](u16 p) {
                              return (u32((p >> 10) & 0x1F) << 19) | (u32((p >> 5) & 0x1F) << 11) |
                                     (u32(p & 0x1F) << 3);
                          });
            return;
        case ColorFormat::A8R8G8B8:
            convert16To32(s, d, count, a1r5g5b5ToArgb);
            return;
        default:
            break;
        }
        break;
    case ColorFormat::R5G6B5:
        switch (destinationFormat)
        {
        case ColorFormat::A1R5G5B5:
            // Bit 15 is always set and green keeps the top 5 of its 6 bits, so 0xFFFF stays
            // 0xFFFF.
            convert16To16(s, d, count,
                          [](u16 p)
                          { return u16(0x8000 | ((p & 0xF800) >> 1) | ((p & 0x07C0) >> 1) | (p & 0x1F)); });
            return;
        case ColorFormat::R8G8B8:
            // The mask drops the opaque alpha byte that r5g6b5ToArgb adds, leaving 0x00RRGGBB for
            // the byte writer.
            convert16To24(s, d, count, [](u16 p) { return r5g6b5ToArgb(p) & 0xFFFFFF; });
            return;
        case ColorFormat::A8R8G8B8:
            convert16To32(s, d, count, r5g6b5ToArgb);
            return;
        default:
            break;
        }
        break;
    case ColorFormat::R8G8B8:
        switch (destinationFormat)
        {
        case ColorFormat::A1R5G5B5:
            // Forcing alpha to 0xFF sets the A1R5G5B5 alpha bit, which is taken from the top bit
            // of the alpha byte.
            convert24To16(s, d, count, [](u32 c) { return argbToA1r5g5b5(0xFF000000u | c); });
            return;
        case ColorFormat::R5G6B5:
            convert24To16(s, d, count, argbToR5g6b5);
            return;
        case ColorFormat::A8R8G8B8:
            for (s32 i = 0; i < count; ++i, s += 3, d += 4)
                storePixel32(d, 0xFF000000u | (u32(s[0]) << 16) | (u32(s[1]) << 8) | s[2]);
            return;
        default:
            break;
        }
        break;
    case ColorFormat::A8R8G8B8:
        switch (destinationFormat)
        {
        case ColorFormat::A1R5G5B5:
            // The alpha bit is set for alpha 128 to 255 and clear for 0 to 127.
            convert32To16(s, d, count, argbToA1r5g5b5);
            return;
        case ColorFormat::A4R4G4B4:
            convert32To16(s, d, count, argbToA4r4g4b4);
            return;
        case ColorFormat::R5G6B5:
            convert32To16(s, d, count, argbToR5g6b5);
            return;
        case ColorFormat::R8G8B8:
            // Bytes 2, 1 and 0 are red, green and blue of an A8R8G8B8 value stored in
            // little-endian order; the alpha byte is dropped.
            for (s32 i = 0; i < count; ++i, s += 4, d += 3)
            {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
            return;
        default:
            break;
        }
        break;
    default:
        break;
    }
    // The remaining pairs all involve A4R4G4B4.
    convertThroughArgb(s, sourceFormat, count, d, destinationFormat);
}
