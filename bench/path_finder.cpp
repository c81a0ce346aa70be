// The grid A* against a textbook A* on std::priority_queue doing the same work: the same costs,
// neighbour order, step costs (cost + 1, x 1.4 diagonally), Manhattan heuristic and stop rule (the
// goal's discovery), arrays allocated once. 50 seeded corner-to-corner searches on a 256 x 256 grid
// with walls and gaps. The counters give both total path lengths (ties may make them differ).
#include "BenchSupport.h"
#include "game/world/PathFinderGrid.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <queue>
#include <random>
#include <vector>

namespace
{
// Set during static initialisation, before any benchmark runs.
const bool allocatorSettled = settleAllocator();

constexpr s32 kSize = 256;

struct Scenario
{
    // 0 to 3 is a passable cost; 255 marks a blocked cell.
    std::vector<u8> costs; // [y * kSize + x]
    std::vector<PathCell> starts;
    std::vector<PathCell> goals;
};

const Scenario& scenario()
{
    // Built once, on the first call a benchmark makes before its timing loop; the fixed seed gives
    // the same grid and the same pairs on every run.
    static const Scenario made = [] {
        Scenario s;
        std::mt19937 random(37);
        s.costs.resize(size_t(kSize * kSize));
        for (u8& cost : s.costs)
            cost = u8(random() % 4);
        // Walls every 16 cells across and down, each with gaps.
        for (s32 line = 8; line < kSize; line += 16)
        {
            // Each line value marks both a column wall (x = line) and a row wall (y = line): 16 of
            // each, at 8, 24 and so on up to 248.
            for (s32 i = 0; i < kSize; ++i)
            {
                s.costs[size_t(i * kSize + line)] = 255;
                s.costs[size_t(line * kSize + i)] = 255;
            }
            // One gap in every 16 cells of the wall.
            for (s32 segment = 0; segment < kSize; segment += 16)
            {
                // One random cell in each 16-cell segment of both walls is reopened with cost 0,
                // so every wall has 16 gaps.
                const s32 down = segment + s32(random() % 16);
                s.costs[size_t(down * kSize + line)] = 0;
                const s32 across = segment + s32(random() % 16);
                s.costs[size_t(line * kSize + across)] = 0;
            }
        }
        // Scattered rocks, off the walls' gaps.
        for (s32 i = 0; i < kSize * kSize / 10; ++i)
        {
            // 6553 tries (65536 / 10); cells on a wall line are skipped, so no gap is closed, and
            // a cell may be hit more than once.
            const size_t at = random() % s.costs.size();
            const s32 x = s32(at % kSize), y = s32(at / kSize);
            if (x % 16 != 8 && y % 16 != 8)
                s.costs[at] = 255;
        }
        auto passable = [&](s32 x, s32 y) { return s.costs[size_t(y * kSize + x)] != 255; };
        while (s.starts.size() < 50)
        {
            // Odd pairs run from the top-right corner to the bottom-left, even ones from the
            // top-left to the bottom-right, each end within 8 cells of its corner.
            const bool flip = s.starts.size() % 2 == 1;
            const s32 x0 = s32(random() % 8), y0 = s32(random() % 8);
            const s32 x1 = kSize - 1 - s32(random() % 8), y1 = kSize - 1 - s32(random() % 8);
            const PathCell start{flip ? x1 : x0, y0};
            const PathCell goal{flip ? x0 : x1, y1};
            // A pair with a blocked end is drawn again, so the loop ends only with 50 usable
            // pairs; flip follows the pairs kept, not the draws.
            if (passable(start.x, start.y) && passable(goal.x, goal.y))
            {
                s.starts.push_back(start);
                s.goals.push_back(goal);
            }
        }
        return s;
    }();
    return made;
}

// The textbook form: a priority queue of (f, cell) with stale entries skipped when popped.
class TextbookAStar
{
public:
    // Buffers are sized to the grid once; costs is held by reference, so the grid must outlive the
    // finder. The reserve keeps building a path from ever reallocating.
    explicit TextbookAStar(const std::vector<u8>& gridCosts)
        : costs(gridCosts), state(costs.size()), g(costs.size()), parent(costs.size())
    {
        path.reserve(costs.size());
    }

