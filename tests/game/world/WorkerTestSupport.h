// Workers on the fixture level: the level placed with its configurations and its own scheduler, the
// office and a house given arrival points on the road (y 48), and workers made as the office makes
// them. The worker records the states it is put into.
#pragma once

#include "engine/content/SoundManager.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/SceneHost.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/WorkerNode.h"
#include "tests/game/world/LevelTestSupport.h"

#include <vector>

class RecordingWorker : public GWorkerNode
{
public:
    using GWorkerNode::GWorkerNode;
    void setStateRecursive(NameId name, StateFallback fallback, s32 depth) override
    {
        states.push_back(name);
        GWorkerNode::setStateRecursive(name, fallback, depth);
    }
    NameId lastState() const { return states.empty() ? NameId() : states.back(); }
    std::vector<NameId> states;
};

struct WorkerLevel
{
    PlacedLevel placed;
    RefPtr<CScheduler> scheduler{new CScheduler()};
    GMajorOfficeNode* office = nullptr;
    GBuildingNode* house = nullptr;

    WorkerLevel()
    {
        if (!placed.level)
            return;
        placed.bind();
        placed.level->setScheduler(scheduler.get());
        office = placed.level->getMajorOffice();
        house = nodeCast<GBuildingNode>(placed.level->findChild(NameId("Place2")));
        if (office)
            office->setArrivalPoint(Vector2(16, 48));
        if (house)
            house->setArrivalPoint(Vector2(240, 48));
    }
    ~WorkerLevel()
    {
        placed.level->setScheduler(nullptr);
        for (RecordingWorker* worker : workers)
        {
            worker->setScheduler(nullptr);
            worker->drop();
        }
    }
    bool ready() const { return placed.level && office && house; }

    // Made as the office makes a worker, then sent home (where it arrives at once).
    RecordingWorker* spawn(const char* templateName = "Worker1")
    {
        RecordingWorker* worker = new RecordingWorker(ContentRef(), nullptr, placed.level->getSceneManager());
        worker->setBounds(Vector3(40, 60, 0));
        RefPtr<WorkerDescription> description(new WorkerDescription());
        worker->setDescription(description.get());
        worker->setKind(placed.config->workerCharacter);
        worker->setTemplateName(NameId(templateName));
        worker->setLevelScene(placed.level.get());
        worker->returnHome(false);
        workers.push_back(worker);
        return worker;
    }
    // The level shown under a recording owner, still on the test's scheduler.
    void placeUnderOwner()
    {
        placed.show();
        placed.placeUnderOwner();
        placed.level->setScheduler(scheduler.get());
    }
    // Scheduler time in 10 ms steps; stopped cues leave the sound manager as they do in the game.
    void run(u32 ms)
    {
        for (u32 done = 0; done < ms; done += 10)
        {
            scheduler->update(10);
            getSceneHost()->getSoundManager()->update(10);
        }
    }
    std::vector<RecordingWorker*> workers; // one reference each
};

// Runs the scheduler until the worker is in that state or the time is up.
inline bool runUntil(WorkerLevel& w, GWorkerNode& worker, s32 state, u32 limitMs = 5000)
{
    for (u32 done = 0; done < limitMs && worker.getState() != state; done += 10)
        w.run(10);
    return worker.getState() == state;
}
