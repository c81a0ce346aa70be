// Producing one item of a building's produce list: the office sends the item's workers with its
// required resources, the task waits for them, counts the item's time down while the building
// shows its producing look, and delivers what the item makes through the returning workers (or
// straight into the level when the item needs none).
#pragma once

#include "engine/core/Map.h"
#include "engine/nodes/BaseProgressBarNode.h"
#include "game/world/GameTask.h"

class ProduceItemData;

class GGameTaskProduceItem : public GGameTask
{
public:
    // Steps of progress a Commercial building may make while it serves no guests.
    static constexpr s32 kGuestCheckMs = 500;

    GGameTaskProduceItem(GGameLevelScene* level, GBuildingNode* building, BuildingDescription* description,
                         const ProduceItemData* item);
    ~GGameTaskProduceItem() override;

    void finish() override;
    // The part of the item's time done; 1 for an item without time.
    f32 getProgress() const override;
    StringW getClassName() const override;
    StringW describe() const override;
    bool update(u32 dt) override;

    s32 getStage() const { return stage; }
    s32 getRemaining() const { return remaining; }
    s32 getRequiredWorkers() const { return requiredWorkers; }
    // What the task delivers: the item's produced map, with a Commercial building's yield.
    const Map<NameId, s32>& getProduced() const { return produced; }

private:
    bool isWaitingForGuests();
    void setCommercialYield();
    bool isCommercial() const;

    // The item's numbers are copied: the task neither holds nor changes the description's item.
    s32 itemTime = 0;
    Map<NameId, s32> produced;
    NodeWeakPtr<BaseProgressBarNode> progressBar;
    s32 stage = 0;
    s32 requiredWorkers = 0;
    s32 remaining = 0;
    s32 guestCheckpoint = 0;
};

// Makes the clean, destroy and produce-item tasks for the office's orders.
GGameTask* makeOfficeTask(OfficeTaskKind kind, GGameLevelScene* level, GBuildingNode* building,
                          BuildingDescription* description, const ProduceItemData* item);
// Installs makeOfficeTask as the office's task factory.
void installOfficeTasks();
