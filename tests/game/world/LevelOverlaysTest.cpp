// The level's developer overlays on the recording driver: the keys only with the developer flag,
// the render entry after the content, and what each overlay draws on the fixture road.
#include "game/shell/GameApplication.h"
#include "game/world/WalkGridNode.h"
#include "tests/engine/video/RecordingDriver.h"
#include "tests/game/world/OfficeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Key codes for the two overlays; any other code, such as 113 below, must be left unhandled.
constexpr u32 kF1 = 112;
constexpr u32 kF4 = 115;

// Sends only a key-up event; the result returned is what the tests read as handled.
bool releaseKey(GGameLevelScene* level, u32 key)
{
    RefPtr<CEvent> up(new CKeyUpEvent(0, key, false, false, 0, false));
    return level->onEvent(up.get());
}

// Sets the developer flag for one scope, and the destructor always clears it, so no test leaves
// the flag on.
struct DeveloperMode
{
    explicit DeveloperMode(bool on) { setDeveloperMode(on); }
    ~DeveloperMode() { setDeveloperMode(false); }
};

// Looks for an entry for the level itself at depth 10000 among the renderables it collects, and
// ignores the entries of every other node.
bool hasOverlayEntry(GGameLevelScene* level)
{
    Array<RenderEntry> list;
    level->collectRenderables(list);
    for (const RenderEntry& entry : list)
        if (entry.node == level && entry.depth == 10000.0f)
            return true;
    return false;
}
} // namespace

TEST(LevelOverlaysTest, KeysNeedTheDeveloperFlag)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    GGameLevelScene* level = w.placed.level.get();
    {
        DeveloperMode off(false);
        EXPECT_FALSE(releaseKey(level, kF1)) << "left to the next handler";
        EXPECT_FALSE(releaseKey(level, kF4));
        EXPECT_FALSE(level->isGridOverlayShown() || level->isBuildingOverlayShown());
        EXPECT_FALSE(hasOverlayEntry(level));
        RecordingDriver driver;
        level->render(&driver, 0);
        // With the flag off, neither key is taken, no overlay comes on, and rendering draws
        // nothing.
        EXPECT_TRUE(driver.draws.empty());
    }
    DeveloperMode on(true);
    EXPECT_FALSE(releaseKey(level, 113)) << "another key";
    EXPECT_TRUE(releaseKey(level, kF1));
    EXPECT_TRUE(level->isGridOverlayShown());
    EXPECT_TRUE(hasOverlayEntry(level));
    EXPECT_TRUE(releaseKey(level, kF4));
    EXPECT_TRUE(releaseKey(level, kF1));
    EXPECT_FALSE(level->isGridOverlayShown());
    // Each key toggles its own overlay: the second F1 turns the grid off while the building
    // overlay stays on.
    EXPECT_TRUE(level->isBuildingOverlayShown());
    EXPECT_TRUE(hasOverlayEntry(level));
    level->setVisible(false);
    // Once the level is hidden it adds no overlay entry, even with an overlay shown.
    EXPECT_FALSE(hasOverlayEntry(level));
}

TEST(LevelOverlaysTest, GridOverlayDrawsCostsThenLines)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    DeveloperMode on(true);
    GGameLevelScene* level = w.placed.level.get();
    ASSERT_TRUE(releaseKey(level, kF1));
    const GWGridNode* grid = level->getWalkGrid();
    ASSERT_TRUE(grid);
    const s32 columns = level->getPathFinder().getWidth();
    const s32 rows = level->getPathFinder().getHeight();
    ASSERT_EQ(8, columns);
    // The fixture road's grid is 8 by 4, and the expected counts below come from these sizes.
    ASSERT_EQ(4, rows);
    u32 offsetCells = 0;
    for (s32 y = 0; y < rows; ++y)
        for (s32 x = 0; x < columns; ++x)
            offsetCells += (grid->getCellOffset(x, y).dx != 0 || grid->getCellOffset(x, y).dy != 0) ? 1 : 0;
    ASSERT_GT(offsetCells, 0u) << "the road passes off the cell centres";

    RecordingDriver driver;
    level->render(&driver, 0);
    ASSERT_EQ(2u, driver.draws.size());
    const RecordedDraw& costs = driver.draws[0];
    EXPECT_EQ(PT_triangles, costs.primitiveType);
    // Each cell is two triangles, six vertices: 8 * 4 * 6 = 192 vertices and 64 triangles.
    EXPECT_EQ(u32(columns * rows * 6), costs.vertexCount);
    EXPECT_EQ(costs.vertexCount / 3, costs.primitiveCount);
    EXPECT_EQ(MT_trans_vertex_alpha, costs.material.type);
    // Column 0 row 1 is on the road (opaque red), row 0 is off it (invisible).
    EXPECT_EQ(Color(255, 255, 0, 0), costs.vertices[6].color);
    EXPECT_EQ(Color(0, 255, 0, 0), costs.vertices[0].color);
    // Vertex 6 starts the second cell written, column 0 row 1, whose corner lies at y 32.
    EXPECT_EQ(Vector3(0, 32, 0), costs.vertices[6].pos) << "cell (0, 1) at its corner";

    const RecordedDraw& lines = driver.draws[1];
    EXPECT_EQ(PT_lines, lines.primitiveType);
    // Row boundaries, column segments per row, and per offset cell a line and two ten-sided marks.
    EXPECT_EQ(u32((rows + 1) * 2 + rows * (columns + 1) * 2) + offsetCells * 42, lines.vertexCount);
    EXPECT_EQ(lines.vertexCount / 2, lines.primitiveCount);
    EXPECT_EQ(Color(127, 0, 255, 0), lines.vertices[0].color);
    EXPECT_TRUE(driver.world.isIdentity()) << "the transform goes back to identity";
}

