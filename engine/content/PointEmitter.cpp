/*
 * A point emitter adds one range, "RadiusRange", to the base emitter's properties, saving, loading
 * and copying. It places each particle at a random distance in that range from the origin, in a
 * random whole-degree direction.
 */
#include "engine/content/PointEmitter.h"

#include "engine/core/MathUtil.h"
#include "engine/property/PropertySet.h"

const PropertyTable& PointEmitter::getPropertyTable() const
{
    // Built once on first use: the base class rows followed by the RadiusRange row.
    static const PropertyTable table = buildPropertyTable(
        BaseEmitter::getClassPropertyTable(), {makeFieldRow<&PointEmitter::radiusRange>("RadiusRange")});
    return table;
}

const StringW& PointEmitter::getClassName() const
{
    static const StringW name(u"PointEmitter");
    return name;
}

Vector2 PointEmitter::emitPosition()
{
    const f32 radius = randomInRange(radiusRange);
    // A radius of zero or less, including an all-zero range, puts the particle on the origin.
    if (radius <= 0.0f)
        return getOrigin();
    const u32 angle = randomDegrees();
    // Index (angle + 90) % 360 reads the table a quarter turn ahead of angle for the x part. For
    // angle 300 that is entry 30, while y uses entry 300.
    return getOrigin() + Vector2(sineTable[(angle + 90) % 360], sineTable[angle]) * radius;
}

void PointEmitter::saveProperties(CPropertySet* set) const
{
    BaseEmitter::saveProperties(set);
    // RadiusRange is saved against a zero default.
    if (set)
        saveRange(set, "RadiusRange", radiusRange, Vector2());
}

void PointEmitter::loadProperties(const CPropertySet* set)
{
    BaseEmitter::loadProperties(set);
    if (set)
        loadRange(set, "RadiusRange", radiusRange);
}

void PointEmitter::copyShapeFrom(const BaseEmitter& other)
{
    // Only another point emitter supplies a radius range; from any other type radiusRange is left
    // as it was.
    if (other.getTypeId() == kTypeId)
        radiusRange = static_cast<const PointEmitter&>(other).radiusRange;
}
