/*
 * Simulates and draws a 2D particle effect fed by an emitter loaded as content. The emitter writes
 * new particles into the node's particles array. update runs on the node's own scheduler and in
 * the pregeneration loop: it ages, moves, recolours and rescales particles, erases dead ones and
 * writes one quad per live particle into the geometry buffer, which makeRoom grows and indexes.
 * collectRenderables attaches the node and emitter to the scene's scheduler when they lack one and
 * runs any pending pregeneration; render then draws the whole buffer in one call. When Global,
 * particles live in the space of a named ancestor instead of following the node; the texture is
 * the node's own frame if one is set, else the emitter's.
 */
#include "engine/nodes/ParticleSystemNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/BaseEmitter.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/ImageTexture.h"
#include "engine/content/PropertyContentValues.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/SpriteSupport.h"
#include "engine/property/PropertySet.h"
#include "engine/video/GeometryBuffer.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

#include <cmath>

ParticleSystemNode::ParticleSystemNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
    setInterval(30);
    initSpriteMaterial(material, 0);
    // The emitter fills the array up to its capacity, so the capacity is the limit: it is reserved
    // once and never cleared or grown.
    particles.reallocate(kCapacity);
    // Owned by the node and dropped in the destructor; each particle becomes two indexed triangles
    // in it.
    geometry = new GeometryBuffer();
    geometry->primitiveType = PT_triangles;
}

ParticleSystemNode::~ParticleSystemNode()
{
    // Detaching the emitter first unschedules it and unlinks it from the particle array before
    // that array is destroyed.
    setEmitter(nullptr);
    holdFrame(particleTexture, nullptr);
    holdFrame(emitterTexture, nullptr);
    if (geometry)
        geometry->drop();
    // Leaves the scheduler so it stops calling update on this node.
    setScheduler(nullptr);
}

const PropertyTable& ParticleSystemNode::getPropertyTable() const
{
    static const PropertyTable table = buildPropertyTable(
        BaseNode::getPropertyTable(),
        {
            makeAccessorRow<&ParticleSystemNode::getEmitterName, &ParticleSystemNode::setEmitterName>("EmitterName"),
            makeAccessorRow<&ParticleSystemNode::getParticleTexture, &ParticleSystemNode::setParticleTexture>(
                "AtlasTexture"),
            makeAccessorRow<&ParticleSystemNode::getAdditiveBlending, &ParticleSystemNode::setAdditiveBlending>(
                "AdditiveBlending"),
            makeAccessorRow<&ParticleSystemNode::isEnabled, &ParticleSystemNode::setEnabled>("Enabled"),
            makeAccessorRow<&ParticleSystemNode::isEmitterEnabled, &ParticleSystemNode::setEmitterEnabled>(
                "EmitterEnabled"),
            makeAccessorRow<&ParticleSystemNode::getPregenTime, &ParticleSystemNode::setPregenTime>("PregenTime"),
            makeAccessorRow<&ParticleSystemNode::isGlobal, &ParticleSystemNode::setGlobal>("Global"),
            makeAccessorRow<&ParticleSystemNode::getGlobalParentName, &ParticleSystemNode::setGlobalParentName>(
                "GlobalParentName"),
        });
    return table;
}

BaseNode* ParticleSystemNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<ParticleSystemNode>(this, parentNode, manager);
}

const StringW& ParticleSystemNode::getTypeName() const
{
    static const StringW name("ParticleSystemNode");
    return name;
}

const StringW& ParticleSystemNode::getClassName() const
{
    return getTypeName();
}

s32 ParticleSystemNode::getTypeId() const
{
    return TypeId;
}

bool ParticleSystemNode::isKindOf(s32 id) const
{
    // BaseNode::isKindOf is not consulted: only this type's id and 0 match.
    return id == TypeId || id == 0;
}

bool ParticleSystemNode::hitTest(const Vector2&)
{
    // Particles never take pointer hits.
    return false;
}

CScheduler* ParticleSystemNode::sceneSchedulerOf() const
{
    // Null outside a scene; callers then leave scheduling to collectRenderables, which retries
    // each frame.
    return scene ? scene->getSceneScheduler() : nullptr;
}

void ParticleSystemNode::setSceneLinks(BaseNode* manager, BaseNode* newScene)
{
    // The old scene's scheduler would keep the node and its emitter running where nobody sees it.
    if (newScene != scene)
    {
        setScheduler(nullptr);
        if (emitter)
            emitter->unschedule();
    }
    // The cached global parent may lie in the old tree, so the next findGlobalParent searches
    // again.
    globalParent.reset();
    BaseNode::setSceneLinks(manager, newScene);
}