TEST(LevelOverlaysTest, BuildingOverlayDrawsOnlyBusyBuildings)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    DeveloperMode on(true);
    GGameLevelScene* level = w.placed.level.get();
    ASSERT_TRUE(releaseKey(level, kF4));
    for (GBuildingNode* building : level->getAllBuildings())
        if (!nodeCast<GOnRoadLocationNode>(building))
            building->setActionState(BuildingAction_Idle, nullptr);
    // On-road locations count as busy: what they draw is the baseline the house adds to.
    RecordingDriver idle;
    level->render(&idle, 0);
    // Either one draw or none, for the case where the locations draw nothing.
    ASSERT_LE(idle.draws.size(), 1u);
    const u32 baseline = idle.draws.empty() ? 0u : idle.draws[0].vertexCount;

    w.house->setActionState(BuildingAction_Building, nullptr);
    ASSERT_EQ(1u, w.house->getArrivalPositions().getSize());
    RecordingDriver busy;
    level->render(&busy, 0);
    ASSERT_EQ(1u, busy.draws.size());
    const RecordedDraw& draw = busy.draws[0];
    EXPECT_EQ(PT_lines, draw.primitiveType);
    // The busy house has one arrival position, which adds 20 vertices for its ten-sided mark and 8
    // for the outline's four lines.
    EXPECT_EQ(baseline + 20u + 8u, draw.vertexCount) << "a ten-sided mark and the outline";
    u32 cyan = 0;
    u32 outline = 0;
    for (u32 i = 0; i < draw.vertexCount; ++i)
    {
        cyan += draw.vertices[i].color == Color(255, 0, 255, 255);
        outline += draw.vertices[i].color == Color(255, 0, 255, 0);
    }
    // Lower bounds only, because the baseline's vertices may use the same colours.
    EXPECT_GE(cyan, 20u);
    EXPECT_GE(outline, 8u);
    // Element 12 of the draw's world matrix must equal the scene node's, so the overlay is drawn
    // in the scene node's space.
    EXPECT_EQ(level->getSceneNode()->getAbsoluteTransform()[12], draw.world[12]);
}

TEST(LevelOverlaysTest, NothingWithoutWalkGridOrSceneChild)
{
    // This scene file gives the level no walk grid and no scene child, so with both overlays on
    // and every building busy, nothing should be drawn.
    PlacedLevel placed(LevelPlayer(), "LevelWithoutScene.qscn");
    ASSERT_TRUE(placed.level);
    DeveloperMode on(true);
    GGameLevelScene* level = placed.level.get();
    ASSERT_TRUE(releaseKey(level, kF1));
    ASSERT_TRUE(releaseKey(level, kF4));
    for (GBuildingNode* building : level->getAllBuildings())
        building->setActionState(BuildingAction_Building, nullptr);
    RecordingDriver driver;
    level->render(&driver, 0);
    EXPECT_TRUE(driver.draws.empty());

    const s32 steps = GGameLevelScene::getDebugStepCount();
    level->debugStep();
    // The static step counter must stay where it was after debugStep on this level.
    EXPECT_EQ(steps, GGameLevelScene::getDebugStepCount()) << "no office, no step";
}
