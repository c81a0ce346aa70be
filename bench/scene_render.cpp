// One update and one render of a scene of 10,000 visible sprite-like nodes through the null
// driver: the scene manager's flush, collecting the render list, sorting it by depth and texture,
// and each node adding its quad to the 2D batch. Figures are per node.
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/RenderListSorter.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/QuadBatch.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
constexpr int kNodes = 10000;

Material spriteMaterial(uintptr_t texture)
{
    Material m;
    m.type = MT_sprite_color_modulate;
    m.usedLayerCount = 1;
    m.lighting = false;
    m.zBuffer = 0;
    m.layers[0].texture = reinterpret_cast<ITextureHolder*>(texture);
    return m;
}

// Draws one textured quad over its bounds, as a sprite does.
class QuadNode : public BaseNode
{
public:
    QuadNode(BaseNode* parentNode, uintptr_t texture)
        : BaseNode(ContentRef(), parentNode, nullptr), material(spriteMaterial(texture))
    {
    }

    void collectRenderables(Array<RenderEntry>& list) override
    {
        if (!Visible)
            return;
        refreshIfDirty();
        list.append(RenderEntry{this, reinterpret_cast<uintptr_t>(material.layers[0].texture),
                                absoluteTransform[14]});
    }

    void render(IVideoDriver* driver, u32) override
    {
        Vector2 corners[4] = {Vector2(0, 0), Vector2(Bounds.x, 0), Vector2(Bounds.x, Bounds.y),
                              Vector2(0, Bounds.y)};
        for (Vector2& corner : corners)
            absoluteTransform.transformVect2D(corner);
        static const Vector2 uv[4] = {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)};
        driver->get2DRenderer()->addQuad(material, corners, uv, absoluteTransform[14], absoluteColor);
    }

    Material material;
};

void perNode(benchmark::State& state)
{
    state.counters["ns_per_node"] =
        benchmark::Counter(double(state.iterations()) * kNodes * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void fill(SceneNode* scene)
{
    CRandom random;
    for (int i = 0; i < kNodes; ++i)
    {
        auto* node = new QuadNode(scene, 64 * (1 + random.nextIntInRange(0, 7)));
        node->drop();
        node->setBounds(Vector3(16.0f, 16.0f, 0.0f));
        node->setPosition(
            Vector3(f32(i % 100) * 8.0f, f32(i / 100) * 6.0f, f32(random.nextIntInRange(-50, 50))));
    }
}

// Collecting alone: the walk over the tree into the render list.
void collect(benchmark::State& state)
{
    RefPtr<SceneNode> scene(new SceneNode(ContentRef(), nullptr, nullptr));
    fill(scene.get());
    Array<RenderEntry> list;
    for (auto _ : state)
    {
        scene->collectRenderables(list);
        benchmark::DoNotOptimize(list.getData());
        for (u32 i = list.getSize(); i > 0; --i)
            list.eraseUnordered(i - 1);
    }
    perNode(state);
}

// Sorting alone: a collected list of random depths and eight textures, put back in collected order
// before each sort (untimed). 0 the scene manager's render list sorter, the keys changing each time
// (two lists in turn, one depth apart), so that it sorts anew; 1 the heap sort on the entries
// themselves; 2 std::sort (not the same order of equal entries: a reference for speed only).
void sort(benchmark::State& state)
{
    RefPtr<SceneNode> scene(new SceneNode(ContentRef(), nullptr, nullptr));
    fill(scene.get());
    Array<RenderEntry> collected[2];
    scene->collectRenderables(collected[0]);
    collected[1] = collected[0];
    collected[1][0].depth += 1.0f;
    RenderListSorter sorter;
    Array<RenderEntry> list(collected[0]);
    u32 turn = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        list = collected[turn++ & 1];
        list.setIsSorted(false);
        state.ResumeTiming();
        if (state.range(0) == 0)
            sorter.sort(list);
        else if (state.range(0) == 1)
            list.sort();
        else
            std::sort(list.begin(), list.end());
        benchmark::DoNotOptimize(list.getData());
    }
    if (sorter.getReuseCount() != 0)
        state.SkipWithError("the sorter took its last permutation");
    perNode(state);
}

// The frame: the manager's flush at the update, then collecting, sorting (when on) and drawing.
// 0 unsorted; 1 sorted, the nodes standing still; 2 sorted, one node moving in depth every frame,
// so that each frame sorts anew.
void frame(benchmark::State& state)
{
    CApplicationParams params;
    RefPtr<IVideoDriver> driver(CNullVideoDriver::create(params, nullptr));
    RefPtr<SceneManager> manager(new SceneManager(ContentRef(), nullptr, nullptr));
    manager->setSortByDepth(state.range(0) != 0);
    RefPtr<CScheduler> scheduler(new CScheduler());
    manager->setScheduler(scheduler.get());
    RefPtr<SceneNode> scene(new SceneNode(ContentRef(), nullptr, nullptr));
    fill(scene.get());
    manager->replaceScenes(scene.get());
    BaseNode* mover = scene->getChildren()[0];
    f32 moverDepth = 0.0f;
    for (auto _ : state)
    {
        if (state.range(0) == 2)
        {
            moverDepth = moverDepth > 40.0f ? -40.0f : moverDepth + 1.0f;
            mover->setPosition(Vector3(0.0f, 0.0f, moverDepth));
        }
        scheduler->update(20);
        manager->renderScenes(driver.get());
    }
    manager->replaceScenes(nullptr);
    manager->flushEvents();
    manager->setScheduler(nullptr);
    perNode(state);
}
} // namespace

BENCHMARK(collect)->Unit(benchmark::kMicrosecond);
BENCHMARK(sort)->Arg(0)->Arg(1)->Arg(2)->ArgName("sorter")->Unit(benchmark::kMicrosecond);
BENCHMARK(frame)->Arg(0)->Arg(1)->Arg(2)->ArgName("sortByDepth")->Unit(benchmark::kMicrosecond);
