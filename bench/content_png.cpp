// A 1024 x 1024 RGBA PNG loaded through the content manager (file system, processor, image codecs,
// software image) against the same file decoded with bare libpng calls.
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/image/ImageCodecRegistry.h"
#include "engine/image/PngImageWriter.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/FileSystem.h"
#include "engine/io/WriteFile.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace
{

// Keep freed 4 MiB pixel blocks in the process so both sides pay the same allocation cost.
const bool allocatorSettled = []
{
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    return true;
}();

constexpr u32 Side = 1024;

// Loads "imag" content through the image codecs, as the engine's image processor does.
class BenchImageProcessor : public IContentProcessor
{
public:
    u32 getContentType() const override { return ContentType::Image; }
    CContentObject* load(CContentManager*, IReadFile* file, const ContentRef& ref) override
    {
        return codecs.loadImage(file, ref);
    }
    bool save(CContentManager*, CContentObject*, IWriteFile*, const void*) override { return false; }
    void onCacheEvent(CEvent*, ContentCacheMap&) override {}

private:
    CImageCodecRegistry codecs;
};

// Soft gradients with some grain and a varying alpha: compresses like painted game art, not like noise.
const std::string& pngPath()
{
    // Never destroyed: the clean-up at exit still reads it.
    static const std::string& path = *new std::string([]
    {
        const std::string file =
            (std::filesystem::temp_directory_path() / ("qrn-bench-" + std::to_string(getpid()) + ".png"))
                .string();
        RefPtr<CSoftwareImage> image(
            new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(Side, Side)));
        u32 seed = 7;
        for (u32 y = 0; y < Side; ++y)
            for (u32 x = 0; x < Side; ++x)
            {
                seed = seed * 1664525u + 1013904223u;
                const u32 grain = (seed >> 28) & 7;
                const u32 a = (x + y) / 8 & 0xFF;
                image->setPixel(
                    x, y, Color(a, (x / 4 + grain) & 0xFF, (y / 4) & 0xFF, ((x ^ y) / 8 + grain) & 0xFF));
            }
        RefPtr<IWriteFile> out(createWriteFile(StringW(file.c_str()), false));
        CPngImageWriter().writeImage(out.get(), image.get(), 0);
        std::atexit([] { std::filesystem::remove(pngPath()); });
        return file;
    }());
    return path;
}

// Made before the benchmarks run, so that neither side's first iteration pays for it.
const std::string& fixturePath = pngPath();

void BM_ContentManagerLoad(benchmark::State& state)
{
    RefPtr<CFileSystem> fileSystem(new CFileSystem());
    RefPtr<CContentProcessorsManager> processors(new CContentProcessorsManager(nullptr, fileSystem.get()));
    RefPtr<BenchImageProcessor> processor(new BenchImageProcessor());
    processors->registerProcessor(processor.get());
    RefPtr<CContentManager> manager(new CContentManager(nullptr, fileSystem.get(), processors.get()));
    // Every iteration decodes: nothing is served from the cache.
    manager->setCaching(false);
    const StringW path(pngPath().c_str());
    for (auto _ : state)
    {
        CContentObject* image = manager->load(ContentType::Image, path, false);
        if (!image)
        {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(static_cast<CSoftwareImage*>(image)->getData());
        image->drop();
    }
    state.SetBytesProcessed(s64(state.iterations()) * Side * Side * 4);
}
BENCHMARK(BM_ContentManagerLoad)->Unit(benchmark::kMillisecond);

void BM_BareLibpng(benchmark::State& state)
{
    const std::string& path = pngPath();
    for (auto _ : state)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (!file || !png || !info || setjmp(png_jmpbuf(png)))
        {
            state.SkipWithError("libpng failed");
            break;
        }
        png_init_io(png, file);
        png_read_info(png, info);
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        const size_t rowBytes = png_get_rowbytes(png, info);
        u8* pixels = new u8[rowBytes * height];
        png_bytep* rows = new png_bytep[height];
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = pixels + y * rowBytes;
        png_read_image(png, rows);
        png_read_end(png, nullptr);
        benchmark::DoNotOptimize(pixels);
        delete[] rows;
        delete[] pixels;
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
    }
    state.SetBytesProcessed(s64(state.iterations()) * Side * Side * 4);
}
BENCHMARK(BM_BareLibpng)->Unit(benchmark::kMillisecond);

} // namespace
