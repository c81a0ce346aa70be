// GEllipseProgressBarNode: the fan of the swept sector, from a whole-degree sine table.
#include "game/nodes/EllipseProgressBarNode.h"

#include "engine/property/PropertySet.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/VideoDriver.h"
#include "game/nodes/FlatGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
// sin(k degrees) for k = 0 .. 359.
const f32* wholeDegreeSines()
{
    // The table is a function-local static, so its 360 sines are computed once, on the first call,
    // and every later call returns the same array.
    static const struct Table
    {
        f32 values[360];
        Table()
        {
            for (s32 k = 0; k < 360; ++k)
                values[k] = f32(std::sin(f64(k) * 3.14159265358979323846 / 180.0));
        }
    } table;
    return table.values;
}

// Wraps any whole degree into 0 to 359: C++ % keeps the dividend's sign, so -90 % 360 is -90,
// which the next step turns into 270; 450 becomes 90.
f32 tableSine(s32 degrees)
{
    s32 index = degrees % 360;
    if (index < 0)
        index += 360;
    return wholeDegreeSines()[index];
}

// The scale of a matrix: its diagonal when it neither rotates nor skews, else the axes' lengths.
Vector2 matrixScale(const Matrix4& m)
{
    // Entries 1, 2, 4, 6, 8 and 9 are the off-diagonal terms of the upper 3 by 3 block; below this
    // tolerance they count as zero.
    const f32 e = 1e-6f;
    if (std::fabs(m[1]) < e && std::fabs(m[2]) < e && std::fabs(m[4]) < e && std::fabs(m[6]) < e &&
        std::fabs(m[8]) < e && std::fabs(m[9]) < e)
        return Vector2(m[0], m[5]);
    // The lengths of the first two rows are never negative, so here a mirrored axis loses its
    // sign, while the diagonal branch above keeps it.
    return Vector2(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]),
                   std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]));
}
} // namespace

GEllipseProgressBarNode::GEllipseProgressBarNode(const ContentRef& ref, BaseNode* parentNode,
                                                 BaseNode* manager)
    : BaseProgressBarNode(ref, parentNode, manager), fillMaterial(makeVertexColorMaterial())
{
}

GEllipseProgressBarNode::~GEllipseProgressBarNode() = default;

const PropertyTable& GEllipseProgressBarNode::getPropertyTable() const
{
    // Built once on first use: the base progress bar's rows plus FillColor.
    static const PropertyTable table =
        buildPropertyTable(BaseProgressBarNode::getPropertyTable(),
                           {
                               makeFieldRow<&GEllipseProgressBarNode::fillColor>("FillColor"),
                           });
    return table;
}

BaseNode* GEllipseProgressBarNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GEllipseProgressBarNode>(this, parentNode, manager);
}

const StringW& GEllipseProgressBarNode::getTypeName() const
{
    static const StringW name(u"GEllipseProgressBarNode");
    return name;
}

const StringW& GEllipseProgressBarNode::getClassName() const
{
    return getTypeName();
}

s32 GEllipseProgressBarNode::getTypeId() const
{
    return TypeId;
}

bool GEllipseProgressBarNode::isKindOf(s32 id) const
{
    return id == TypeId || BaseProgressBarNode::isKindOf(id);
}

void GEllipseProgressBarNode::collectRenderables(Array<RenderEntry>& list)
{
    collectEntryAndChildren(this, list);
}