// Emitter and textures.

void ParticleSystemNode::setEmitter(BaseEmitter* newEmitter)
{
    // The old emitter is stopped and unlinked from the array before the reference moves.
    if (emitter)
    {
        emitter->unschedule();
        emitter->setParticleArray(nullptr);
    }
    holdReference(emitter, newEmitter);
    if (!emitter)
        return;
    // Linking the array and setting the origin first means the first particles start at the node's
    // current place.
    emitter->setParticleArray(&particles);
    const Vector3 origin = getEmitterOrigin();
    emitter->setOrigin(Vector2(origin.x, origin.y));
    // The colour keys update blends each particle through over its lifetime.
    colors = emitter->getColors();
    // The emitter's frame is held separately; a particleTexture set on the node still wins in
    // getCurrentTexture.
    holdFrame(emitterTexture, emitter->getAtlasTexture());
    applyTexture();
}

void ParticleSystemNode::setEmitterName(const String& path)
{
    // The old emitter goes even when the new path is empty or fails to load.
    setEmitter(nullptr);
    CContentManager* manager = getSource().owner;
    if (!manager || path.empty())
        return;
    const StringW widePath(path.c_str());
    BaseEmitter* loaded = nullptr;
    // A cached emitter is shared content, so the node runs its own clone; otherwise the file is
    // loaded. Either way setEmitter takes a reference and the local one is dropped below.
    if (BaseEmitter* cached = contentAs<BaseEmitter>(manager->findCached(BaseEmitter::kContentType,
                                                                         ContentRef(manager, widePath))))
        loaded = contentAs<BaseEmitter>(cached->clone());
    else
        loaded = loadContentAs<BaseEmitter>(manager, widePath, true);
    setEmitter(loaded);
    if (loaded)
        loaded->drop();
}

String ParticleSystemNode::getEmitterName() const
{
    if (!emitter)
        return String();
    const ContentRef& ref = emitter->getSource();
    // An emitter with no file (pathId -1) reports its name instead of a path.
    if (ref.pathId == -1)
        return String(emitter->getName().c_str());
    // Made relative to the owning content manager when there is one.
    const StringW path = ref.owner ? ref.owner->getRelativePath(ref.getPath()) : ref.getPath();
    return String(path.c_str());
}

CAtlasTexture* ParticleSystemNode::getCurrentTexture() const
{
    return particleTexture ? particleTexture : emitterTexture;
}

void ParticleSystemNode::setParticleTexture(CAtlasTexture* texture)
{
    holdFrame(particleTexture, texture);
    applyTexture();
}

void ParticleSystemNode::applyTexture()
{
    CAtlasTexture* texture = getCurrentTexture();
    // With no texture at all the layer is cleared; texture coordinates of every existing quad are
    // rewritten.
    material.layers[0].texture = texture ? texture->getImageTexture() : nullptr;
    writeTextureCoords(0);
}

void ParticleSystemNode::writeTextureCoords(u32 firstQuad)
{
    CAtlasTexture* texture = getCurrentTexture();
    if (!texture)
        return;
    const Rectf& uv = texture->getUV();
    const Vector2 corners[4] = {Vector2(uv.left, uv.top), Vector2(uv.right, uv.top), Vector2(uv.right, uv.bottom),
                                Vector2(uv.left, uv.bottom)};
    StandardVertex* vertices = geometry->getVertices();
    // Only whole quads are written; example: firstQuad 8 with 40 vertices writes quads 8 and 9,
    // which lets makeRoom write just the new ones.
    for (u32 v = firstQuad * 4; v + 3 < geometry->getVertexCount(); v += 4)
    {
        for (u32 corner = 0; corner < 4; ++corner)
            vertices[v + corner].tcoords = corners[corner];
    }
}

// Switches.

void ParticleSystemNode::setEnabled(bool value)
{
    Enabled = value;
    // Disabling stops the node's updates; enabling attaches only when the scene scheduler exists,
    // otherwise collectRenderables attaches later.
    if (!value)
        setScheduler(nullptr);
    else if (CScheduler* target = sceneSchedulerOf())
        setScheduler(target);
}

void ParticleSystemNode::setEmitterEnabled(bool value)
{
    EmitterEnabled = value;
    if (!emitter)
        return;
    // The origin is refreshed so newly emitted particles start at the node's current place.
    const Vector3 origin = getEmitterOrigin();
    emitter->setOrigin(Vector2(origin.x, origin.y));
    if (value)
        emitter->setScheduler(sceneSchedulerOf());
    else
        emitter->unschedule();
}

