// Sprites per second through the 2D quad batch into the null driver: 10,000 quads per frame of one
// material, and of four materials taking turns (every quad a material change). The null driver
// draws nothing, so this is the batch's own cost: the baseline for the real drivers' figures.
#include "engine/video/NullVideoDriver.h"
#include "engine/video/QuadBatch.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int kQuads = 10000;

Material spriteMaterial(uintptr_t texture)
{
    Material m;
    m.type = MT_sprite_color_modulate;
    m.usedLayerCount = 1;
    m.lighting = false;
    m.zBuffer = 0;
    m.layers[0].texture = reinterpret_cast<ITextureHolder*>(texture * 64);
    return m;
}

void runFrames(benchmark::State& state, int materialCount)
{
    CApplicationParams params;
    RefPtr<IVideoDriver> driver(CNullVideoDriver::create(params, nullptr));
    QuadBatch* batch = driver->get2DRenderer();
    const Material materials[4] = {spriteMaterial(1), spriteMaterial(2), spriteMaterial(3),
                                   spriteMaterial(4)};

    std::vector<QuadRecord> quads(kQuads);
    for (int i = 0; i < kQuads; ++i)
    {
        QuadRecord& q = quads[i];
        q.material = &materials[i % materialCount];
        const f32 x = f32(i % 100) * 8.0f;
        const f32 y = f32(i / 100) * 6.0f;
        const f32 xs[4] = {x, x + 8, x + 8, x};
        const f32 ys[4] = {y, y, y + 6, y + 6};
        for (int c = 0; c < 4; ++c)
        {
            q.vertices[c].pos = Vector3(xs[c], ys[c], 0.0f);
            q.vertices[c].color = Color(0xFFFFFFFF);
            q.vertices[c].tcoords = Vector2(c == 1 || c == 2 ? 1.0f : 0.0f, c >= 2 ? 1.0f : 0.0f);
        }
    }

    for (auto _ : state)
    {
        driver->beginScene(true, true, Color(0u));
        batch->begin();
        for (const QuadRecord& q : quads)
            batch->addQuad(q);
        batch->end();
        driver->endScene();
        benchmark::DoNotOptimize(driver->getPrimitiveCountDrawn(0));
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    // Seconds per quad, shown with an SI prefix ("20n" is 20 ns).
    state.counters["per_quad"] = benchmark::Counter(
        f64(state.iterations()) * kQuads, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void QuadBatchOneMaterial(benchmark::State& state)
{
    runFrames(state, 1);
}
BENCHMARK(QuadBatchOneMaterial);

void QuadBatchFourAlternatingMaterials(benchmark::State& state)
{
    runFrames(state, 4);
}
BENCHMARK(QuadBatchFourAlternatingMaterials);

} // namespace
