// Particle emitters: content objects of type "pemt" that a particle-system node schedules and that
// append new particles, with values drawn from their ranges, to the node's particle array. The shape
// classes differ only in where a particle starts.
#pragma once

#include "engine/content/Particle.h"
#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/ScheduledObject.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2.h"
#include "engine/io/ContentObject.h"
#include "engine/property/PropertyObject.h"
#include "engine/property/PropertySerializable.h"

class CAtlasTexture;
class CPropertySet;
class CRandom;
class IXMLReader;
class IXMLWriter;

class BaseEmitter : public CPropertyObject,
                    public CContentObject,
                    public IPropertySerializable,
                    public CScheduledObject
{
public:
    static constexpr u32 kContentType = ContentType::ParticleEmitter;
    static constexpr s32 kTypeId = 0;

    explicit BaseEmitter(const ContentRef& ref);
    ~BaseEmitter() override;
    BaseEmitter(const BaseEmitter&) = delete;
    BaseEmitter& operator=(const BaseEmitter&) = delete;

    const PropertyTable& getPropertyTable() const override;
    static const PropertyTable& getClassPropertyTable();

    virtual const StringW& getClassName() const;
    const StringW& getTypeName() const { return getClassName(); }
    virtual s32 getTypeId() const { return kTypeId; }
    // True for the class's own id and 0.
    bool isKindOf(s32 id) const { return id == 0 || id == getTypeId(); }

    u32 getContentType() const override { return kContentType; }
    // A new emitter of the same class and ContentRef with this one's settings.
    CContentObject* clone() const override;

    // Removes the emitter from its scheduler.
    void unschedule() { setScheduler(nullptr); }
    // Copies the name, texture, rates, colour list and every range; not the origin, the particle
    // array or the time not yet emitted.
    void copyFrom(const BaseEmitter& other);
    // Where the next particle starts.
    virtual Vector2 emitPosition();
    virtual f32 startScale();

    // Appends the particles due after elapsed more milliseconds; false without a particle array.
    bool emit(u32 elapsedMs);
    bool onTimer(u32 elapsedMs) override { return emit(elapsedMs); }

    void saveProperties(CPropertySet* set) const override;
    void loadProperties(const CPropertySet* set) override;
    // Reads the "Properties" of the "ParticleEmitter" element the reader stands on, up to its end.
    void loadXml(IXMLReader* reader);
    // Writes one "ParticleEmitter" element with its class as "Type".
    void saveXml(IXMLWriter* writer);

    // The name the emitter is cached and found under.
    const StringW& getName() const { return name; }
    void setName(const StringW& value) { name = value; }
    const Vector2& getOrigin() const { return origin; }
    void setOrigin(const Vector2& value) { origin = value; }
    // The owning node's particles (not owned); null detaches.
    Array<Particle>* getParticleArray() const { return particles; }
    void setParticleArray(Array<Particle>* array) { particles = array; }
    CAtlasTexture* getAtlasTexture() const { return atlasTexture; }
    void setAtlasTexture(CAtlasTexture* texture);
    const Array<Color>& getColors() const { return colors; }
    void setColors(const Array<Color>& list) { colors = list; }
    f32 getAccumulatedTime() const { return accumulatedTime; }

    Vector2 ppsRange{10.0f, 10.0f};
    Vector2 lifeTimeRange{2000.0f, 3000.0f};
    Vector2 velocityXRange;
    Vector2 velocityYRange;
    Vector2 velocityRotationAngleRange;
    Vector2 accelXRange;
    Vector2 accelYRange;
    Vector2 angleRange;
    Vector2 angVelocityRange;
    Color colorStart{0xFFFFFFFFu};
    Color colorEnd{0xFFFFFFFFu};
    f32 colorVariation = 0.0f;
    Vector2 scaleRange{1.0f, 1.0f};
    f32 scaleVariation = 0.0f;
    Vector2 startScaleTimeRange;

protected:
    // a + (b - a) * the engine generator's unit float; a without a draw when b equals a.
    static f32 randomInRange(f32 a, f32 b);
    static f32 randomInRange(const Vector2& range) { return randomInRange(range.x, range.y); }
    // The shared generator, or null once the service registry is gone.
    static CRandom* random();
    // A whole-degree angle from one multiply-with-carry step (0 without a generator).
    static u32 randomDegrees();

    // A range saved only when it differs from its default.
    static void saveRange(CPropertySet* set, const char* key, const Vector2& value,
                          const Vector2& defaultValue);
    // The range from the set when the key is present; a value of another type gives (0, 0).
    static void loadRange(const CPropertySet* set, const char* key, Vector2& field);

    // An empty emitter of this class, and the copy of a same-class emitter's shape ranges.
    virtual BaseEmitter* createEmpty(const ContentRef& ref) const { return new BaseEmitter(ref); }
    virtual void copyShapeFrom(const BaseEmitter&) {}

private:
    // The Name as a property value: "string" as ever, "stringw" when a narrow text cannot hold it.
    PropertyRef makeNameValue() const;

    StringW name;
    Vector2 origin;
    Array<Color> colors;
    CAtlasTexture* atlasTexture = nullptr;
    Array<Particle>* particles = nullptr;
    f32 accumulatedTime = 0.0f;
};
