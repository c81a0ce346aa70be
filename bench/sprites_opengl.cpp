// Frame time per sprite count in a 1280 x 720 window (run under xvfb-run: no vertical sync): the
// engine's quad batch through the OpenGL driver against SDL2's own renderer (OpenGL backend,
// batching on) drawing the same 32 x 32 sprites from the same 256 x 256 atlas at the same places.
// A frame is clear, every sprite, present. Prints the engine / SDL ratio per count at the end.
// LP_NUM_THREADS=0 keeps Mesa's rasteriser on the calling thread: steadier figures on a busy machine.
#include "engine/content/ImageTexture.h"
#include "engine/core/Random.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/ContentRef.h"
#include "engine/platform/OpenGLWindow.h"
#include "engine/video/GLContext.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/Texture.h"
#include "engine/video/opengl/OpenGLDriver.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kAtlas = 256;
constexpr int kSprite = 32;
constexpr int kFrames = (kAtlas / kSprite) * (kAtlas / kSprite);
constexpr int kWarmUpFrames = 3;

struct Sprite
{
    SDL_Rect source;
    SDL_Rect target;
};

// Both sides draw into one window; each renderer keeps its own context.
struct Stage
{
    SDL_Window* window = nullptr;
    COpenGLDriver* driver = nullptr;
    CImageTexture* atlasPage = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* atlasTexture = nullptr;
    std::vector<u32> atlasPixels;
    std::vector<Sprite> sprites;
    Material spriteMaterial;
    bool ready = false;

    Stage()
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        CApplicationParams params;
        params.driverType = 3;
        params.width = kWidth;
        params.height = kHeight;
        params.colorBits = 32;
        window = createOpenGLWindow("sprites", 0, 0, params, SDL_WINDOW_SHOWN);
        params.externalWindow = window;
        driver = window ? static_cast<COpenGLDriver*>(createOpenGLDriver(params, nullptr)) : nullptr;
        if (!driver)
            return;

