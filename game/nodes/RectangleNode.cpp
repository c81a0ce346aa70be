// GRectangleNode: a filled rectangle and its outline, drawn as a triangle fan and a line list.
#include "game/nodes/RectangleNode.h"

#include "engine/property/PropertySet.h"
#include "engine/scene/SceneFile.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/VertexTypes.h"
#include "engine/video/VideoDriver.h"
#include "game/nodes/FlatGeometry.h"

// The same material is set before every draw in render.
GRectangleNode::GRectangleNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager), material(makeVertexColorMaterial())
{
}

GRectangleNode::~GRectangleNode() = default;

const PropertyTable& GRectangleNode::getPropertyTable() const
{
    // Built once, on top of the base table; the key strings match those in saveProperties and
    // loadProperties, so all three must change together.
    static const PropertyTable table = buildPropertyTable(BaseNode::getPropertyTable(),
                                                          {
                                                              makeFieldRow<&GRectangleNode::borderColor>("BorderColor"),
                                                              makeFieldRow<&GRectangleNode::fillColor>("FillColor"),
                                                          });
    return table;
}

BaseNode* GRectangleNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GRectangleNode>(this, parentNode, manager);
}

const StringW& GRectangleNode::getTypeName() const
{
    static const StringW name(u"GRectangleNode");
    return name;
}

const StringW& GRectangleNode::getClassName() const
{
    return getTypeName();
}

s32 GRectangleNode::getTypeId() const
{
    return TypeId;
}

bool GRectangleNode::isKindOf(s32 id) const
{
    // True only for this type's id and for 0; BaseNode::isKindOf is not consulted.
    return id == TypeId || id == 0;
}

void GRectangleNode::collectRenderables(Array<RenderEntry>& list)
{
    collectEntryAndChildren(this, list);
}

void GRectangleNode::render(IVideoDriver* driver, u32)
{
    if (!driver)
        return;
    // The rectangle spans local (1, 1) to (width, height).
    const f32 width = Bounds.x;
    const f32 height = Bounds.y;
    // Both colours pass through Color::multiply with the node's absolute colour before their alpha
    // is tested.
    const Color fill = fillColor.multiply(absoluteColor);
    const Color border = borderColor.multiply(absoluteColor);
    // Quads already queued in the 2D batch are drawn before the material and transform change, so
    // they keep their own state and draw before the rectangle.
    if (QuadBatch* batch = driver->get2DRenderer())
        batch->flush();
    driver->setMaterial(material);
    driver->set2DRenderMode();
    driver->setTransform(TS_world, absoluteTransform);
    // A fill with alpha 0 is skipped. Four corners drawn as a fan make two triangles, with no
    // index list.
    if (fill.getAlpha() != 0)
    {
        const StandardVertex corners[4] = {
            {Vector3(1.0f, 1.0f, 0.0f), fill, Vector2()},
            {Vector3(width, 1.0f, 0.0f), fill, Vector2()},
            {Vector3(width, height, 0.0f), fill, Vector2()},
            {Vector3(1.0f, height, 0.0f), fill, Vector2()},
        };
        driver->drawVertexPrimitiveList(corners, 4, nullptr, 2, VT_standard, IT_16bit, PT_triangle_fan);
    }
    // Five vertices and four index pairs make four segments; the fifth vertex repeats the corner
    // (1, 1), so the closing edge does not depend on where the first one starts.
    if (border.getAlpha() != 0)
    {
        // At a scale near 1 the top edge starts one pixel further left, closing the corner.
        const f32 start = absoluteTransform.getScale().x > 0.9f ? 0.0f : 1.0f;
        const StandardVertex outline[5] = {
            {Vector3(start, 1.0f, 0.0f), border, Vector2()},
            {Vector3(width, 1.0f, 0.0f), border, Vector2()},
            {Vector3(width, height, 0.0f), border, Vector2()},
            {Vector3(1.0f, height, 0.0f), border, Vector2()},
            {Vector3(1.0f, 1.0f, 0.0f), border, Vector2()},
        };
        static const u16 lines[8] = {0, 1, 1, 2, 2, 3, 3, 4};
        driver->drawVertexPrimitiveList(outline, 5, lines, 4, VT_standard, IT_16bit, PT_lines);
    }
    // Resets the world transform so later drawing is not placed by this node's transform.
    driver->setTransform(TS_world, Matrix4::identity());
}

void GRectangleNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    // The colours are copied only from another GRectangleNode; from other types only the base
    // state comes across.
    if (const GRectangleNode* rectangle = nodeCast<GRectangleNode>(other))
    {
        borderColor = rectangle->borderColor;
        fillColor = rectangle->fillColor;
    }
}

void GRectangleNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    // A colour of 0 is the default and is not written, so reloading a file without the key yields
    // the same value.
    if (borderColor.color != 0)
        properties->setColor("BorderColor", borderColor);
    if (fillColor.color != 0)
        properties->setColor("FillColor", fillColor);
}

void GRectangleNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    // A missing key leaves the current colour unchanged.
    if (properties->hasValue("BorderColor"))
        borderColor = getColorValue(properties->get("BorderColor").get());
    if (properties->hasValue("FillColor"))
        fillColor = getColorValue(properties->get("FillColor").get());
}
