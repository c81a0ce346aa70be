/*
 * Keeps every generated file in a map ordered by path and encodes canvases as PNG through libpng,
 * with a write callback that appends to an in-memory vector instead of a file. Files come in
 * through addBytes, either directly or through addText and addPng. Afterwards, writeTo puts them
 * below a folder and compareWith checks a folder against them. Adding the same path twice prints a
 * warning and keeps the later bytes.
 */
#include "tools/kitgen/KitOutput.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace
{
void appendPngBytes(png_structp png, png_bytep data, size_t length)
{
    // The vector is the I/O pointer that encodePng registers with png_set_write_fn.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Bytes go straight into the vector with nothing buffered, so a flush has nothing to do.
void flushNothing(png_structp) {}

// Only C objects live in this function: libpng leaves it by longjmp on an error.
bool encodePng(std::vector<uint8_t>* out, png_bytepp rows, uint32_t width, uint32_t height, bool alpha)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns again, nonzero, when libpng longjmps after an error in the calls below. That
    // path and a missing info struct both free the write struct and report failure.
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, out, appendPngBytes, flushNothing);
    // 8 bits per channel with no interlacing; the colour type must match the 3 or 4 bytes per
    // pixel that addPng packed.
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng keeps only the row pointers, so the rows must stay alive until png_write_png returns.
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

void KitOutput::addBytes(const std::string& path, std::vector<uint8_t> bytes)
{
    if (files.count(path))
        std::fprintf(stderr, "kitgen: %s is made twice\n", path.c_str());
    files[path] = std::move(bytes);
}

void KitOutput::addText(const std::string& path, const std::string& text)
{
    addBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool KitOutput::addPng(const std::string& path, const Canvas& canvas)
{
    // Drops the alpha channel when the canvas is fully opaque, which makes the pixel buffer a
    // quarter smaller.
    const bool alpha = !canvas.isOpaque();
    const size_t channels = alpha ? 4 : 3;
    std::vector<uint8_t> pixels(size_t(canvas.width()) * size_t(canvas.height()) * channels);
    std::vector<png_bytep> rows(size_t(canvas.height()));
    for (int y = 0; y < canvas.height(); ++y)
    {
        uint8_t* row = pixels.data() + size_t(y) * size_t(canvas.width()) * channels;
        rows[size_t(y)] = row;
        for (int x = 0; x < canvas.width(); ++x)
        {
            const uint32_t argb = canvas.argb(x, y);
            uint8_t* p = row + size_t(x) * channels;
            // Splits ARGB into bytes: bits 16 to 23 for red, 8 to 15 for green, 0 to 7 for blue
            // and 24 to 31 for alpha, written in R, G, B, A order.
            p[0] = uint8_t(argb >> 16);
            p[1] = uint8_t(argb >> 8);
            p[2] = uint8_t(argb);
            if (alpha)
                p[3] = uint8_t(argb >> 24);
        }
    }
    std::vector<uint8_t> bytes;
    // The empty check comes first, so encodePng never sees a zero-sized image.
    if (canvas.empty() || !encodePng(&bytes, rows.data(), uint32_t(canvas.width()), uint32_t(canvas.height()), alpha))
    {
        std::fprintf(stderr, "kitgen: cannot encode %s\n", path.c_str());
        return false;
    }
    addBytes(path, std::move(bytes));
    return true;
}

bool KitOutput::writeTo(const std::string& root) const
{
    // Files are written in path order and writing stops at the first failure. An error from
    // create_directories is not reported itself and shows up as the failed write just after it.
    for (const auto& [path, bytes] : files)
    {
        const fs::path target = fs::path(root) / path;
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
        {
            std::fprintf(stderr, "kitgen: cannot write %s\n", target.string().c_str());
            return false;
        }
    }
    return true;
}

bool KitOutput::compareWith(const std::string& root) const
{
    bool same = true;
    std::set<std::string> present;
    std::error_code error;
    // Every regular file below root is recorded by its relative path with '/' separators, so it
    // can be looked up against the map's keys.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file())
            present.insert(fs::relative(it->path(), root).generic_string());
    if (error)
    {
        std::fprintf(stderr, "kitgen: cannot list %s\n", root.c_str());
        return false;
    }
    for (const auto& [path, bytes] : files)
    {
        std::ifstream in(fs::path(root) / path, std::ios::binary);
        // Reading a file that is absent yields an empty vector; the presence test below decides
        // that case before the bytes are compared.
        const std::vector<uint8_t> existing{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!present.count(path))
        {
            std::fprintf(stderr, "kitgen: missing %s\n", path.c_str());
            same = false;
        }
        else if (existing != bytes)
        {
            std::fprintf(stderr, "kitgen: differs %s\n", path.c_str());
            same = false;
        }
        // Each made path is crossed off, so whatever is left in present afterwards exists on disk
        // without being generated.
        present.erase(path);
    }
    for (const std::string& path : present)
    {
        std::fprintf(stderr, "kitgen: not made by the generator %s\n", path.c_str());
        same = false;
    }
    return same;
}
