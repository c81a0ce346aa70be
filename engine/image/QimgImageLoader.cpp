/*
 * Reads a .qimg picture backwards from its fixed-size trailer, which gives the colour part's
 * length, both part encodings, the wanted colour format, a flag byte and the margins. The colour
 * part covers the bytes from 0 to its length, and the alpha part covers everything from there up
 * to the trailer. Each part is read through a window over the same file and decoded by
 * loadImagePart as PNG, JPEG or raw. When there is usable alpha, the colour image is brought to
 * A8R8G8B8, the alpha bytes are copied in, and the result is converted to the wanted format.
 */
#include "engine/image/QimgImageLoader.h"

#include "engine/core/ByteOrder.h"
#include "engine/core/Logger.h"
#include "engine/image/JpegImageLoader.h"
#include "engine/image/PngImageLoader.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/ReadFileWindow.h"

#include <cstring>

namespace
{
void log(const StringW& text, s32 level)
{
    CLogger::getInstance()->log(text, level);
}

// Reads a raw part: an 8-byte little-endian width and height, then exactly getDataSize() bytes of
// pixels in wantedFormat, with rows packed at width times bytes per pixel.
CSoftwareImage* loadRawPart(ColorFormat wantedFormat, IReadFile* part, const ContentRef& ref)
{
    u8 header[8];
    if (part->read(header, 8) != 8)
    {
        log(part->getFileName() + StringW(" RAW header missing"), 2);
        return nullptr;
    }
    const u32 width = readLittleU32(header);
    const u32 height = readLittleU32(header + 4);
    // The limits are checked before allocating, so a bogus header cannot ask for more than the
    // dimension and memory limits allow; a 0 x N header passes because it needs no bytes.
    if (!CSoftwareImage::isSizeAllowed(width, height, wantedFormat))
    {
        log(part->getFileName() + StringW(" RAW image too large"), 2);
        return nullptr;
    }
    RefPtr<CSoftwareImage> image(new CSoftwareImage(ref, wantedFormat, Dimension2D<u32>(width, height)));
    // A zero-sized image has no pixel block, so it is returned empty without reading further.
    if (width == 0 || height == 0)
        return image.detach();
    // Allocation failed: the RefPtr releases the empty image on return.
    if (!image->getData())
        return nullptr;
    const s32 wanted = s32(image->getDataSize());
    const s32 got = part->read(image->getData(), wanted);
    // Example: with wanted 1200 and got 1000, bytes 1000 to 1199 are zeroed; a failed read (got
    // -1) zeroes all 1200. The image is still returned.
    if (got != wanted)
    {
        log(part->getFileName() + StringW(" RAW data size mismatch!"), 2);
        // Never hand out what the allocation happened to hold.
        std::memset(image->getData() + (got > 0 ? got : 0), 0, size_t(wanted - (got > 0 ? got : 0)));
    }
    return image.detach();
}

// Copies the first byte of every alpha pixel into the alpha byte of the A8R8G8B8 colour image.
void mergeAlpha(CSoftwareImage* colour, const CSoftwareImage* alpha)
{
    // Each alpha pixel is read at a stride of its own bytes per pixel (3 or 4), while the colour
    // image is written at a stride of 4. Both images must therefore have the same width and
    // height, which loadImage checks before calling this.
    const u32 alphaBytes = alpha->getBytesPerPixel();
    const size_t count = size_t(colour->getWidth()) * colour->getHeight();
    u8* d = colour->getData();
    const u8* s = alpha->getData();
    for (size_t i = 0; i < count; ++i)
        d[i * 4 + 3] = s[i * alphaBytes];
}
} // namespace

// Unknown encodings, including None, give null, and so does a null part.
CSoftwareImage* loadImagePart(u8 encoding, ColorFormat wantedFormat, IReadFile* part, const ContentRef& ref)
{
    if (!part)
        return nullptr;
    switch (QimgEncoding(encoding))
    {
    case QimgEncoding::Png:
        return decodePngImage(part, ref);
    case QimgEncoding::Jpeg:
        return decodeJpegImage(part, ref);
    case QimgEncoding::Raw:
        return loadRawPart(wantedFormat, part, ref);
    default:
        return nullptr;
    }
}

bool CQimgImageLoader::isALoadableFileExtension(const StringW& extension) const
{
    return extension == u"qimg";
}

// Only the last four bytes are checked. A file shorter than four bytes, or one that cannot seek
// there, is refused. The read position is left at the end of the file.
bool CQimgImageLoader::isALoadableFileFormat(IReadFile* file) const
{
    if (!file || file->getSize() < 4 || !file->seek(file->getSize() - 4))
        return false;
    char tag[4];
    return file->read(tag, 4) == 4 && std::memcmp(tag, "GMIQ", 4) == 0;
}

