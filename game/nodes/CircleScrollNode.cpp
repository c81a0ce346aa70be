// GCircleScrollNode: ring layout, stepped turning with wrap-around, and the accelerated motion.
#include "game/nodes/CircleScrollNode.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Scheduler.h"
#include "engine/property/PropertySet.h"
#include "engine/property/PropertyValues.h"

#include <algorithm>
#include <cmath>

namespace
{
// Only the z angle changes; the x and y rotation are kept, so items turn in the ring's plane about
// their own pivots.
void turnItem(BaseNode* item, f32 angle)
{
    Vector3 rotation = item->getRotation();
    rotation.z = angle;
    item->setRotation(rotation);
}
} // namespace

GCircleScrollHook::GCircleScrollHook(GCircleScrollNode* node) : owner(node)
{
    setInterval(30);
}

bool GCircleScrollHook::onTimer(u32 elapsedMs)
{
    // After detach, owner is null and the hook returns false without touching the node; update
    // itself returns true on each of its paths.
    return owner && owner->update(elapsedMs);
}

GCircleScrollNode::GCircleScrollNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ControlNode(ref, parentNode, manager), hook(new GCircleScrollHook(this))
{
}

GCircleScrollNode::~GCircleScrollNode()
{
    // The hook is detached before the node's reference is dropped, so a scheduler that still holds
    // it gets a no-op instead of a call into this destroyed node.
    hook->setScheduler(nullptr);
    hook->detach();
    hook->drop();
}

const PropertyTable& GCircleScrollNode::getPropertyTable() const
{
    // Built once on first use: the base table plus two accessor rows. Edits made through the table
    // therefore go through the setters and re-run the wrap test.
    static const PropertyTable table = buildPropertyTable(
        ControlNode::getPropertyTable(),
        {
            makeAccessorRow<&GCircleScrollNode::getBaseAngle, &GCircleScrollNode::setBaseAngle>("BaseAngle"),
            makeAccessorRow<&GCircleScrollNode::getAngleThreshold, &GCircleScrollNode::setAngleThreshold>(
                "AngleThreshold"),
        });
    return table;
}

BaseNode* GCircleScrollNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GCircleScrollNode>(this, parentNode, manager);
}

const StringW& GCircleScrollNode::getTypeName() const
{
    static const StringW name(u"GCircleScrollNode");
    return name;
}

const StringW& GCircleScrollNode::getClassName() const
{
    return getTypeName();
}

s32 GCircleScrollNode::getTypeId() const
{
    return TypeId;
}

bool GCircleScrollNode::isKindOf(s32 id) const
{
    return id == TypeId || id == ControlNode::TypeId || id == 0;
}

void GCircleScrollNode::postLoad()
{
    layoutItems();
}

void GCircleScrollNode::copyFrom(const BaseNode* other)
{
    ControlNode::copyFrom(other);
    if (const GCircleScrollNode* ring = nodeCast<GCircleScrollNode>(other); ring && ring != this)
    {
        BaseAngle = ring->BaseAngle;
        AngleThreshold = ring->AngleThreshold;
    }
    // rotateBy(0) turns nothing but runs one wrap test, so the copied angles take effect on the
    // current items. The items and totalRotation themselves are not copied.
    rotateBy(0.0f);
}

void GCircleScrollNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    ControlNode::saveProperties(properties);
    properties->setFloat("BaseAngle", BaseAngle);
    properties->setFloat("AngleThreshold", AngleThreshold);
}

void GCircleScrollNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    ControlNode::loadProperties(properties);
    if (PropertyRef value = properties->get("BaseAngle"))
        BaseAngle = getFloatValue(value.get());
    if (PropertyRef value = properties->get("AngleThreshold"))
        AngleThreshold = getFloatValue(value.get());
    rotateBy(0.0f);
}

void GCircleScrollNode::setBaseAngle(f32 value)
{
    BaseAngle = value;
    rotateBy(0.0f);
}

void GCircleScrollNode::setAngleThreshold(f32 value)
{
    AngleThreshold = value;
    rotateBy(0.0f);
}

void GCircleScrollNode::layoutItems()
{
    // Child i gets angle i*BaseAngle and depth i*0.1; with 24 degrees that is 0, 24, 48 at z 0,
    // 0.1, 0.2. Items are appended here, never cleared.
    f32 angle = 0.0f;
    f32 depth = 0.0f;
    for (BaseNode* child : children)
    {
        child->setVisible(true);
        turnItem(child, angle);
        Vector3 position = child->getPosition();
        position.z = depth;
        child->setPosition(position);
        items.emplace_back(child);
        angle += BaseAngle;
        depth += 0.1f;
    }
    if (!items.empty() && items.front())
        radius = items.front()->getPivotPoint().getLength();
    rotateBy(0.0f);
}

bool GCircleScrollNode::isRotating() const
{
    return rotationState == RotatingForward || rotationState == RotatingBackward;
}

void GCircleScrollNode::registerHook()
{
    // The hook is added at most once. With no scene or no scheduler nothing is added, and the
    // motion does not advance until a later call finds one.
    if (hook->getScheduler())
        return;
    if (CScheduler* scheduler = scene ? scene->getSceneScheduler() : nullptr)
        scheduler->add(hook);
}

void GCircleScrollNode::rotateForward()
{
    registerHook();
    rotationState = RotatingForward;
    // Starting from 1 degree per second at acceleration 10, the speed reaches maxSpeed 10 after
    // 0.9 s, where update caps it.
    velocity = 1.0f;
    angularAcceleration = acceleration;
}

