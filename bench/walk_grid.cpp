// Rasterising a level's roads: 100 road splines of 10 points over a 64 x 64 grid of 32-pixel cells,
// against a loop making the same Spline2D::getPointAt calls (their parameters recorded in set-up),
// so that the ratio is what the rasteriser adds to sampling the curves.
#include "BenchSupport.h"
#include "engine/property/PropertySet.h"
#include "game/nodes/SplineNode.h"
#include "game/world/WalkGridNode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Times rasterising road splines into a walk grid against evaluating the same spline points alone.
// level() builds one level on first call: a root node holding a grid named WGrid with 2048 x 2048
// bounds and a SplineRoads node with 100 roads of 10 points each, plus each road's replayed
// parameter list. BM_RasteriseRoads reruns grid->rasteriseRoads on that level, and
// BM_SamePointEvaluations makes one getPointAt call per recorded parameter over the same roads.
const bool allocatorSettled = settleAllocator();

struct Level
{
    RefPtr<BaseNode> root{new BaseNode(ContentRef(), nullptr, nullptr)};
    GWGridNode* grid = nullptr;
    std::vector<GSplineNode*> roads;
    // Per road, every parameter the rasteriser evaluates, in order.
    std::vector<std::vector<f32>> parameters;
};

void setName(BaseNode* node, const char* name)
{
    RefPtr<CPropertySet> set(new CPropertySet());
    set->setString("Name", name);
    node->loadProperties(set.get());
}

// The rasteriser's parameter steps for one road.
std::vector<f32> recordParameters(Spline2D& spline, f32 cell)
{
    std::vector<f32> recorded;
    // The target spacing is a fifteenth of a cell's diagonal: for a 32 cell, sqrt(2048) / 15,
    // about 3.02.
    const f32 sampleDistance = std::sqrt(cell * cell * 2.0f) / 15.0f;
    f32 t = 0.0f, dt = 0.005f;
    recorded.push_back(0.0f);
    Vector2 point = spline.getPointAt(0.0f);
    do
    {
        const Vector2 prev = point;
        recorded.push_back(t + dt);
        // Each rescale sets dt so that the step from prev covers about sampleDistance: if 0.005
        // moved 6 units, dt becomes 3.02 * 0.005 / 6, about 0.0025. The second pass refines the
        // first estimate, and both probes are recorded because each costs a getPointAt.
        dt = sampleDistance * dt / (prev - spline.getPointAt(t + dt)).getLength();
        recorded.push_back(t + dt);
        dt = sampleDistance * dt / (prev - spline.getPointAt(t + dt)).getLength();
        // Only a NaN fails self-comparison; an infinite dt from a zero length is left to the clamp
        // below, which brings it to 0.01.
        if (dt != dt)
            dt = 0.01f;
        // Steps stay between 0.0003 and 0.01, so a road takes roughly 100 to 3334 steps, each
        // adding three parameters.
        dt = dt < 0.0003f ? 0.0003f : (dt > 0.01f ? 0.01f : dt);
        t += dt;
        recorded.push_back(t);
        point = spline.getPointAt(t);
    } while (t <= 1.0f);
    return recorded;
}

Level& level()
{
    static Level made = [] {
        Level l;
        l.grid = new GWGridNode(ContentRef(), l.root.get(), nullptr);
        l.grid->drop();
        setName(l.grid, "WGrid");
        l.grid->setBounds(Vector3(2048.0f, 2048.0f, 0.0f));
        l.grid->postLoad();
        BaseNode* roads = new BaseNode(ContentRef(), l.root.get(), nullptr);
        roads->drop();
        setName(roads, "SplineRoads");
        // A fixed seed gives the same roads on every run; each point moves up to 200 units per
        // axis from the last, so roads can leave the 0 to 2048 square.
        std::mt19937 random(37);
        std::uniform_real_distribution<f32> anywhere(0.0f, 2048.0f), step(-200.0f, 200.0f);
        for (s32 i = 0; i < 100; ++i)
        {
            GSplineNode* road = new GSplineNode(ContentRef(), roads, nullptr);
            road->drop();
            Vector2 p(anywhere(random), anywhere(random));
            for (s32 k = 0; k < 10; ++k)
            {
                road->getSpline().addPoint(p);
                p += Vector2(step(random), step(random));
            }
            l.roads.push_back(road);
            l.parameters.push_back(recordParameters(road->getSpline(), 32.0f));
        }
        return l;
    }();
    return made;
}

void BM_RasteriseRoads(benchmark::State& state)
{
    Level& l = level();
    for (auto _ : state)
    {
        l.grid->rasteriseRoads();
        benchmark::ClobberMemory();
    }
    // Counted once after timing, from the last pass, outside the measured loop.
    s64 roadCells = 0;
    for (s32 row = 0; row < l.grid->getRows(); ++row)
        for (s32 column = 0; column < l.grid->getColumns(); ++column)
            roadCells += l.grid->getCellMark(column, row) == GWGridNode::kRoad;
    state.counters["roadCells"] = double(roadCells);
}
BENCHMARK(BM_RasteriseRoads)->Unit(benchmark::kMicrosecond);

void BM_SamePointEvaluations(benchmark::State& state)
{
    Level& l = level();
    size_t calls = 0;
    for (auto _ : state)
    {
        f32 sum = 0.0f;
        // Reset each iteration, so the counter reports evaluations per pass rather than a running
        // total.
        calls = 0;
        for (size_t i = 0; i < l.roads.size(); ++i)
        {
            Spline2D& spline = l.roads[i]->getSpline();
            for (f32 t : l.parameters[i])
            {
                const Vector2 p = spline.getPointAt(t);
                sum += p.x + p.y;
            }
            calls += l.parameters[i].size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["calls"] = double(calls);
}
BENCHMARK(BM_SamePointEvaluations)->Unit(benchmark::kMicrosecond);
} // namespace
