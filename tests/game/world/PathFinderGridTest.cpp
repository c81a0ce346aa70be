// The grid search: small grids drawn as text ("S" start, "G" goal, "#" blocked, a digit a cost),
// its refusals, and on seeded random grids agreement with a flood fill.
#include "game/world/PathFinderGrid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
// Holds the finder together with the start and goal cells read from a drawing; (-1, -1) stays when
// the drawing has no such letter, which DrawnGrids detects through goal.x < 0.
struct Drawn
{
    PathFinderGrid finder;
    PathCell start{-1, -1};
    PathCell goal{-1, -1};
};

// Rows top to bottom; "." free, "#" blocked, "1".."9" that cost.
void draw(Drawn& grid, const std::vector<std::string>& rows)
{
    // Height is the row count and width the first row's length, so rows must be non-empty and no
    // row may be shorter than the first.
    const s32 height = s32(rows.size());
    const s32 width = s32(rows[0].size());
    // Allocation comes first because setCost is ignored before it, and it makes every cost 0, so
    // '.', 'S' and 'G' cells keep cost 0 without being written.
    grid.finder.allocate(width, height);
    for (s32 y = 0; y < height; ++y)
        for (s32 x = 0; x < width; ++x)
        {
            const char c = rows[size_t(y)][size_t(x)];
            // Only '#' and digits write a cost; for example "S9G" leaves the first row at costs 0,
            // 9, 0.
            if (c == 'S')
                grid.start = {x, y};
            else if (c == 'G')
                grid.goal = {x, y};
            else if (c == '#')
                grid.finder.setCost(x, y, 255);
            else if (c >= '1' && c <= '9')
                grid.finder.setCost(x, y, u8(c - '0'));
        }
}

// Writes the cells in list order, goal first, so the 3 x 3 diagonal reads "(2,2)(1,1)(0,0)"; an
// empty list gives "", the text the cases use for a failed search.
std::string pathText(const List<PathCell>& path)
{
    std::string text;
    for (const List<PathCell>::Node* node = path.getFirst(); node; node = node->next)
        text += "(" + std::to_string(node->element.x) + "," + std::to_string(node->element.y) + ")";
    return text;
}
} // namespace

TEST(PathFinderGridTest, DrawnGrids)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        const char* path; // goal first; empty: the search fails
    };
    const Case cases[] = {
        {"3 x 3 diagonal", {"S..", "...", "..G"}, "(2,2)(1,1)(0,0)"},
        {"2 x 2 diagonal past blocked corners", {"S#", "#G"}, "(1,1)(0,0)"},
        {"blocked goal", {"S..", "...", "..#"}, ""},
        {"walled off", {"S#.", "##.", "..G"}, ""},
        {"around a wall", {"S#G", ".#.", "..."}, "(2,0)(2,1)(1,2)(0,1)(0,0)"},
        // Stops when the goal is first seen: through the cost-1 cell (3.0) although two diagonal
        // steps (2.8) are cheaper.
        {"stops at discovery", {"S1G", "..5", "..#"}, "(2,0)(1,0)(0,0)"},
        {"costly cells are avoided", {"S9G", "...", "..."}, "(2,0)(1,1)(0,0)"},
    };
    for (const Case& c : cases)
    {
        Drawn grid;
        draw(grid, c.rows);
        // The "blocked goal" drawing has no G, so the goal is set by hand to its '#' cell at (2,
        // 2).
        if (grid.goal.x < 0) // the blocked goal is the bottom-right cell
            grid.goal = {2, 2};
        List<PathCell> path;
        const bool found = grid.finder.search(grid.start.x, grid.start.y, grid.goal.x, grid.goal.y, path);
        // The expected text is non-empty exactly when a path is expected, so found must match it.
        EXPECT_EQ(found, *c.path != 0) << c.what;
        EXPECT_EQ(pathText(path), c.path) << c.what;
    }
}