void ParticleSystemNode::setPregenTime(s32 milliseconds)
{
    PregenTime = milliseconds;
    // collectRenderables uses this up; setting it again arms a new pregeneration.
    pregenRemaining = milliseconds;
}

void ParticleSystemNode::setGlobalParentName(NameId name)
{
    GlobalParentName = name;
    // Clearing the cache forces a new ancestor search.
    globalParent.reset();
}

BaseNode* ParticleSystemNode::findGlobalParent()
{
    // The search starts at the parent, not the node, and caches the first ancestor with that name;
    // when none matches nothing is cached and every call searches again.
    if (!globalParent && !GlobalParentName.isEmpty())
    {
        for (BaseNode* walk = parent; walk; walk = walk->getParent())
        {
            if (walk->getName() == GlobalParentName)
            {
                globalParent.assign(walk);
                break;
            }
        }
    }
    return globalParent.get();
}

Vector3 ParticleSystemNode::getEmitterOrigin()
{
    // Not global: particles are drawn in the node's own space, so they are emitted at its zero
    // point.
    if (!Global)
        return Vector3();
    // The translation column of the absolute transform: the node's position in world space.
    Vector3 origin(absoluteTransform[12], absoluteTransform[13], absoluteTransform[14]);
    if (BaseNode* globalNode = findGlobalParent())
    {
        // A singular parent leaves no place: the zero matrix puts the origin at 0.
        Matrix4 inverse;
        // A failed inversion means a singular parent transform.
        if (!globalNode->getAbsoluteTransform().getInverse(inverse))
            return Vector3();
        // Expressed in the global parent's space, the same space render draws in when Global.
        inverse.transformVector(origin);
    }
    return origin;
}

// Frames.

void ParticleSystemNode::collectRenderables(Array<RenderEntry>& list)
{
    // Hidden: no scheduling, pregeneration or drawing.
    if (!Visible)
        return;
    BaseNode::collectRenderables(list);
    if (Enabled && !getScheduler())
    {
        if (CScheduler* target = sceneSchedulerOf())
            setScheduler(target);
    }
    if (EmitterEnabled && emitter)
    {
        if (!emitter->getScheduler())
            emitter->setScheduler(sceneSchedulerOf());
        // Run once, in steps; a huge time from a file is cut to a bounded number of steps.
        for (s32 step = 0; pregenRemaining > 0 && step < kMaxPregenSteps; ++step)
        {
            emitter->emit(kPregenStep);
            update(kPregenStep);
            pregenRemaining -= kPregenStep;
        }
        // Cleared so pregeneration runs once even when the step cap cut it short; with no enabled
        // emitter it stays pending until one appears.
        pregenRemaining = 0;
    }
    // Listed only with a drawable page and live particles; the entry carries the node's world z.
    if (drawablePage(getCurrentTexture()) && !particles.isEmpty())
        list.append(RenderEntry{this, 0, absoluteTransform[14]});
}

