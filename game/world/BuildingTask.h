// Builds a building on an empty place, upgrades it to its next level or applies a unique upgrade:
// waits for its workers, plays the construction stages on a clone of the "Construction" template,
// counts the build time, switches the building to its new description and announces it.
#pragma once

#include "engine/core/Map.h"
#include "engine/nodes/BaseProgressBarNode.h"
#include "game/world/GameTask.h"

class UniqUpgradeDescription;

class GGameTaskBuilding : public GGameTask
{
public:
    static const EventMap& getEventMap();
    // The template a build plays on: present and with children whose states end.
    static bool hasUsableConstruction(const GBuildingNode* building);

    GGameTaskBuilding(GGameLevelScene* level, GBuildingNode* building, BuildingDescription* description,
                      UniqUpgradeDescription* upgrade);
    ~GGameTaskBuilding() override;

    bool onEvent(CEvent* event) override;
    void finish() override;
    f32 getProgress() const override;
    StringW getClassName() const override;
    StringW describe() const override;
    BuildingDescription* getDescription() const override { return description; }
    bool update(u32 dt) override;
    bool onStateFinished(CEvent* event);

    s32 getStage() const { return stage; }
    s32 getRequiredWorkers() const { return required; }
    BaseNode* getConstructionNode() const { return construction; }

private:
    void detachConstruction();
    void end();
    void setConstructionState(NameId state);

    BaseNode* construction = nullptr; // one reference while attached
    NodeWeakPtr<BaseProgressBarNode> bar;
    UniqUpgradeDescription* upgrade = nullptr; // one reference
    BaseNode* hookedLayer = nullptr;           // one reference
    s32 waiting = 0;
    s32 stage = 0;
    s32 required = 0;
    f32 elapsed = 0.0f;
    f32 total = 0.0f;
};
