/*
 * Decodes JPEG data from an IReadFile into an R8G8B8 software image with libjpeg, through a source
 * manager that pulls 4096-byte chunks from the file. Decoding runs in three stages (header, start,
 * scanlines), each in its own function that arms the setjmp before calling libjpeg. A guard in
 * decodeJpegImage destroys the decompressor whichever stage fails. A progress monitor caps the
 * number of scans.
 */
#include "engine/image/JpegImageLoader.h"

#include "engine/core/Logger.h"
#include "engine/image/JpegSupport.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/ReadFile.h"

#include <cstring>
#include <new>

// libjpeg leaves a failed call by longjmp into the JpegErrorManager. The functions that arm it hold only
// trivially destructible locals; the image and buffers live in decodeJpegImage, which is never jumped over.

namespace
{

constexpr size_t InputChunkSize = 4096;
// Hostile progressive files can hold thousands of tiny scans, each a pass over the whole image.
constexpr int MaxScans = 1000;

// pub must stay the first member, because cinfo->src is cast back to JpegSource.
struct JpegSource
{
    jpeg_source_mgr pub;
    IReadFile* file;
    JOCTET* buffer;
};

void initSource(j_decompress_ptr) {}

// Returns false when the file had no more bytes and an end-of-image marker was supplied instead.
bool refill(j_decompress_ptr cinfo)
{
    JpegSource* source = reinterpret_cast<JpegSource*>(cinfo->src);
    // At end of file or on a failed read, a two-byte end-of-image marker is supplied so that
    // libjpeg reaches the end of the image instead of stalling for more data.
    const s32 count = source->file->read(source->buffer, s32(InputChunkSize));
    source->pub.next_input_byte = source->buffer;
    if (count <= 0)
    {
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        source->pub.bytes_in_buffer = 2;
        return false;
    }
    source->pub.bytes_in_buffer = size_t(count);
    return true;
}

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    // Always reports success, because even the end-of-file case leaves bytes in the buffer.
    refill(cinfo);
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = cinfo->src;
    size_t remaining = size_t(count);
    // Example: skipping 5000 bytes with 1000 buffered drops those 1000, refills 4096, then
    // advances 4000 into the new chunk, leaving 96.
    while (remaining > source->bytes_in_buffer)
    {
        remaining -= source->bytes_in_buffer;
        // At the end of the file stop skipping: the supplied end marker must stay readable, and a huge
        // skip count must not spin over it.
        if (!refill(cinfo))
            return;
    }
    source->next_input_byte += remaining;
    source->bytes_in_buffer -= remaining;
}

void termSource(j_decompress_ptr) {}

void logTooManyScans()
{
    CLogger::getInstance()->log("JPEG FATAL ERROR: too many scans", 3);
}

void progressMonitor(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    j_decompress_ptr decompressor = reinterpret_cast<j_decompress_ptr>(cinfo);
    // Going past MaxScans leaves through the same longjmp as a libjpeg error, so the stage
    // function that armed it returns false.
    if (decompressor->input_scan_number > MaxScans)
    {
        logTooManyScans();
        longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
    }
}

struct JpegDecodeState
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager error;
    jpeg_progress_mgr progress;
    // Set once jpeg_create_decompress has run, so that the guard knows whether there is anything
    // to destroy.
    bool created = false;
};

bool readJpegHeader(JpegDecodeState* state, IReadFile* file)
{
    jpeg_decompress_struct* cinfo = &state->cinfo;
    if (setjmp(state->error.jump))
        return false;
    jpeg_create_decompress(cinfo);
    state->created = true;

    // The source and its buffer come from libjpeg's permanent pool, so jpeg_destroy_decompress
    // frees them and no C++ owner is needed.
    JpegSource* source = static_cast<JpegSource*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegSource)));
    source->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, InputChunkSize));
    source->file = file;
    source->pub.init_source = initSource;
    source->pub.fill_input_buffer = fillInputBuffer;
    source->pub.skip_input_data = skipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = termSource;
    source->pub.next_input_byte = nullptr;
    source->pub.bytes_in_buffer = 0;
    cinfo->src = &source->pub;

    state->progress.progress_monitor = progressMonitor;
    cinfo->progress = &state->progress;

    // Output is forced to three-component RGB, so grayscale input comes out as RGB as well.
    jpeg_read_header(cinfo, TRUE);
    cinfo->out_color_space = JCS_RGB;
    cinfo->out_color_components = 3;
    cinfo->do_fancy_upsampling = FALSE;
    return true;
}