bool GEllipseProgressBarNode::buildFan()
{
    // Emptied first, so any early return below leaves no fan from an earlier draw in
    // getFanVertices.
    fanVertices = Array<StandardVertex>();
    // A negative count, an empty or inverted range or a value outside the numbers would never
    // reach the end of the sweep.
    const f32 span = range.MaxValue - range.MinValue;
    if (maxVerticesCount < 0 || !(span > 0.0f))
        return false;
    // Example: MinValue 0, MaxValue 50, Value 25 gives 25 / 50 * 360 = 180 degrees, half the
    // ellipse.
    f32 sweep = (range.Value - range.MinValue) / span * 360.0f;
    if (!std::isfinite(sweep))
        return false;
    // A value beyond the range is pinned: Value 60 in 0 to 50 would give 432 and becomes 360.
    sweep = std::clamp(sweep, 0.0f, 360.0f);

    const Vector2 scale = matrixScale(absoluteTransform);
    // Radii are half the node's bounds in screen pixels; a 200 by 100 node at scale 1 gives rx 100
    // and ry 50.
    const f32 rx = Bounds.x * scale.x * 0.5f;
    const f32 ry = Bounds.y * scale.y * 0.5f;
    // The translation is the rectangle's top-left corner, so the centre sits one radius in on each
    // axis.
    const f32 cx = absoluteTransform[12] + rx;
    const f32 cy = absoluteTransform[13] + ry;
    const Color color = fillColor.multiply(absoluteColor);
    auto rim = [&](f32 angle)
    {
        // Angles are truncated to whole degrees for the table. x uses sin and y uses minus sin(d +
        // 90), that is minus cos, so 0 degrees lands at (cx, cy - ry), the top, and 90 at (cx +
        // rx, cy), the right: clockwise with y pointing down.
        const s32 degrees = s32(angle);
        fanVertices.append(
            StandardVertex{Vector3(cx + rx * tableSine(degrees), cy - ry * tableSine(degrees + 90), 0.0f),
                           color, Vector2()});
    };
    // The hub of the fan comes first; each later pair of rim vertices closes one triangle with it.
    fanVertices.append(StandardVertex{Vector3(cx, cy, 0.0f), color, Vector2()});
    // Never finer than the table: steps below a degree would repeat the same vertices.
    const f32 step = std::max(360.0f / f32(maxVerticesCount), 1.0f);
    if (sweep > 0.0f)
    {
        for (s32 i = 0;; ++i)
        {
            // The first angle is 0 also for an infinite step (a count of 0).
            const f32 angle = i == 0 ? 0.0f : f32(i) * step;
            if (!(angle < sweep))
                break;
            rim(angle);
        }
    }
    // The closing point sits exactly at the sweep. Example: sweep 30 with step 11.25 adds rim
    // points at 0, 11.25, 22.5 and 30, so five vertices and three triangles. A sweep of 0 adds
    // only this point, leaving two vertices.
    rim(sweep);
    // Three vertices, hub plus two rim points, make the smallest drawable triangle.
    return fanVertices.getSize() >= 3;
}

void GEllipseProgressBarNode::render(IVideoDriver* driver, u32)
{
    if (!driver || !buildFan())
        return;
    // Flushes quads the 2D batch still holds so they reach the screen before the fan and draw
    // order is kept.
    if (QuadBatch* batch = driver->get2DRenderer())
        batch->flush();
    // The fan vertices are already in screen coordinates, so the world transform must not move
    // them again.
    driver->setTransform(TS_world, Matrix4::identity());
    driver->setMaterial(fillMaterial);
    driver->set2DRenderMode();
    // A triangle fan of n vertices has n - 2 triangles; buildFan returned true, so n is at least
    // 3.
    driver->drawVertexPrimitiveList(fanVertices.getData(), fanVertices.getSize(), nullptr,
                                    fanVertices.getSize() - 2, VT_standard, IT_16bit, PT_triangle_fan);
}

void GEllipseProgressBarNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    if (const GEllipseProgressBarNode* bar = nodeCast<GEllipseProgressBarNode>(other))
    {
        fillColor = bar->fillColor;
        maxVerticesCount = bar->maxVerticesCount;
    }
}

void GEllipseProgressBarNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    // Only values that differ from the member defaults, white and 32, are written; loading a file
    // without these keys gives the same node.
    if (fillColor.color != 0xFFFFFFFFu)
        properties->setColor("FillColor", fillColor);
    if (maxVerticesCount != 32)
        properties->setInt("MaxVerticesCount", maxVerticesCount);
}

void GEllipseProgressBarNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    // A missing key leaves the current value.
    if (PropertyRef value = properties->get("FillColor"))
        fillColor = getColorValue(value.get());
    if (PropertyRef value = properties->get("MaxVerticesCount"))
        maxVerticesCount = getIntValue(value.get());
}
