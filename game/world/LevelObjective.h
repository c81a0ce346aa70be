// What the level asks of its root objective. The objectives live above the world and implement it;
// the level holds one reference.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameId.h"
#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"

class ILevelObjective : public virtual CRefCounted
{
public:
    // Checks the current stage, moves on when it completes; true once the level is complete.
    virtual bool checkCompleted(bool force) = 0;
    virtual void activate() = 0;
    // Back to the start of the current stage.
    virtual void reset() = 0;
    virtual s32 countPlainGroupsInStage() const = 0;
    // The buildings group of every stage in order (the final pseudo-stage gives -1).
    virtual Array<NameId> stageBuildingGroups() const = 0;
    virtual Array<NameId> stageOnRoadGroups() const = 0;
    virtual Array<NameId> leadingOnRoadGroups() const = 0;
    virtual bool isOneChildLeft() const = 0;
};
