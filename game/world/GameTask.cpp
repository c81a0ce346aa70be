/*
 * Implements the base worker order. The constructors join the level's own scheduler and take a
 * reference on the description, and the destructor leaves the scheduler and drops that reference.
 * A static helper scales elapsed time by a level factor, and the office request records whether
 * workers were supplied. One process-wide office task factory pointer is set and read here.
 */
#include "game/world/GameTask.h"

#include "engine/core/Event.h"
#include "engine/core/Scheduler.h"
#include "game/shell/BuildingDescription.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

GGameTask::GGameTask()
{
    eventMask |= EVENT_CATEGORY_GAME;
    setInterval(kInterval);
}

GGameTask::GGameTask(GGameLevelScene* owner, GBuildingNode* target, BuildingDescription* aim)
    : level(owner), building(target)
{
    eventMask |= EVENT_CATEGORY_GAME;
    setInterval(kInterval);
    holdReference(description, aim);
    if (level)
    {
        // A level without an effects node draws task effects on its cargos node instead.
        effectsLayer = level->getEffectsNode() ? level->getEffectsNode() : level->getCargosNode();
        if (CScheduler* scheduler = level->getScheduler())
            setScheduler(scheduler);
    }
}

GGameTask::~GGameTask()
{
    setScheduler(nullptr);
    holdReference(description, nullptr);
}

StringW GGameTask::getClassName() const
{
    return StringW(u"GGameTask");
}

bool GGameTask::isRunningTask() const
{
    return building && building->getTask() == this;
}

s32 GGameTask::scaledStep(f32 factor, u32 dt)
{
    const f64 product = static_cast<f64>(factor) * static_cast<f64>(dt);
    // Example: factor 0.5 and dt 30 give 15. A NaN, zero or negative factor falls back to the raw
    // dt, capped at the s32 maximum.
    if (!std::isfinite(product) || product <= 0.0)
        return static_cast<s32>(std::min<u32>(dt, static_cast<u32>(std::numeric_limits<s32>::max())));
    if (product >= static_cast<f64>(std::numeric_limits<s32>::max()))
        return std::numeric_limits<s32>::max();
    const s32 step = static_cast<s32>(product);
    // A tiny positive product truncates to 0; factor 0.01 with dt 30 gives 0.3, so the raw 30 is
    // returned and a countdown never stalls.
    return step > 0 ? step : static_cast<s32>(dt);
}

bool GGameTask::requestWorkers(const Map<NameId, s32>& cost)
{
    GMajorOfficeNode* office = level && building ? level->getMajorOffice() : nullptr;
    // Without a level, building or office the flag is false. Otherwise the office answers for the
    // building and may fill the requirement map.
    supplied = office && office->requestWorkers(building, cost, requirement);
    return supplied;
}

namespace
{
OfficeTaskFactory officeTaskFactory = nullptr;
}

void setOfficeTaskFactory(OfficeTaskFactory factory)
{
    officeTaskFactory = factory;
}

OfficeTaskFactory getOfficeTaskFactory()
{
    return officeTaskFactory;
}