bool ParticleSystemNode::update(u32 elapsedMs)
{
    // Without live particles or a drawable page nothing ages or moves and the buffer keeps its
    // contents.
    if (particles.isEmpty() || !drawablePage(getCurrentTexture()))
        return false;
    if (emitter)
    {
        const Vector3 origin = getEmitterOrigin();
        // The origin follows the node on every tick, so later particles are emitted from where it
        // now is.
        emitter->setOrigin(Vector2(origin.x, origin.y));
    }
    const f32 dt = f32(elapsedMs) / 1000.0f;
    const u32 k = colors.getSize();
    // The share of a lifetime between neighbouring colour keys; example: three keys give a step of
    // 0.5.
    const f32 step = k <= 1 ? 1.0f : 1.0f / f32(k - 1);
    u32 i = 0;
    while (i < particles.getSize())
    {
        Particle& p = particles[i];
        p.age += elapsedMs;
        // A dead particle takes the last one's place, which is processed next.
        if (p.age >= p.lifetime)
        {
            particles.eraseUnordered(i);
            continue;
        }
        // Velocity is updated first and the position then uses the new velocity.
        p.velocityX += p.accelerationX * dt;
        p.velocityY += p.accelerationY * dt;
        p.positionX += p.velocityX * dt;
        p.positionY += p.velocityY * dt;
        p.angularVelocity += p.angularAcceleration * dt;
        p.angle += p.angularVelocity * dt;
        // With fewer than two keys, colours drift by each particle's own speeds per second.
        if (k < 2)
        {
            p.colorR += p.colorSpeedR * dt;
            p.colorG += p.colorSpeedG * dt;
            p.colorB += p.colorSpeedB * dt;
            p.colorA += p.colorSpeedA * dt;
        }
        else
        {
            // Alive, so the lifetime is above 0 and the share of it below 1.
            const f32 f = f32(p.age) / f32(p.lifetime);
            // Example: three keys, age 300 of 400 gives f 0.75, j 1 and t (0.75 - 0.5) * 2 = 0.5,
            // mixing keys 1 and 2 with t 0.5.
            const u32 j = u32(std::floor(f / step));
            if (j < k - 1)
            {
                const f32 t = (f - f32(j) * step) * f32(k - 1);
                const ColorF mixed(colors[j + 1].interpolate(colors[j], t));
                p.colorR = mixed.r;
                p.colorG = mixed.g;
                p.colorB = mixed.b;
                p.colorA = mixed.a;
            }
        }
        if (p.growInTimeLeft > 0.0f && p.growInTime > 0.0f)
        {
            // Example: growInTime 200 with 150 left gives scale 0.25 * baseScale; this timer
            // counts milliseconds while the other rates use seconds.
            p.scale = (1.0f - p.growInTimeLeft / p.growInTime) * p.baseScale;
            p.growInTimeLeft -= f32(elapsedMs);
            if (p.growInTimeLeft <= 0.0f)
                p.scale = p.baseScale;
        }
        else
        {
            // Once growing in is over (or never set), scale changes by scaleSpeed per second.
            p.scale += p.scaleSpeed * dt;
        }
        ++i;
    }

    // Run before writing, so every live particle has four vertices and six indices.
    makeRoom();
    const CAtlasTexture* texture = getCurrentTexture();
    const Rectf& uv = texture->getUV();
    const Vector2 span = textureSpan(*texture->getImageTexture()->getTexture());
    // The frame's pixel size: its uv extent times the texture span.
    const f32 width = (uv.right - uv.left) * span.x;
    const f32 height = (uv.bottom - uv.top) * span.y;
    StandardVertex* vertices = geometry->getVertices();
    for (u32 n = 0; n < particles.getSize(); ++n)
    {
        const Particle& p = particles[n];
        const f32 hx = width * p.scale * 0.5f;
        const f32 hy = height * p.scale * 0.5f;
        // a and b are the top corners relative to the centre; mirroring them gives the bottom
        // ones, in the order the texture coordinates were written.
        Vector2 a(-hx, -hy);
        Vector2 b(hx, -hy);
        // Whole turns change nothing; this keeps any angle inside the integer range.
        const s32 degrees = truncateToInt(std::fmod(p.angle, 360.0f));
        // Fractional degrees are dropped: an angle of 725.5 turns each corner by 5 degrees.
        a.rotateByDegrees(degrees);
        b.rotateByDegrees(degrees);
        // The node's absolute colour multiplies every particle, so fading the node fades its
        // particles.
        const Color color = Color(ColorF(p.colorR, p.colorG, p.colorB, p.colorA).toArgb()).multiply(absoluteColor);
        const Vector2 at(p.positionX, p.positionY);
        const Vector2 corners[4] = {at + a, at + b, at - a, at - b};
        for (u32 c = 0; c < 4; ++c)
        {
            StandardVertex& vertex = vertices[n * 4 + c];
            vertex.pos = Vector3(corners[c].x, corners[c].y, 0.0f);
            vertex.color = color;
        }
    }
    return true;
}

void ParticleSystemNode::makeRoom()
{
    if (!getCurrentTexture())
        return;
    // The primitive count always follows the live particles, so quads left over past them are not
    // drawn.
    const u32 live = particles.getSize();
    geometry->primitiveCount = 2 * live;
    const u32 oldVertices = geometry->getVertexCount();
    const u32 oldIndices = geometry->getIndexCount();
    // The buffer only ever grows; it is never shrunk.
    if (oldVertices >= 4 * live && oldIndices >= 6 * live)
        return;
    if (emitter)
    {
        // The most particles the emitter can keep alive at once, up to the array's limit.
        const f32 most = std::max(emitter->ppsRange.x, emitter->ppsRange.y) *
                         std::max(emitter->lifeTimeRange.x, emitter->lifeTimeRange.y) * 0.001f;
        // Example: a top rate of 50 and a top lifetime of 2000 give 100 particles reserved, 400
        // vertices and 600 indices; the array's capacity caps it.
        const u32 m = most >= f32(kCapacity) ? kCapacity : most >= 1.0f ? u32(most) : 0u;
        geometry->reserve(4 * m, 6 * m);
    }
    if (oldVertices < 4 * live)
    {
        geometry->setVertexCount(4 * live);
        // Only the added quads get texture coordinates; the old ones keep theirs.
        writeTextureCoords(oldVertices / 4);
    }
    if (oldIndices < 6 * live)
    {
        geometry->setIndexCount(6 * live);
        u16* indices = geometry->getIndices();
        // Two triangles per quad over its four vertices, held as 16-bit indices.
        static const u16 quad[6] = {0, 1, 2, 0, 2, 3};
        for (u32 q = oldIndices / 6; q < live; ++q)
        {
            for (u32 c = 0; c < 6; ++c)
                indices[q * 6 + c] = u16(q * 4 + quad[c]);
        }
    }
}

