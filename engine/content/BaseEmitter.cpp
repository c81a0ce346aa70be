/*
 * Defines the base particle emitter. Most of its settings are ranges, and a value is drawn at
 * random from each range for every particle. The settings are exposed through a property table and
 * saved to or loaded from a property set inside a "ParticleEmitter" XML element. emit turns
 * elapsed time into a count of new particles, capped by the free room in the particle array. A
 * setting is saved only when it differs from the default that saveProperties compares against, and
 * loading leaves any setting the set does not name as it was. The emitter holds one reference on
 * its atlas frame.
 */
#include "engine/content/BaseEmitter.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/PropertyContentValues.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/TextConversions.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"
#include "engine/property/PropertySet.h"
#include "engine/property/PropertyValues.h"

#include <cmath>
#include <limits>

BaseEmitter::BaseEmitter(const ContentRef& ref) : CContentObject(ref, ContentSharing::Prototype) {}

BaseEmitter::~BaseEmitter()
{
    if (atlasTexture)
        atlasTexture->drop();
}

const PropertyTable& BaseEmitter::getPropertyTable() const
{
    return getClassPropertyTable();
}

const PropertyTable& BaseEmitter::getClassPropertyTable()
{
    // Built once, on first use, on top of the base property object's table. Name is read back
    // through makeNameValue, so a name that survives narrowing is reported as a narrow string.
    static const PropertyTable table = buildPropertyTable(
        CPropertyObject().getPropertyTable(),
        {
            PropertyEntry{String("Name"),
                          [](CPropertyObject* object, const PropertyRef& value)
                          { static_cast<BaseEmitter*>(object)->name = propertyToWideText(value.get()); },
                          [](CPropertyObject* object) -> PropertyRef
                          { return static_cast<BaseEmitter*>(object)->makeNameValue(); }},
            makeAccessorRow<&BaseEmitter::getAtlasTexture, &BaseEmitter::setAtlasTexture>("AtlasTexture"),
            makeFieldRow<&BaseEmitter::ppsRange>("PPSRange"),
            makeFieldRow<&BaseEmitter::lifeTimeRange>("LifeTimeRange"),
            makeFieldRow<&BaseEmitter::velocityXRange>("VelocityXRange"),
            makeFieldRow<&BaseEmitter::velocityYRange>("VelocityYRange"),
            makeFieldRow<&BaseEmitter::velocityRotationAngleRange>("VelocityRotationAngleRange"),
            makeFieldRow<&BaseEmitter::accelXRange>("AccelXRange"),
            makeFieldRow<&BaseEmitter::accelYRange>("AccelYRange"),
            makeFieldRow<&BaseEmitter::angleRange>("AngleRange"),
            makeFieldRow<&BaseEmitter::angVelocityRange>("AngVelocityRange"),
            makeFieldRow<&BaseEmitter::colorStart>("ColorStart"),
            makeFieldRow<&BaseEmitter::colorEnd>("ColorEnd"),
            makeFieldRow<&BaseEmitter::colorVariation>("ColorVariation"),
            makeFieldRow<&BaseEmitter::scaleRange>("ScaleRange"),
            makeFieldRow<&BaseEmitter::scaleVariation>("ScaleVariation"),
            makeFieldRow<&BaseEmitter::startScaleTimeRange>("StartScaleTimeRange"),
        });
    return table;
}

const StringW& BaseEmitter::getClassName() const
{
    static const StringW name(u"BaseEmitter");
    return name;
}

CContentObject* BaseEmitter::clone() const
{
    // createEmpty makes an emitter for the same source; copyFrom then copies the settings and
    // copyShapeFrom the rest.
    BaseEmitter* copy = createEmpty(source);
    copy->copyFrom(*this);
    copy->copyShapeFrom(*this);
    return copy;
}

void BaseEmitter::setAtlasTexture(CAtlasTexture* texture)
{
    if (texture == atlasTexture)
        return;
    // Grabbing the new texture before dropping the old one keeps a texture alive even when both
    // are the same object.
    if (texture)
        texture->grab();
    if (atlasTexture)
        atlasTexture->drop();
    atlasTexture = texture;
}

