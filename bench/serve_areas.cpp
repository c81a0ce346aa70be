// The building side of one recalculation (bonuses, income and guests of every active building) on
// a level of 60 buildings, 12 of them serving with 8-point polygons: through the served-lists
// cache, against the same pass walking every server's polygon for every query. The set-up checks
// that both give the same results.
#include "BenchSupport.h"
#include "tests/game/world/RandomTown.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace
{
const bool allocatorSettled = settleAllocator();

RandomTown& town()
{
    static RandomTown level(7, 60, 12);
    static const bool checked = []
    {
        if (recalculationPass(level.level.get(), false) != recalculationPass(level.level.get(), true))
        {
            std::fprintf(stderr, "cached and walked passes differ\n");
            std::abort();
        }
        return true;
    }();
    (void)checked;
    return level;
}

void BM_CachedPass(benchmark::State& state)
{
    GGameLevelScene* level = town().level.get();
    for (auto _ : state)
        benchmark::DoNotOptimize(recalculationPass(level, true));
}

void BM_WalkedPass(benchmark::State& state)
{
    GGameLevelScene* level = town().level.get();
    for (auto _ : state)
        benchmark::DoNotOptimize(recalculationPass(level, false));
}
} // namespace

BENCHMARK(BM_CachedPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkedPass)->Unit(benchmark::kMicrosecond);