    bool search(PathCell start, PathCell goal)
    {
        // state is cleared each search but g and parent are not: g is only read for cells whose
        // state is not 0, and each of those got its g in this search.
        path.clear();
        std::fill(state.begin(), state.end(), u8(0));
        queue = Queue();
        const s32 startCell = start.y * kSize + start.x;
        const s32 goalCell = goal.y * kSize + goal.x;
        g[size_t(startCell)] = 0.0f;
        queue.push({0.0f, startCell});
        state[size_t(startCell)] = 1;
        while (!queue.empty())
        {
            const Entry top = queue.top();
            queue.pop();
            // A cell can sit in the queue several times with falling f; the first pop closes it
            // and the older entries are skipped here.
            if (state[size_t(top.cell)] == 2)
                continue;
            state[size_t(top.cell)] = 2;
            const s32 cx = top.cell % kSize, cy = top.cell / kSize;
            // The nine cells around the current one, row by row; the cell itself is already closed
            // and is skipped.
            for (s32 y = cy - 1; y <= cy + 1; ++y)
                for (s32 x = cx - 1; x <= cx + 1; ++x)
                {
                    if (x < 0 || y < 0 || x >= kSize || y >= kSize)
                        continue;
                    const s32 cell = y * kSize + x;
                    if (state[size_t(cell)] == 2 || costs[size_t(cell)] == 255)
                        continue;
                    // A cost-3 cell costs 4 straight and 5.6 diagonally.
                    f32 step = f32(costs[size_t(cell)]) + 1.0f;
                    if (x != cx && y != cy)
                        step *= 1.4f;
                    const f32 newG = g[size_t(top.cell)] + step;
                    // Unseen cells are opened; an open cell reached more cheaply gets a new g and
                    // a fresh queue entry, leaving the old one stale.
                    if (state[size_t(cell)] == 0 || newG < g[size_t(cell)])
                    {
                        state[size_t(cell)] = 1;
                        g[size_t(cell)] = newG;
                        parent[size_t(cell)] = top.cell;
                        // f is g plus the Manhattan distance in cells: 10 across and 4 down add
                        // 14.
                        queue.push({newG + f32(std::abs(x - goal.x) + std::abs(y - goal.y)), cell});
                    }
                }
            // The search stops once the goal is discovered, not when it is popped, so the path
            // need not be the cheapest.
            if (state[size_t(goalCell)] == 1)
            {
                // Following parents from the goal fills path goal first and start last.
                for (s32 cell = goalCell; cell != startCell; cell = parent[size_t(cell)])
                    path.push_back({cell % kSize, cell / kSize});
                path.push_back(start);
                return true;
            }
        }
        // The queue emptied without reaching the goal; path stays empty.
        return false;
    }

    std::vector<PathCell> path;

private:
    struct Entry
    {
        f32 f;
        s32 cell;
        // Reversed so that std::priority_queue, which pops its largest element, pops the smallest
        // f.
        bool operator<(const Entry& other) const { return f > other.f; }
    };
    using Queue = std::priority_queue<Entry, std::vector<Entry>>;

    const std::vector<u8>& costs;
    // Per cell: 0 unseen, 1 open, 2 closed.
    std::vector<u8> state;
    std::vector<f32> g;
    std::vector<s32> parent;
    Queue queue;
};

void BM_PathFinderGrid(benchmark::State& state)
{
    const Scenario& s = scenario();
    PathFinderGrid finder;
    finder.allocate(kSize, kSize);
    // The grid is copied into the finder cell by cell before timing.
    for (s32 y = 0; y < kSize; ++y)
        for (s32 x = 0; x < kSize; ++x)
            finder.setCost(x, y, s.costs[size_t(y * kSize + x)]);
    List<PathCell> path;
    size_t cells = 0;
    for (auto _ : state)
    {
        // Reset each repetition, so the counter holds the path total of one pass over the 50
        // pairs.
        cells = 0;
        for (size_t i = 0; i < s.starts.size(); ++i)
        {
            // The return value is not used: the counter adds the path size as each search leaves
            // it.
            finder.search(s.starts[i].x, s.starts[i].y, s.goals[i].x, s.goals[i].y, path);
            cells += path.getSize();
        }
        benchmark::DoNotOptimize(cells);
    }
    state.counters["pathCells"] = double(cells);
}
BENCHMARK(BM_PathFinderGrid)->Unit(benchmark::kMillisecond);

void BM_TextbookAStar(benchmark::State& state)
{
    const Scenario& s = scenario();
    // Constructed once outside the timing loop, so only the searches are measured.
    TextbookAStar astar(s.costs);
    size_t cells = 0;
    for (auto _ : state)
    {
        cells = 0;
        for (size_t i = 0; i < s.starts.size(); ++i)
        {
            astar.search(s.starts[i], s.goals[i]);
            cells += astar.path.size();
        }
        benchmark::DoNotOptimize(cells);
    }
    state.counters["pathCells"] = double(cells);
}
BENCHMARK(BM_TextbookAStar)->Unit(benchmark::kMillisecond);
} // namespace
