// The level's developer overlays: the path finder's costs and the walk grid with its road offsets
// (F1), and the arrival positions, unwalkable points and outlines of the busy buildings (F4).
// They draw after the level's content and change nothing in the game.
#include "engine/core/Event.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/VertexTypes.h"
#include "engine/video/VideoDriver.h"
#include "game/nodes/FlatGeometry.h"
#include "game/shell/GameApplication.h"
#include "game/shell/SceneControls.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/WalkGridNode.h"

#include <cmath>
#include <vector>

namespace
{
constexpr u32 kGridKey = 112;     // F1
constexpr u32 kBuildingsKey = 115; // F4
// Depth of the level's own render entry, set high so the overlays sort after the level's content.
constexpr f32 kOverlayDepth = 10000.0f;

// Red for blocked cells; each cell replaces its alpha with 255 minus the cell's cost.
const Color kBlockedRed(255, 255, 0, 0); // alpha from the cost
const Color kGridGreen(127, 0, 255, 0);
const Color kOffsetYellow(255, 255, 255, 0);
const Color kRoadBlue(255, 0, 0, 255);
const Color kArrivalCyan(255, 0, 255, 255);
const Color kUnwalkableRed(255, 139, 0, 0);
const Color kOutlineGreen(255, 0, 255, 0);

// One counter for the whole program: every level scene shares it, and nothing here resets it.
s32 debugSteps = 0;

using OverlayVertices = std::vector<StandardVertex>;

void addVertex(OverlayVertices& list, f32 x, f32 y, Color color)
{
    list.push_back(StandardVertex{Vector3(x, y, 0.0f), color, Vector2(0.0f, 0.0f)});
}

// Lines take vertex pairs, so each call adds one segment of two vertices.
void addLine(OverlayVertices& list, f32 x0, f32 y0, f32 x1, f32 y1, Color color)
{
    addVertex(list, x0, y0, color);
    addVertex(list, x1, y1, color);
}

// A ten-sided outline around the centre.
void addPolygon(OverlayVertices& list, f32 cx, f32 cy, f32 radius, Color color)
{
    // Ten segments of 2π/10 each, twenty vertices in all; the last point meets the first at angle
    // 2π.
    constexpr s32 kSides = 10;
    constexpr f32 kStep = 6.2831853f / f32(kSides);
    for (s32 i = 0; i < kSides; ++i)
        addLine(list, cx + radius * std::cos(kStep * f32(i)), cy + radius * std::sin(kStep * f32(i)),
                cx + radius * std::cos(kStep * f32(i + 1)), cy + radius * std::sin(kStep * f32(i + 1)), color);
}

// Flushes the 2D batch and sets the untextured vertex-colour material, 2D mode and the transform.
void beginOverlay(IVideoDriver* driver, const Matrix4& world)
{
    if (QuadBatch* batch = driver->get2DRenderer())
        batch->flush();
    driver->setMaterial(makeVertexColorMaterial());
    driver->set2DRenderMode();
    driver->setTransform(TS_world, world);
}

// Where the walk grid's cells lie: the corner of cell (column x, row y).
struct CellLayout
{
    // The sum of the grid and scene positions.
    Vector3 origin;
    f32 width;
    f32 height;
    // Horizontal shift per row, which slants the grid.
    f32 skew;

    CellLayout(const GWGridNode* grid, const BaseNode* scene)
        : origin(grid->getPosition() + scene->getPosition()), width(grid->getCellWidth()),
          height(grid->getCellHeight()), skew(grid->getSkewInEffect())
    {
    }
    // Each row shifts by the skew: with origin x 100, width 32 and skew 8, cell (2, 3) starts at
    // 100 + 64 + 24 = 188.
    f32 left(s32 x, s32 y) const { return origin.x + f32(x) * width + f32(y) * skew; }
    f32 top(s32 y) const { return origin.y + f32(y) * height; }
};

void drawOverlay(IVideoDriver* driver, const OverlayVertices& list, s32 primitiveType)
{
    // Three vertices make a triangle and two make a line; the list size divided by this gives the
    // primitive count.
    const u32 perPrimitive = primitiveType == PT_triangles ? 3u : 2u;
    // Lists of two vertices or fewer are not drawn.
    if (list.size() > 2)
        driver->drawVertexPrimitiveList(list.data(), u32(list.size()), nullptr, u32(list.size()) / perPrimitive,
                                        VT_standard, IT_16bit, primitiveType);
    // Resets the world transform to identity so later drawing is not shifted by the overlay's
    // transform.
    driver->setTransform(TS_world, Matrix4());
}
} // namespace

bool GGameLevelScene::onKeyUp(CEvent* event)
{
    return onDeveloperKey(event);
}

bool GGameLevelScene::onDeveloperKey(CEvent* event)
{
    // The scene's own key handling goes first; the overlays toggle only if it leaves the key
    // unhandled.
    if (SceneNode::onKeyUp(event))
        return true;
    // Outside developer mode these keys do nothing here.
    if (!isDeveloperMode())
        return false;
    switch (releasedKey(event))
    {
    case kGridKey:
        showGridOverlay = !showGridOverlay;
        return true;
    case kBuildingsKey:
        showBuildingOverlay = !showBuildingOverlay;
        return true;
    default:
        return false;
    }
}

void GGameLevelScene::collectRenderables(Array<RenderEntry>& list)
{
    SceneNode::collectRenderables(list);
    // The level adds itself as one more entry so that its render runs at the overlay depth.
    // Nothing is added while both overlays are off.
    if (Visible && !ChildrenClipped && (showGridOverlay || showBuildingOverlay))
        list.append(RenderEntry{this, 0, kOverlayDepth});
}