void BaseEmitter::copyFrom(const BaseEmitter& other)
{
    // Copying from itself changes nothing, so it is skipped.
    if (&other == this)
        return;
    name = other.name;
    setAtlasTexture(other.atlasTexture);
    ppsRange = other.ppsRange;
    lifeTimeRange = other.lifeTimeRange;
    colors = other.colors;
    velocityXRange = other.velocityXRange;
    velocityYRange = other.velocityYRange;
    velocityRotationAngleRange = other.velocityRotationAngleRange;
    accelXRange = other.accelXRange;
    accelYRange = other.accelYRange;
    angleRange = other.angleRange;
    angVelocityRange = other.angVelocityRange;
    colorStart = other.colorStart;
    colorEnd = other.colorEnd;
    colorVariation = other.colorVariation;
    scaleRange = other.scaleRange;
    scaleVariation = other.scaleVariation;
    startScaleTimeRange = other.startScaleTimeRange;
}

CRandom* BaseEmitter::random()
{
    return getSharedRandom();
}

f32 BaseEmitter::randomInRange(f32 a, f32 b)
{
    // Equal ends need no generator; without a shared generator, the low end is returned.
    if (b == a)
        return a;
    CRandom* generator = random();
    return generator ? generator->nextFloatInRange(a, b) : a;
}

u32 BaseEmitter::randomDegrees()
{
    CRandom* generator = random();
    // Gives 0 to 359 from the shared generator, or 0 when there is none.
    return generator ? generator->nextMWC() % 360 : 0;
}

Vector2 BaseEmitter::emitPosition()
{
    return origin;
}

f32 BaseEmitter::startScale()
{
    return scaleRange.x;
}

namespace
{
// Whole milliseconds of a drawn lifetime; the file may give any number.
u32 toMilliseconds(f32 value)
{
    // The negated test also sends NaN to 0.
    if (!(value > 0.0f))
        return 0;
    // 4294967040 is the largest float below 2^32, so values at or above it saturate instead of
    // overflowing the conversion.
    if (value >= 4294967040.0f)
        return std::numeric_limits<u32>::max();
    return u32(value);
}
} // namespace

bool BaseEmitter::emit(u32 elapsedMs)
{
    if (!particles)
        return false;
    accumulatedTime += f32(elapsedMs);
    // The rate is drawn anew on each call. At 50 per second the interval is 20 ms, so 45 ms
    // accumulated makes 2 particles due and leaves 5 ms.
    const f32 pps = randomInRange(ppsRange);
    const f32 interval = 1000.0f / pps;
    const f32 due = std::trunc(accumulatedTime / interval);
    // No rate (0 gives an endless interval), a negative one or nothing due yet.
    if (!(due >= 1.0f))
        return true;
    // Time for every due particle is consumed even when room caps the count, so particles that
    // found no room are not made up later.
    accumulatedTime -= interval * due;

    const u32 capacity = particles->getCapacity();
    const u32 live = particles->getSize();
    const u32 room = capacity > live ? capacity - live : 0;
    // With 5 due and 3 free slots, 3 particles are made.
    const u32 count = due < f32(room) ? u32(due) : room;
    for (u32 i = 0; i < count; ++i)
    {
        Particle p;
        p.age = 0;
        p.lifetime = toMilliseconds(randomInRange(lifeTimeRange));
        const Vector2 position = emitPosition();
        p.positionX = position.x;
        p.positionY = position.y;
        Vector2 velocity(randomInRange(velocityXRange), randomInRange(velocityYRange));
        if (velocityRotationAngleRange != Vector2())
        {
            // The drawn angle is rounded to whole degrees before rotating.
            const f32 degrees = std::floor(randomInRange(velocityRotationAngleRange) + 0.5f);
            // Whole turns change nothing; this keeps huge values inside s32.
            velocity.rotateByDegrees(s32(std::fmod(degrees, 360.0f)));
        }
        p.velocityX = velocity.x;
        p.velocityY = velocity.y;
        p.accelerationX = randomInRange(accelXRange);
        p.accelerationY = randomInRange(accelYRange);
        p.angle = randomInRange(angleRange);
        p.angularVelocity = randomInRange(angVelocityRange);
        p.angularAcceleration = 0.0f;

        const ColorF start(colorStart);
        const ColorF end(colorEnd);
        p.colorR = start.r;
        p.colorG = start.g;
        p.colorB = start.b;
        p.colorA = start.a;
        // A particle of no lifetime dies at its first update: its speeds are never used.
        const f32 seconds = f32(p.lifetime) / 1000.0f;
        // Colors change linearly per second: a change of -1 over a 2000 ms lifetime gives a speed
        // of -0.5.
        if (seconds > 0.0f)
        {
            p.colorSpeedR = (end.r - start.r) / seconds;
            p.colorSpeedG = (end.g - start.g) / seconds;
            p.colorSpeedB = (end.b - start.b) / seconds;
            p.colorSpeedA = (end.a - start.a) / seconds;
        }

        p.scale = p.baseScale = startScale();
        f32 growIn = randomInRange(startScaleTimeRange);
        // A grow-in time that is negative, or not shorter than the lifetime, becomes 0.
        if (growIn < 0.0f || growIn >= f32(p.lifetime))
            growIn = 0.0f;
        p.growInTimeLeft = p.growInTime = growIn;
        const f32 rest = (f32(p.lifetime) - growIn) / 1000.0f;
        // Scale moves toward scaleRange.y over the lifetime left after grow-in. A range of (1,3)
        // with 2000 ms of lifetime and 500 ms of grow-in gives (3-1)/1.5, about 1.33 per second.
        p.scaleSpeed = rest > 0.0f ? (scaleRange.y - p.scale) / rest : 0.0f;
        particles->append(p);
    }
    return true;
}

