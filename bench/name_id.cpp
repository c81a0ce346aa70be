// The name registry against a hash map from text to id: interning 100k distinct names (against
// emplace), looking up names already present (against find), and the text of an id.
#include "bench/BenchSupport.h"
#include "engine/core/NameId.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

constexpr int kNames = 100000;
const bool allocatorSettled = settleAllocator();

// Names shaped like node and state names, in a shuffled order. Shape 0: up to 12 characters
// (held inline by String, as most engine names are); shape 1: 16 to 24 characters (heap text).
std::vector<std::string> makeNames(int shape)
{
    std::vector<std::string> out;
    for (int i = 0; i < kNames; ++i)
    {
        std::string number = std::to_string(i * 7919 % 1000003);
        out.push_back(shape == 0 ? (i % 3 ? "Spr" : "Btn") + number
                                 : "Node_" + number + (i % 3 ? "_SpriteFrame" : "_Button"));
    }
    std::shuffle(out.begin(), out.end(), std::mt19937(42));
    return out;
}

const std::vector<std::string>& nameTexts(int shape)
{
    static const std::vector<std::string> names[2] = {makeNames(0), makeNames(1)};
    return names[shape];
}

std::vector<String> makeStrings(int shape)
{
    std::vector<String> out;
    for (const std::string& text : nameTexts(shape))
        out.emplace_back(text.c_str());
    return out;
}

const std::vector<String>& nameStrings(int shape)
{
    static const std::vector<String> names[2] = {makeStrings(0), makeStrings(1)};
    return names[shape];
}

void BM_NameRegistryInternNew(benchmark::State& state)
{
    const std::vector<String>& names = nameStrings(int(state.range(0)));
    for (auto _ : state)
    {
        CNameRegistry registry;
        for (const String& name : names)
            benchmark::DoNotOptimize(registry.intern(name));
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_NameRegistryInternNew)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapInternNew(benchmark::State& state)
{
    const std::vector<std::string>& names = nameTexts(int(state.range(0)));
    for (auto _ : state)
    {
        std::unordered_map<std::string, int> ids;
        int lastId = 0;
        for (const std::string& name : names)
        {
            auto result = ids.emplace(name, lastId + 1);
            if (result.second)
                ++lastId;
            benchmark::DoNotOptimize(result.first->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_UnorderedMapInternNew)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A million lookups of names already present, in a random order.
constexpr int kLookups = 1000000;

const std::vector<u32>& lookupOrder()
{
    static const std::vector<u32> order = []
    {
        std::vector<u32> out(kLookups);
        std::mt19937 random(7);
        for (u32& index : out)
            index = u32(random() % kNames);
        return out;
    }();
    return order;
}

void BM_NameRegistryLookup(benchmark::State& state)
{
    const std::vector<String>& names = nameStrings(int(state.range(0)));
    CNameRegistry registry;
    for (const String& name : names)
        registry.intern(name);
    for (auto _ : state)
    {
        for (u32 index : lookupOrder())
            benchmark::DoNotOptimize(registry.intern(names[index]));
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_NameRegistryLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    const std::vector<std::string>& names = nameTexts(int(state.range(0)));
    std::unordered_map<std::string, int> ids;
    int lastId = 0;
    for (const std::string& name : names)
        ids.emplace(name, ++lastId);
    for (auto _ : state)
    {
        for (u32 index : lookupOrder())
            benchmark::DoNotOptimize(ids.find(names[index])->second);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_UnorderedMapLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The text of an identifier, through the process registry as every caller reaches it.
void BM_NameOfId(benchmark::State& state)
{
    std::vector<NameId> byIndex;
    for (const String& name : nameStrings(0))
        byIndex.push_back(NameId(name));
    std::vector<NameId> ids;
    for (u32 index : lookupOrder())
        ids.push_back(byIndex[index]);
    for (auto _ : state)
    {
        for (NameId id : ids)
            benchmark::DoNotOptimize(&id.getName());
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_NameOfId)->Unit(benchmark::kMillisecond);

// The floor for the text of an id: one load from an array of pointers indexed by it.
void BM_ArrayLoad(benchmark::State& state)
{
    std::vector<const String*> texts(kNames + 1);
    const std::vector<String>& names = nameStrings(0);
    for (u32 i = 0; i < names.size(); ++i)
        texts[i + 1] = &names[i];
    std::vector<u32> ids;
    for (u32 index : lookupOrder())
        ids.push_back(index + 1);
    for (auto _ : state)
    {
        for (u32 id : ids)
            benchmark::DoNotOptimize(texts[id]);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_ArrayLoad)->Unit(benchmark::kMillisecond);

} // namespace