        // An atlas of 64 frames, each its own colour with a transparent border.
        atlasPixels.assign(size_t(kAtlas) * kAtlas, 0);
        for (int y = 0; y < kAtlas; ++y)
            for (int x = 0; x < kAtlas; ++x)
            {
                const int frame = (y / kSprite) * (kAtlas / kSprite) + x / kSprite;
                const bool border = x % kSprite < 2 || y % kSprite < 2;
                atlasPixels[size_t(y) * kAtlas + x] =
                    border ? 0u
                           : 0xFF000000u | u32(frame * 37 % 256) << 16 | u32(frame * 91 % 256) << 8 | 0x80u;
            }
        RefPtr<CSoftwareImage> image(new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8,
                                                        Dimension2D<u32>(kAtlas, kAtlas), atlasPixels.data(),
                                                        false, false));
        // As the game sets up every driver: no mip maps for 2D pages.
        driver->setTextureCreationFlag(TCF_create_mip_maps, false);
        ITexture* texture = driver->addTexture(image.get());
        atlasPage = new CImageTexture(ContentRef(), StringW(u"atlas"), texture);
        texture->drop();
        spriteMaterial.type = MT_sprite_color_modulate;
        spriteMaterial.lighting = false;
        spriteMaterial.zBuffer = 0;
        spriteMaterial.usedLayerCount = 1;
        spriteMaterial.layers[0].texture = atlasPage;
        spriteMaterial.layers[0].bilinearFilter = false;

        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer)
            return;
        atlasTexture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kAtlas, kAtlas);
        SDL_UpdateTexture(atlasTexture, nullptr, atlasPixels.data(), kAtlas * 4);
        SDL_SetTextureBlendMode(atlasTexture, SDL_BLENDMODE_BLEND);
        ready = atlasTexture != nullptr;
    }

    ~Stage()
    {
        if (atlasTexture)
            SDL_DestroyTexture(atlasTexture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        // The atlas's texture is freed in the engine's context.
        if (driver)
            driver->getContext()->makeCurrent();
        if (atlasPage)
            atlasPage->drop();
        if (driver)
            driver->drop();
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void placeSprites(int count)
    {
        CRandom random;
        sprites.resize(size_t(count));
        for (Sprite& s : sprites)
        {
            const int frame = random.nextIntInRange(0, kFrames - 1);
            s.source = {frame % (kAtlas / kSprite) * kSprite, frame / (kAtlas / kSprite) * kSprite, kSprite,
                        kSprite};
            s.target = {random.nextIntInRange(0, kWidth - kSprite),
                        random.nextIntInRange(0, kHeight - kSprite), kSprite, kSprite};
        }
    }
};

Stage& stage()
{
    static Stage instance;
    return instance;
}

void drawEngineFrame(Stage& s)
{
    // SDL's renderer made its own context current.
    s.driver->getContext()->makeCurrent();
    s.driver->beginScene(true, false, Color(0xFF000000));
    QuadBatch* batch = s.driver->get2DRenderer();
    const f32 texel = 1.0f / f32(kAtlas);
    batch->begin();
    for (const Sprite& sprite : s.sprites)
    {
        const f32 l = f32(sprite.target.x), t = f32(sprite.target.y);
        const Vector2 corners[4] = {{l, t}, {l + kSprite, t}, {l + kSprite, t + kSprite}, {l, t + kSprite}};
        const f32 u0 = f32(sprite.source.x) * texel, v0 = f32(sprite.source.y) * texel;
        const f32 u1 = u0 + kSprite * texel, v1 = v0 + kSprite * texel;
        const Vector2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        batch->addQuad(s.spriteMaterial, corners, uv, 0.0f, Color(0xFFFFFFFF));
    }
    batch->end();
    s.driver->endScene();
}

void drawSdlFrame(Stage& s)
{
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    for (const Sprite& sprite : s.sprites)
        SDL_RenderCopy(s.renderer, s.atlasTexture, &sprite.source, &sprite.target);
    SDL_RenderPresent(s.renderer);
}

void runFrames(benchmark::State& state, void (*drawFrame)(Stage&))
{
    Stage& s = stage();
    if (!s.ready)
    {
        state.SkipWithError("no OpenGL window (run under xvfb-run)");
        return;
    }
    s.placeSprites(int(state.range(0)));
    // The first frames compile the rasteriser's shaders: not timed.
    for (int i = 0; i < kWarmUpFrames; ++i)
        drawFrame(s);
    for (auto _ : state)
        drawFrame(s);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void engineFrames(benchmark::State& state)
{
    runFrames(state, &drawEngineFrame);
}

void sdlFrames(benchmark::State& state)
{
    runFrames(state, &drawSdlFrame);
}

// Frame time is wall time; the CPU column counts every thread of the process, the rasteriser's
// included: the steadier figure on a busy machine.
BENCHMARK(engineFrames)
    ->Name("EngineQuadBatchOpenGL")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sdlFrames)
    ->Name("SDLRenderCopyOpenGL")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);

// The console output, and the frame times kept for the ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the fastest run counts: the slower ones waited for other processes.
        for (const Run& run : runs)
        {
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            const auto known = times.find(name);
            if (known == times.end() || run.GetAdjustedRealTime() < known->second.first)
                times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
    }

    void printRatios() const
    {
        for (const char* count : {"1000", "10000", "50000"})
        {
            const auto engine = times.find(std::string("EngineQuadBatchOpenGL/") + count);
            const auto sdl = times.find(std::string("SDLRenderCopyOpenGL/") + count);
            if (engine == times.end() || sdl == times.end() || sdl->second.first <= 0 ||
                sdl->second.second <= 0)
                continue;
            std::printf(
                "%6s sprites: frame engine %.2f ms, SDL %.2f ms, engine / SDL %.2f; process CPU engine "
                "%.2f ms, SDL %.2f ms, engine / SDL %.2f\n",
                count, engine->second.first, sdl->second.first, engine->second.first / sdl->second.first,
                engine->second.second, sdl->second.second, engine->second.second / sdl->second.second);
        }
    }

private:
    std::map<std::string, std::pair<double, double>> times; // fastest frame: real, CPU
};
} // namespace

int main(int argc, char** argv)
{
    // Unless asked otherwise: five runs of each, the two sides taking turns in random order, so
    // that both meet the same load from other processes; the fastest run counts.
    std::vector<char*> arguments(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    bool chosen = false;
    for (int i = 1; i < argc; ++i)
        chosen = chosen || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    if (!chosen)
    {
        arguments.push_back(repetitions);
        arguments.push_back(interleaving);
    }
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
