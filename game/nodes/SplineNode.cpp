// GSplineNode: the "Vertices" text form and the node's settings.
#include "game/nodes/SplineNode.h"

#include "engine/property/PointListText.h"
#include "engine/property/PropertySet.h"
#include "game/nodes/FlatGeometry.h"

#include <cmath>
#include <cstdio>

GSplineNode::GSplineNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
}

GSplineNode::~GSplineNode() = default;

const PropertyTable& GSplineNode::getPropertyTable() const
{
    // Built once on first use and shared by every GSplineNode. ResetVertices and AdjustToVertices
    // are accessor rows whose getters always answer false, so setting ResetVertices to true acts
    // once and the row reads false again, while AdjustToVertices ignores what it is given.
    // "Vertices" and "RoundingFactor" have no row here; only saveProperties and loadProperties
    // write and read them.
    static const PropertyTable table = buildPropertyTable(
        BaseNode::getPropertyTable(),
        {
            makeFieldRow<&GSplineNode::visibleInGame>("VisibleInGame"),
            makeFieldRow<&GSplineNode::showVertices>("ShowVertices"),
            makeAccessorRow<&GSplineNode::getResetVertices, &GSplineNode::resetVertices>("ResetVertices"),
            makeFieldRow<&GSplineNode::autoAdjust>("AutoAdjust"),
            makeAccessorRow<&GSplineNode::getAdjustToVertices, &GSplineNode::adjustToVertices>("AdjustToVertices"),
        });
    return table;
}

BaseNode* GSplineNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GSplineNode>(this, parentNode, manager);
}

const StringW& GSplineNode::getTypeName() const
{
    static const StringW name(u"GSplineNode");
    return name;
}

const StringW& GSplineNode::getClassName() const
{
    return getTypeName();
}

s32 GSplineNode::getTypeId() const
{
    return TypeId;
}

bool GSplineNode::isKindOf(s32 id) const
{
    // Answers from these two ids alone; BaseNode::isKindOf is not asked.
    return id == TypeId || id == 0;
}

void GSplineNode::collectRenderables(Array<RenderEntry>& list)
{
    collectEntryAndChildren(this, list);
}

void GSplineNode::render(IVideoDriver*, u32)
{
}

void GSplineNode::postLoad()
{
}

void GSplineNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    // The spline fields are copied only from a node that answers to this type id; any other source
    // gets just the BaseNode part.
    if (other && other->isKindOf(TypeId))
    {
        const GSplineNode* source = static_cast<const GSplineNode*>(other);
        visibleInGame = source->visibleInGame;
        showVertices = source->showVertices;
        autoAdjust = source->autoAdjust;
        roundingFactor = source->roundingFactor;
        spline = source->spline;
    }
}

// Keeps the field, which saveProperties writes, and the spline's own factor in step.
void GSplineNode::setRoundingFactor(f32 value)
{
    roundingFactor = value;
    spline.setRoundingFactor(value);
}

void GSplineNode::resetVertices(bool reset)
{
    if (!reset)
        return;
    // The first and last points are equal, which closes the loop; the old points are dropped
    // before these are added.
    static const Vector2 loop[] = {{59, 68}, {19, 54}, {0, 33}, {18, 11}, {57, 0},
                                   {89, 11}, {111, 33}, {96, 52}, {59, 68}};
    spline.clear();
    for (const Vector2& point : loop)
        spline.addPoint(point);
}

namespace
{
long long roundedCoordinate(f32 value)
{
    // Half up: 2.5 gives 3 and -2.5 gives -2.
    const double rounded = std::floor(double(value) + 0.5);
    // NaN also fails this comparison and comes out as 0; -infinity and anything below the int
    // range give -2147483648, while +infinity and anything above pass on to the next test and give
    // 2147483647.
    if (!(rounded >= -2147483648.0))
        return rounded > 0.0 ? 2147483647LL : (std::isnan(rounded) ? 0LL : -2147483648LL);
    if (rounded > 2147483647.0)
        return 2147483647LL;
    return (long long)rounded;
}
} // namespace

// Each point is written as x;y and points are joined with ",", so (1.5, -2.5) and (10.4, 3.6) give
// "2;-2,10;4"; a spline with no points gives an empty string.
String GSplineNode::formatVertices(const Spline2D& source)
{
    String text;
    // Two clamped coordinates of at most 11 characters each, the ";" and the leading "," take at
    // most 24 characters.
    char piece[48];
    for (u32 i = 0; i < source.getPointCount(); ++i)
    {
        const Vector2 point = source.getPoint(i);
        std::snprintf(piece, sizeof(piece), "%s%lld;%lld", i ? "," : "", roundedCoordinate(point.x),
                      roundedCoordinate(point.y));
        text.append(piece);
    }
    return text;
}

void GSplineNode::parseVertices(const String& text, Spline2D& target)
{
    // Cleared first, so empty text leaves the spline with no points rather than keeping the old
    // ones.
    target.clear();
    if (text.empty())
        return;
    forEachListedPoint(text, [&](Vector2 point) {
        // "1e999" reads as infinity, which would make every sample of the curve NaN.
        if (!std::isfinite(point.x))
            point.x = 0.0f;
        if (!std::isfinite(point.y))
            point.y = 0.0f;
        target.addPoint(point);
    });
}

void GSplineNode::saveProperties(CPropertySet* properties) const
{
    // Only values that differ from the defaults are written: VisibleInGame and ShowVertices when
    // true, AutoAdjust when false, Vertices when there is a point, and RoundingFactor when it is
    // more than 1e-6 away from 1.
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    if (visibleInGame)
        properties->setBool("VisibleInGame", true);
    if (showVertices)
        properties->setBool("ShowVertices", true);
    if (!autoAdjust)
        properties->setBool("AutoAdjust", false);
    if (spline.getPointCount() > 0)
        properties->setString("Vertices", formatVertices(spline));
    if (std::fabs(roundingFactor - 1.0f) > 1e-6f)
        properties->setFloat("RoundingFactor", roundingFactor);
}

void GSplineNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    // An absent key leaves its field as it is, so a node that is not fresh keeps its current
    // values wherever the file is silent.
    if (PropertyRef value = properties->get("VisibleInGame"))
        visibleInGame = getBoolValue(value.get());
    if (PropertyRef value = properties->get("ShowVertices"))
        showVertices = getBoolValue(value.get());
    if (PropertyRef value = properties->get("AutoAdjust"))
        autoAdjust = getBoolValue(value.get());
    if (PropertyRef value = properties->get("Vertices"))
    {
        // A Vertices value of any other type clears the points, because parseVertices then gets an
        // empty string.
        const bool isText = value->getTypeId() == PROPERTY_STRING || value->getTypeId() == PROPERTY_STRINGW;
        parseVertices(isText ? propertyToText(value.get()) : String(), spline);
    }
    if (PropertyRef value = properties->get("RoundingFactor"))
        setRoundingFactor(getFloatValue(value.get()));
}
