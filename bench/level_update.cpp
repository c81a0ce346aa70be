// One 20 ms application update of a level in mid-run, in-process on null drivers: the kit's level 1
// with two cottages built, one being upgraded and workers walking, income tasks running (the level's
// hook, its tasks, workers, buildings and objectives on both schedulers); and the same on a level
// generated from it with eight times the places and workers. The reference burns 1 ms of process
// CPU: the budget of the update, 5% of the step.
#include "tests/game/objectives/KitLevelOne.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

namespace
{
constexpr int kRowPitch = 200;
// Game time of one repetition: the upgrades and the walks are still under way at its end.
constexpr int kMeasuredUpdates = 100;

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The node element that holds the marker, from its opening tag to its closing one.
std::string nodeAround(const std::string& text, const std::string& marker)
{
    const size_t inside = text.find(marker);
    const size_t begin = text.rfind("<SceneNode ", inside);
    size_t end = text.find("</SceneNode>", inside);
    if (inside == std::string::npos || begin == std::string::npos || end == std::string::npos)
        return std::string();
    end += std::string("</SceneNode>").size();
    return text.substr(begin, end - begin);
}

// Level 1 with `rows` rows of its three places, each row on its own road, the roads joined at the
// left edge; the walk grid grown to hold them.
std::string generatedLevel(int rows)
{
    std::string level = kitFileText("levels/level1/Level.qscn");
    const std::string road = nodeAround(level, "Value=\"MainRoad\"");
    std::string roads = road;
    for (int row = 1; row < rows; ++row)
    {
        std::string copy = road;
        replaceAll(copy, "MainRoad", "Road" + std::to_string(row));
        replaceAll(copy, ";440,", ";" + std::to_string(440 + row * kRowPitch) + ",");
        replaceAll(copy, ";440\"", ";" + std::to_string(440 + row * kRowPitch) + "\"");
        roads += "\n" + copy;
    }
    std::string joint = road;
    replaceAll(joint, "MainRoad", "Joint");
    replaceAll(joint, "-16;440,1040;440", "8;440,8;" + std::to_string(440 + (rows - 1) * kRowPitch));
    roads += "\n" + joint;
    level.replace(level.find(road), road.size(), roads);

    std::string places;
    for (int row = 1; row < rows; ++row)
        for (int i = 1; i <= 3; ++i)
        {
            std::string copy = nodeAround(level, "Value=\"Place" + std::to_string(i) + "\"");
            replaceAll(copy, "Place" + std::to_string(i), "Place" + std::to_string(row * 3 + i));
            replaceAll(copy, ";296;", ";" + std::to_string(296 + row * kRowPitch) + ";");
            places += "\n" + copy;
        }
    const std::string last = nodeAround(level, "Value=\"Place3\"");
    level.insert(level.find(last) + last.size(), places);
    replaceAll(level, "Value=\"1024;768;0\"", "Value=\"1024;" + std::to_string(768 + (rows - 1) * kRowPitch) + ";0\"");
    return level;
}

std::string configWithWorkers(int rows)
{
    std::string document = kitFileText("levels/level1/LevelConfiguration.xml");
    replaceAll(document, "Name=\"Worker1\" Value=\"3\"", "Name=\"Worker1\" Value=\"" + std::to_string(3 * rows) + "\"");
    return document;
}

// The level, rows times the kit's places and workers, played to mid-run.
struct RunningLevel : KitLevelOne
{
    explicit RunningLevel(int rows)
        : KitLevelOne(rows == 1 ? kitFileText("levels/level1/Level.qscn") : generatedLevel(rows), configWithWorkers(rows))
    {
        midRun = ready() && int(places.size()) == 3 * rows && playToMidRun(rows);
    }

    // Two of every three places built, then one of them upgraded: its workers on their way.
    bool playToMidRun(int rows)
    {
        const s32 workers = 3 * rows;
        BuildingDescription* cottage = find("Cottage1");
        BuildingDescription* stone = find("Cottage2");
        if (!cottage || !stone)
            return false;
        runUntil([&] { return atHome() == workers; }, 10000);
        level->addResource(NameId("Gold"), 100000);
        level->addResource(NameId("Materials"), 100000);
        // Each row's first place, then its second: the office has workers for one build a row.
        for (int column = 0; column < 2; ++column)
        {
            for (int row = 0; row < rows; ++row)
                if (!office->orderBuild(places[size_t(row * 3 + column)], cottage))
                    return false;
            const auto built = [&] {
                for (int row = 0; row < rows; ++row)
                    if (!idleAs(places[size_t(row * 3 + column)], "Cottage1"))
                        return false;
                return atHome() == workers;
            };
            runUntil(built, 120000);
            if (!built())
                return false;
        }
        for (int row = 0; row < rows; ++row)
            if (!office->orderUpgrade(places[size_t(row * 3)], stone))
                return false;
        // The workers have left the office.
        runGameFor(stage, 400);
        return atHome() < workers;
    }

    bool midRun = false;
};

void measureLevel(benchmark::State& state, int rows)
{
    if (CRandom* random = CServiceRegistry::getInstance()->getRandom())
        *random = CRandom();
    RunningLevel run(rows);
    if (!run.midRun)
    {
        state.SkipWithError("the level did not reach its mid-run");
        return;
    }
    for (auto _ : state)
        runGameFor(run.stage, 20);
    state.counters["workers"] = f64(run.atHome());
    state.counters["places"] = f64(run.places.size());
}

void BM_Level1Update(benchmark::State& state)
{
    measureLevel(state, 1);
}
BENCHMARK(BM_Level1Update)->Iterations(kMeasuredUpdates);

void BM_Level8xUpdate(benchmark::State& state)
{
    measureLevel(state, 8);
}
BENCHMARK(BM_Level8xUpdate)->Iterations(kMeasuredUpdates);

f64 processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return f64(now.tv_sec) + f64(now.tv_nsec) * 1e-9;
}

// The budget: 1 ms of the process's CPU.
void BM_BurnOneMillisecond(benchmark::State& state)
{
    for (auto _ : state)
    {
        const f64 start = processCpuSeconds();
        u64 spins = 0;
        while (processCpuSeconds() - start < 0.001)
            ++spins;
        benchmark::DoNotOptimize(spins);
    }
}
BENCHMARK(BM_BurnOneMillisecond)->Iterations(kMeasuredUpdates);
} // namespace
