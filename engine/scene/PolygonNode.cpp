// PolygonNode: point tests, thinning, outline drawing and the "Vertices" text form.
#include "engine/scene/PolygonNode.h"

#include "engine/core/MathUtil.h"
#include "engine/core/TextConversions.h"
#include "engine/property/PointListText.h"
#include "engine/property/PropertySet.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/VideoDriver.h"

#include <cmath>
#include <cstdio>

namespace
{
// Straight-line distance over all three axes; optimize uses it to measure how much longer a path
// through a middle vertex is than the direct chord.
f32 distance3(const Vector3& a, const Vector3& b)
{
    f32 dx = a.x - b.x;
    f32 dy = a.y - b.y;
    f32 dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The "OptimizePolygon" row works as a command: writing true thins the vertices once with the
// node's current tolerance, and writing false does nothing.
void setOptimizePolygon(CPropertyObject* object, const PropertyRef& value)
{
    auto* polygon = static_cast<PolygonNode*>(object);
    if (getBoolValue(value.get()))
        polygon->optimize(polygon->getOptimizationTolerance());
}

// Always reads false, so the command row never shows as set and can be triggered again.
PropertyRef getOptimizePolygon(CPropertyObject*)
{
    return makeBoolValue(false);
}

// floor(coordinate + 0.5) in decimal, whole however large: a cast to int would turn a coordinate
// beyond its range into -2147483648. A coordinate that is no number (read as "1e999", say) is 0.
void appendRounded(String& text, f32 coordinate)
{
    // Rounds halves upward, not away from zero: 2.5 gives 3, -2.5 gives -2 and -3.5 gives -3.
    const f32 rounded = std::floor(coordinate + 0.5f);
    if (!std::isfinite(rounded))
        text.append(0);
    else if (std::fabs(rounded) < 2147483648.0f)
        text.append(static_cast<int>(rounded));
    else
    {
        char digits[48];
        // The value is already whole, so "%.0f" prints its exact digits: 3e9 becomes "3000000000".
        std::snprintf(digits, sizeof(digits), "%.0f", f64(rounded));
        text.append(digits);
    }
}
} // namespace

PolygonNode::PolygonNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager)
    : BaseNode(ref, parent, sceneManager)
{
    // Unlit material with per-vertex alpha, no texture in its single layer and depth writes off;
    // the outline's colour comes from the vertices.
    material.type = MT_trans_vertex_alpha;
    material.lighting = false;
    material.gouraudShading = false;
    material.zBuffer = 0;
    material.zWriteEnable = false;
    material.usedLayerCount = 1;
    material.layers[0].texture = nullptr;
    material.layers[0].bilinearFilter = true;
}

PolygonNode::~PolygonNode() = default;

const PropertyTable& PolygonNode::getPropertyTable() const
{
    // Built once for the class: the base node's rows come first. OptimizePolygon goes through the
    // accessor pair above instead of a field.
    static const PropertyTable table = buildPropertyTable(
        BaseNode::getPropertyTable(),
        {
            makeFieldRow<&PolygonNode::visibleInGame>("VisibleInGame"),
            makeFieldRow<&PolygonNode::showVertices>("ShowVertices"),
            makeFieldRow<&PolygonNode::autoAdjust>("AutoAdjust"),
            makeFieldRow<&PolygonNode::optimizationTolerance>("OptimizationTolerance"),
            PropertyEntry{String("OptimizePolygon"), &setOptimizePolygon, &getOptimizePolygon},
        });
    return table;
}

BaseNode* PolygonNode::clone(BaseNode* parent, BaseNode* sceneManager) const
{
    return cloneNodeAs<PolygonNode>(this, parent, sceneManager);
}

const StringW& PolygonNode::getTypeName() const
{
    static const StringW name("PolygonNode");
    return name;
}

const StringW& PolygonNode::getClassName() const
{
    return getTypeName();
}

s32 PolygonNode::getTypeId() const
{
    return TypeId;
}

bool PolygonNode::isKindOf(s32 id) const
{
    return id == TypeId || BaseNode::isKindOf(id);
}

