// Builds a level's walk grid from arbitrary bytes: a cell size, Bounds, a skew (as the scene loader
// takes it, unclamped) and two path ends as raw floats, so that NaN, infinities and huge values
// come easily, then a "Vertices" text for one road. The grid is sized and rasterised, road costs are
// written, a point path and a cell count are asked for between the two ends, and the road spline is
// resampled at a spacing from the bytes. Everything must end and stay clean under the sanitizers.
// The loader's own limits are what the sizing checks; past them the harness builds no more than a
// small grid and a few thousand route points, so that one input takes no longer than a search
// across a level's grid and the fuzzer reaches the paths instead of waiting on one huge grid.
#include "DiscardLog.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/property/PropertySet.h"
#include "game/nodes/SplineNode.h"
#include "game/world/PathFinderGrid.h"
#include "game/world/WalkGridNode.h"
#include "game/world/WalkPaths.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr size_t kHeader = 9 * sizeof(f32);
// Longer roads add nothing but time.
constexpr size_t kMaxText = 2048;
// A level's grid is about 40 x 30 cells; a search that fails visits every cell.
constexpr s64 kMaxCells = 64 * 64;
constexpr f64 kMaxRoutePoints = 1024.0;

f32 floatAt(const uint8_t* data, size_t index)
{
    f32 value;
    std::memcpy(&value, data + index * sizeof(f32), sizeof(f32));
    return value;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    discardLog();
    CServiceRegistry::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader)
        return 0;
    const size_t textLength = size - kHeader < kMaxText ? size - kHeader : kMaxText;
    const String vertices(reinterpret_cast<const char*>(data + kHeader), s32(textLength));

    RefPtr<BaseNode> root(new BaseNode(ContentRef(), nullptr, nullptr));
    RefPtr<GWGridNode> grid(new GWGridNode(ContentRef(), root.get(), nullptr));
    RefPtr<BaseNode> roads(new BaseNode(ContentRef(), root.get(), nullptr));
    RefPtr<GSplineNode> road(new GSplineNode(ContentRef(), roads.get(), nullptr));

    RefPtr<CPropertySet> gridSet(new CPropertySet());
    gridSet->setString("Name", "WGrid");
    gridSet->setVector2d("CellSize", Vector2(floatAt(data, 0), floatAt(data, 1)));
    gridSet->setVector3d("Bounds", Vector3(floatAt(data, 2), floatAt(data, 3), 0.0f));
    gridSet->setFloat("Skew", floatAt(data, 4));
    grid->loadProperties(gridSet.get());
    grid->postLoad();
    if (s64(grid->getColumns()) * s64(grid->getRows()) > kMaxCells)
        return 0;

    RefPtr<CPropertySet> roadsSet(new CPropertySet());
    roadsSet->setString("Name", "SplineRoads");
    roads->loadProperties(roadsSet.get());
    RefPtr<CPropertySet> roadSet(new CPropertySet());
    roadSet->setString("Vertices", vertices);
    road->loadProperties(roadSet.get());

    grid->rasteriseRoads();
    PathFinderGrid finder;
    finder.allocate(grid->getColumns(), grid->getRows());
    writeRoadCosts(*grid, finder);
    const Vector2 a(floatAt(data, 5), floatAt(data, 6));
    const Vector2 b(floatAt(data, 7), floatAt(data, 8));
    Array<Vector2> path;
    findPointPath(grid.get(), finder, a, b, path);
    getPathCellCount(grid.get(), finder, a, b);

    // The route display resamples found routes; here the road itself, at the skew as spacing,
    // widened so that the road gives at most about kMaxRoutePoints points.
    Spline2D& spline = road->getSpline();
    f64 length = 0.0;
    for (u32 i = 1; i < spline.getPointCount(); ++i)
        length += f64((spline.getPoint(i) - spline.getPoint(i - 1)).getLength());
    f32 spacing = floatAt(data, 4);
    if (std::isfinite(spacing) && spacing > 0.0f && f64(spacing) < length / kMaxRoutePoints)
        spacing = f32(length / kMaxRoutePoints);
    spline.resample(spacing);
    return 0;
}