namespace
{
const String& kName()
{
    static const String s("Name");
    return s;
}

} // namespace

PropertyRef BaseEmitter::makeNameValue() const
{
    // Narrow text keeps each character's low byte and widens it back signed: only those that
    // come back the same may be written narrow.
    const String narrow(name.c_str());
    if (StringW(narrow.c_str()) == name)
        return makeStringValue(narrow);
    return makeStringWValue(name);
}

void BaseEmitter::saveRange(CPropertySet* set, const char* key, const Vector2& value,
                            const Vector2& defaultValue)
{
    // A value equal to its default is not written, so loading that set keeps the field's current
    // value.
    if (value != defaultValue)
        set->setVector2d(key, value);
}

void BaseEmitter::loadRange(const CPropertySet* set, const char* key, Vector2& field)
{
    // An absent key leaves the field as it was.
    if (set->indexOf(key) >= 0)
        field = getVector2dValue(set->get(key).get());
}

void BaseEmitter::saveProperties(CPropertySet* set) const
{
    if (!set)
        return;
    if (!name.empty())
        set->set(kName(), makeNameValue());
    if (atlasTexture)
        set->set("AtlasTexture", makeAtlasTextureValue(atlasTexture));
    saveRange(set, "PPSRange", ppsRange, Vector2(10.0f, 10.0f));
    saveRange(set, "LifeTimeRange", lifeTimeRange, Vector2(2000.0f, 3000.0f));
    if (!colors.isEmpty())
    {
        String list;
        for (u32 i = 0; i < colors.getSize(); ++i)
        {
            if (i > 0)
                list.append(";");
            // Colors are joined as hex words separated by ';', the form loadProperties splits
            // back.
            list.append(formatHex32(colors[i].color));
        }
        set->setString("ColorsRange", list);
    }
    saveRange(set, "VelocityXRange", velocityXRange, Vector2());
    saveRange(set, "VelocityYRange", velocityYRange, Vector2());
    saveRange(set, "VelocityRotationAngleRange", velocityRotationAngleRange, Vector2());
    saveRange(set, "AccelerationXRange", accelXRange, Vector2());
    saveRange(set, "AccelerationYRange", accelYRange, Vector2());
    saveRange(set, "AngleRange", angleRange, Vector2());
    saveRange(set, "AngVelocityRange", angVelocityRange, Vector2());
    // Opaque white counts as the default and is not written.
    if (colorStart.color != 0xFFFFFFFFu)
        set->setColor("ColorStart", colorStart);
    if (colorEnd.color != 0xFFFFFFFFu)
        set->setColor("ColorEnd", colorEnd);
    if (colorVariation != 0.0f)
        set->setFloat("ColorVariation", colorVariation);
    saveRange(set, "ScaleRange", scaleRange, Vector2(1.0f, 1.0f));
    if (scaleVariation != 0.0f)
        set->setFloat("ScaleVariation", scaleVariation);
    saveRange(set, "StartScaleTimeRange", startScaleTimeRange, Vector2());
}

