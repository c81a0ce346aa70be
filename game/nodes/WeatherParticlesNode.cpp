// GWeatherParticlesNode: a fixed pool of particles, a geometry buffer that only grows, and the
// reader of the weather document. Document values are untrusted: every conversion to an integer
// is clamped first, and empty elements end their readers.
#include "game/nodes/WeatherParticlesNode.h"

#include "engine/app/Application.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ImageTexture.h"
#include "engine/content/PropertyContentValues.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/io/FileSystem.h"
#include "engine/io/XMLReader.h"
#include "engine/property/PropertyData.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/SceneFile.h"
#include "engine/video/GeometryBuffer.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

#include <cmath>
#include <limits>

namespace
{
// A float as an int: clamped into the int range, 0 when not finite.
s32 toInt(f64 value)
{
    // The common case first: in range, the conversion truncates as trunc would.
    if (value > -2147483649.0 && value < 2147483648.0)
        return s32(value);
    // Only values outside the range reach here. NaN fails both comparisons above, so it lands here
    // too and, like the infinities, becomes 0.
    if (!std::isfinite(value))
        return 0;
    // A finite value that is too large clamps: 3e9 gives 2147483647, and -3e9 gives -2147483648 at
    // the next check.
    if (value >= f64(std::numeric_limits<s32>::max()))
        return std::numeric_limits<s32>::max();
    if (value <= f64(std::numeric_limits<s32>::min()))
        return std::numeric_limits<s32>::min();
    return s32(value);
}

// The largest sway time whose phase x 360 still fits an int.
constexpr s32 kMaxShortSwayTime = std::numeric_limits<s32>::max() / 360;

// The same for a float, without the detour through a double in range.
s32 toInt(f32 value)
{
    // Anything outside these bounds, NaN included, goes through the double version, which clamps
    // it, so 3e9f gives 2147483647.
    if (value > -2147483648.0f && value < 2147483648.0f)
        return s32(value);
    return toInt(f64(value));
}

// Draws uniformly between the two ends: range (200, 250) with a draw of 0.5 gives 225. Equal ends
// return x and take no random number. Reversed ends still draw between them.
f32 draw(CRandom* random, const Vector2& range)
{
    return range.y - range.x != 0.0f ? range.x + random->nextFloat01() * (range.y - range.x) : range.x;
}

// A timeline's initial value is its first key's V. With no keys it is 1, and advance never changes
// it afterwards, so such particles keep full scale or opacity.
f32 firstValue(const Array<GWeatherParticlesNode::TimelineKey>& keys)
{
    return keys.isEmpty() ? 1.0f : keys[0].V;
}

// One key passed per update; between keys the value is interpolated, and two keys at the same T
// hold the earlier value until T is reached.
// A timeline's keys as plain locals: the loops write floats, which could otherwise alias the
// array's fields and force them to be read again for every particle.
struct KeyList
{
    // Takes the array's data pointer and size as they are now, so the array must not be changed
    // while the list is in use.
    explicit KeyList(const Array<GWeatherParticlesNode::TimelineKey>& keys)
        : data(keys.getData()), size(keys.getSize())
    {
    }
    const GWeatherParticlesNode::TimelineKey& operator[](u32 i) const { return data[i]; }
    u32 getSize() const { return size; }

    const GWeatherParticlesNode::TimelineKey* data;
    u32 size;
};

// key is the index of the next key not yet reached. With keys (0, 1) and (0.5, 0), a particle at
// key 1 with age 0.25 gets 1 + (0 - 1) / 0.5 x 0.25 = 0.5. Once age reaches 0.5, the value becomes
// 0 and key moves to 2, past the end.
void advance(f32& value, s32& key, const KeyList keys, f32 age)
{
    // Past the last key, or on an empty timeline, the value stays as it was.
    if (key < 0 || u32(key) >= keys.getSize())
        return;
    const GWeatherParticlesNode::TimelineKey& next = keys[u32(key)];
    if (next.T <= age)
    {
        value = next.V;
        ++key;
        return;
    }
    // Before the first key there is nothing to interpolate from, so the value is held.
    if (key == 0)
        return;
    const GWeatherParticlesNode::TimelineKey& previous = keys[u32(key) - 1];
    const f32 span = next.T - previous.T;
    // A span that is not positive, as from keys listed out of order, gives the earlier key's V
    // rather than dividing by it.
    value = span > 0.0f ? previous.V + (next.V - previous.V) / span * (age - previous.T) : previous.V;
}
} // namespace