bool startJpegDecompress(JpegDecodeState* state)
{
    if (setjmp(state->error.jump))
        return false;
    jpeg_start_decompress(&state->cinfo);
    // Any other component count is refused, because the pixel buffer is sized for exactly three
    // bytes a pixel.
    return state->cinfo.output_components == 3;
}

bool readJpegScanlines(JpegDecodeState* state, u8* pixels, u32 pitch)
{
    jpeg_decompress_struct* cinfo = &state->cinfo;
    if (setjmp(state->error.jump))
        return false;
    while (cinfo->output_scanline < cinfo->output_height)
    {
        JSAMPROW row = pixels + size_t(cinfo->output_scanline) * pitch;
        // Rows go straight into the buffer at pitch width*3; for a 640-wide image, row 2 starts at
        // byte 3840.
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

struct JpegDecodeGuard
{
    JpegDecodeState* state;
    ~JpegDecodeGuard()
    {
        if (state->created)
            jpeg_destroy_decompress(&state->cinfo);
    }
};

} // namespace

CSoftwareImage* decodeJpegImage(IReadFile* file, const ContentRef& ref)
{
    if (!file)
        return nullptr;
    // Value-initialised so that created starts false before the guard exists and before any stage
    // can jump.
    JpegDecodeState state{};
    JpegDecodeGuard guard{&state};
    state.cinfo.err = initJpegErrorManager(&state.error);

    if (!readJpegHeader(&state, file))
        return nullptr;
    const u64 width = state.cinfo.image_width;
    const u64 height = state.cinfo.image_height;
    // Zero sizes and sizes CSoftwareImage refuses are rejected before any pixel memory is
    // reserved.
    if (width == 0 || height == 0 || !CSoftwareImage::isSizeAllowed(width, height, ColorFormat::R8G8B8))
    {
        CLogger::getInstance()->log(StringW("JPEG image too large: ") + file->getFileName(), 3);
        return nullptr;
    }
    if (!startJpegDecompress(&state))
        return nullptr;
    // The buffer below is sized from the header, so the output size has to match it.
    if (state.cinfo.output_width != width || state.cinfo.output_height != height)
        return nullptr;

    const Dimension2D<u32> size{u32(width), u32(height)};
    u8* pixels = new (std::nothrow) u8[size_t(width * 3 * height)];
    if (!pixels)
    {
        CLogger::getInstance()->log(StringW("JPEG FATAL ERROR: out of memory for ") + file->getFileName(), 3);
        return nullptr;
    }
    if (!readJpegScanlines(&state, pixels, u32(width * 3)))
    {
        delete[] pixels;
        return nullptr;
    }
    return new CSoftwareImage(ref, ColorFormat::R8G8B8, size, pixels, true, true);
}

bool CJpegImageLoader::isALoadableFileExtension(const StringW& extension) const
{
    return extension == u"jpg";
}

bool CJpegImageLoader::isALoadableFileFormat(IReadFile* file) const
{
    if (!file)
        return false;
    u8 header[10];
    if (file->read(header, 10) != 10)
        return false;
    // Accepts the JFIF tag at offset 6 written forwards or reversed; files shorter than 10 bytes
    // fail the read.
    return std::memcmp(header + 6, "JFIF", 4) == 0 || std::memcmp(header + 6, "FIFJ", 4) == 0;
}

CSoftwareImage* CJpegImageLoader::loadImage(IReadFile* file, const ContentRef& ref) const
{
    return decodeJpegImage(file, ref);
}
