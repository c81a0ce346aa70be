// GWGridNode: sizing, the "Skew" key that means the grid's skew here, and the road rasteriser.
#include "game/world/WalkGridNode.h"

#include "engine/core/Logger.h"
#include "engine/property/PropertySet.h"
#include "game/nodes/Spline2D.h"
#include "game/nodes/SplineNode.h"

#include <cmath>

namespace
{
// NaN fails the >= comparison, so a cell size that is not a number counts as unusable, as do sizes
// below 1 and infinities.
bool isUsableCellSize(f32 size)
{
    return size >= 1.0f && std::isfinite(size);
}

// An offset component: towards the road, at most half a cell and at most what a signed byte holds.
s32 offsetComponent(f32 value, f32 half)
{
    // The bound is the smaller of half a cell and 127: a 32-pixel cell allows at most 16, a
    // 400-pixel cell at most 127.
    const f32 limit = half < 127.0f ? half : 127.0f;
    if (!(value == value))
        return 0;
    value = value < -limit ? -limit : (value > limit ? limit : value);
    return s32(value);
}

s8 toOffsetByte(s32 value)
{
    return s8(value < -127 ? -127 : (value > 127 ? 127 : value));
}
} // namespace

GWGridNode::GWGridNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : BaseNode(ref, parentNode, manager)
{
}

GWGridNode::~GWGridNode() = default;

const PropertyTable& GWGridNode::getPropertyTable() const
{
    // The grid's own "Skew" row takes the place of the base's transform skew row: lookups stop at
    // the first row of a name.
    static const PropertyTable table = [this] {
        // The table is static, built once on the first call and shared by every GWGridNode; its
        // rows come from the base table and member accessors, not from the calling instance's
        // values.
        PropertyTable rows = buildPropertyTable(BaseNode::getPropertyTable(),
                                                {
                                                    makeAccessorRow<&GWGridNode::getCellSize, &GWGridNode::setCellSize>("CellSize"),
                                                    makeAccessorRow<&GWGridNode::getShowGrid, &GWGridNode::setShowGrid>("ShowGrid"),
                                                });
        const PropertyEntry own = makeAccessorRow<&GWGridNode::getSkew, &GWGridNode::setSkew>("Skew");
        const s32 base = findPropertyIndex(rows, String("Skew"));
        if (base >= 0)
            rows[u32(base)] = own;
        else
            rows.append(own);
        return rows;
    }();
    return table;
}

BaseNode* GWGridNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GWGridNode>(this, parentNode, manager);
}

const StringW& GWGridNode::getTypeName() const
{
    static const StringW name(u"GWGridNode");
    return name;
}

const StringW& GWGridNode::getClassName() const
{
    return getTypeName();
}

s32 GWGridNode::getTypeId() const
{
    return TypeId;
}

bool GWGridNode::isKindOf(s32 id) const
{
    return id == TypeId || id == 0;
}

void GWGridNode::setSkew(f32 value)
{
    if (value != value)
        value = 0.0f;
    // After NaN becomes 0 the value is clamped: 25 gives 10, -3 stays -3.
    skew = value < -10.0f ? -10.0f : (value > 10.0f ? 10.0f : value);
    skewInEffect = skew;
}

void GWGridNode::setCellSize(const Vector2& value)
{
    cellWidth = value.x;
    cellHeight = value.y;
}

u8 GWGridNode::getCellMark(s32 column, s32 row) const
{
    if (column < 0 || row < 0 || column >= columns || row >= rows)
        return kNoRoad;
    // The index is computed in size_t so row times columns cannot overflow s32; the size check
    // also covers a cell vector shorter than the grid.
    const size_t index = size_t(row) * size_t(columns) + size_t(column);
    return index < cells.size() ? cells[index] : kNoRoad;
}

CellOffset GWGridNode::getCellOffset(s32 column, s32 row) const
{
    if (column < 0 || row < 0 || column >= columns || row >= rows)
        return CellOffset();
    const size_t index = size_t(row) * size_t(columns) + size_t(column);
    return index < offsets.size() ? offsets[index] : CellOffset();
}

void GWGridNode::collectRenderables(Array<RenderEntry>& list)
{
    if (!Visible)
        return;
    refreshIfDirty();
    if (absoluteColor.getAlpha() != 0)
        list.append(RenderEntry{this, 0, 10000.0f});
    for (BaseNode* child : children)
        child->collectRenderables(list);
}

