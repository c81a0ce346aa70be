// Between world points and the grid: cells of points and points of cells, road costs, and point
// paths found along a level's roads.
#include "WorldTestSupport.h"

#include "game/world/PathFinderGrid.h"
#include "game/world/WalkPaths.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
const char* const kBounds128 = "<vector3d Name=\"Bounds\" Value=\"128;128;0\"/>";

// A grid whose road costs are written, as the level keeps them.
struct Walkable
{
    explicit Walkable(const std::string& text) : level(loadLevel(text))
    {
        if (!level.grid)
            return;
        level.grid->rasteriseRoads();
        finder.allocate(level.grid->getColumns(), level.grid->getRows());
        writeRoadCosts(*level.grid, finder);
    }
    LoadedLevel level;
    PathFinderGrid finder;
};
} // namespace

TEST(WalkPathsTest, WorldPointsToCellsAndBack)
{
    LoadedLevel level =
        loadLevel(levelXml(std::string(kBounds128) + "<vector3d Name=\"Position\" Value=\"100;50;0\"/>"
                                                     "<float Name=\"Skew\" Value=\"5\"/>",
                           ""));
    ASSERT_NE(level.grid, nullptr);
    const GWGridNode& grid = *level.grid;
    const f32 inf = std::numeric_limits<f32>::infinity();
    struct Case
    {
        const char* what;
        Vector2 point;
        bool onGrid;
        s32 column, row;
    };
    const Case cases[] = {
        {"skewed row", {140, 120}, true, 0, 2},
        {"first cell", {100, 50}, true, 0, 0},
        {"just above truncates to row 0", {110, 40}, true, 0, 0},
        {"last cell", {100 + 127 + 15, 50 + 127}, true, 3, 3},
        {"one row below", {150, 50 + 128}, false, 0, 0},
        {"a cell to the left", {100 - 40, 60}, false, 0, 0},
        {"far off", {1e30f, 60}, false, 0, 0},
        {"far up", {120, -1e30f}, false, 0, 0},
        {"not finite", {inf, 60}, false, 0, 0},
        {"not a number", {120, std::numeric_limits<f32>::quiet_NaN()}, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        s32 column = -7, row = -7;
        EXPECT_EQ(worldToCell(grid, c.point, column, row), c.onGrid) << c.what;
        if (c.onGrid)
        {
            EXPECT_EQ(column, c.column) << c.what;
            EXPECT_EQ(row, c.row) << c.what;
        }
    }
    // Centre of (0, 2): half a cell in, shifted by the skew of two rows, from the origin.
    EXPECT_EQ(cellToWorld(grid, 0, 2), Vector2(126, 130));
    EXPECT_EQ(cellToWorld(grid, 3, 1), Vector2(100 + 112 + 5, 50 + 48));

    // Cell sizes below 1 put every point off the grid.
    LoadedLevel tiny = loadLevel(levelXml("<vector2d Name=\"CellSize\" Value=\"0.5;0.5\"/>", ""));
    s32 column = 0, row = 0;
    EXPECT_FALSE(worldToCell(*tiny.grid, Vector2(0.1f, 0.1f), column, row));
}

TEST(WalkPathsTest, RoadCostsFollowTheMarks)
{
    Walkable walk(levelXml(kBounds128, roadXml("-10;52,138;52")));
    ASSERT_NE(walk.level.grid, nullptr);
    for (s32 row = 0; row < 4; ++row)
        for (s32 column = 0; column < 4; ++column)
            EXPECT_EQ(walk.finder.getCost(column, row), row == 1 ? 0 : 255) << column << "," << row;

    // A path finder of another size takes what fits.
    PathFinderGrid small;
    small.allocate(2, 3);
    writeRoadCosts(*walk.level.grid, small);
    EXPECT_EQ(small.getCost(1, 1), 0);
    EXPECT_EQ(small.getCost(1, 2), 255);
    PathFinderGrid none;
    writeRoadCosts(*walk.level.grid, none);
    EXPECT_FALSE(none.isAllocated());
}

TEST(WalkPathsTest, PointPathRunsFromTheSecondPointToTheFirst)
{
    Walkable walk(levelXml(kBounds128, roadXml("-10;52,138;52")));
    ASSERT_NE(walk.level.grid, nullptr);
    const Vector2 a(10, 50), b(120, 54);
    Array<Vector2> out;
    ASSERT_TRUE(findPointPath(walk.level.grid, walk.finder, a, b, out));
    ASSERT_EQ(out.getSize(), 4u);
    EXPECT_EQ(out[0], b);
    EXPECT_EQ(out[3], a);
    EXPECT_NEAR(out[1].x, 80, 2);
    EXPECT_EQ(out[1].y, 52); // the centre moved down onto the road
    EXPECT_NEAR(out[2].x, 48, 2);
    EXPECT_EQ(getPathCellCount(walk.level.grid, walk.finder, a, b), 4);

    // Refusals: equal cells, off the grid, off the road, no grid; out stays as it was.
    const std::pair<Vector2, Vector2> refused[] = {
        {{10, 50}, {12, 40}}, {{10, 50}, {500, 50}}, {{10, 50}, {10, 100}}, {{1e30f, 50}, {10, 50}}};
    for (auto [from, to] : refused)
    {
        Array<Vector2> kept;
        kept.append(Vector2(1, 1));
        EXPECT_FALSE(findPointPath(walk.level.grid, walk.finder, from, to, kept));
        EXPECT_EQ(kept.getSize(), 1u);
        EXPECT_EQ(getPathCellCount(walk.level.grid, walk.finder, from, to), -1);
    }
    EXPECT_FALSE(findPointPath(nullptr, walk.finder, a, b, out));
    EXPECT_EQ(getPathCellCount(nullptr, walk.finder, a, b), -1);
}

TEST(WalkPathsTest, SmallCellsAndMergedPoints)
{
    // Cells below 1: b, then a, and false.
    Walkable tiny(levelXml("<vector2d Name=\"CellSize\" Value=\"0.5;32\"/>", ""));
    ASSERT_NE(tiny.level.grid, nullptr);
    Array<Vector2> out;
    EXPECT_FALSE(findPointPath(tiny.level.grid, tiny.finder, Vector2(1, 2), Vector2(3, 4), out));
    ASSERT_EQ(out.getSize(), 2u);
    EXPECT_EQ(out[0], Vector2(3, 4));
    EXPECT_EQ(out[1], Vector2(1, 2));

    // Narrow tall cells: neighbours lie closer than the threshold and merge into one point.
    Walkable narrow(levelXml(
        "<vector2d Name=\"CellSize\" Value=\"10;100\"/><vector3d Name=\"Bounds\" Value=\"100;100;0\"/>",
        roadXml("0;50,100;50")));
    ASSERT_NE(narrow.level.grid, nullptr);
    Array<Vector2> merged;
    EXPECT_FALSE(findPointPath(narrow.level.grid, narrow.finder, Vector2(5, 50), Vector2(25, 50), merged));
    EXPECT_EQ(merged.getSize(), 1u);
    EXPECT_EQ(getPathCellCount(narrow.level.grid, narrow.finder, Vector2(5, 50), Vector2(25, 50)), 3);
}

TEST(WalkPathsTest, LevelPathsFollowTheRoad)
{
    // 10 x 10 cells; the road runs down the left edge and along the bottom.
    Walkable walk(levelXml("<vector3d Name=\"Bounds\" Value=\"320;320;0\"/>",
                           roadXml("16;0,16;150,16;300") + roadXml("16;300,150;300,319;300")));
    ASSERT_NE(walk.level.grid, nullptr);
    const Vector2 a(16, 10), b(310, 300);
    Array<Vector2> out;
    ASSERT_TRUE(findPointPath(walk.level.grid, walk.finder, a, b, out));
    EXPECT_GE(out.getSize(), 15u);
    for (const Vector2& p : out)
    {
        s32 column = -1, row = -1;
        ASSERT_TRUE(worldToCell(*walk.level.grid, p, column, row));
        EXPECT_EQ(walk.level.grid->getCellMark(column, row), GWGridNode::kRoad) << p.x << "," << p.y;
        // On the road's line, not across the grass.
        EXPECT_TRUE(std::abs(p.x - 16) < 2 || std::abs(p.y - 300) < 2) << p.x << "," << p.y;
    }
}
