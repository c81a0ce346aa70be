/*
 * Copies, converts, fills and blends rectangles of pixels, and picks the routine for a request by
 * searching a table. Each routine covers one operation and one pair of formats. It walks
 * job.height rows of job.width pixels, stepping its pointers by the fixed pixel sizes of those
 * formats and moving between rows by the byte pitches, so the caller must fill in the pointers,
 * sizes and pitches. Pixels are read and written through the ColorConverter helpers. Blends use
 * integer arithmetic with alpha scaled to 0..256 or 0..32.
 */
#include "engine/image/Blitter.h"

#include "engine/image/ColorConverter.h"

#include <cstring>

namespace
{

// These are format values used only in the table: NoImage in an entry matches any format passed
// in, and AnySame marks the entry taken when the source and destination formats are equal.
constexpr s32 NoImage = -1;
constexpr s32 AnySame = -2;

constexpr s32 F1555 = s32(ColorFormat::A1R5G5B5);
constexpr s32 F4444 = s32(ColorFormat::A4R4G4B4);
constexpr s32 F565 = s32(ColorFormat::R5G6B5);
constexpr s32 F888 = s32(ColorFormat::R8G8B8);
constexpr s32 F8888 = s32(ColorFormat::A8R8G8B8);

// Runs fn(sourcePixel, destinationPixel) over every pixel of the job.
template <u32 SourceBytes, u32 DestinationBytes, typename Fn> void forEachPixel(const BlitJob& job, Fn fn)
{
    // Rows advance by the byte pitches rather than by width times pixel size, so padding at row
    // ends is skipped and the two images may have different pitches.
    const u8* sourceRow = job.source;
    u8* destinationRow = job.destination;
    for (u32 y = 0; y < job.height; ++y)
    {
        const u8* s = sourceRow;
        u8* d = destinationRow;
        for (u32 x = 0; x < job.width; ++x, s += SourceBytes, d += DestinationBytes)
            fn(s, d);
        sourceRow += job.sourcePitch;
        destinationRow += job.destinationPitch;
    }
}

template <u32 DestinationBytes, typename Fn> void forEachDestinationPixel(const BlitJob& job, Fn fn)
{
    u8* destinationRow = job.destination;
    for (u32 y = 0; y < job.height; ++y)
    {
        u8* d = destinationRow;
        for (u32 x = 0; x < job.width; ++x, d += DestinationBytes)
            fn(d);
        destinationRow += job.destinationPitch;
    }
}

void copySameFormat(const BlitJob& job)
{
    // The row length comes from the destination pixel size; this routine is only picked for equal
    // formats, so the source size is the same.
    const size_t rowBytes = size_t(job.width) * job.destinationBytesPerPixel;
    const u8* s = job.source;
    u8* d = job.destination;
    // Copying each row with memmove lets source and destination rows overlap within one image.
    for (u32 y = 0; y < job.height; ++y, s += job.sourcePitch, d += job.destinationPitch)
        std::memmove(d, s, rowBytes);
}

void copy8888To1555(const BlitJob& job)
{
    forEachPixel<4, 2>(job, [](const u8* s, u8* d) { storePixel16(d, argbToA1r5g5b5(loadPixel32(s))); });
}

void copy888To1555(const BlitJob& job)
{
    // Each channel keeps its top 5 bits and the alpha bit is always set; the bytes are read as
    // red, green, blue in memory order.
    forEachPixel<3, 2>(
        job, [](const u8* s, u8* d)
        { storePixel16(d, u16(0x8000 | ((s[0] >> 3) << 10) | ((s[1] >> 3) << 5) | (s[2] >> 3))); });
}

void copy565To1555(const BlitJob& job)
{
    forEachPixel<2, 2>(job,
                       [](const u8* s, u8* d)
                       {
                           const u16 p = loadPixel16(s);
                           // Red moves down to 0x7C00, green keeps the top 5 of its 6 bits and
                           // blue stays, so 0xF800 becomes 0xFC00.
                           storePixel16(d,
                                        u16(0x8000 | ((p & 0xF800) >> 1) | ((p & 0x07C0) >> 1) | (p & 0x1F)));
                       });
}

void copy888To565(const BlitJob& job)
{
    // Green keeps 6 bits, red and blue keep 5, and there is no alpha field.
    forEachPixel<3, 2>(job, [](const u8* s, u8* d)
                       { storePixel16(d, u16(((s[0] >> 3) << 11) | ((s[1] >> 2) << 5) | (s[2] >> 3))); });
}

void copy8888To4444(const BlitJob& job)
{
    forEachPixel<4, 2>(job, [](const u8* s, u8* d) { storePixel16(d, argbToA4r4g4b4(loadPixel32(s))); });
}

void copy1555To8888(const BlitJob& job)
{
    forEachPixel<2, 4>(job, [](const u8* s, u8* d) { storePixel32(d, a1r5g5b5ToArgb(loadPixel16(s))); });
}

void copy4444To8888(const BlitJob& job)
{
    forEachPixel<2, 4>(job, [](const u8* s, u8* d) { storePixel32(d, a4r4g4b4ToArgb(loadPixel16(s))); });
}

void copy888To8888(const BlitJob& job)
{
    forEachPixel<3, 4>(job, [](const u8* s, u8* d)
                       { storePixel32(d, 0xFF000000u | (u32(s[0]) << 16) | (u32(s[1]) << 8) | s[2]); });
}

void copy1555To888(const BlitJob& job)
{
    forEachPixel<2, 3>(job,
                       [](const u8* s, u8* d)
                       {
                           // a1r5g5b5ToArgb repeats each channel's top bits, so a 5-bit 31 becomes
                           // 255, whereas convertColor's own 16-to-24-bit path only shifts.
                           const u32 c = a1r5g5b5ToArgb(loadPixel16(s));
                           d[0] = u8(c >> 16);
                           d[1] = u8(c >> 8);
                           d[2] = u8(c);
                       });
}

void copy8888To888(const BlitJob& job)
{
    forEachPixel<4, 3>(job,
                       [](const u8* s, u8* d)
                       {
                           // Bytes 2, 1 and 0 hold red, green and blue of an A8R8G8B8 value stored
                           // in little-endian order; the alpha byte is dropped.
                           d[0] = s[2];
                           d[1] = s[1];
                           d[2] = s[0];
                       });
}

inline u16 blend1555(u16 s, u16 d)
{
    // The result depends only on the source's alpha bit: when it is set, the result is the source
    // colour with the destination's alpha bit; when it is clear, the result is the destination
    // colour with its alpha bit cleared.
    return (s & 0x8000) ? u16((s & 0x7FFF) | (d & 0x8000)) : u16(d & 0x7FFF);
}

void copyBlend1555(const BlitJob& job)
{
    forEachPixel<2, 2>(job, [](const u8* s, u8* d)
                       { storePixel16(d, blend1555(loadPixel16(s), loadPixel16(d))); });
}

inline s32 blendChannel(s32 d, s32 c, s32 a, s32 scale)
{
    // Moves d toward c by a/scale of the distance; integer division truncates toward zero, so
    // d=255, c=0, a=129 gives 255 + (-32895 / 256) = 255 - 128 = 127.
    return d + (a * (c - d)) / scale;
}

// Blends an A8R8G8B8 colour with the given alpha over a destination pixel; alpha 0 keeps it, 255
// copies the colour; a partial blend leaves the alpha byte 0.
inline u32 blend8888(u32 s, u32 d)
{
    const u32 alpha = s >> 24;
    if (alpha == 0)
        return d;
    if (alpha == 255)
        return s;
    // Alpha from 128 to 254 gains 1, which stretches the range toward 256: alpha 128 gives a =
    // 129, and c=255 blended over d=0 gives 32895 / 256 = 128.
    const s32 a = s32(alpha) + (alpha >= 128 ? 1 : 0);
    const s32 r = blendChannel(s32((d >> 16) & 0xFF), s32((s >> 16) & 0xFF), a, 256);
    const s32 g = blendChannel(s32((d >> 8) & 0xFF), s32((s >> 8) & 0xFF), a, 256);
    const s32 b = blendChannel(s32(d & 0xFF), s32(s & 0xFF), a, 256);
    return (u32(r & 0xFF) << 16) | (u32(g & 0xFF) << 8) | u32(b & 0xFF);
}

void copyBlend8888(const BlitJob& job)
{
    forEachPixel<4, 4>(job, [](const u8* s, u8* d)
                       { storePixel32(d, blend8888(loadPixel32(s), loadPixel32(d))); });
}

void copyBlendTinted1555(const BlitJob& job)
{
    const u32 c = job.color;
    // The tint channels are the top 5 bits of each 8-bit channel of job.color.
    const u32 cr = (c >> 19) & 0x1F, cg = (c >> 11) & 0x1F, cb = (c >> 3) & 0x1F;
    // With a tint alpha of 128 or more each source pixel keeps its alpha bit; below that, every
    // tinted pixel has the bit clear and blend1555 treats it as transparent.
    const u16 alphaMask = (c >> 24) >= 128 ? 0x8000 : 0;
    forEachPixel<2, 2>(job,
                       [=](const u8* s, u8* d)
                       {
                           const u16 p = loadPixel16(s);
                           // Each channel is scaled by tint/32: a source value of 31 with a tint
                           // of 16 gives 496 / 32 = 15.
                           const u32 r = (((p >> 10) & 0x1F) * cr) / 32;
                           const u32 g = (((p >> 5) & 0x1F) * cg) / 32;
                           const u32 b = ((p & 0x1F) * cb) / 32;
                           const u16 tinted = u16((p & alphaMask) | (r << 10) | (g << 5) | b);
                           storePixel16(d, blend1555(tinted, loadPixel16(d)));
                       });
}

void copyBlendTinted8888(const BlitJob& job)
{
    const u32 c = job.color;
    forEachPixel<4, 4>(job,
                       [=](const u8* s, u8* d)
                       {
                           const u32 p = loadPixel32(s);
                           u32 tinted = 0;
                           // All four bytes, alpha included, are multiplied by the matching colour
                           // byte and divided by 256.
                           for (u32 shift = 0; shift < 32; shift += 8)
                               tinted |= ((((p >> shift) & 0xFF) * ((c >> shift) & 0xFF)) / 256) << shift;
                           // A tinted alpha of 0 leaves the destination pixel untouched.
                           if ((tinted >> 24) != 0)
                               storePixel32(d, blend8888(tinted, loadPixel32(d)));
                       });
}

void fill1555(const BlitJob& job)
{
    // The alpha bit comes from the top bit of the colour's alpha byte.
    const u16 v = argbToA1r5g5b5(job.color);
    forEachDestinationPixel<2>(job, [=](u8* d) { storePixel16(d, v); });
}

void fill8888(const BlitJob& job)
{
    const u32 v = job.color;
    forEachDestinationPixel<4>(job, [=](u8* d) { storePixel32(d, v); });
}

void fillBlend1555(const BlitJob& job)
{
    const u32 c = job.color;
    const u32 alpha = c >> 24;
    // Alpha is mapped to 0..32: 255 gives 256 / 8 = 32, a full replace, and 128 gives 129 / 8 =
    // 16; the colour channels are the top 5 bits of each 8-bit channel.
    const s32 a = s32((alpha + (alpha >= 128 ? 1 : 0)) / 8);
    const s32 cr = s32((c >> 19) & 0x1F), cg = s32((c >> 11) & 0x1F), cb = s32((c >> 3) & 0x1F);
    forEachDestinationPixel<2>(job,
                               [=](u8* d)
                               {
                                   const u16 p = loadPixel16(d);
                                   const s32 r = blendChannel(s32((p >> 10) & 0x1F), cr, a, 32);
                                   const s32 g = blendChannel(s32((p >> 5) & 0x1F), cg, a, 32);
                                   const s32 b = blendChannel(s32(p & 0x1F), cb, a, 32);
                                   // The stored pixel never has the alpha bit set.
                                   storePixel16(d, u16(((r & 0x1F) << 10) | ((g & 0x1F) << 5) | (b & 0x1F)));
                               });
}

void fillBlend8888(const BlitJob& job)
{
    const u32 c = job.color;
    const u32 alpha = c >> 24;
    // Alpha 255 becomes 256, so the fill colour replaces each channel exactly; the stored alpha
    // byte is always 0.
    const s32 a = s32(alpha + (alpha >= 128 ? 1 : 0));
    forEachDestinationPixel<4>(
        job,
        [=](u8* d)
        {
            const u32 p = loadPixel32(d);
            const s32 r = blendChannel(s32((p >> 16) & 0xFF), s32((c >> 16) & 0xFF), a, 256);
            const s32 g = blendChannel(s32((p >> 8) & 0xFF), s32((c >> 8) & 0xFF), a, 256);
            const s32 b = blendChannel(s32(p & 0xFF), s32(c & 0xFF), a, 256);
            storePixel32(d, (u32(r & 0xFF) << 16) | (u32(g & 0xFF) << 8) | u32(b & 0xFF));
        });
}

struct BlitterEntry
{
    BlitOperation operation;
    s32 destinationFormat;
    s32 sourceFormat;
    BlitRoutine routine;
};

// Entries are searched in order and the first match wins, so the same-format entry takes every
// Copy with equal formats; the End row stops the search.
constexpr BlitterEntry blitterTable[] = {
    {BlitOperation::Copy, AnySame, AnySame, copySameFormat},
    {BlitOperation::Copy, F1555, F8888, copy8888To1555},
    {BlitOperation::Copy, F1555, F888, copy888To1555},
    {BlitOperation::Copy, F1555, F565, copy565To1555},
    {BlitOperation::Copy, F565, F888, copy888To565},
    {BlitOperation::Copy, F4444, F8888, copy8888To4444},
    {BlitOperation::Copy, F8888, F1555, copy1555To8888},
    {BlitOperation::Copy, F8888, F4444, copy4444To8888},
    {BlitOperation::Copy, F8888, F888, copy888To8888},
    {BlitOperation::Copy, F888, F1555, copy1555To888},
    {BlitOperation::Copy, F888, F8888, copy8888To888},
    {BlitOperation::CopyBlend, F1555, F1555, copyBlend1555},
    {BlitOperation::CopyBlend, F8888, F8888, copyBlend8888},
    {BlitOperation::CopyBlendTinted, F1555, F1555, copyBlendTinted1555},
    {BlitOperation::CopyBlendTinted, F8888, F8888, copyBlendTinted8888},
    {BlitOperation::Fill, F1555, NoImage, fill1555},
    {BlitOperation::Fill, F8888, NoImage, fill8888},
    {BlitOperation::FillBlend, F1555, NoImage, fillBlend1555},
    {BlitOperation::FillBlend, F8888, NoImage, fillBlend8888},
    {BlitOperation::End, 0, 0, nullptr},
};

} // namespace

BlitRoutine findBlitRoutine(BlitOperation operation, s32 sourceFormat, s32 destinationFormat)
{
    for (const BlitterEntry* e = blitterTable; e->operation != BlitOperation::End; ++e)
    {
        if (e->operation != operation)
            continue;
        // NoImage in an entry matches any format, so the Fill entries accept whatever source
        // format is passed.
        const bool destinationMatches =
            e->destinationFormat == NoImage || e->destinationFormat == destinationFormat;
        const bool sourceMatches = e->sourceFormat == NoImage || e->sourceFormat == sourceFormat;
        // The second test picks the same-format entry for any pair of equal formats.
        if ((destinationMatches && sourceMatches) ||
            (e->destinationFormat == AnySame && sourceFormat == destinationFormat))
            return e->routine;
    }
    // No entry covers this operation and format pair.
    return nullptr;
}