bool PolygonNode::containsPoint(const Vector2& p) const
{
    u32 n = vertices.getSize();
    if (n < 3)
        return false;
    // Relies on boundingBox being current, which setVertices, loadProperties and copyFrom keep.
    if (p.x < boundingBox.minX || p.y < boundingBox.minY || p.x > boundingBox.maxX || p.y > boundingBox.maxY)
        return false;
    bool inside = false;
    // j starts at the last vertex, so the first edge closes the loop from the last vertex to the
    // first.
    for (u32 i = 0, j = n - 1; i < n; j = i++)
    {
        const Vector3& vi = vertices[i].pos;
        const Vector3& vj = vertices[j].pos;
        // Casts a ray towards +x and toggles on each edge it crosses; the half-open y test also
        // ensures vi.y != vj.y before dividing. Example: square (0,0),(10,0),(10,10),(0,10) with p
        // = (5,5): the edge at x = 0 is left of p and the one at x = 10 right of it, so there is
        // one crossing and p is inside.
        if ((p.y < vi.y) != (p.y < vj.y) && p.x < vi.x + (p.y - vi.y) * (vj.x - vi.x) / (vj.y - vi.y))
            inside = !inside;
    }
    return inside;
}

bool PolygonNode::hitTest(const Vector2& point)
{
    if (!Visible)
        return false;
    Matrix4 inverse;
    // A transform with no inverse, such as a zero scale, lets nothing hit the node.
    if (!absoluteTransform.getInverse(inverse))
        return false;
    // Only the 2D affine part of the inverse is used: elements 0, 1, 4 and 5 for the linear part
    // and 12 and 13 for translation.
    Vector2 local(inverse[0] * point.x + inverse[4] * point.y + inverse[12],
                  inverse[1] * point.x + inverse[5] * point.y + inverse[13]);
    return containsPoint(local);
}

void PolygonNode::updateBoundingBox()
{
    // With no vertices the box stays all zero; k == 0 seeds every side from the first vertex.
    boundingBox = BoundingBox();
    for (u32 k = 0; k < vertices.getSize(); ++k)
    {
        const Vector3& v = vertices[k].pos;
        if (k == 0 || v.x < boundingBox.minX)
            boundingBox.minX = v.x;
        if (k == 0 || v.y < boundingBox.minY)
            boundingBox.minY = v.y;
        if (k == 0 || v.x > boundingBox.maxX)
            boundingBox.maxX = v.x;
        if (k == 0 || v.y > boundingBox.maxY)
            boundingBox.maxY = v.y;
    }
}

void PolygonNode::optimize(f32 tolerance)
{
    u32 n = vertices.getSize();
    // Three vertices or fewer leave nothing to remove, so the walk never goes below three.
    if (n < 4)
        return;
    u32 i = 0, b = 1, c = 2;
    // Every pass removes a vertex or moves i on, and i steps back only after a removal: the walk ends.
    while (i < n)
    {
        if (n <= 3)
            break;
        // b and c stay i + 1 and i + 2; past the end they wrap, so the last triples look at
        // vertices 0 and 1.
        u32 bi = b < n ? b : b % n;
        u32 ci = c < n ? c : c % n;
        const Vector3& a = vertices[i].pos;
        const Vector3& bp = vertices[bi].pos;
        const Vector3& cp = vertices[ci].pos;
        // Zero when B lies on segment AC. Example: A (0,0), B (5,0.1), C (10,0) gives 5.001 +
        // 5.001 - 10 = 0.002, below the default tolerance 1, so B goes.
        f32 detour = distance3(a, bp) + distance3(bp, cp) - distance3(a, cp);
        if (tolerance > detour)
        {
            vertices.erase(bi);
            --n;
            // Stepping back re-tests the previous vertex, whose second neighbour has just changed.
            if (i > 0)
            {
                --i;
                --b;
                --c;
            }
        }
        else
        {
            ++i;
            ++b;
            ++c;
        }
    }
}

void PolygonNode::setVertices(const Array<Vector2>& points)
{
    vertices.clear();
    for (const Vector2& point : points)
        vertices.append(StandardVertex{Vector3(point.x, point.y, 0.0f), lineColor, Vector2(0.0f, 0.0f)});
    updateBoundingBox();
}