// The node draws without lighting and without depth writes. Its geometry is a triangle list whose
// positions are rewritten in place each tick.
GWeatherParticlesNode::GWeatherParticlesNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager), geometry(new GeometryBuffer())
{
    setInterval(30);
    material.type = MT_sprite_color_modulate;
    material.usedLayerCount = 1;
    material.layers[0].texture = nullptr;
    material.layers[0].trilinearFilter = true;
    material.lighting = false;
    material.gouraudShading = false;
    material.zBuffer = 0;
    material.zWriteEnable = false;
    geometry->primitiveType = PT_triangles;
    // Room for the full pool of MaxParticles is reserved once, here.
    particles.reallocate(MaxParticles);
}

GWeatherParticlesNode::~GWeatherParticlesNode()
{
    // The node leaves the scheduler before the geometry and texture that onTimer uses are
    // released.
    setScheduler(nullptr);
    // The buffer was created in the constructor. The texture holds a reference only when one is
    // set.
    geometry->drop();
    if (texture)
        texture->drop();
}

const PropertyTable& GWeatherParticlesNode::getPropertyTable() const
{
    using N = GWeatherParticlesNode;
    // The table is built once and shared by every instance: the base table plus three rows, whose
    // names match the keys used by saveProperties and loadProperties.
    static const PropertyTable table =
        buildPropertyTable(BaseNode::getPropertyTable(),
                           {
                               makeAccessorRow<&N::getConfigurationFilename, &N::setConfigurationFilename>(
                                   "ConfigurationFilename"),
                               makeAccessorRow<&N::isEnabled, &N::setEnabled>("Enabled"),
                               makeAccessorRow<&N::getTexture, &N::setTexture>("AtlasTexture"),
                           });
    return table;
}

BaseNode* GWeatherParticlesNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GWeatherParticlesNode>(this, parentNode, manager);
}

const StringW& GWeatherParticlesNode::getTypeName() const
{
    static const StringW name(u"GWeatherParticlesNode");
    return name;
}

const StringW& GWeatherParticlesNode::getClassName() const
{
    return getTypeName();
}

s32 GWeatherParticlesNode::getTypeId() const
{
    return TypeId;
}

bool GWeatherParticlesNode::isKindOf(s32 id) const
{
    // Also answers true for id 0.
    return id == TypeId || id == 0;
}

void GWeatherParticlesNode::setTexture(CAtlasTexture* value)
{
    // holdReference keeps a reference to the new texture in place of the old one.
    holdReference(texture, value);
    // Without a texture, the material layer is left as it was.
    if (!texture)
        return;
    if (material.getUsedLayerCount() > 0)
        material.layers[0].texture = texture->getImageTexture();
    // Every existing vertex gets the new atlas region's corners, since the old UVs belonged to the
    // previous region.
    writeTexCoords(0);
}

// Corner k of each quad is vertex 4 x quad + k, so i % 4 picks the UV corner in the order
// top-left, top-right, bottom-right, bottom-left, which is the order fillVertices writes positions
// in. Vertex 6, for instance, is corner 2 of quad 1. firstVertex lets prepareGeometry write only
// the vertices it just added.
void GWeatherParticlesNode::writeTexCoords(u32 firstVertex)
{
    if (!texture)
        return;
    const Rectf& uv = texture->getUV();
    const Vector2 corners[4] = {Vector2(uv.left, uv.top), Vector2(uv.right, uv.top),
                                Vector2(uv.right, uv.bottom), Vector2(uv.left, uv.bottom)};
    StandardVertex* vertices = geometry->getVertices();
    for (u32 i = firstVertex; i < geometry->getVertexCount(); ++i)
        vertices[i].tcoords = corners[i % 4];
}

