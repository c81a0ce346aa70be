/*
 * Decodes PNG data from an IReadFile into R8G8B8 or A8R8G8B8 software images with libpng, which
 * reads through a callback. decodePngImage checks the signature itself and creates the libpng
 * structs under a guard. It then runs header reading and row reading in separate functions, each
 * of which arms the longjmp target. The header step sets transformations so that every colour type
 * and bit depth comes out as 8-bit RGB or BGRA, and rows are decoded straight into the image's
 * memory.
 */
#include "engine/image/PngImageLoader.h"

#include "engine/core/Logger.h"
#include "engine/image/PngSupport.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/ReadFile.h"

#include <climits>
#include <new>

// libpng leaves a failed call by longjmp. Every function below that arms png_jmpbuf holds only
// trivially destructible locals, and the callbacks that may jump finish their C++ work (logging) in
// a nested call first, so a jump never skips a destructor.

namespace
{
void pngRead(png_structp png, png_bytep data, size_t length)
{
    IReadFile* file = static_cast<IReadFile*>(png_get_io_ptr(png));
    // file->read takes an s32 count, so oversized requests and short reads both become a libpng
    // error, which jumps back to the armed setjmp.
    if (length > size_t(INT_MAX) || file->read(data, s32(length)) != s32(length))
        png_error(png, "Read Error");
}

struct PngHeader
{
    u32 width = 0;
    u32 height = 0;
    bool hasAlpha = false;
};

// Reads the header and sets the transformations to 8-bit RGB or BGRA.
bool readPngHeader(png_structp png, png_infop info, PngHeader* header)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // The caller has already consumed and checked the 8-byte signature, so libpng is told not to
    // read it again.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    // Below 8 bits, gray is widened to 8-bit samples and other types are unpacked to one byte per
    // sample.
    if (bitDepth < 8)
    {
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_expand_gray_1_2_4_to_8(png);
        else
            png_set_packing(png);
    }
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);

    // A8R8G8B8 is B, G, R, A in memory.
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;
    // Without alpha, R8G8B8 rows keep libpng's R, G, B order.
    if (hasAlpha)
        png_set_bgr(png);
    // Interlaced images are assembled by png_read_image, which makes its passes over the full row
    // array.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    header->width = width;
    header->height = height;
    header->hasAlpha = hasAlpha;
    // Anything that is not 8-bit RGB or RGBA after the transformations is rejected, so each pixel
    // is exactly 3 or 4 bytes.
    return png_get_bit_depth(png, info) == 8 &&
           png_get_color_type(png, info) == (hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
}

bool readPngRows(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    (void)info;
    return true;
}

struct PngReadStructs
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReadStructs()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};
} // namespace

CSoftwareImage* decodePngImage(IReadFile* file, const ContentRef& ref)
{
    if (!file)
        return nullptr;
    const StringW& name = file->getFileName();

    png_byte signature[8];
    if (file->read(signature, 8) != 8)
    {
        logPngProblem("Can't read png file: ", name);
        return nullptr;
    }
    if (png_sig_cmp(signature, 0, 8) != 0)
    {
        logPngProblem("Not really a png: ", name);
        return nullptr;
    }

    PngReadStructs structs;
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFatalError, pngIgnoreWarning);
    if (!structs.png)
    {
        logPngProblem("Internal PNG create read struct failure: ", name);
        return nullptr;
    }
    structs.info = png_create_info_struct(structs.png);
    if (!structs.info)
    {
        logPngProblem("Internal PNG create info struct failure: ", name);
        return nullptr;
    }
    png_set_read_fn(structs.png, file, pngRead);
    // libpng refuses headers wider or taller than CSoftwareImage::MaxDimension.
    png_set_user_limits(structs.png, CSoftwareImage::MaxDimension, CSoftwareImage::MaxDimension);

    PngHeader header;
    if (!readPngHeader(structs.png, structs.info, &header))
        return nullptr;

    const ColorFormat format = header.hasAlpha ? ColorFormat::A8R8G8B8 : ColorFormat::R8G8B8;
    if (!CSoftwareImage::isSizeAllowed(header.width, header.height, format) || header.width == 0 ||
        header.height == 0)
    {
        CLogger::getInstance()->log(StringW("PNG image too large: ") + name, 3);
        return nullptr;
    }
    // The libpng row size must match the packed image row; for example, width 100 with alpha needs
    // 400 bytes.
    if (png_get_rowbytes(structs.png, structs.info) !=
        size_t(header.width) * getBytesPerPixelFromFormat(format))
    {
        logPngProblem("Internal PNG create image struct failure: ", name);
        return nullptr;
    }

    RefPtr<CSoftwareImage> image(
        new CSoftwareImage(ref, format, Dimension2D<u32>(header.width, header.height)));
    if (!image->getData())
    {
        logPngProblem("Internal PNG create image struct failure: ", name);
        return nullptr;
    }
    // The row pointers address the image's own rows at its pitch, so libpng writes the pixels in
    // place.
    png_bytep* rows = new (std::nothrow) png_bytep[header.height];
    if (!rows)
    {
        logPngProblem("Internal PNG create row pointers failure: ", name);
        return nullptr;
    }
    for (u32 y = 0; y < header.height; ++y)
        rows[y] = image->getData() + size_t(y) * image->getPitch();

    const bool ok = readPngRows(structs.png, structs.info, rows);
    // Freed before the result is checked, because the failure path returns as well.
    delete[] rows;
    if (!ok)
        return nullptr;
    return image.detach();
}

bool CPngImageLoader::isALoadableFileExtension(const StringW& extension) const
{
    return extension == u"png";
}

bool CPngImageLoader::isALoadableFileFormat(IReadFile* file) const
{
    if (!file)
        return false;
    png_byte signature[8];
    return file->read(signature, 8) == 8 && png_sig_cmp(signature, 0, 8) == 0;
}

CSoftwareImage* CPngImageLoader::loadImage(IReadFile* file, const ContentRef& ref) const
{
    return decodePngImage(file, ref);
}
