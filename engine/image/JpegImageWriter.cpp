/*
 * Encodes a software image as JPEG with libjpeg into a growing memory buffer, then writes that
 * buffer to the file in one call. writeImage converts each row to packed R8G8B8, compressJpeg
 * makes the libjpeg calls behind its own setjmp, and the destination callbacks double the buffer
 * when needed and record the final size. A guard destroys the compressor and frees the buffer on
 * every exit.
 */
#include "engine/image/JpegImageWriter.h"

#include "engine/core/Logger.h"
#include "engine/image/ColorConverter.h"
#include "engine/image/JpegSupport.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/PathUtils.h"
#include "engine/io/WriteFile.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// A destination that grows as the compressed data arrives, so any image fits.
struct JpegDestination
{
    // pub must stay the first member, because cinfo->dest is cast back to JpegDestination.
    jpeg_destination_mgr pub;
    u8* buffer;
    size_t capacity;
    size_t size;
};

constexpr size_t InitialOutputSize = 64 * 1024;

void initDestination(j_compress_ptr cinfo)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = destination->capacity;
}

boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    // libjpeg calls this only when the buffer is full.
    const size_t used = destination->capacity;
    const size_t grown = destination->capacity * 2;
    u8* bigger = static_cast<u8*>(std::realloc(destination->buffer, grown));
    // When realloc fails, the old block stays valid in destination->buffer, so the guard frees it
    // after ERREXIT1 leaves through the error manager.
    if (!bigger)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    destination->buffer = bigger;
    destination->capacity = grown;
    destination->pub.next_output_byte = bigger + used;
    destination->pub.free_in_buffer = grown - used;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    // Bytes written so far; for example, capacity 131072 with 1000 free gives 130072.
    destination->size = destination->capacity - destination->pub.free_in_buffer;
}

struct JpegEncodeState
{
    jpeg_compress_struct cinfo;
    JpegErrorManager error;
    JpegDestination destination;
    bool created;
};

bool compressJpeg(JpegEncodeState* state, const u8* pixels, u32 width, u32 height, s32 quality)
{
    jpeg_compress_struct* cinfo = &state->cinfo;
    if (setjmp(state->error.jump))
        return false;
    jpeg_create_compress(cinfo);
    state->created = true;
    state->destination.pub.init_destination = initDestination;
    state->destination.pub.empty_output_buffer = emptyOutputBuffer;
    state->destination.pub.term_destination = termDestination;
    cinfo->dest = &state->destination.pub;

    cinfo->image_width = width;
    cinfo->image_height = height;
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    // Rows are packed at three bytes a pixel with no padding, as writeImage builds them.
    const size_t pitch = size_t(width) * 3;
    while (cinfo->next_scanline < cinfo->image_height)
    {
        JSAMPROW row = const_cast<u8*>(pixels) + size_t(cinfo->next_scanline) * pitch;
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

struct JpegEncodeGuard
{
    JpegEncodeState* state;
    ~JpegEncodeGuard()
    {
        if (state->created)
            jpeg_destroy_compress(&state->cinfo);
        std::free(state->destination.buffer);
    }
};

} // namespace

bool CJpegImageWriter::isAWriteableFileExtension(const StringW& fileName) const
{
    StringW extension = getFileExtension(fileName);
    extension.toLower();
    return extension == u"jpg" || extension == u"jpeg";
}

bool CJpegImageWriter::writeImage(IWriteFile* file, const CSoftwareImage* image, s32 quality) const
{
    if (!file || !image || !image->getData())
        return false;
    switch (image->getFormat())
    {
    case ColorFormat::A1R5G5B5:
    case ColorFormat::R5G6B5:
    case ColorFormat::R8G8B8:
    case ColorFormat::A8R8G8B8:
        break;
    default:
        return false;
    }

    const u32 width = image->getWidth();
    const u32 height = image->getHeight();
    // Each row is converted to packed R8G8B8 first, because compressJpeg takes only
    // three-component RGB.
    std::vector<u8> rgb(size_t(width) * 3 * height);
    for (u32 y = 0; y < height; ++y)
        convertColor(image->getData() + size_t(y) * image->getPitch(), image->getFormat(), s32(width),
                     rgb.data() + size_t(y) * width * 3, ColorFormat::R8G8B8);

    JpegEncodeState state;
    // Zeroing sets created to false and buffer to null before the guard exists, so an early return
    // leaves the guard nothing to release.
    std::memset(&state, 0, sizeof(state));
    JpegEncodeGuard guard{&state};
    state.destination.buffer = static_cast<u8*>(std::malloc(InitialOutputSize));
    if (!state.destination.buffer)
        return false;
    state.destination.capacity = InitialOutputSize;
    state.cinfo.err = initJpegErrorManager(&state.error);

    // A quality of 0 becomes 75; the registry passes 100 when it was given no quality.
    if (!compressJpeg(&state, rgb.data(), width, height, quality == 0 ? 75 : quality))
        return false;
    const size_t size = state.destination.size;
    // file->write takes an s32 count, so output longer than INT_MAX is refused.
    if (size > size_t(INT_MAX))
        return false;
    if (file->write(state.destination.buffer, s32(size)) != s32(size))
    {
        CLogger::getInstance()->log(StringW("Can't write jpeg file: ") + file->getFileName(), 3);
        return false;
    }
    return true;
}