void GWeatherParticlesNode::loadConfiguration(const String& path)
{
    // The name is kept even when the file cannot be opened.
    configurationFilename = path;
    CApplication* application = CApplication::getInstance();
    IFileSystem* files = application ? application->getFileSystem() : nullptr;
    if (IXMLReader* reader = files ? files->createXMLReader(StringW(path.c_str())) : nullptr)
    {
        readConfiguration(reader);
        reader->drop();
    }
    // The particles are emptied whether or not a document was read, so none from the previous look
    // survive.
    particles.clear();
}

// Reads elements until the closing WeatherParticle or the end of input. An element named in the
// vector table overwrites that field from its Value attribute. PPS, a non-empty ParticleTimeline
// and Texture are handled after that, and other elements are skipped. A null reader changes
// nothing.
void GWeatherParticlesNode::readConfiguration(IXMLReader* reader)
{
    if (!reader)
        return;
    struct VectorValue
    {
        const char16_t* name;
        Vector2 GWeatherParticlesNode::*field;
    };
    // Member pointers let one loop fill the nine vector fields by element name.
    static const VectorValue vectors[] = {
        {u"EmitRectangleXSize", &GWeatherParticlesNode::EmitRectangleXSize},
        {u"EmitRectangleYSize", &GWeatherParticlesNode::EmitRectangleYSize},
        {u"CenterPoint", &GWeatherParticlesNode::CenterPoint},
        {u"ParticleVelRange", &GWeatherParticlesNode::ParticleVelRange},
        {u"ParticleAccRange", &GWeatherParticlesNode::ParticleAccRange},
        {u"ParticleAngularVelocityRange", &GWeatherParticlesNode::ParticleAngularVelocityRange},
        {u"ParticleNormalDeltaRange", &GWeatherParticlesNode::ParticleNormalDeltaRange},
        {u"ParticleNormalDeltaPeriodRange", &GWeatherParticlesNode::ParticleNormalDeltaPeriodRange},
        {u"ParticleLifetimeRange", &GWeatherParticlesNode::ParticleLifetimeRange},
    };
    const StringW value(u"Value");
    while (reader->read())
    {
        const XmlNodeType type = reader->getNodeType();
        const StringW& name = reader->getNodeName();
        if (type == XmlNodeType::ElementEnd && name == u"WeatherParticle")
            return;
        if (type != XmlNodeType::Element)
            continue;
        bool known = false;
        for (const VectorValue& entry : vectors)
            if (name == entry.name)
            {
                this->*entry.field = parseVector2dW(reader->getAttributeValue(value).c_str());
                known = true;
                break;
            }
        if (known)
            continue;
        // A missing Value reads as 0, which stops births.
        if (name == u"PPS")
            PPS = reader->getAttributeValueAsInt(value, 0);
        else if (name == u"ParticleTimeline")
        {
            // An empty element has no closing tag, so readTimeline would read on into the
            // following elements looking for one.
            if (!reader->isEmptyElement())
                readTimeline(reader);
        }
        else if (name == u"Texture")
        {
            // The name is stored even when loading fails.
            textureName = reader->getAttributeValue(value);
            CContentManager* manager = getSource().owner;
            // The texture is loaded through the content manager that owns this node's source.
            // Without one, nothing is loaded.
            CContentObject* loaded =
                manager ? manager->load(CAtlasTexture::kContentType, textureName, true) : nullptr;
            // An object that is not an atlas texture reaches setTexture as null.
            setTexture(dynamic_cast<CAtlasTexture*>(loaded));
            // setTexture has taken its own reference, so the one returned by load is dropped.
            if (loaded)
                loaded->drop();
        }
    }
}

// Reads until a closing ParticleTimeline or ParticlesTimeline. ScaleX, ScaleY and ColorA fill the
// scale and alpha timelines, other elements are ignored, and timelines not present keep their
// keys.
void GWeatherParticlesNode::readTimeline(IXMLReader* reader)
{
    while (reader->read())
    {
        const StringW& name = reader->getNodeName();
        if (reader->getNodeType() == XmlNodeType::ElementEnd &&
            (name == u"ParticleTimeline" || name == u"ParticlesTimeline"))
            return;
        if (reader->getNodeType() != XmlNodeType::Element)
            continue;
        if (name == u"ScaleX")
            readKeys(reader, name, scaleXKeys);
        else if (name == u"ScaleY")
            readKeys(reader, name, scaleYKeys);
        else if (name == u"ColorA")
            readKeys(reader, name, alphaKeys);
    }
}

