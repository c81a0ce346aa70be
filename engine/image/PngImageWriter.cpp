/*
 * Writes software images as 8-bit PNG with libpng. writeImage converts every row to R8G8B8 or
 * A8R8G8B8 in its own buffer and creates the libpng structs under a guard. writePngRows then arms
 * the longjmp target and emits the whole image with png_write_png through a write callback. The
 * quality argument is ignored.
 */
#include "engine/image/PngImageWriter.h"

#include "engine/core/Logger.h"
#include "engine/image/ColorConverter.h"
#include "engine/image/PngSupport.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/PathUtils.h"
#include "engine/io/WriteFile.h"

#include <climits>
#include <vector>

// As in the loader: the functions that arm png_jmpbuf hold no C++ objects; buffers live in the caller.

namespace
{
void pngWrite(png_structp png, png_bytep data, size_t length)
{
    IWriteFile* file = static_cast<IWriteFile*>(png_get_io_ptr(png));
    // Short writes and lengths past INT_MAX become a libpng error, which makes writePngRows return
    // false.
    if (length > size_t(INT_MAX) || file->write(data, s32(length)) != s32(length))
        png_error(png, "Write Error");
}

// Nothing is buffered here, because pngWrite hands each block to the file at once.
void pngFlush(png_structp) {}

bool writePngRows(png_structp png, png_infop info, IWriteFile* file, u32 width, u32 height, bool hasAlpha,
                  png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, file, pngWrite, pngFlush);
    png_set_IHDR(png, info, width, height, 8, hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    // A8R8G8B8 rows are B, G, R, A in memory.
    png_write_png(png, info, hasAlpha ? PNG_TRANSFORM_BGR : PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

struct PngWriteStructs
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriteStructs()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};
} // namespace

bool CPngImageWriter::isAWriteableFileExtension(const StringW& fileName) const
{
    StringW extension = getFileExtension(fileName);
    extension.toLower();
    return extension == u"png";
}

bool CPngImageWriter::writeImage(IWriteFile* file, const CSoftwareImage* image, s32) const
{
    if (!file || !image || !image->getData())
        return false;
    const StringW& name = file->getFileName();

    // A1R5G5B5 and A4R4G4B4 go out as A8R8G8B8, R5G6B5 as R8G8B8.
    const ColorFormat sourceFormat = image->getFormat();
    // The source's alpha mask decides the PNG colour type, so alpha is kept whenever the source
    // has any alpha bits.
    const bool hasAlpha = getColorMasks(sourceFormat).alpha != 0;
    const ColorFormat rowFormat = hasAlpha ? ColorFormat::A8R8G8B8 : ColorFormat::R8G8B8;
    const u32 width = image->getWidth();
    const u32 height = image->getHeight();
    const size_t rowBytes = size_t(width) * getBytesPerPixelFromFormat(rowFormat);

    // Rows are packed with no padding; for example, width 10 with alpha is 40 bytes a row.
    std::vector<u8> pixels(rowBytes * height);
    // These pointers into pixels must stay valid until png_write_png finishes, and both vectors
    // outlive that call.
    std::vector<png_bytep> rows(height);
    for (u32 y = 0; y < height; ++y)
    {
        rows[y] = pixels.data() + y * rowBytes;
        convertColor(image->getData() + size_t(y) * image->getPitch(), sourceFormat, s32(width), rows[y],
                     rowFormat);
    }

    PngWriteStructs structs;
    structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFatalError, pngIgnoreWarning);
    if (!structs.png)
    {
        logPngProblem("Internal PNG create write struct failure: ", name);
        return false;
    }
    structs.info = png_create_info_struct(structs.png);
    if (!structs.info)
    {
        logPngProblem("Internal PNG create info struct failure: ", name);
        return false;
    }
    // A libpng error anywhere in the header, rows or end of the file returns false.
    return writePngRows(structs.png, structs.info, file, width, height, hasAlpha, rows.data());
}
