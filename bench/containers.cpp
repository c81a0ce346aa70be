// The engine's map and array against the standard containers.
#include "engine/core/Array.h"
#include "engine/core/Map.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <random>
#include <vector>

namespace
{

// Keep freed memory in the process: otherwise every large block is a fresh mapping whose page
// faults (costly in a virtual machine) swamp the containers' own work and swing between runs.
const bool allocatorSettled = []
{
    // The lambda runs during static initialisation, before main and so before any benchmark.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    return true;
}();

// 100000 keys from a fixed seed, the same on every run, built on the first call outside the timed
// loop. Random 32-bit values can repeat, so a key may be inserted twice.
const std::vector<u32>& randomKeys()
{
    static const std::vector<u32> keys = []
    {
        std::mt19937 random(2024);
        std::vector<u32> result(100000);
        for (u32& key : result)
            key = static_cast<u32>(random());
        return result;
    }();
    return keys;
}

void mapInsertAndFind(benchmark::State& state)
{
    const std::vector<u32>& keys = randomKeys();
    for (auto _ : state)
    {
        // A new map each iteration, so inserting, looking up and freeing the nodes are all timed.
        Map<u32, u32> map;
        for (u32 key : keys)
            map.insert(key, key);
        u64 sum = 0;
        // Every key was just inserted, so the result of findNode is used without a check; summing
        // the values keeps the lookups from being dropped.
        for (u32 key : keys)
            sum += map.findNode(key)->value;
        benchmark::DoNotOptimize(sum);
    }
    // One item per key, although each key is both inserted and found.
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(mapInsertAndFind)->Unit(benchmark::kMillisecond);

void stdMapInsertAndFind(benchmark::State& state)
{
    const std::vector<u32>& keys = randomKeys();
    for (auto _ : state)
    {
        // For a repeated key emplace keeps the first value.
        std::map<u32, u32> map;
        for (u32 key : keys)
            map.emplace(key, key);
        u64 sum = 0;
        for (u32 key : keys)
            sum += map.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(stdMapInsertAndFind)->Unit(benchmark::kMillisecond);

// On a 64-bit target 24 bytes: id and two floats, 4 bytes of padding, then the pointer, against 4
// bytes for u32.
struct Record
{
    u32 id;
    f32 x, y;
    void* owner;
};

// if constexpr picks the branch at compile time, so Record never reaches the static_cast.
template <typename T> T makeItem(u32 i)
{
    if constexpr (std::is_same_v<T, Record>)
        return Record{i, 1.0f, 2.0f, nullptr};
    else
        return static_cast<T>(i);
}

template <typename T> void arrayAppend(benchmark::State& state)
{
    const u32 count = static_cast<u32>(state.range(0));
    for (auto _ : state)
    {
        // Starts empty with no reserve, so every growth step and reallocation up to count is
        // timed.
        Array<T> array;
        for (u32 i = 0; i < count; ++i)
            array.append(makeItem<T>(i));
        benchmark::DoNotOptimize(array.getData());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <typename T> void vectorPushBack(benchmark::State& state)
{
    const u32 count = static_cast<u32>(state.range(0));
    for (auto _ : state)
    {
        std::vector<T> vector;
        for (u32 i = 0; i < count; ++i)
            vector.push_back(makeItem<T>(i));
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(arrayAppend<u32>)->Arg(16)->Arg(1000)->Arg(100000);
BENCHMARK(vectorPushBack<u32>)->Arg(16)->Arg(1000)->Arg(100000);
BENCHMARK(arrayAppend<Record>)->Arg(16)->Arg(1000)->Arg(100000);
BENCHMARK(vectorPushBack<Record>)->Arg(16)->Arg(1000)->Arg(100000);

} // namespace