void GGameLevelScene::render(IVideoDriver* driver, u32 pass)
{
    // The scene draws first, so the overlays lie on top of it.
    SceneNode::render(driver, pass);
    if (!driver)
        return;
    if (showGridOverlay)
    {
        // The cost fills are drawn before the grid lines, so the lines stay visible over them.
        drawDebugCostGrid(driver);
        drawDebugWalkGrid(driver);
    }
    if (showBuildingOverlay)
        drawDebugBuildings(driver);
}

void GGameLevelScene::drawDebugCostGrid(IVideoDriver* driver)
{
    if (!walkGrid)
        return;
    const CellLayout cells(walkGrid, sceneNode);
    const f32 w = cells.width;
    const f32 h = cells.height;
    OverlayVertices list;
    // Six vertices per cell, for two triangles, so the reserve fits exactly.
    list.reserve(size_t(pathFinder.getWidth()) * size_t(pathFinder.getHeight()) * 6);
    for (s32 x = 0; x < pathFinder.getWidth(); ++x)
    {
        for (s32 y = 0; y < pathFinder.getHeight(); ++y)
        {
            // Without allocated costs every cell counts as 255 and is drawn fully transparent.
            const u8 cost = pathFinder.isAllocated() ? pathFinder.getCost(x, y) : 255;
            Color color = kBlockedRed;
            // Cost 0 gives an opaque red cell and cost 255 an invisible one.
            color.setAlpha(255u - cost);
            const f32 left = cells.left(x, y);
            const f32 top = cells.top(y);
            addVertex(list, left, top, color);
            addVertex(list, left + w, top, color);
            addVertex(list, left + w, top + h, color);
            addVertex(list, left, top, color);
            addVertex(list, left + w, top + h, color);
            addVertex(list, left, top + h, color);
        }
    }
    beginOverlay(driver, getAbsoluteTransform());
    drawOverlay(driver, list, PT_triangles);
}

void GGameLevelScene::drawDebugWalkGrid(IVideoDriver* driver)
{
    if (!walkGrid)
        return;
    const CellLayout cells(walkGrid, sceneNode);
    const f32 w = cells.width;
    const f32 h = cells.height;
    const s32 columns = pathFinder.getWidth();
    const s32 rows = pathFinder.getHeight();
    OverlayVertices list;
    // rows + 1 horizontal lines close the grid at top and bottom; each follows its row's skew.
    for (s32 y = 0; y <= rows; ++y)
    {
        addLine(list, cells.left(0, y), cells.top(y), cells.left(columns, y), cells.top(y), kGridGreen);
    }
    // Vertical edges are drawn row by row because the skew shifts each row.
    for (s32 y = 0; y < rows; ++y)
    {
        for (s32 x = 0; x <= columns; ++x)
        {
            const f32 left = cells.left(x, y);
            const f32 top = cells.top(y);
            addLine(list, left, top, left, top + h, kGridGreen);
            // x equal to columns is the right closing edge and has no cell, so it carries no
            // offset.
            const CellOffset offset = x < columns ? walkGrid->getCellOffset(x, y) : CellOffset();
            if (offset.dx == 0 && offset.dy == 0)
                continue;
            const f32 cx = left + w * 0.5f;
            const f32 cy = top + h * 0.5f;
            const f32 px = cx + f32(offset.dx);
            const f32 py = cy + f32(offset.dy);
            // A line from the cell centre to where the offset points, with small marks at both
            // ends.
            addLine(list, cx, cy, px, py, kOffsetYellow);
            addPolygon(list, cx, cy, 2.0f, kOffsetYellow);
            addPolygon(list, px, py, 2.0f, kRoadBlue);
        }
    }
    beginOverlay(driver, getAbsoluteTransform());
    drawOverlay(driver, list, PT_lines);
}

void GGameLevelScene::drawDebugBuildings(IVideoDriver* driver)
{
    static const NameId sceneName("Scene");
    // Building positions are in the "Scene" child's space, so its transform is used below; without
    // that child nothing is drawn.
    BaseNode* scene = findChild(sceneName, 1);
    if (!scene)
        return;
    OverlayVertices list;
    for (GBuildingNode* building : allBuildings)
    {
        // Idle buildings are left out, so only busy buildings show.
        if (building->getActionState() == BuildingAction_Idle)
            continue;
        const Array<Vector2>& arrivals = building->getArrivalPositions();
        for (const Vector2& point : arrivals)
            addPolygon(list, point.x, point.y, 6.0f, kArrivalCyan);
        if (GOnRoadLocationNode* location = nodeCast<GOnRoadLocationNode>(building))
            for (const Vector2& point : location->getUnwalkablePoints())
                addPolygon(list, point.x, point.y, 6.0f, kUnwalkableRed);
        // Only buildings with arrival positions get an outline.
        if (arrivals.isEmpty())
            continue;
        // The template root, when present, gives the outline's size.
        const BaseNode* sized = building->getTemplateRoot() ? building->getTemplateRoot() : building;
        const Vector3 from = building->getPosition();
        const Vector3 to = from + sized->getBounds();
        addLine(list, from.x, from.y, to.x, from.y, kOutlineGreen);
        addLine(list, to.x, from.y, to.x, to.y, kOutlineGreen);
        addLine(list, to.x, to.y, from.x, to.y, kOutlineGreen);
        addLine(list, from.x, to.y, from.x, from.y, kOutlineGreen);
    }
    beginOverlay(driver, scene->getAbsoluteTransform());
    drawOverlay(driver, list, PT_lines);
}

void GGameLevelScene::debugStep()
{
    // Counts only while the level has a major office.
    if (majorOffice)
        ++debugSteps;
}

s32 GGameLevelScene::getDebugStepCount()
{
    return debugSteps;
}