void GWGridNode::makeEmpty(const char* reason)
{
    String line("Walk grid \"");
    line.append(Name.getName());
    line.append("\": ");
    line.append(reason);
    line.append("; the grid has no cells");
    CLogger::getInstance()->log(line, 2);
    // With 0 columns, 0 rows and no cells, getCellMark answers kNoRoad everywhere and
    // rasteriseRoads returns at once.
    columns = 0;
    rows = 0;
    cells.clear();
    offsets.clear();
}

void GWGridNode::postLoad()
{
    // loadProperties writes skew directly, not through setSkew, so the loaded value comes into
    // effect here, before any early return.
    skewInEffect = skew;
    if (!isUsableCellSize(cellWidth) || !isUsableCellSize(cellHeight))
        return makeEmpty("cell size below 1 or not a number");
    const Vector3 bounds = getBounds();
    if (!(bounds.x > 0.0f && bounds.y > 0.0f && std::isfinite(bounds.x) && std::isfinite(bounds.y)))
        return makeEmpty("Bounds not positive or not finite");
    // In double: with cell sizes of at least 1 and finite Bounds the quotients are finite.
    const double across = std::ceil(double(bounds.x) / double(cellWidth));
    const double down = std::ceil(double(bounds.y) / double(cellHeight));
    // Example: Bounds 1000 x 600 with 32-pixel cells give ceil(31.25) = 32 columns and ceil(18.75)
    // = 19 rows, 608 cells. The product is checked in double before any int conversion, and
    // kMaxCells keeps columns times rows inside s32.
    if (across * down > double(kMaxCells))
        return makeEmpty("too many cells");
    columns = s32(across);
    rows = s32(down);
    const size_t count = size_t(columns) * size_t(rows);
    // Every call resets all cells to no road and all offsets to (0, 0), so road marks from an
    // earlier rasterisation are lost.
    cells.assign(count, kNoRoad);
    offsets.assign(count, CellOffset());
}

void GWGridNode::copyFrom(const BaseNode* other)
{
    BaseNode::copyFrom(other);
    if (const GWGridNode* grid = nodeCast<GWGridNode>(other))
    {
        cellWidth = grid->cellWidth;
        cellHeight = grid->cellHeight;
        columns = grid->columns;
        rows = grid->rows;
        skew = grid->skew;
        skewInEffect = grid->skewInEffect;
        showGrid = grid->showGrid;
        cells = grid->cells;
    }
}

void GWGridNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    BaseNode::saveProperties(properties);
    // Only values that differ from the defaults are written; loading without the key keeps the
    // same default.
    if (cellWidth != 32.0f || cellHeight != 32.0f)
        properties->setVector2d("CellSize", Vector2(cellWidth, cellHeight));
    if (std::fabs(skew) > 1e-6f)
        properties->setFloat("Skew", skew);
    if (!showGrid)
        properties->setBool("ShowGrid", false);
}

void GWGridNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    BaseNode::loadProperties(properties);
    if (PropertyRef value = properties->get("CellSize"))
        setCellSize(getVector2dValue(value.get()));
    if (PropertyRef value = properties->get("Skew"))
    {
        // Here the key is the grid's skew; the node's transform skew stays none.
        BaseNode::setSkew(Vector2());
        skew = getFloatValue(value.get());
        if (!std::isfinite(skew))
            skew = 0.0f;
    }
    if (PropertyRef value = properties->get("ShowGrid"))
        showGrid = getBoolValue(value.get());
}

void GWGridNode::finishCell(s32 cell, const Vector2& best, f32 halfW, f32 halfH, std::vector<u8>& visits)
{
    const s32 ox = offsetComponent(best.x, halfW);
    const s32 oy = offsetComponent(best.y, halfH);
    CellOffset& stored = offsets[size_t(cell)];
    // The first visit of this pass stores the offset; later ones average it with the stored one in
    // int, truncating toward zero: stored 10 and new 4 give 7, stored -7 and new 0 give -3.
    if (visits[size_t(cell)] == 0)
    {
        stored.dx = s8(ox);
        stored.dy = s8(oy);
    }
    else
    {
        // Averaged in int: the sum of two offsets of a large cell does not fit a byte.
        stored.dx = toOffsetByte((stored.dx + ox) / 2);
        stored.dy = toOffsetByte((stored.dy + oy) / 2);
    }
    cells[size_t(cell)] = kRoad;
    ++visits[size_t(cell)];
}

