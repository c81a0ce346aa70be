// GBuildingNode, GMajorOfficeNode and GOnRoadLocationNode as far as the level's set-up needs them.
#include "game/world/BuildingNode.h"

#include "game/shell/BuildingDescription.h"

GBuildingNode::GBuildingNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GObjectNode(ref, parentNode, manager), description(new BuildingDescription())
{
    setInterval(50);
}

GBuildingNode::~GBuildingNode()
{
    holdReference(previousDescription, nullptr);
    description->drop();
}

BaseNode* GBuildingNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GBuildingNode>(this, parentNode, manager);
}

const StringW& GBuildingNode::getTypeName() const
{
    static const StringW name(u"GBuildingNode");
    return name;
}

const StringW& GBuildingNode::getClassName() const
{
    return getTypeName();
}

s32 GBuildingNode::getTypeId() const
{
    return TypeId;
}

bool GBuildingNode::isKindOf(s32 id) const
{
    return id == TypeId || GObjectNode::isKindOf(id);
}

void GBuildingNode::copyFrom(const BaseNode* other)
{
    GObjectNode::copyFrom(other);
    if (const GBuildingNode* building = nodeCast<GBuildingNode>(other))
    {
        holdReference(description, building->description);
        holdReference(previousDescription, building->previousDescription);
        debris = building->debris;
        canBreakFlag = building->canBreakFlag;
        canBurnFlag = building->canBurnFlag;
        stageFlag = building->stageFlag;
    }
}

void GBuildingNode::setLevelDescription(BuildingDescription* newDescription, BuildingDescription* previous,
                                        bool)
{
    if (!newDescription)
        return;
    holdReference(previousDescription, previous);
    holdReference(description, newDescription);
    debris = description->isDebris;
}

void GBuildingNode::refreshReachability() {}

void GBuildingNode::claimServedBuildings() {}

void GBuildingNode::recomputeBonuses() {}

GMajorOfficeNode::GMajorOfficeNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GBuildingNode(ref, parentNode, manager)
{
}

BaseNode* GMajorOfficeNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GMajorOfficeNode>(this, parentNode, manager);
}

const StringW& GMajorOfficeNode::getTypeName() const
{
    static const StringW name(u"GMajorOfficeNode");
    return name;
}

const StringW& GMajorOfficeNode::getClassName() const
{
    return getTypeName();
}

s32 GMajorOfficeNode::getTypeId() const
{
    return TypeId;
}

bool GMajorOfficeNode::isKindOf(s32 id) const
{
    return id == TypeId || GBuildingNode::isKindOf(id);
}

void GMajorOfficeNode::spawnDefaultWorkers(s32) {}

void GMajorOfficeNode::spawnStartWorkers() {}

GOnRoadLocationNode::GOnRoadLocationNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GBuildingNode(ref, parentNode, manager)
{
}

BaseNode* GOnRoadLocationNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GOnRoadLocationNode>(this, parentNode, manager);
}

const StringW& GOnRoadLocationNode::getTypeName() const
{
    static const StringW name(u"GOnRoadLocationNode");
    return name;
}

const StringW& GOnRoadLocationNode::getClassName() const
{
    return getTypeName();
}

s32 GOnRoadLocationNode::getTypeId() const
{
    return TypeId;
}

bool GOnRoadLocationNode::isKindOf(s32 id) const
{
    return id == TypeId || GBuildingNode::isKindOf(id);
}