void GCircleScrollNode::rotateBackward()
{
    registerHook();
    rotationState = RotatingBackward;
    velocity = -1.0f;
    angularAcceleration = -acceleration;
}

void GCircleScrollNode::stopRotation()
{
    registerHook();
    if (!isRotating())
        return;
    // The brake opposes the velocity: from 10 degrees per second at deceleration 15, the ring
    // stops after about 0.67 s. A braking or idle ring is left as it is.
    angularAcceleration = -deceleration * signOf(velocity);
    rotationState = rotationState == RotatingForward ? BrakingForward : BrakingBackward;
}

void GCircleScrollNode::rotateBy(f32 angle)
{
    if (items.size() < 2 || !std::isfinite(angle))
        return;
    const f32 half = BaseAngle * 0.5f;
    // A ring without a positive item angle cannot be stepped through: only its wrap test runs.
    if (!(half > 0.0f) || !std::isfinite(half))
    {
        rotateStep(0.0f);
        return;
    }
    // Whole ring periods are dropped: with 5 items at 24 degrees the period is 120, so an angle of
    // 130 turns as 10.
    const f32 period = BaseAngle * f32(items.size());
    const f32 sign = angle < 0.0f ? -1.0f : 1.0f;
    f32 a = std::fabs(std::fmod(angle, period));
    // Steps are at most half an item, so the wrap, which moves one item per step, keeps up. For a
    // = 30 and half 12 the steps are 12, 12 and 6; a = 0 still runs one zero step. The loop also
    // ends if subtracting half no longer changes a.
    while (a >= 0.0f)
    {
        rotateStep(sign * (a > half ? half : a));
        const f32 rest = a - half;
        if (rest == a)
            break;
        a = rest;
    }
}

void GCircleScrollNode::rotateStep(f32 delta)
{
    if (items.size() < 2)
        return;
    const f32 limit = std::fabs(BaseAngle);
    if (delta > limit)
        delta = limit;
    if (delta < -limit)
        delta = -limit;
    // A step that would pass a limit ends on it, exactly: the motion stops on reaching it. A ring
    // outside its limits may turn back in.
    f32 reached = totalRotation + delta;
    // With highest 50: from 45, a step of 10 becomes 5 and ends on 50. From 60, a forward step
    // becomes 0, while a backward step is not held back.
    if (limited && delta > 0.0f && reached > highestRotation)
    {
        delta = std::max(highestRotation - totalRotation, 0.0f);
        reached = std::max(highestRotation, totalRotation);
    }
    else if (limited && delta < 0.0f && reached < lowestRotation)
    {
        delta = std::min(lowestRotation - totalRotation, 0.0f);
        reached = std::min(lowestRotation, totalRotation);
    }
    totalRotation = reached;
    // Every item turns by the same clamped delta; items whose node has gone are skipped.
    for (const NodeWeakPtr<BaseNode>& item : items)
    {
        if (BaseNode* node = item.get())
            turnItem(node, node->getRotation().z + delta);
    }
    BaseNode* first = items.front().get();
    BaseNode* last = items.back().get();
    if (!first || !last)
        return;
    // With 24 degrees and threshold 5, a first item at -4 leaves a gap before it, so the last item
    // moves to -28 and becomes first. The mirror case moves the first item past the last. At most
    // one item moves per step.
    if (first->getRotation().z > -AngleThreshold)
    {
        turnItem(last, first->getRotation().z - BaseAngle);
        NodeWeakPtr<BaseNode> moved = items.back();
        items.pop_back();
        items.insert(items.begin(), moved);
    }
    else if (last->getRotation().z < AngleThreshold)
    {
        turnItem(first, last->getRotation().z + BaseAngle);
        NodeWeakPtr<BaseNode> moved = items.front();
        items.erase(items.begin());
        items.push_back(moved);
    }
}

void GCircleScrollNode::setRotationLimits(f32 lowest, f32 highest)
{
    if (!std::isfinite(lowest) || !std::isfinite(highest) || lowest > highest)
        return;
    limited = true;
    lowestRotation = lowest;
    highestRotation = highest;
    // Example: limits [0, 50] with a total of 70 turn the ring by -20.
    if (totalRotation < lowest || totalRotation > highest)
        rotateBy(std::clamp(totalRotation, lowest, highest) - totalRotation);
}

bool GCircleScrollNode::update(u32 elapsedMs)
{
    const f32 dt = f32(elapsedMs) * 0.001f;
    if (rotationState == Idle)
        return true;
    const f32 old = velocity;
    velocity += angularAcceleration * dt;
    // The frame turns by the old velocity: at 1 degree per second with acceleration 10, a 30 ms
    // frame turns 0.03 degrees and leaves the velocity at 1.3.
    rotateBy(old * dt);
    if (limited && ((old > 0.0f && totalRotation >= highestRotation) || (old < 0.0f && totalRotation <= lowestRotation)))
    {
        velocity = 0.0f;
        angularAcceleration = 0.0f;
        rotationState = Idle;
        return true;
    }
    if (isRotating())
    {
        if (std::fabs(velocity) >= maxSpeed)
        {
            velocity = signOf(velocity) * maxSpeed;
            angularAcceleration = 0.0f;
        }
        return true;
    }
    // Braking ends when the velocity reaches zero or changes sign: 0.2 minus 15 * 0.03 gives
    // -0.25, so the ring stops rather than turning back.
    if (velocity == 0.0f || signOf(velocity) != signOf(old))
    {
        velocity = 0.0f;
        angularAcceleration = 0.0f;
        rotationState = Idle;
    }
    if (std::fabs(velocity) > maxSpeed)
        velocity = signOf(velocity) * maxSpeed;
    return true;
}
