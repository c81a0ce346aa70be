/*
 * Emits particles on an ellipse centred on the origin and adds its two semi-axis ranges to the
 * base emitter's properties, saving, loading and shape copy.
 */
#include "engine/content/EllipseEmitter.h"

#include "engine/core/MathUtil.h"
#include "engine/property/PropertySet.h"

#include <cmath>

const PropertyTable& EllipseEmitter::getPropertyTable() const
{
    static const PropertyTable table = buildPropertyTable(
        BaseEmitter::getClassPropertyTable(),
        {makeFieldRow<&EllipseEmitter::xRange>("XRange"), makeFieldRow<&EllipseEmitter::yRange>("YRange")});
    return table;
}

const StringW& EllipseEmitter::getClassName() const
{
    static const StringW name(u"EllipseEmitter");
    return name;
}

Vector2 EllipseEmitter::emitPosition()
{
    // Semi-axes in whole units.
    const f32 a = std::trunc(randomInRange(xRange));
    // trunc rounds toward zero, so 3.7 gives 3 and -3.7 gives -3.
    const f32 b = std::trunc(randomInRange(yRange));
    const u32 angle = randomDegrees();
    // x reads the sine 90 degrees on, which is the cosine, giving (cos·a, sin·b); with a = 10, b =
    // 4 and angle 90 the point is origin + (0, 4).
    return getOrigin() + Vector2(sineTable[(angle + 90) % 360] * a, sineTable[angle] * b);
}

f32 EllipseEmitter::startScale()
{
    // Only the x of scaleRange is used; the result lies within scaleVariation of it on either
    // side.
    return randomInRange(scaleRange.x - scaleVariation, scaleRange.x + scaleVariation);
}

void EllipseEmitter::saveProperties(CPropertySet* set) const
{
    BaseEmitter::saveProperties(set);
    // The base class gets the set first, even a null one; the ellipse ranges are skipped then.
    if (!set)
        return;
    saveRange(set, "XRange", xRange, Vector2());
    saveRange(set, "YRange", yRange, Vector2());
}

void EllipseEmitter::loadProperties(const CPropertySet* set)
{
    BaseEmitter::loadProperties(set);
    if (!set)
        return;
    loadRange(set, "XRange", xRange);
    loadRange(set, "YRange", yRange);
}

void EllipseEmitter::copyShapeFrom(const BaseEmitter& other)
{
    // Copying from another emitter kind leaves both ranges unchanged.
    if (other.getTypeId() != kTypeId)
        return;
    xRange = static_cast<const EllipseEmitter&>(other).xRange;
    yRange = static_cast<const EllipseEmitter&>(other).yRange;
}
