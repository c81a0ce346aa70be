// A particle effect in the scene: the node loads an emitter by path, owns the array of live
// particles the emitter feeds (at most 500), advances them on its scene's scheduler and draws them
// in one call as textured, rotated, coloured quads of one geometry buffer. A "Global" node keeps
// its particles in the space of a named ancestor (or the screen), so that particles already emitted
// stay where they are when the node moves.
#pragma once

#include "engine/content/Particle.h"
#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/ScheduledObject.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"

class BaseEmitter;
class CAtlasTexture;
class CImageTexture;
class GeometryBuffer;

class ParticleSystemNode : public BaseNode, public CScheduledObject
{
public:
    static constexpr s32 TypeId = 19;
    // Live particles at most: the particle array's fixed capacity, which the emitter fills up to.
    static constexpr u32 kCapacity = 500;
    // Pre-generation runs in steps of this many milliseconds, and at most kMaxPregenSteps of them.
    static constexpr s32 kPregenStep = 200;
    static constexpr s32 kMaxPregenSteps = 100;

    ParticleSystemNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~ParticleSystemNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // Schedules the node and its emitter, runs the pre-generation once, and enters the render
    // list while there are particles and a texture to draw them with.
    void collectRenderables(Array<RenderEntry>& list) override;
    void render(IVideoDriver* driver, u32 pass) override;
    bool hitTest(const Vector2& point) override;
    // A new place in the tree forgets the global parent found for the old one; a new scene leaves
    // the old scene's scheduler.
    void setSceneLinks(BaseNode* sceneManager, BaseNode* scene) override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Ages, moves, colours and scales the particles and writes their quads; false (leaving the
    // scheduler) without particles or a drawable texture.
    bool update(u32 elapsedMs);
    bool onTimer(u32 elapsedMs) override { return update(elapsedMs); }

    // Loads (or clones the cached) emitter of that path through the node's content manager.
    void setEmitterName(const String& path);
    String getEmitterName() const;
    // Takes the emitter (a reference of its own; null lets the current one go) and feeds it this
    // node's particles.
    void setEmitter(BaseEmitter* newEmitter);
    BaseEmitter* getEmitter() const { return emitter; }
    void setParticleTexture(CAtlasTexture* texture);
    CAtlasTexture* getParticleTexture() const { return particleTexture; }
    // The particle texture when set, else the emitter's.
    CAtlasTexture* getCurrentTexture() const;
    void setAdditiveBlending(bool value) { material.additiveBlending = value; }
    bool getAdditiveBlending() const { return material.additiveBlending; }
    void setEnabled(bool value);
    bool isEnabled() const { return Enabled; }
    void setEmitterEnabled(bool value);
    bool isEmitterEnabled() const { return EmitterEnabled; }
    void setPregenTime(s32 milliseconds);
    s32 getPregenTime() const { return PregenTime; }
    void setGlobal(bool value) { Global = value; }
    bool isGlobal() const { return Global; }
    void setGlobalParentName(NameId name);
    NameId getGlobalParentName() const { return GlobalParentName; }

    // Where new particles start: (0, 0, 0) unless Global; then the node's place in the global
    // parent's space, or on the screen without one.
    Vector3 getEmitterOrigin();

    const Array<Particle>& getParticles() const { return particles; }
    const GeometryBuffer* getGeometry() const { return geometry; }
    const Material& getMaterial() const { return material; }

private:
    CScheduler* sceneSchedulerOf() const;
    void applyTexture();
    void makeRoom();
    void writeTextureCoords(u32 firstQuad);
    BaseNode* findGlobalParent();

    CAtlasTexture* particleTexture = nullptr; // one reference
    CAtlasTexture* emitterTexture = nullptr;  // one reference
    Material material;
    BaseEmitter* emitter = nullptr; // one reference
    NodeWeakPtr<BaseNode> globalParent;
    Array<Color> colors;
    bool Enabled = true;
    bool EmitterEnabled = true;
    s32 PregenTime = 0;
    s32 pregenRemaining = 0;
    bool Global = false;
    NameId GlobalParentName;
    Array<Particle> particles;
    GeometryBuffer* geometry = nullptr; // one reference
};
