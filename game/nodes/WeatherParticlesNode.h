// Rain or snow over a level: up to 2048 textured quads born along the top of the screen that fly
// towards a common point, sway, turn, and scale and fade along a key-frame timeline. The look comes
// from a weather document ("WeatherParticle") named by "ConfigurationFilename". The node ticks on
// its scene's scheduler while it is switched on or particles live, and draws in one call.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ScheduledObject.h"
#include "engine/core/String.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"
#include "game/nodes/GameTypeIds.h"

class CAtlasTexture;
class GeometryBuffer;
class IXMLReader;

class GWeatherParticlesNode : public BaseNode, public CScheduledObject
{
public:
    static constexpr s32 TypeId = GAME_TYPE_WEATHER_PARTICLES_NODE;
    static constexpr u32 MaxParticles = 2048;

    struct TimelineKey
    {
        f32 T = 0.0f;
        f32 V = 0.0f;
    };

    struct Particle
    {
        f32 age = 0.0f;
        f32 ageRate = 0.0f;
        Vector2 position;
        Vector2 velocity;
        Vector2 normal;
        f32 normalDelta = 0.0f;
        s32 swayTime = 0;
        s32 swayPeriod = 0;
        f32 angle = 0.0f;
        f32 angularVelocity = 0.0f;
        f32 scaleX = 0.0f;
        f32 scaleY = 0.0f;
        s32 scaleXKey = 0;
        s32 scaleYKey = 0;
        f32 alpha = 0.0f;
        s32 alphaKey = 0;
    };

    GWeatherParticlesNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GWeatherParticlesNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // Also starts the effect (a 500 ms burst, then the scheduler) once switched on with a texture.
    void collectRenderables(Array<RenderEntry>& list) override;
    void render(IVideoDriver* driver, u32 pass) override;
    void postLoad() override {}
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;
    bool onTimer(u32 elapsedMs) override;

    bool isEnabled() const { return enabled; }
    // Switching off stops births; living particles live out their lifetime.
    void setEnabled(bool value) { enabled = value; }
    CAtlasTexture* getTexture() const { return texture; }
    void setTexture(CAtlasTexture* value);
    const String& getConfigurationFilename() const { return configurationFilename; }
    void setConfigurationFilename(const String& path) { loadConfiguration(path); }
    // Reads the document through the application's file system; the particles are emptied.
    void loadConfiguration(const String& path);
    // Reads a weather document up to its end; values it lacks keep theirs.
    void readConfiguration(IXMLReader* reader);

    // The tick's work, for callers that drive it by hand: ages and moves, births, the vertex fill.
    void updateParticles(f32 seconds);
    void emit(u32 milliseconds);

    u32 getParticleCount() const { return particles.getSize(); }
    const Particle* getParticles() const { return particles.getData(); }
    const GeometryBuffer* getGeometry() const { return geometry; }
    const Material& getMaterial() const { return material; }
    s32 getPPS() const { return PPS; }
    const Array<TimelineKey>& getScaleXKeys() const { return scaleXKeys; }
    const Array<TimelineKey>& getScaleYKeys() const { return scaleYKeys; }
    const Array<TimelineKey>& getAlphaKeys() const { return alphaKeys; }
    const Vector2& getLifetimeRange() const { return ParticleLifetimeRange; }
    const Vector2& getEmitRectangleXSize() const { return EmitRectangleXSize; }
    const StringW& getTextureName() const { return textureName; }

private:
    void readTimeline(IXMLReader* reader);
    void readKeys(IXMLReader* reader, const StringW& listName, Array<TimelineKey>& keys);
    void prepareGeometry();
    void fillVertices();
    void writeTexCoords(u32 firstVertex);

    String configurationFilename;
    Vector2 EmitRectangleXSize{-20.0f, 1044.0f};
    Vector2 EmitRectangleYSize{-20.0f, 600.0f};
    Vector2 CenterPoint{512.0f, 2000.0f};
    Vector2 ParticleVelRange{200.0f, 250.0f};
    Vector2 ParticleAccRange{0.0f, 0.0f};
    Vector2 ParticleAngularVelocityRange{0.0f, 0.0f};
    Vector2 ParticleNormalDeltaRange{0.0f, 0.0f};
    Vector2 ParticleNormalDeltaPeriodRange{0.0f, 0.0f};
    Vector2 ParticleLifetimeRange{0.0f, 0.0f};
    // No births until a configuration sets a rate.
    s32 PPS = 0;
    Array<TimelineKey> scaleXKeys;
    Array<TimelineKey> scaleYKeys;
    Array<TimelineKey> alphaKeys;
    StringW textureName;
    CAtlasTexture* texture = nullptr;
    Material material;
    Array<Particle> particles;
    GeometryBuffer* geometry = nullptr;
    bool enabled = true;
    s32 emitAccumulator = 0;
};