void GWeatherParticlesNode::readKeys(IXMLReader* reader, const StringW& listName, Array<TimelineKey>& keys)
{
    // A list that appears replaces the old keys, and an empty element leaves the timeline empty.
    // The early return keeps the reader from searching past an empty element for a closing tag.
    keys.clear();
    if (reader->isEmptyElement())
        return;
    const StringW list(listName); // the reader's name changes as it reads on
    while (reader->read())
    {
        const StringW& name = reader->getNodeName();
        if (reader->getNodeType() == XmlNodeType::ElementEnd && name == list)
            return;
        // Keys are appended in document order, which advance walks as given. A missing T or V
        // reads as 0.
        if (reader->getNodeType() == XmlNodeType::Element && name == u"k")
            keys.append(TimelineKey{reader->getAttributeValueAsFloat(StringW(u"T"), 0.0f),
                                    reader->getAttributeValueAsFloat(StringW(u"V"), 0.0f)});
    }
}

// PPS is births per second, and milliseconds is the time since the last call. Time left from a
// fraction of an interval carries over in emitAccumulator.
void GWeatherParticlesNode::emit(u32 milliseconds)
{
    const u32 count = particles.getSize();
    // Time only accumulates while a birth is possible, so it cannot grow without bound.
    if (PPS <= 0 || count >= MaxParticles)
        return;
    // The sum is taken in doubles and clamped, so it cannot wrap.
    emitAccumulator = toInt(f64(emitAccumulator) + f64(milliseconds));
    // This is the number of milliseconds between births: PPS 40 gives 25.
    const f32 interval = 1000.0f / f32(PPS);
    // For example, 60 ms accumulated at 25 ms per birth gives 2 births.
    const f64 wanted = std::floor(f64(emitAccumulator) / f64(interval));
    // With less than one interval accumulated, the time is kept for the next call.
    if (!(wanted >= 1.0))
        return;
    // Only the time used is taken off: 60 - 50 leaves 10 ms for the next call.
    emitAccumulator = toInt(f64(emitAccumulator) - std::trunc(f64(interval) * wanted));
    // Capped at the free capacity before it becomes an integer: the surplus is lost.
    const u32 n = wanted > f64(MaxParticles - count) ? MaxParticles - count : u32(wanted);

    // Every particle born in this call starts at the timelines' first values.
    const f32 scaleX0 = firstValue(scaleXKeys);
    const f32 scaleY0 = firstValue(scaleYKeys);
    const f32 alpha0 = firstValue(alphaKeys);
    CServiceRegistry* services = CServiceRegistry::getInstance();
    CRandom* random = services ? services->getRandom() : nullptr;
    // Without a random source, nothing is born in this call.
    if (!random)
        return;
    for (u32 i = 0; i < n; ++i)
    {
        Particle& p = particles.emplaceBack();
        // Lifetime is in milliseconds: ageRate is 1000 / lifetime per second, so 2000 gives 0.5
        // and age reaches 1 after two seconds. A zero, negative or NaN draw fails the test below.
        f32 lifetime = draw(random, ParticleLifetimeRange);
        if (!(lifetime > 0.0f))
        {
            // Born dead: neutral and invisible for the one fill before the next update removes it.
            p = Particle();
            p.age = 1.0f;
            continue;
        }
        p.age = 0.0f;
        p.ageRate = 1000.0f / lifetime;
        p.position.x = draw(random, EmitRectangleXSize);
        const f32 height = EmitRectangleYSize.x + 20.0f;
        // Y is drawn from -20 up to EmitRectangleYSize.x: with x at 100 the band is -20 to 100.
        // The default of -20 gives a height of 0, so every particle then starts at -20.
        p.position.y = height != 0.0f ? -20.0f + random->nextFloat01() * height : -20.0f;
        // The angle comes from the direction between the particle and CenterPoint. It then turns
        // the velocity, which starts as (0, speed).
        p.angle = 270.0f - (CenterPoint - p.position).getAngleDegrees();
        const f32 speed = draw(random, ParticleVelRange);
        p.velocity = Vector2(0.0f, speed);
        p.velocity.rotateByAngle(p.angle);
        p.angularVelocity = draw(random, ParticleAngularVelocityRange);
        // The sway axis is the velocity turned a quarter, (-vy, vx), scaled to unit length.
        // fillVertices displaces the quad along it.
        p.normal = Vector2(-p.velocity.y, p.velocity.x);
        p.normal.normalize();
        p.normalDelta = draw(random, ParticleNormalDeltaRange);
        // The drawn period is truncated to whole units of swayTime, which updateParticles advances
        // in milliseconds.
        p.swayPeriod = toInt(draw(random, ParticleNormalDeltaPeriodRange));
        // A period below 1 means no sway, and no phase is drawn.
        if (p.swayPeriod < 1)
        {
            p.swayPeriod = 0;
            p.swayTime = 0;
        }
        else
            p.swayTime = random->nextIntInRange(0, p.swayPeriod);
        p.scaleX = scaleX0;
        p.scaleY = scaleY0;
        p.alpha = alpha0;
        // Key 0's value is already in place, so each timeline continues from key 1.
        p.scaleXKey = p.scaleYKey = p.alphaKey = 1;
    }
}

