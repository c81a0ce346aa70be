#include "tools/kitgen/KitOutput.h"

#include "engine/core/RefCounted.h"
#include "engine/io/MemoryFile.h"
#include "engine/image/PngImageWriter.h"
#include "engine/image/SoftwareImage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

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
    const bool opaque = canvas.isOpaque();
    RefPtr<CSoftwareImage> image(new CSoftwareImage(
        ContentRef(), opaque ? ColorFormat::R8G8B8 : ColorFormat::A8R8G8B8,
        Dimension2D<u32>(u32(canvas.width()), u32(canvas.height()))));
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            image->setPixel(u32(x), u32(y), Color(canvas.argb(x, y)));
    RefPtr<CMemoryFile> file(new CMemoryFile(StringW(path.c_str()), 1 << 16));
    RefPtr<CPngImageWriter> writer(new CPngImageWriter());
    if (!writer->writeImage(file.get(), image.get(), 0))
    {
        std::fprintf(stderr, "kitgen: cannot encode %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes(size_t(file->getSize()));
    file->seek(0);
    file->read(bytes.data(), s32(bytes.size()));
    addBytes(path, std::move(bytes));
    return true;
}

bool KitOutput::writeTo(const std::string& root) const
{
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
        present.erase(path);
    }
    for (const std::string& path : present)
    {
        std::fprintf(stderr, "kitgen: not made by the generator %s\n", path.c_str());
        same = false;
    }
    return same;
}