void BaseEmitter::loadProperties(const CPropertySet* set)
{
    if (!set)
        return;
    if (set->indexOf(kName()) >= 0)
        name = propertyToWideText(set->get(kName()).get());
    if (set->indexOf("AtlasTexture") >= 0)
        setAtlasTexture(getAtlasTextureValue(set->get("AtlasTexture").get()));
    loadRange(set, "PPSRange", ppsRange);
    loadRange(set, "LifeTimeRange", lifeTimeRange);
    if (set->indexOf("ColorsRange") >= 0)
    {
        const PropertyRef value = set->get("ColorsRange");
        // Only narrow or wide text is parsed; any other type leaves the colors as they were.
        if (value && (value->getTypeId() == PROPERTY_STRING || value->getTypeId() == PROPERTY_STRINGW))
        {
            const Array<String> pieces = splitString(value->toText(), ';');
            // Parsed colors are appended after any colors already held.
            for (const String& piece : pieces)
                colors.append(Color(parseHex(piece.c_str())));
        }
    }
    loadRange(set, "VelocityXRange", velocityXRange);
    loadRange(set, "VelocityYRange", velocityYRange);
    loadRange(set, "VelocityRotationAngleRange", velocityRotationAngleRange);
    loadRange(set, "AccelerationXRange", accelXRange);
    loadRange(set, "AccelerationYRange", accelYRange);
    loadRange(set, "AngleRange", angleRange);
    loadRange(set, "AngVelocityRange", angVelocityRange);
    if (set->indexOf("ColorStart") >= 0)
        colorStart = getColorValue(set->get("ColorStart").get());
    if (set->indexOf("ColorEnd") >= 0)
        colorEnd = getColorValue(set->get("ColorEnd").get());
    if (set->indexOf("ColorVariation") >= 0)
        colorVariation = getFloatValue(set->get("ColorVariation").get());
    loadRange(set, "ScaleRange", scaleRange);
    if (set->indexOf("ScaleVariation") >= 0)
        scaleVariation = getFloatValue(set->get("ScaleVariation").get());
    loadRange(set, "StartScaleTimeRange", startScaleTimeRange);
}

void BaseEmitter::loadXml(IXMLReader* reader)
{
    if (!reader)
        return;
    // An empty "ParticleEmitter" has no closing tag: reading on would swallow what follows it.
    if (reader->getNodeType() == XmlNodeType::Element && reader->isEmptyElement() &&
        reader->getNodeName() == u"ParticleEmitter")
        return;
    // Reading ends at the closing "ParticleEmitter", and elements other than "Properties" are
    // passed over.
    while (reader->read())
    {
        const XmlNodeType type = reader->getNodeType();
        if (type == XmlNodeType::ElementEnd && reader->getNodeName() == u"ParticleEmitter")
            break;
        if (type == XmlNodeType::Element && reader->getNodeName() == u"Properties")
        {
            // Each "Properties" element is read into a fresh set and applied, so a later element
            // overrides keys set by an earlier one.
            RefPtr<CPropertySet> set(new CPropertySet(source.owner));
            set->readXml(reader, true, StringW(u"Properties"));
            loadProperties(set.get());
        }
    }
}

void BaseEmitter::saveXml(IXMLWriter* writer)
{
    if (!writer)
        return;
    // The Type attribute carries the class name.
    writer->writeElement(u"ParticleEmitter", false, u"Type", getClassName().c_str());
    writer->writeLineBreak();
    RefPtr<CPropertySet> set(new CPropertySet(source.owner));
    saveProperties(set.get());
    // The Properties element is left out when nothing was saved.
    if (set->getCount() > 0)
        set->writeXml(writer, false, StringW(u"Properties"), true);
    writer->writeClosingTag(u"ParticleEmitter");
    writer->writeLineBreak();
}