void GWeatherParticlesNode::updateParticles(f32 seconds)
{
    // Sway time advances in whole milliseconds: 0.0166 s gives 16.
    const s32 swayStep = toInt(std::trunc(1000.0 * f64(seconds)));
    const KeyList scaleX(scaleXKeys), scaleY(scaleYKeys), alpha(alphaKeys);
    for (u32 i = 0; i < particles.getSize();)
    {
        Particle& p = particles[i];
        // age runs from 0 to 1 over the particle's lifetime.
        p.age += p.ageRate * seconds;
        if (p.age >= 1.0f)
        {
            // eraseUnordered puts another particle at index i, so i is not advanced and that
            // particle is handled next. Particle order is not kept.
            particles.eraseUnordered(i);
            continue;
        }
        // Velocity is constant; the position moves along it by the elapsed time.
        p.position += p.velocity * seconds;
        p.angle += p.angularVelocity * seconds;
        p.swayTime = toInt(f64(p.swayTime) + f64(swayStep));
        // swayTime wraps to 0 once past the period, dropping the excess. With period 1000, 990
        // plus 16 gives 1006, which becomes 0. With period 0, it is reset every tick.
        if (p.swayTime > p.swayPeriod)
            p.swayTime = 0;
        // The timelines are read at the age already updated in this pass.
        advance(p.scaleX, p.scaleXKey, scaleX, p.age);
        advance(p.scaleY, p.scaleYKey, scaleY, p.age);
        advance(p.alpha, p.alphaKey, alpha, p.age);
        ++i;
    }
}

// The buffer only grows. primitiveCount is set on every call to two triangles per living particle,
// while vertices and indices beyond that are kept for later growth.
void GWeatherParticlesNode::prepareGeometry()
{
    if (!texture)
        return;
    const u32 count = particles.getSize();
    geometry->primitiveCount = 2 * count;
    // The buffer is already large enough, so there is nothing to grow.
    if (geometry->getVertexCount() >= 4 * count && geometry->getIndexCount() >= 6 * count)
        return;
    const u32 oldVertices = geometry->getVertexCount();
    const u32 oldIndices = geometry->getIndexCount();
    if (oldVertices < 4 * count)
    {
        geometry->setVertexCount(4 * count);
        StandardVertex* vertices = geometry->getVertices();
        // New vertices only: x and y come from fillVertices each tick, and z stays 0.
        for (u32 i = oldVertices; i < 4 * count; ++i)
            vertices[i].pos.z = 0.0f;
        // Only the new vertices receive their atlas UVs here.
        writeTexCoords(oldVertices);
    }
    if (oldIndices < 6 * count)
    {
        geometry->setIndexCount(6 * count);
        u16* indices = geometry->getIndices();
        static const u16 corners[6] = {0, 1, 2, 0, 2, 3};
        // Starts at the last whole quad boundary, so a partial quad at the end is rewritten
        // complete. Each quad's two triangles use its corners 0,1,2 and 0,2,3, so index 7 is quad
        // 1, corner 1, which is vertex 5. With at most 2048 quads, the largest index, 8191, fits a
        // u16.
        for (u32 i = oldIndices - oldIndices % 6; i < 6 * count; ++i)
            indices[i] = u16((i / 6) * 4 + corners[i % 6]);
    }
}