void GWGridNode::rasteriseRoads()
{
    BaseNode* parentNode = getParent();
    if (!parentNode || cells.empty())
        return;
    static const NameId roadsName("SplineRoads");
    BaseNode* roads = parentNode->findChild(roadsName, 1);
    if (!roads)
        return;
    // One visit count per cell for the whole pass, so a cell crossed by two roads, or twice by one
    // road, averages the offsets.
    std::vector<u8> visits(cells.size(), 0);
    const Vector3& gridPosition = getPosition();
    for (BaseNode* child : roads->getChildren())
    {
        GSplineNode* road = nodeCast<GSplineNode>(child);
        if (!road || !road->isVisible())
            continue;
        Spline2D& spline = road->getSpline();
        const f32 halfW = cellWidth * 0.5f;
        const f32 halfH = cellHeight * 0.5f;
        // Takes the spline's local points into the grid's frame: roads at (100, 0) and road at
        // (20, 30), with no pivots and the grid at (50, 0), give off (70, 30).
        const Vector2 off(roads->getPosition().x - roads->getPivotPoint().x + road->getPosition().x -
                              road->getPivotPoint().x - gridPosition.x,
                          roads->getPosition().y - roads->getPivotPoint().y + road->getPosition().y -
                              road->getPivotPoint().y - gridPosition.y);
        // Samples are about a fifteenth of the cell diagonal apart: 32 x 32 cells give about 3.02
        // pixels.
        const f32 sampleDistance = std::sqrt(cellWidth * cellWidth + cellHeight * cellHeight) / 15.0f;
        f32 t = 0.0f;
        f32 dt = 0.005f;
        Vector2 point = spline.getPointAt(0.0f);
        s32 current = -1;
        Vector2 best;
        f32 bestDistance = 0.0f;
        do
        {
            const Vector2 prev = point;
            Vector2 q = spline.getPointAt(t + dt);
            // Each pass rescales dt by the wanted distance over the step just measured, so one
            // step of t covers about sampleDistance; a zero-length step gives infinity, which the
            // clamp turns into 0.01.
            dt = sampleDistance * dt / (prev - q).getLength();
            q = spline.getPointAt(t + dt);
            dt = sampleDistance * dt / (prev - q).getLength();
            if (dt != dt)
                dt = 0.01f;
            // Keeping dt between 0.0003 and 0.01 bounds each road to at least 100 and at most
            // about 3334 steps.
            dt = dt < 0.0003f ? 0.0003f : (dt > 0.01f ? 0.01f : dt);
            t += dt;
            point = spline.getPointAt(t);

            // Compared as floats first: a sample far off (or not finite) is off the grid and must
            // not reach an int conversion. Truncation toward zero puts -0.5 into row 0.
            const Vector2 g = prev + off;
            const f32 rowF = g.y / cellHeight;
            // A continue in a do-while goes to the loop test, and t has already advanced, so a
            // skipped sample cannot stall the loop; the cell being tracked stays open across it.
            if (!(rowF > -1.0f && rowF < f32(rows)))
                continue;
            const s32 row = s32(rowF);
            // The row's skew shift comes off before dividing: skew 4, row 3, x 100 and width 32
            // give (100 - 12) / 32 = 2.75, column 2.
            const f32 columnF = (g.x - skewInEffect * f32(row)) / cellWidth;
            if (!(columnF > -1.0f && columnF < f32(columns)))
                continue;
            const s32 column = s32(columnF);
            const s32 cell = row * columns + column;
            const Vector2 centre(f32(column) * cellWidth + skewInEffect * f32(row) + halfW - off.x,
                                 f32(row) * cellHeight + halfH - off.y);
            const Vector2 d = prev - centre;
            const f32 dist = d.x * d.x + d.y * d.y;
            // Within one cell the closest sample wins; entering another cell finishes the one left
            // with its best offset.
            if (cell == current)
            {
                if (dist < bestDistance)
                {
                    best = d;
                    bestDistance = dist;
                }
            }
            else
            {
                if (current >= 0)
                    finishCell(current, best, halfW, halfH, visits);
                current = cell;
                best = d;
                bestDistance = dist;
            }
        } while (t <= 1.0f);
        // The last cell of a road takes this pass's offset as it is.
        if (current >= 0)
        {
            offsets[size_t(current)] =
                CellOffset{s8(offsetComponent(best.x, halfW)), s8(offsetComponent(best.y, halfH))};
            cells[size_t(current)] = kRoad;
        }
    }
}
