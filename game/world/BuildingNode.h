// One building or building place of the level: its current level description and the flags the
// level sets at set-up. The major office and the on-road locations derive from it.
#pragma once

#include "game/world/ObjectNode.h"

class BuildingDescription;

class GBuildingNode : public GObjectNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_BUILDING_NODE;

    GBuildingNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GBuildingNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    void copyFrom(const BaseNode* other) override;

    // Holds the description (and the previous one, when given) and takes its debris flag. Null keeps
    // the current description: a building always has one.
    virtual void setLevelDescription(BuildingDescription* description, BuildingDescription* previous,
                                     bool preview);
    BuildingDescription* getDescription() const { return description; }
    BuildingDescription* getPreviousDescription() const { return previousDescription; }

    // Whether a path from the major office reaches the building.
    virtual void refreshReachability();
    // The buildings this one serves register it as their server.
    virtual void claimServedBuildings();
    virtual void recomputeBonuses();

    bool isDebris() const { return debris; }
    bool canBreak() const { return canBreakFlag; }
    void setCanBreak(bool value) { canBreakFlag = value; }
    bool canBurn() const { return canBurnFlag; }
    void setCanBurn(bool value) { canBurnFlag = value; }
    bool getStageFlag() const { return stageFlag; }
    void setStageFlag(bool value) { stageFlag = value; }
    bool isReachable() const { return reachable; }

protected:
    BuildingDescription* description;                   // one reference, never null
    BuildingDescription* previousDescription = nullptr; // one reference
    bool debris = false;
    bool canBreakFlag = true;
    bool canBurnFlag = true;
    bool stageFlag = false;
    bool reachable = false;
};

// The player's office: sends the workers out. Only what the level's set-up asks of it so far.
class GMajorOfficeNode : public GBuildingNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_MAJOR_OFFICE_NODE;

    GMajorOfficeNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    virtual void spawnDefaultWorkers(s32 count);
    virtual void spawnStartWorkers();
};

// A place on the road that workers clear, or a resource dropped there.
class GOnRoadLocationNode : public GBuildingNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_ON_ROAD_LOCATION_NODE;

    GOnRoadLocationNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
};