// Writes the position and color of each living particle's four vertices. prepareGeometry must
// first have grown the buffer to 4 x count, as onTimer ensures.
void GWeatherParticlesNode::fillVertices()
{
    ITexture* driverTexture =
        texture && texture->getImageTexture() ? texture->getImageTexture()->getTexture() : nullptr;
    if (!driverTexture)
        return;
    const Rectf& uv = texture->getUV();
    const Dimension2D<u32>& imageSize = driverTexture->getOriginalSize();
    // This is the atlas region's size in pixels: a region 0.25 wide in a 512-pixel image is 128
    // wide.
    const f32 w = (uv.right - uv.left) * f32(imageSize.width);
    const f32 h = (uv.bottom - uv.top) * f32(imageSize.height);
    StandardVertex* vertices = geometry->getVertices();
    // Locals: the vertex stores could alias the members and force them to be read again.
    const Particle* const all = particles.getData();
    const u32 count = particles.getSize();
    // The node's absoluteColor tints every particle.
    const Color tint = absoluteColor;
    for (u32 i = 0; i < count; ++i)
    {
        const Particle& p = all[i];
        Vector2 c = p.position;
        if (p.swayPeriod >= 1)
        {
            // swayTime x 360 overflows an int for long periods: those take 64 bits.
            const s64 phase = p.swayTime >= 0 && p.swayTime <= kMaxShortSwayTime
                                  ? s64(p.swayTime * 360 / p.swayPeriod)
                                  : s64(p.swayTime) * 360 / p.swayPeriod;
            // For example, swayTime 250 in a period of 1000 gives phase 90 and index 180. The quad
            // centre is then pushed along the normal by scaleX x normalDelta x that table entry.
            s32 index = s32((phase + 90) % 360);
            // Keeps the index within 0..359 if the phase is negative.
            if (index < 0)
                index += 360;
            c += p.normal * (p.scaleX * p.normalDelta * sineTable[index]);
        }
        // These are the half sizes of the quad: the timeline scales multiply the region's pixel
        // size.
        const f32 hw = p.scaleX * 0.5f * w;
        const f32 hh = 0.5f * p.scaleY * h;
        // Alpha 0.5 gives 127.5, which truncates to 127. Only the low 8 bits are used.
        const u32 alphaByte = u32(toInt(f64(p.alpha) * 255.0)) & 0xFFu;
        const Color color = Color(alphaByte, 255, 255, 255).multiply(tint);
        // The two half diagonals turned by whole degrees through the sine table, as
        // Vector2::rotateByDegrees turns them, with one look-up for both.
        const s32 degrees = toInt(p.angle);
        // Angles are truncated toward zero and wrapped into 0..359: -30.7 becomes -30, then 330.
        s32 sineIndex = degrees % 360;
        if (sineIndex < 0)
            sineIndex += 360;
        const f32 sine = sineTable[sineIndex];
        // The cosine is read a quarter of the table further on: sine index 300 reads entry 30, and
        // 10 reads entry 100.
        const f32 cosine = sineTable[sineIndex >= 270 ? sineIndex - 270 : sineIndex + 90];
        const Vector2 a(-hw * cosine - -hh * sine, -hw * sine + -hh * cosine);
        const Vector2 b(hw * cosine - -hh * sine, hw * sine + -hh * cosine);
        // a and b are the turned top-left and top-right offsets. Negated, they give bottom-right
        // and bottom-left, so the points follow the UV corner order from writeTexCoords.
        const Vector2 points[4] = {c + a, c + b, c - a, c - b};
        for (u32 k = 0; k < 4; ++k)
        {
            StandardVertex& vertex = vertices[4 * i + k];
            vertex.pos.x = points[k].x;
            vertex.pos.y = points[k].y;
            vertex.color = color;
        }
    }
}

