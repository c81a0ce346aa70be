// GEllipseMovableNode: the turning angle and the children's common place on the ellipse.
#include "game/nodes/EllipseMovableNode.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/property/PropertySet.h"

#include <algorithm>
#include <cmath>

GEllipseMovableNode::GEllipseMovableNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
    // onTimer scales motion by the elapsed milliseconds it receives, so speed does not depend on
    // this interval.
    setInterval(30);
}

GEllipseMovableNode::~GEllipseMovableNode()
{
    // The node detaches from any scheduler before it is destroyed.
    setScheduler(nullptr);
}

const PropertyTable& GEllipseMovableNode::getPropertyTable() const
{
    // Fields are bound directly, so writes through the table do not call drawStartAngle.
    static const PropertyTable table =
        buildPropertyTable(BaseNode::getPropertyTable(),
                           {
                               makeFieldRow<&GEllipseMovableNode::ellipseSizeX>("EllipseSizeX"),
                               makeFieldRow<&GEllipseMovableNode::ellipseSizeY>("EllipseSizeY"),
                               makeFieldRow<&GEllipseMovableNode::angularVelocity>("AngularVelocity"),
                               makeFieldRow<&GEllipseMovableNode::initialAngleMin>("InitialAngleMin"),
                               makeFieldRow<&GEllipseMovableNode::initialAngleMax>("InitialAngleMax"),
                           });
    return table;
}

BaseNode* GEllipseMovableNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GEllipseMovableNode>(this, parentNode, manager);
}

const StringW& GEllipseMovableNode::getTypeName() const
{
    static const StringW name(u"GEllipseMovableNode");
    return name;
}

const StringW& GEllipseMovableNode::getClassName() const
{
    return getTypeName();
}

s32 GEllipseMovableNode::getTypeId() const
{
    return TypeId;
}

bool GEllipseMovableNode::isKindOf(s32 id) const
{
    return id == TypeId || id == 0;
}

void GEllipseMovableNode::collectRenderables(Array<RenderEntry>& list)
{
    BaseNode::collectRenderables(list);
    // Attachment is lazy: the first collection with a scene and no scheduler yet joins the scene's
    // scheduler, and after that this returns at once.
    if (getScheduler() || !scene)
        return;
    if (CScheduler* scheduler = scene->getSceneScheduler())
        setScheduler(scheduler);
}

void GEllipseMovableNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    if (const GEllipseMovableNode* mover = nodeCast<GEllipseMovableNode>(other))
    {
        // The current angle is copied too, so a clone continues from the same place.
        angleDegrees = mover->angleDegrees;
        ellipseSizeX = mover->ellipseSizeX;
        ellipseSizeY = mover->ellipseSizeY;
        angularVelocity = mover->angularVelocity;
        initialAngleMin = mover->initialAngleMin;
        initialAngleMax = mover->initialAngleMax;
    }
}

void GEllipseMovableNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    // The defaults of 100, 100 and 10 are omitted.
    if (ellipseSizeX != 100)
        properties->setInt("EllipseSizeX", ellipseSizeX);
    if (ellipseSizeY != 100)
        properties->setInt("EllipseSizeY", ellipseSizeY);
    if (angularVelocity != 10)
        properties->setInt("AngularVelocity", angularVelocity);
    // An initial angle is written only when it lies in 1..360 and is ordered with the other end; a
    // value of 0, for example, is omitted.
    if (initialAngleMin >= 1 && initialAngleMin <= 360 && initialAngleMin <= initialAngleMax)
        properties->setInt("InitialAngleMin", initialAngleMin);
    if (initialAngleMax >= 1 && initialAngleMax <= 360 && initialAngleMax >= initialAngleMin)
        properties->setInt("InitialAngleMax", initialAngleMax);
}

void GEllipseMovableNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    if (PropertyRef value = properties->get("EllipseSizeX"))
        ellipseSizeX = getIntValue(value.get());
    if (PropertyRef value = properties->get("EllipseSizeY"))
        ellipseSizeY = getIntValue(value.get());
    if (PropertyRef value = properties->get("AngularVelocity"))
        angularVelocity = getIntValue(value.get());
    if (PropertyRef value = properties->get("InitialAngleMin"))
        initialAngleMin = getIntValue(value.get());
    if (PropertyRef value = properties->get("InitialAngleMax"))
        initialAngleMax = getIntValue(value.get());
    // Each load draws a fresh start angle from the loaded range.
    drawStartAngle();
}

void GEllipseMovableNode::drawStartAngle()
{
    // Ends out of a turn or out of order would overflow the draw's range.
    s32 low = std::clamp(initialAngleMin, 0, 360);
    s32 high = std::clamp(initialAngleMax, 0, 360);
    // Example: min 400 and max 90 clamp to 360 and 90, then swap into 90..360.
    if (low > high)
        std::swap(low, high);
    CRandom* random = CServiceRegistry::getInstance()->getRandom();
    // Without a random service the node starts at the low end.
    angleDegrees = random ? f32(random->nextIntInRange(low, high)) : f32(low);
}

bool GEllipseMovableNode::onTimer(u32 elapsedMs)
{
    // Without a scene the node does not move and reports false.
    if (!scene)
        return false;
    // AngularVelocity is in degrees per second: 30 ms at 10 adds 0.3 degrees.
    f32 angle = angleDegrees + f32(elapsedMs) * 0.001f * f32(angularVelocity);
    // fmod, not steps of 360: a huge angle would never come down by steps it cannot resolve.
    if (!std::isfinite(angle))
    {
        // An infinite or NaN angle restarts at 0.
        angle = 0.0f;
    }
    else if (angle > 360.0f)
    {
        // Positive overruns land in (0, 360]: 725 gives 5, and exactly 720 gives 0, which becomes
        // 360.
        angle = std::fmod(angle, 360.0f);
        if (angle == 0.0f)
            angle = 360.0f;
    }
    else if (angle < 0.0f)
    {
        // Negative values wrap upward: -30 gives 330.
        angle = std::fmod(angle, 360.0f);
        if (angle < 0.0f)
            angle += 360.0f;
    }
    angleDegrees = angle;
    // This converts degrees to radians.
    const f32 r = angleDegrees * 0.0174533f;
    // The sizes act as semi-axes: at 90 degrees the point is (0, EllipseSizeY).
    const f32 x = f32(ellipseSizeX) * std::cos(r);
    const f32 y = f32(ellipseSizeY) * std::sin(r);
    // Every child goes to the same point, keeping its own z.
    for (BaseNode* child : children)
        child->setPosition(Vector3(x, y, child->getPosition().z));
    return true;
}