CSoftwareImage* CQimgImageLoader::loadImage(IReadFile* file, const ContentRef& ref) const
{
    if (!file)
        return nullptr;
    // The trailer is the last TrailerSize bytes, and every field below is read from it at fixed
    // little-endian offsets.
    const s32 fileSize = file->getSize();
    if (fileSize < s32(TrailerSize))
        return nullptr;
    u8 trailer[TrailerSize];
    if (!file->seek(fileSize - s32(TrailerSize)) || file->read(trailer, s32(TrailerSize)) != s32(TrailerSize))
        return nullptr;

    const u16 version = readLittleU16(trailer + 26);
    // Trailers newer than LatestVersion are refused; older ones load but without margins.
    if (version > LatestVersion)
        return nullptr;
    const u32 colourSize = readLittleU32(trailer + 16);
    const u8 alphaEncoding = trailer[20];
    const u8 colourEncoding = trailer[21];
    const u16 formatValue = readLittleU16(trailer + 24);
    const s32 partsEnd = fileSize - s32(TrailerSize);
    if (!isValidColorFormat(formatValue))
    {
        log(StringW("Unknown colour format in ") + file->getFileName(), 2);
        return nullptr;
    }
    // The colour part starts at 0, so its size may reach up to the trailer but not into it.
    if (colourSize > u32(partsEnd))
    {
        log(StringW("Colour part runs past the end of ") + file->getFileName(), 2);
        return nullptr;
    }
    const ColorFormat wantedFormat = ColorFormat(formatValue);

    // The window keeps the decoder inside the colour part, and it is released as soon as the part
    // is decoded.
    RefPtr<IReadFile> colourWindow(createReadFileWindow(StringW("rgb.qimg"), file, 0, s32(colourSize)));
    RefPtr<CSoftwareImage> colour(loadImagePart(colourEncoding, wantedFormat, colourWindow.get(), ref));
    colourWindow.reset();
    if (!colour)
        return nullptr;

    RefPtr<CSoftwareImage> alpha;
    // Only formats that carry alpha take an alpha part; for the other formats it is never read,
    // even when the trailer names one.
    const bool wantsAlpha = wantedFormat == ColorFormat::A1R5G5B5 || wantedFormat == ColorFormat::A4R4G4B4 ||
                            wantedFormat == ColorFormat::A8R8G8B8;
    if (alphaEncoding != u8(QimgEncoding::None) && wantsAlpha)
    {
        // The alpha part is all the bytes between the colour part and the trailer.
        RefPtr<IReadFile> alphaWindow(
            createReadFileWindow(StringW("alpha.qimg"), file, s32(colourSize), partsEnd - s32(colourSize)));
        alpha.reset(loadImagePart(alphaEncoding, wantedFormat, alphaWindow.get(), ref));
    }

    if (alpha)
    {
        // Merging writes the fourth byte of each 4-byte pixel, so the colour image is brought to
        // A8R8G8B8 first; it is converted again to the wanted format below.
        if (colour->getFormat() != ColorFormat::A8R8G8B8)
            colour.reset(new CSoftwareImage(ref, ColorFormat::A8R8G8B8, colour.get()));
        const ColorFormat alphaFormat = alpha->getFormat();
        // Rejected or mismatched alpha is only logged, and the colour image stays as decoded and
        // converted to A8R8G8B8.
        if (alphaFormat != ColorFormat::R8G8B8 && alphaFormat != ColorFormat::A8R8G8B8)
        {
            log(StringW("Conversion from non (A8)R8G8B8 alphaImage is not supported"), 0);
        }
        else if (alpha->getSize() != colour->getSize() || !colour->getData())
        {
            log(StringW("Alpha part size differs from the colour part, alpha ignored: ") +
                    file->getFileName(),
                2);
        }
        else
        {
            mergeAlpha(colour.get(), alpha.get());
        }
    }

    RefPtr<CSoftwareImage> result;
    // Reuses the decoded image when it already has the wanted format, and otherwise converts it.
    if (colour->getFormat() == wantedFormat)
        result = colour;
    else
        result.reset(new CSoftwareImage(ref, wantedFormat, colour.get()));

    // Byte 22 becomes the image flag as 0 or 1.
    result->setImageFlag(trailer[22] != 0 ? 1 : 0);
    // The margins are bytes 2 to 9, read as four u16 values in left, top, right, bottom order;
    // older versions keep the constructor's zero margins.
    if (version == LatestVersion)
        result->setMargins(readLittleU16(trailer + 2), readLittleU16(trailer + 4), readLittleU16(trailer + 6),
                           readLittleU16(trailer + 8));
    return result.detach();
}