// Each tick first ages and removes particles, then gives births at age 0, then grows and fills the
// buffer, so new particles appear at their birth position in this tick's geometry. It returns
// false without a texture, or when switched off with no particles left.
bool GWeatherParticlesNode::onTimer(u32 elapsedMs)
{
    if (!texture)
        return false;
    updateParticles(f32(elapsedMs) * 0.001f);
    if (enabled)
        emit(elapsedMs);
    else if (particles.isEmpty())
        return false;
    prepareGeometry();
    fillVertices();
    return true;
}

// Adds one render entry for the whole effect, keyed by the node's z translation, and only while
// particles exist.
void GWeatherParticlesNode::collectRenderables(Array<RenderEntry>& list)
{
    if (!isVisible())
        return;
    BaseNode::collectRenderables(list);
    if (texture && texture->getImageTexture() && !particles.isEmpty())
        list.append(RenderEntry{this, 0, absoluteTransform[14]});
    // The pool is emptied so the burst starts from nothing; at PPS 40, the 500 ms burst gives 20
    // particles. The burst's vertices are filled on the first tick, and this call's render entry
    // was decided before it.
    if (enabled && !getScheduler() && texture)
    {
        particles.clear();
        emitAccumulator = 0;
        emit(500);
        // Without a scene no scheduler is set, so this start repeats on the next collect.
        setScheduler(scene ? scene->getSceneScheduler() : nullptr);
    }
}

void GWeatherParticlesNode::render(IVideoDriver* driver, u32)
{
    if (!driver)
        return;
    // Anything queued in the 2D batch is drawn first, before the particles.
    if (QuadBatch* batch = driver->get2DRenderer())
        batch->flush();
    Matrix4 world = absoluteTransform;
    // The z translation served as the sort key in collectRenderables and is removed for drawing.
    world[14] = 0.0f;
    driver->setTransform(TS_world, world);
    driver->setMaterial(material);
    driver->drawGeometryBuffer(geometry);
    // The transform is reset afterwards, so later drawing is not placed by this node's transform.
    driver->setTransform(TS_world, Matrix4::identity());
}

// Copies the configuration, timelines and material, but not the living particles, the buffer or
// the birth accumulator. The material is copied before setTexture, which then puts the texture on
// its layer.
void GWeatherParticlesNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    const GWeatherParticlesNode* source = nodeCast<GWeatherParticlesNode>(other);
    if (!source)
        return;
    configurationFilename = source->configurationFilename;
    enabled = source->enabled;
    EmitRectangleXSize = source->EmitRectangleXSize;
    EmitRectangleYSize = source->EmitRectangleYSize;
    CenterPoint = source->CenterPoint;
    ParticleVelRange = source->ParticleVelRange;
    ParticleAccRange = source->ParticleAccRange;
    ParticleAngularVelocityRange = source->ParticleAngularVelocityRange;
    ParticleNormalDeltaRange = source->ParticleNormalDeltaRange;
    ParticleNormalDeltaPeriodRange = source->ParticleNormalDeltaPeriodRange;
    ParticleLifetimeRange = source->ParticleLifetimeRange;
    PPS = source->PPS;
    scaleXKeys = source->scaleXKeys;
    scaleYKeys = source->scaleYKeys;
    alphaKeys = source->alphaKeys;
    material = source->material;
    setTexture(source->texture);
}

// Only values that differ from the defaults are written: the file name when set, Enabled only when
// false, and the texture when present.
void GWeatherParticlesNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    if (!configurationFilename.empty())
        properties->setString("ConfigurationFilename", configurationFilename);
    if (!enabled)
        properties->setBool("Enabled", false);
    if (texture)
        properties->set("AtlasTexture", makeAtlasTextureValue(texture));
}

// The configuration document is read before AtlasTexture is applied, so a saved texture replaces
// one named in the document.
void GWeatherParticlesNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    if (PropertyRef value = properties->get("ConfigurationFilename"))
        loadConfiguration(propertyToText(value.get()));
    if (PropertyRef value = properties->get("Enabled"))
        enabled = getBoolValue(value.get());
    if (PropertyRef value = properties->get("AtlasTexture"))
        setTexture(getAtlasTextureValue(value.get()));
}