TEST(PathFinderGridTest, RefusalsLeaveAnEmptyList)
{
    Drawn grid;
    draw(grid, {"S.#", "...", "..G"});
    struct Case
    {
        const char* what;
        s32 x0, y0, x1, y1;
    };
    // "far off" uses 1 << 30 to show a coordinate far past the width is refused, not only one just
    // past it.
    const Case cases[] = {
        {"equal ends", 1, 1, 1, 1},   {"blocked goal", 0, 0, 2, 0},  {"blocked start", 2, 0, 0, 0},
        {"start left", -1, 0, 2, 2},  {"goal right", 0, 0, 3, 2},    {"goal below", 0, 0, 2, 3},
        {"start above", 0, -1, 2, 2}, {"far off", 0, 0, 1 << 30, 2},
    };
    for (const Case& c : cases)
    {
        List<PathCell> path;
        // Seeding the list with (9, 9) makes the emptiness check prove that a refusal clears the
        // list rather than leaving it alone.
        path.pushBack(PathCell{9, 9});
        EXPECT_FALSE(grid.finder.search(c.x0, c.y0, c.x1, c.y1, path)) << c.what;
        EXPECT_TRUE(path.isEmpty()) << c.what;
    }

    // A finder never allocated refuses every search and reads 255 for a cell, the same as a
    // blocked or outside cell.
    PathFinderGrid none;
    List<PathCell> path;
    EXPECT_FALSE(none.search(0, 0, 1, 1, path));
    none.setCost(0, 0, 3); // ignored before allocation
    EXPECT_EQ(none.getCost(0, 0), 255);
    // A zero dimension leaves the finder unallocated, as does 65536 x 65536.
    none.allocate(0, 5);
    EXPECT_FALSE(none.isAllocated());
    none.allocate(1 << 16, 1 << 16); // past the cap
    EXPECT_FALSE(none.isAllocated());

    // Allocating again makes every cost 0.
    grid.finder.allocate(3, 3);
    // (2, 0) was drawn as '#' (255) and reads 0 after the new allocation.
    EXPECT_EQ(grid.finder.getCost(2, 0), 0);
    grid.finder.fillCosts(7);
    EXPECT_EQ(grid.finder.getCost(1, 2), 7);
    // Cells outside the grid read 255 whatever was written to them.
    grid.finder.setCost(5, 5, 1); // outside: ignored
    EXPECT_EQ(grid.finder.getCost(5, 5), 255);
}

TEST(PathFinderGridTest, RandomGridsAgreeWithAFloodFill)
{
    // The fixed seed gives the same 300 grids on every run, so a failing round number can be
    // reproduced; adding or removing a random() call shifts every later grid.
    std::mt19937 random(20261215);
    for (s32 round = 0; round < 300; ++round)
    {
        // Widths and heights run from 2 to 21.
        const s32 width = 2 + s32(random() % 20);
        const s32 height = 2 + s32(random() % 20);
        PathFinderGrid finder;
        finder.allocate(width, height);
        // wallShare, from 0 to 49, is the percent chance that a cell is blocked; other cells cost
        // 0 to 3.
        const u32 wallShare = random() % 50;
        for (s32 y = 0; y < height; ++y)
            for (s32 x = 0; x < width; ++x)
                finder.setCost(x, y, random() % 100 < wallShare ? 255 : u8(random() % 4));
        // Start and goal may coincide; the expected result below treats that case as a refusal.
        const s32 x0 = s32(random() % u32(width)), y0 = s32(random() % u32(height));
        const s32 x1 = s32(random() % u32(width)), y1 = s32(random() % u32(height));

        // Eight-neighbour flood fill from the start over passable cells.
        std::vector<char> reached(size_t(width * height), 0);
        std::vector<PathCell> stack;
        // A blocked start reaches nothing, so the search is expected to fail.
        if (finder.getCost(x0, y0) != 255)
        {
            reached[size_t(y0 * width + x0)] = 1;
            stack.push_back({x0, y0});
        }
        while (!stack.empty())
        {
            const PathCell c = stack.back();
            stack.pop_back();
            // Diagonal steps are allowed even between two blocked side cells, matching the "2 x 2
            // diagonal past blocked corners" case.
            for (s32 y = c.y - 1; y <= c.y + 1; ++y)
                for (s32 x = c.x - 1; x <= c.x + 1; ++x)
                    if (x >= 0 && y >= 0 && x < width && y < height && !reached[size_t(y * width + x)] &&
                        finder.getCost(x, y) != 255)
                    {
                        reached[size_t(y * width + x)] = 1;
                        stack.push_back({x, y});
                    }
        }
        // Success is expected only for distinct ends, a passable goal and a goal the fill reached,
        // mirroring the refusals tested above.
        const bool expected =
            (x0 != x1 || y0 != y1) && finder.getCost(x1, y1) != 255 && reached[size_t(y1 * width + x1)];

        List<PathCell> path;
        ASSERT_EQ(finder.search(x0, y0, x1, y1, path), expected) << round;
        if (!expected)
        {
            EXPECT_TRUE(path.isEmpty());
            continue;
        }
        // Distinct ends give at least two cells, with the goal first and the start last.
        ASSERT_GE(path.getSize(), 2u);
        EXPECT_EQ(path.getFirst()->element.x, x1);
        EXPECT_EQ(path.getFirst()->element.y, y1);
        EXPECT_EQ(path.getLast()->element.x, x0);
        EXPECT_EQ(path.getLast()->element.y, y0);
        // The loop stops at the last node; each step must move to one of the eight neighbours, and
        // every cell after the goal must be passable.
        for (const List<PathCell>::Node* node = path.getFirst(); node->next; node = node->next)
        {
            const PathCell a = node->element, b = node->next->element;
            EXPECT_TRUE(std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1 && (a.x != b.x || a.y != b.y))
                << round;
            EXPECT_NE(finder.getCost(b.x, b.y), 255) << round;
        }
    }
}
