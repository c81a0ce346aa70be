// GSplineMovableNode: the move's clock, its start and end, and the children's place on the spline.
#include "game/nodes/SplineMovableNode.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/property/PropertySet.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// Scene-file times near the int limits must not overflow the clock.
s32 clampedSum(s32 value, s64 step)
{
    // The sum is formed in 64 bits before clamping: INT_MAX - 5 plus 10 gives INT_MAX. The delay
    // countdown passes a negative step.
    return s32(std::clamp<s64>(s64(value) + step, INT_MIN, INT_MAX));
}
} // namespace

GSplineMovableNode::GSplineMovableNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GSplineNode(ref, parentNode, manager)
{
    // This sets the timer interval; the move advances by the elapsed value each onTimer receives,
    // not by this number.
    setInterval(30);
}

GSplineMovableNode::~GSplineMovableNode()
{
    // Leaves the scheduler, as endMove does, before the node goes away.
    setScheduler(nullptr);
}

const PropertyTable& GSplineMovableNode::getPropertyTable() const
{
    // "Start" reads through isMoving and writes through setStart, so setting it starts or stops
    // the move rather than storing a flag.
    static const PropertyTable table = buildPropertyTable(
        GSplineNode::getPropertyTable(),
        {
            makeFieldRow<&GSplineMovableNode::alignByTangent>("AlignByTangent"),
            makeFieldRow<&GSplineMovableNode::looped>("Looped"),
            makeFieldRow<&GSplineMovableNode::paused>("Paused"),
            makeFieldRow<&GSplineMovableNode::timeShiftMs>("TimeShift"),
            makeFieldRow<&GSplineMovableNode::startDelayMs>("StartDelay"),
            makeFieldRow<&GSplineMovableNode::movingTimeMs>("MovingTime"),
            makeAccessorRow<&GSplineMovableNode::isMoving, &GSplineMovableNode::setStart>("Start"),
        });
    return table;
}

BaseNode* GSplineMovableNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GSplineMovableNode>(this, parentNode, manager);
}

const StringW& GSplineMovableNode::getTypeName() const
{
    static const StringW name(u"GSplineMovableNode");
    return name;
}

const StringW& GSplineMovableNode::getClassName() const
{
    return getTypeName();
}

s32 GSplineMovableNode::getTypeId() const
{
    return TypeId;
}

bool GSplineMovableNode::isKindOf(s32 id) const
{
    return id == TypeId || GSplineNode::isKindOf(id);
}

void GSplineMovableNode::copyFrom(const BaseNode* other)
{
    GSplineNode::copyFrom(other);
    // Only the settings are copied; the running state (moving, elapsedMs, delayLeftMs) is not.
    if (const GSplineMovableNode* mover = nodeCast<GSplineMovableNode>(other))
    {
        alignByTangent = mover->alignByTangent;
        looped = mover->looped;
        paused = mover->paused;
        timeShiftMs = mover->timeShiftMs;
        startDelayMs = mover->startDelayMs;
        movingTimeMs = mover->movingTimeMs;
    }
}

void GSplineMovableNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    GSplineNode::saveProperties(properties);
    // Only values that differ from their defaults are written: MovingTime 3000 is left out, and
    // StartDelay only when above 0. Paused and Start are not written.
    if (alignByTangent)
        properties->setBool("AlignByTangent", true);
    if (looped)
        properties->setBool("Looped", true);
    if (timeShiftMs != 0)
        properties->setInt("TimeShift", timeShiftMs);
    if (startDelayMs > 0)
        properties->setInt("StartDelay", startDelayMs);
    if (movingTimeMs != 3000)
        properties->setInt("MovingTime", movingTimeMs);
}

void GSplineMovableNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    GSplineNode::loadProperties(properties);
    // A missing key keeps the current value; loading never starts a move.
    if (PropertyRef value = properties->get("AlignByTangent"))
        alignByTangent = getBoolValue(value.get());
    if (PropertyRef value = properties->get("Looped"))
        looped = getBoolValue(value.get());
    if (PropertyRef value = properties->get("TimeShift"))
        timeShiftMs = getIntValue(value.get());
    if (PropertyRef value = properties->get("StartDelay"))
        startDelayMs = getIntValue(value.get());
    if (PropertyRef value = properties->get("MovingTime"))
        movingTimeMs = getIntValue(value.get());
}

void GSplineMovableNode::setStart(bool start)
{
    // True starts with the start delay; false stops and resets the clock.
    if (start)
        beginMove(true);
    else
        endMove();
}

