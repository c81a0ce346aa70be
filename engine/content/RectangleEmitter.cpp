/*
 * Gives the rectangle emitter two extra properties, XRange and YRange, on top of the base
 * emitter's, and places each particle in one of four bands around the origin. emitPosition picks
 * the band from the engine's generator and draws both coordinates with randomInRange. Save, load
 * and copyShapeFrom carry the two ranges along with the base emitter's state.
 */
#include "engine/content/RectangleEmitter.h"

#include "engine/core/Random.h"
#include "engine/property/PropertySet.h"

const PropertyTable& RectangleEmitter::getPropertyTable() const
{
    // Built once on the first call and shared by every instance: the base class's rows come first,
    // then the two ranges.
    static const PropertyTable table = buildPropertyTable(
        BaseEmitter::getClassPropertyTable(), {makeFieldRow<&RectangleEmitter::xRange>("XRange"),
                                               makeFieldRow<&RectangleEmitter::yRange>("YRange")});
    return table;
}

const StringW& RectangleEmitter::getClassName() const
{
    static const StringW name(u"RectangleEmitter");
    return name;
}

Vector2 RectangleEmitter::emitPosition()
{
    // The low two bits of the generator's next w word pick the band: +y, +x, -y or -x side.
    CRandom* generator = random();
    u32 band = 0;
    if (generator)
    {
        generator->nextMWC();
        // With no generator the band stays 0, the +y side. Example: a w word of 6 gives 6 & 3 = 2,
        // the -y band.
        band = generator->getW() & 3;
    }
    f32 x = 0.0f;
    f32 y = 0.0f;
    switch (band)
    {
    case 0:
        x = randomInRange(-xRange.y, xRange.y);
        y = randomInRange(yRange.x, yRange.y);
        break;
    case 1:
        x = randomInRange(xRange.x, xRange.y);
        y = randomInRange(-yRange.y, yRange.y);
        break;
    case 2:
        x = randomInRange(-xRange.y, xRange.y);
        y = randomInRange(-yRange.x, -yRange.y);
        break;
    default:
        x = randomInRange(-xRange.x, -xRange.y);
        y = randomInRange(-yRange.y, yRange.y);
        break;
    }
    return getOrigin() + Vector2(x, y);
}

f32 RectangleEmitter::startScale()
{
    return randomInRange(scaleRange.x - scaleVariation, scaleRange.x + scaleVariation);
}

void RectangleEmitter::saveProperties(CPropertySet* set) const
{
    BaseEmitter::saveProperties(set);
    if (!set)
        return;
    saveRange(set, "XRange", xRange, Vector2());
    saveRange(set, "YRange", yRange, Vector2());
}

void RectangleEmitter::loadProperties(const CPropertySet* set)
{
    BaseEmitter::loadProperties(set);
    if (!set)
        return;
    loadRange(set, "XRange", xRange);
    loadRange(set, "YRange", yRange);
}

void RectangleEmitter::copyShapeFrom(const BaseEmitter& other)
{
    // Only an emitter reporting the same type id is cast and copied; any other kind leaves both
    // ranges unchanged.
    if (other.getTypeId() != kTypeId)
        return;
    xRange = static_cast<const RectangleEmitter&>(other).xRange;
    yRange = static_cast<const RectangleEmitter&>(other).yRange;
}