void PolygonNode::updateAbsoluteColor()
{
    // The base call refreshes absoluteColor first, which the product below needs.
    BaseNode::updateAbsoluteColor();
    Color color = lineColor.multiply(absoluteColor);
    for (StandardVertex& vertex : vertices)
        vertex.color = color;
}

void PolygonNode::collectRenderables(Array<RenderEntry>& list)
{
    if (!Visible)
        return;
    // Brought up to date before absoluteTransform[14] is read as the draw depth.
    refreshIfDirty();
    // A fully transparent polygon adds no entry, but its children are still collected; batch key 0
    // means no texture.
    if (absoluteColor.getAlpha() != 0)
        list.append(RenderEntry{this, 0, absoluteTransform[14]});
    for (BaseNode* child : children)
        child->collectRenderables(list);
}

void PolygonNode::render(IVideoDriver* driver, u32)
{
    if (!driver || !Visible || !visibleInGame || vertices.isEmpty())
        return;
    // Quads queued earlier are drawn now, before the outline.
    if (QuadBatch* batch = driver->get2DRenderer())
        batch->flush();
    u32 n = vertices.getSize();
    driver->setTransform(TS_world, absoluteTransform);
    driver->setMaterial(material);
    driver->set2DRenderMode();
    // Line loop over all vertices without an index list: the last vertex joins back to the first.
    driver->drawVertexPrimitiveList(vertices.getData(), n, nullptr, n, VT_standard, IT_16bit, PT_line_loop);
    // Reset so later draws are not placed by this node's transform.
    driver->setTransform(TS_world, Matrix4::identity());
    if (!showVertices)
        return;
    const Matrix4& m = absoluteTransform;
    for (const StandardVertex& vertex : vertices)
    {
        // The same affine mapping hitTest inverts, applied forward to find each marker's position.
        f32 x = m[0] * vertex.pos.x + m[4] * vertex.pos.y + m[12];
        f32 y = m[1] * vertex.pos.x + m[5] * vertex.pos.y + m[13];
        driver->draw2DPolygon(Position2D<s32>(truncateToInt(x), truncateToInt(y)), 4.0f, markerColor, 10);
    }
}

void PolygonNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    // Flags are written only when true; a load that finds them absent leaves the node's value
    // unchanged.
    if (visibleInGame)
        properties->setBool("VisibleInGame", true);
    if (showVertices)
        properties->setBool("ShowVertices", true);
    if (autoAdjust)
        properties->setBool("AutoAdjust", true);
    if (vertices.isEmpty())
        return;
    // Text form "x;y,x;y,..." with each coordinate rounded by appendRounded: (1.4, 2.6) and (-3.5,
    // 0) give "1;3,-3;0", so fractions are lost on a round trip.
    String text;
    for (u32 k = 0; k < vertices.getSize(); ++k)
    {
        if (k > 0)
            text.append(",");
        appendRounded(text, vertices[k].pos.x);
        text.append(";");
        appendRounded(text, vertices[k].pos.y);
    }
    properties->setString("Vertices", text);
}

void PolygonNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    if (PropertyRef value = properties->get("VisibleInGame"))
        visibleInGame = getBoolValue(value.get());
    if (PropertyRef value = properties->get("ShowVertices"))
        showVertices = getBoolValue(value.get());
    if (PropertyRef value = properties->get("AutoAdjust"))
        autoAdjust = getBoolValue(value.get());
    // Without a "Vertices" value the current vertices stay; with one, even an empty one, they are
    // replaced.
    PropertyRef value = properties->get("Vertices");
    if (!value)
        return;
    vertices.clear();
    forEachListedPoint(propertyToText(value.get()), [&](const Vector2& point) {
        vertices.append(StandardVertex{Vector3(point.x, point.y, 0.0f), lineColor, Vector2(0.0f, 0.0f)});
    });
    updateBoundingBox();
}

void PolygonNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    // nodeCast yields null for a node of another class; then only the base part is copied.
    const PolygonNode* polygon = nodeCast<PolygonNode>(other);
    if (!polygon)
        return;
    vertices = polygon->vertices;
    boundingBox = polygon->boundingBox;
    visibleInGame = polygon->visibleInGame;
    showVertices = polygon->showVertices;
    autoAdjust = polygon->autoAdjust;
}