void GSplineMovableNode::beginMove(bool withDelay)
{
    // Stays false until a scheduler is found. Without a scene or scheduler the clock is set but
    // nothing runs.
    moving = false;
    // A shift of 0 or more starts the clock that far into the pass; a negative shift picks a
    // random start.
    if (timeShiftMs >= 0)
    {
        elapsedMs = timeShiftMs;
    }
    else
    {
        CRandom* random = CServiceRegistry::getInstance()->getRandom();
        // nextMT times 2^-32 gives a fraction in [0, 1): with MovingTime 3000, 0.25 starts at 750.
        // Without a random service the start is 0.
        const f32 fraction = random ? f32(f64(random->nextMT()) * 0x1p-32) : 0.0f;
        // In double: the product stays within the moving time, whatever its size.
        elapsedMs = s32(f64(movingTimeMs) * f64(fraction));
    }
    // Looped restarts call this with false, so the delay applies only to the first start.
    delayLeftMs = withDelay ? startDelayMs : 0;
    if (!scene)
        return;
    CScheduler* scheduler = scene->getSceneScheduler();
    if (!scheduler)
        return;
    setScheduler(scheduler);
    moving = true;
    static const NameId moveBegin("MoveBegin");
    // Sets the "MoveBegin" state on this node and its children.
    setStateRecursive(moveBegin, nullptr, 1);
}

void GSplineMovableNode::endMove()
{
    // The children stay where they were last placed; only the clock, the delay and the scheduler
    // are reset.
    moving = false;
    elapsedMs = 0;
    delayLeftMs = 0;
    setScheduler(nullptr);
    static const NameId moveEnd("MoveEnd");
    setStateRecursive(moveEnd, nullptr, 1);
}

// Degrees in [0, 360) from the positive x axis, using 57.29578 degrees per radian: (1, 1) gives
// 45, (-1, 1) 135, (-1, -1) 225, (1, -1) 315. A zero vector gives 90.
f32 GSplineMovableNode::directionAngle(const Vector2& direction)
{
    const f32 x = direction.x;
    const f32 y = direction.y;
    if (x == 0.0f)
        return y < 0.0f ? 270.0f : 90.0f;
    if (y == 0.0f)
        return x < 0.0f ? 180.0f : 0.0f;
    const f32 k = std::atan(std::fabs(y) / std::fabs(x)) * 57.29578f;
    if (x > 0.0f)
        return y > 0.0f ? k : 360.0f - k;
    return y > 0.0f ? 180.0f - k : 180.0f + k;
}

bool GSplineMovableNode::onTimer(u32 elapsed)
{
    if (!scene)
    {
        // Detached: the scheduler lets go of the node, so the move is over.
        moving = false;
        elapsedMs = 0;
        delayLeftMs = 0;
        return false;
    }
    // While paused the timer keeps running, but both the clock and the delay stand still.
    if (paused)
        return true;
    const s64 step = s64(elapsed);
    // The delay is counted down first, and the rest of the tick is not carried into the move: a
    // delay of 10 with elapsed 30 leaves -20, and the move starts on the next tick.
    if (delayLeftMs > 0)
    {
        delayLeftMs = clampedSum(delayLeftMs, -step);
        return true;
    }
    // Caps the clock, which a large time shift or the previous step can push past the end, so t
    // never exceeds 1.
    if (elapsedMs > movingTimeMs)
        elapsedMs = movingTimeMs;
    // A pass without length shows its end at once rather than dividing by zero.
    const f32 t = movingTimeMs > 0 ? f32(elapsedMs) / f32(movingTimeMs) : 1.0f;
    Spline2D& path = getSpline();
    const Vector2 point = path.getPointAt(t);
    // Every child is put on the same point, with its z set to 0.
    for (BaseNode* child : children)
        child->setPosition(Vector3(point.x, point.y, 0.0f));
    if (alignByTangent)
    {
        // A tangent along +x gives 0 + 90 = 90. Only the z rotation changes.
        const f32 angle = directionAngle(path.getTangentAt(t)) + 90.0f;
        for (BaseNode* child : children)
        {
            const Vector3 rotation = child->getRotation();
            child->setRotation(Vector3(rotation.x, rotation.y, angle));
        }
    }
    // The end position is drawn before the move stops or restarts. A looped restart picks a fresh
    // shift or random start, and that new clock still gets this tick's step below.
    if (elapsedMs >= movingTimeMs)
    {
        if (looped)
            beginMove(false);
        else
            endMove();
    }
    // The clock advances after drawing, so the first tick shows the starting point and the last
    // tick shows the exact end.
    elapsedMs = clampedSum(elapsedMs, step);
    return true;
}
