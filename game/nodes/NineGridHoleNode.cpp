// GNineGridHoleNode: the inner grid points moved to the hole.
#include "game/nodes/NineGridHoleNode.h"

#include "engine/property/PropertySet.h"

GNineGridHoleNode::GNineGridHoleNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : NineGridSpriteNode(ref, parentNode, manager)
{
}

GNineGridHoleNode::~GNineGridHoleNode() = default;

const PropertyTable& GNineGridHoleNode::getPropertyTable() const
{
    // Built once on first call from the base table plus two rows that go through the setters, so
    // property edits also mark the patches dirty.
    static const PropertyTable table = buildPropertyTable(
        NineGridSpriteNode::getPropertyTable(),
        {
            makeAccessorRow<&GNineGridHoleNode::getHoleTopLeft, &GNineGridHoleNode::setHoleTopLeft>(
                "HoleTopLeft"),
            makeAccessorRow<&GNineGridHoleNode::getHoleBottomRight, &GNineGridHoleNode::setHoleBottomRight>(
                "HoleBottomRight"),
        });
    return table;
}

BaseNode* GNineGridHoleNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GNineGridHoleNode>(this, parentNode, manager);
}

const StringW& GNineGridHoleNode::getTypeName() const
{
    static const StringW name(u"GNineGridHoleNode");
    return name;
}

const StringW& GNineGridHoleNode::getClassName() const
{
    return getTypeName();
}

s32 GNineGridHoleNode::getTypeId() const
{
    return TypeId;
}

bool GNineGridHoleNode::isKindOf(s32 id) const
{
    // Chains to the base, so the node also answers to every type id the nine-grid sprite answers
    // to.
    return id == TypeId || NineGridSpriteNode::isKindOf(id);
}

void GNineGridHoleNode::copyFrom(const BaseNode* other)
{
    NineGridSpriteNode::copyFrom(other);
    // The hole is copied only from another hole node; from a plain nine-grid node only the base
    // part is taken, and the patches are left as the base copy leaves them.
    if (const GNineGridHoleNode* hole = nodeCast<GNineGridHoleNode>(other))
    {
        HoleTopLeft = hole->HoleTopLeft;
        HoleBottomRight = hole->HoleBottomRight;
        patchesDirty = true;
    }
}

void GNineGridHoleNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    NineGridSpriteNode::saveProperties(properties);
    // A corner at the origin is not written, and loadProperties leaves an absent corner unchanged,
    // so such a corner keeps whatever value the loading node already has.
    if (HoleTopLeft.x != 0.0f || HoleTopLeft.y != 0.0f)
        properties->setVector2d("HoleTopLeft", HoleTopLeft);
    if (HoleBottomRight.x != 0.0f || HoleBottomRight.y != 0.0f)
        properties->setVector2d("HoleBottomRight", HoleBottomRight);
}

void GNineGridHoleNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    NineGridSpriteNode::loadProperties(properties);
    if (PropertyRef value = properties->get("HoleTopLeft"))
        HoleTopLeft = getVector2dValue(value.get());
    if (PropertyRef value = properties->get("HoleBottomRight"))
        HoleBottomRight = getVector2dValue(value.get());
    patchesDirty = true;
}

// Only the inner points are replaced; points 0 and 3 keep the grid's outer edges, so the border
// patches span from those edges to the hole.
void GNineGridHoleNode::adjustGrid(Vector2 points[4])
{
    points[1] = HoleTopLeft;
    points[2] = HoleBottomRight;
}

void GNineGridHoleNode::setHoleTopLeft(const Vector2& corner)
{
    // Exact float comparison: any change, however small, marks the patches for rebuilding.
    if (corner.x == HoleTopLeft.x && corner.y == HoleTopLeft.y)
        return;
    HoleTopLeft = corner;
    patchesDirty = true;
}

void GNineGridHoleNode::setHoleBottomRight(const Vector2& corner)
{
    if (corner.x == HoleBottomRight.x && corner.y == HoleBottomRight.y)
        return;
    HoleBottomRight = corner;
    patchesDirty = true;
}
