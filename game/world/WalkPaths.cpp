// Point paths on the walk grid.
#include "game/world/WalkPaths.h"

#include "game/world/PathFinderGrid.h"
#include "game/world/WalkGridNode.h"

#include <cmath>

bool worldToCell(const GWGridNode& grid, const Vector2& point, s32& column, s32& row)
{
    const f32 width = grid.getCellWidth();
    const f32 height = grid.getCellHeight();
    if (!(width >= 1.0f && height >= 1.0f && std::isfinite(width) && std::isfinite(height)))
        return false;
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return false;
    const Vector3& origin = grid.getPosition();
    // Truncation toward zero takes anything above -1 to 0; the quotients are compared before the
    // conversion, so a far-off point never overflows it.
    const f32 rowF = (point.y - origin.y) / height;
    if (!(rowF > -1.0f && rowF < f32(grid.getRows())))
        return false;
    const s32 r = s32(rowF);
    // The skew uses the truncated row: origin (0, 0), 32-pixel cells and skew 4 put (100, 70) in
    // row 2 (70 / 32 = 2.19) and column 2 ((100 - 8) / 32 = 2.875).
    const f32 columnF = (point.x - origin.x - grid.getSkewInEffect() * f32(r)) / width;
    if (!(columnF > -1.0f && columnF < f32(grid.getColumns())))
        return false;
    column = s32(columnF);
    row = r;
    return true;
}

Vector2 cellToWorld(const GWGridNode& grid, s32 column, s32 row)
{
    const Vector3& origin = grid.getPosition();
    const CellOffset offset = grid.getCellOffset(column, row);
    // Cell (2, 2) of that grid with stored offset (3, -1) maps to x = 2.5 x 32 + 4 x 2 + 3 = 91
    // and y = 2.5 x 32 - 1 = 79.
    return Vector2((f32(column) + 0.5f) * grid.getCellWidth() + origin.x + grid.getSkewInEffect() * f32(row) +
                       f32(offset.dx),
                   (f32(row) + 0.5f) * grid.getCellHeight() + origin.y + f32(offset.dy));
}

void writeRoadCosts(const GWGridNode& grid, PathFinderGrid& finder)
{
    finder.fillCosts(PathFinderGrid::kBlocked);
    const s64 cells = s64(grid.getColumns()) * s64(grid.getRows());
    // A cell vector shorter than columns times rows leaves every cost blocked.
    if (cells > s64(grid.getCellCount()))
        return;
    for (s32 row = 0; row < grid.getRows(); ++row)
        for (s32 column = 0; column < grid.getColumns(); ++column)
            if (grid.getCellMark(column, row) == GWGridNode::kRoad)
                finder.setCost(column, row, 0);
}

namespace
{
// The search between the cells of a and b, goal first.
bool searchCells(const GWGridNode& grid, PathFinderGrid& finder, const Vector2& a, const Vector2& b,
                 List<PathCell>& cells)
{
    s32 ac = 0, ar = 0, bc = 0, br = 0;
    if (!worldToCell(grid, a, ac, ar) || !worldToCell(grid, b, bc, br))
        return false;
    // Fails without searching when either point lies off the grid.
    return finder.search(ac, ar, bc, br, cells);
}
} // namespace

bool findPointPath(const GWGridNode* grid, PathFinderGrid& finder, const Vector2& a, const Vector2& b,
                   Array<Vector2>& out)
{
    if (!grid)
        return false;
    // A NaN cell size passes this test and then fails in worldToCell, so it answers false with out
    // untouched.
    if (grid->getCellWidth() < 1.0f || grid->getCellHeight() < 1.0f)
    {
        out.append(b);
        out.append(a);
        return false;
    }
    List<PathCell> cells;
    if (!searchCells(*grid, finder, a, b, cells))
        return false;
    out.clear();
    Vector2 last(-1000.0f, -1000.0f);
    const f32 threshold =
        (grid->getCellWidth() * grid->getCellWidth() + grid->getCellHeight() * grid->getCellHeight()) / 5.0f;
    for (const List<PathCell>::Node* node = cells.getFirst(); node; node = node->next)
    {
        const Vector2 p = cellToWorld(*grid, node->element.x, node->element.y);
        if ((p - last).getLengthSquared() > threshold)
        {
            out.append(p);
            last = p;
        }
    }
    if (out.getSize() <= 1)
        return false;
    // The first and last kept points are cell positions; they are replaced by the exact end points
    // so the path starts at b and ends at a.
    out[0] = b;
    out.getLast() = a;
    return true;
}

s32 getPathCellCount(const GWGridNode* grid, PathFinderGrid& finder, const Vector2& a, const Vector2& b)
{
    if (!grid)
        return -1;
    List<PathCell> cells;
    if (!searchCells(*grid, finder, a, b, cells))
        return -1;
    return s32(cells.getSize());
}