void ParticleSystemNode::render(IVideoDriver* driver, u32)
{
    if (!driver)
        return;
    // Quads queued for the 2D batch are drawn first, keeping the draw order the render list set.
    if (QuadBatch* batch = driver->get2DRenderer())
        batch->flush();
    Matrix4 world;
    if (Global)
    {
        if (BaseNode* globalNode = findGlobalParent())
            world = globalNode->getAbsoluteTransform();
    }
    else
    {
        world = absoluteTransform;
        // The z translation is dropped; depth only orders the render list.
        world[14] = 0.0f;
    }
    driver->setTransform(TS_world, world);
    driver->setMaterial(material);
    driver->drawGeometryBuffer(geometry);
    // Put back so later draws are not moved by this node's transform.
    driver->setTransform(TS_world, Matrix4());
}

// Copies and properties.

void ParticleSystemNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    const ParticleSystemNode* system = nodeCast<ParticleSystemNode>(other);
    if (!system || system == this)
        return;
    // A clone, so the copy never shares the source's emitter or particle state.
    BaseEmitter* copy = system->emitter ? contentAs<BaseEmitter>(system->emitter->clone()) : nullptr;
    setEmitter(copy);
    if (copy)
        copy->drop();
    // Material copied before applyTexture, so layer 0 ends up on this node's frame.
    material = system->material;
    holdFrame(particleTexture, system->particleTexture);
    holdFrame(emitterTexture, system->emitterTexture);
    applyTexture();
    setEnabled(system->Enabled);
    setEmitterEnabled(system->EmitterEnabled);
    setPregenTime(system->PregenTime);
    Global = system->Global;
    setGlobalParentName(system->GlobalParentName);
    // Set last, so the source's colour keys replace the ones setEmitter took from the clone.
    colors = system->colors;
}

void ParticleSystemNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    if (emitter)
        properties->setString("EmitterName", getEmitterName());
    if (particleTexture)
        properties->set("ParticleTexture", makeAtlasTextureValue(particleTexture));
    if (material.additiveBlending)
        properties->setBool("AdditiveBlending", true);
    if (!Enabled)
        properties->setBool("Enabled", false);
    if (!EmitterEnabled)
        properties->setBool("EmitterEnabled", false);
    // Like the rest, only values off their defaults are written.
    if (PregenTime != 0)
        properties->setInt("PregenTime", PregenTime);
    if (Global)
        properties->setBool("Global", true);
    if (!GlobalParentName.isEmpty())
        properties->setString("GlobalParentName", GlobalParentName.getName());
}

void ParticleSystemNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    // Missing entries keep the node's current values.
    if (PropertyRef value = properties->get("ParticleTexture"))
        setParticleTexture(getAtlasTextureValue(value.get()));
    if (PropertyRef value = properties->get("AdditiveBlending"))
        setAdditiveBlending(getBoolValue(value.get()));
    if (PropertyRef value = properties->get("Enabled"))
        setEnabled(getBoolValue(value.get()));
    if (PropertyRef value = properties->get("EmitterEnabled"))
        setEmitterEnabled(getBoolValue(value.get()));
    if (PropertyRef value = properties->get("PregenTime"))
        setPregenTime(getIntValue(value.get()));
    if (PropertyRef value = properties->get("Global"))
        Global = getBoolValue(value.get());
    if (PropertyRef value = properties->get("GlobalParentName"))
        setGlobalParentName(propertyToNameId(value.get()));
    // Last: the emitter's origin depends on the global settings.
    if (PropertyRef value = properties->get("EmitterName"))
        setEmitterName(propertyToText(value.get()));
}
