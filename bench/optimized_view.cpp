// One collection of an optimized view over 10,000 unrotated 32 x 32 children on a 100 x 100 grid, 1%
// of them on the 800 x 600 screen, against a loop over the same children doing two point transforms
// and one overlap test each and collecting those that pass.
#include "BenchSupport.h"
#include "engine/app/Application.h"
#include "engine/video/VideoDriver.h"
#include "game/world/OptimizedViewNode.h"

#include <benchmark/benchmark.h>

namespace
{
const bool allocatorSettled = settleAllocator();

// 80 pixels apart across and 60 down: 10 columns and 10 rows meet the screen.
GOptimizedViewNode* view()
{
    static RefPtr<GOptimizedViewNode> made = []
    {
        RefPtr<GOptimizedViewNode> v(new GOptimizedViewNode(ContentRef(), nullptr, nullptr));
        for (s32 row = 0; row < 100; ++row)
        {
            for (s32 column = 0; column < 100; ++column)
            {
                BaseNode* child = new BaseNode(ContentRef(), v.get(), nullptr);
                child->drop();
                child->setPosition(Vector3(f32(column * 80), f32(row * 60), 0.0f));
                child->setBounds(Vector3(32.0f, 32.0f, 0.0f));
            }
        }
        return v;
    }();
    return made.get();
}

void BM_OptimizedViewCollect(benchmark::State& state)
{
    GOptimizedViewNode* v = view();
    Array<RenderEntry> list;
    u32 passed = 0;
    for (auto _ : state)
    {
        list.clear();
        v->collectRenderables(list);
        benchmark::DoNotOptimize(list.getData());
    }
    // Leaf children add nothing themselves: count the passes by the test.
    const Rectf screen = GOptimizedViewNode::getScreenRect();
    for (BaseNode* child : v->getChildren())
        passed += GOptimizedViewNode::isChildOnScreen(child, screen) ? 1 : 0;
    state.counters["onScreen"] = f64(passed);
}
BENCHMARK(BM_OptimizedViewCollect);

void BM_PlainCullLoop(benchmark::State& state)
{
    GOptimizedViewNode* v = view();
    Array<RenderEntry> list;
    v->collectRenderables(list); // transforms up to date, as the view keeps them
    u32 passed = 0;
    for (auto _ : state)
    {
        list.clear();
        const Dimension2D<s32>& size = CApplication::getInstance()->getVideoDriver()->getScreenSize();
        const Rectf screen(0.0f, 0.0f, f32(size.width), f32(size.height));
        passed = 0;
        for (BaseNode* child : v->getChildren())
        {
            const Matrix4& m = child->getAbsoluteTransform();
            const Vector3 bounds = child->getBounds();
            // (0, 0) and (bounds) through the transform, written out as the view does.
            const f32 x0 = m[12], y0 = m[13];
            const f32 x1 = bounds.x * m[0] + bounds.y * m[4] + m[12];
            const f32 y1 = bounds.x * m[1] + bounds.y * m[5] + m[13];
            if (rectsOverlap(screen, Rectf(x0, y0, x1, y1)))
            {
                ++passed;
                child->collectRenderables(list);
            }
        }
        benchmark::DoNotOptimize(list.getData());
    }
    state.counters["onScreen"] = f64(passed);
}
BENCHMARK(BM_PlainCullLoop);
} // namespace
