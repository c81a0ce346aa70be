// Between world points and the walk grid: a point's cell and a cell's point (centre plus the road
// offset), the path costs the roads give, and point paths found on the grid. The level's path
// operations are built on these.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Vector2.h"

class GWGridNode;
class PathFinderGrid;

// The cell of a world point: row (y - originY) / cellHeight, then column (x - originX - skew x row) /
// cellWidth, both truncated toward zero. False, before any division or int conversion, when the cell
// size is below 1 or not finite or the point is not finite; false too when the cell lies off the grid.
bool worldToCell(const GWGridNode& grid, const Vector2& point, s32& column, s32& row);
// The cell's centre plus its stored offset, in world coordinates.
Vector2 cellToWorld(const GWGridNode& grid, s32 column, s32 row);

// Every cost blocked, then road cells free (cost 0). Without the roads every cost would be 0 and
// paths would cut across the grass.
void writeRoadCosts(const GWGridNode& grid, PathFinderGrid& finder);

// Points from b back to a along the roads: the first point is b, the last a. False without a grid,
// when the search fails (out untouched), and when the cells merge into fewer than two points. A cell
// size below 1 appends b then a and answers false.
bool findPointPath(const GWGridNode* grid, PathFinderGrid& finder, const Vector2& a, const Vector2& b,
                   Array<Vector2>& out);
// The number of cells of the path from a's cell to b's, or -1 (no grid, no path, the same cell).
s32 getPathCellCount(const GWGridNode* grid, PathFinderGrid& finder, const Vector2& a, const Vector2& b);
