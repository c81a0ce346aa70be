/*
 * Builds image files in memory for the image tests. encodePng and encodeJpeg run libpng and
 * libjpeg with their output collected in a byte vector, and flatJpeg feeds encodeJpeg a single
 * colour. makeQimg, rawPart and makeJpga lay out container bytes with the little-endian putU16 and
 * putU32. openBytes wraps any of these vectors in a memory read file.
 */
#include "tests/support/ImageTestFixtures.h"

#include "engine/core/String.h"
#include "engine/io/MemoryReadFile.h"

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>

namespace
{

// This is libpng's write callback. The io pointer is the Bytes vector given to png_set_write_fn,
// so each chunk libpng emits is appended to it in order.
void appendToBytes(png_structp png, png_bytep data, size_t length)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

} // namespace

Bytes encodePng(const PngFixture& f)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendToBytes, noFlush);
    png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colorType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(f.palette.data()),
                     int(f.palette.size() / 3));
    if (!f.transparency.empty())
    {
        if (f.colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_tRNS(png, info, f.transparency.data(), int(f.transparency.size()), nullptr);
        else
        {
            png_color_16 value{};
            // A grey tRNS value is given as two big-endian bytes, so {0x01, 0x02} becomes 0x0102.
            // Only the first two bytes are read.
            value.gray = u16((f.transparency[0] << 8) | f.transparency[1]);
            png_set_tRNS(png, info, nullptr, 0, &value);
        }
    }
    png_write_info(png, info);
    // Rows are packed with no filter bytes, so each row is an equal share: a 2 x 2 RGBA image at 8
    // bits has 16 bytes, 8 per row.
    const size_t rowBytes = f.rows.size() / f.height;
    std::vector<png_bytep> rows(f.height);
    for (u32 y = 0; y < f.height; ++y)
        rows[y] = const_cast<u8*>(f.rows.data()) + y * rowBytes;
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes encodeJpeg(u32 width, u32 height, const Bytes& samples, int quality, bool grey)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space has to be set before this call.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Bytes per input row: a 4-pixel RGB row is 12 bytes and a grey one is 4.
    const size_t pitch = size_t(width) * (grey ? 1 : 3);
    // jpeg_write_scanlines advances next_scanline, which also selects the next row of samples.
    while (cinfo.next_scanline < height)
    {
        JSAMPROW row = const_cast<u8*>(samples.data()) + cinfo.next_scanline * pitch;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest allocated the buffer, so it is copied out and then released with free.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes flatJpeg(u32 width, u32 height, u8 r, u8 g, u8 b)
{
    Bytes samples;
    for (u32 i = 0; i < width * height; ++i)
        samples.insert(samples.end(), {r, g, b});
    // Quality 100 keeps the decoded pixels as near the flat colour as JPEG allows.
    return encodeJpeg(width, height, samples, 100);
}

void putU16(Bytes& out, u16 value)
{
    // Little-endian: 0x1234 is written as 0x34 then 0x12.
    out.push_back(u8(value));
    out.push_back(u8(value >> 8));
}

void putU32(Bytes& out, u32 value)
{
    putU16(out, u16(value));
    putU16(out, u16(value >> 16));
}

Bytes makeQimg(const Bytes& colourPart, const Bytes& alphaPart, const QimgTrailer& t)
{
    Bytes out = colourPart;
    out.insert(out.end(), alphaPart.begin(), alphaPart.end());
    // The trailer is a fixed 32 bytes after both parts: two zero bytes, four margins, six zero
    // bytes, the colour part's size, three encoding bytes and a zero, then format, version and
    // four tag bytes.
    out.push_back(0);
    out.push_back(0);
    putU16(out, t.marginLeft);
    putU16(out, t.marginTop);
    putU16(out, t.marginRight);
    putU16(out, t.marginBottom);
    out.insert(out.end(), 6, 0);
    putU32(out, u32(colourPart.size()));
    out.push_back(t.alphaEncoding);
    out.push_back(t.colourEncoding);
    out.push_back(t.imageFlag);
    out.push_back(0);
    putU16(out, t.format);
    putU16(out, t.version);
    out.insert(out.end(), {'G', 'M', 'I', 'Q'});
    return out;
}

Bytes rawPart(u32 width, u32 height, const Bytes& pixels)
{
    Bytes out;
    putU32(out, width);
    putU32(out, height);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

Bytes makeJpga(const Bytes& colourJpeg, const Bytes& alphaJpeg, u32 version)
{
    Bytes out = {'A', 'G', 'P', 'J'};
    putU32(out, version);
    // The header is 12 bytes, so this is the offset of the alpha JPEG. For example, a 500-byte
    // colour JPEG puts it at 512.
    putU32(out, u32(12 + colourJpeg.size()));
    out.insert(out.end(), colourJpeg.begin(), colourJpeg.end());
    out.insert(out.end(), alphaJpeg.begin(), alphaJpeg.end());
    return out;
}

IReadFile* openBytes(const Bytes& bytes, const char* name)
{
    // The bytes are copied, so the memory file does not rely on the caller's vector. The extra
    // byte keeps the allocation non-empty for empty input.
    u8* copy = new u8[bytes.size() + 1];
    if (!bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    return static_cast<IReadFile*>(new CMemoryReadFile(copy, s32(bytes.size()), StringW(name), true));
}
