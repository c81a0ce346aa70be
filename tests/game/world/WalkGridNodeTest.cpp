// The walk grid through scene files: its size, the road cells and offsets the splines leave, the
// roads it ignores, the sizes it refuses, and the "Skew" key that means the grid's skew here.
#include "WorldTestSupport.h"

#include "engine/core/Logger.h"
#include "engine/property/PropertySet.h"

#include <gtest/gtest.h>

TEST(WalkGridNodeTest, StraightRoadMarksItsRowWithTheRoadsOffset)
{
    // 4 x 4 cells of 32; the road runs at y = 52, 4 below the centres of row 1, past both edges.
    LoadedLevel level =
        loadLevel(levelXml("<vector3d Name=\"Bounds\" Value=\"128;128;0\"/>", roadXml("-10;52,138;52")));
    ASSERT_NE(level.grid, nullptr);
    GWGridNode& grid = *level.grid;
    ASSERT_EQ(grid.getColumns(), 4);
    ASSERT_EQ(grid.getRows(), 4);
    EXPECT_EQ(marksText(grid), "....\n....\n....\n....\n");
    grid.rasteriseRoads();
    EXPECT_EQ(marksText(grid), "....\nxxxx\n....\n....\n");
    const f32 sampleSpacing = std::sqrt(32.0f * 32.0f * 2.0f) / 15.0f;
    for (s32 column = 0; column < 4; ++column)
    {
        EXPECT_EQ(grid.getCellOffset(column, 1).dy, 4) << column;
        EXPECT_LE(std::abs(grid.getCellOffset(column, 1).dx), sampleSpacing) << column;
    }
}

TEST(WalkGridNodeTest, SamplesFallIntoCellsByTruncation)
{
    struct Case
    {
        const char* what;
        const char* gridProperties;
        const char* vertices;
        const char* marks;
        s32 column, row, dx, dy;
    };
    const Case cases[] = {
        // Row 2 is shifted by 10: (36..40, 70) lies in column 0, not 1.
        {"skew 5", "<float Name=\"Skew\" Value=\"5\"/>", "36;70,40;70", "....\n....\nx...\n....\n", 0, 2, 10,
         -10},
        {"no skew", "", "36;70,40;70", "....\n....\n.x..\n....\n", 1, 2, -8, -10},
        // y = -10 truncates into row 0; the offset is held to half a cell.
        {"above the grid", "", "10;-10,20;-10", "x...\n....\n....\n....\n", 0, 0, 0, -16},
    };
    for (const Case& c : cases)
    {
        LoadedLevel level = loadLevel(
            levelXml(std::string("<vector3d Name=\"Bounds\" Value=\"128;128;0\"/>") + c.gridProperties,
                     roadXml(c.vertices)));
        ASSERT_NE(level.grid, nullptr) << c.what;
        level.grid->rasteriseRoads();
        EXPECT_EQ(marksText(*level.grid), c.marks) << c.what;
        EXPECT_EQ(level.grid->getCellOffset(c.column, c.row).dx, c.dx) << c.what;
        EXPECT_EQ(level.grid->getCellOffset(c.column, c.row).dy, c.dy) << c.what;
    }
}

TEST(WalkGridNodeTest, CrossedCellsAverageExceptAtARoadsLastCell)
{
    // Cell (1, 1) has its centre at (48, 48): the first road passes 6.5 right of it, the second
    // 2.5 left. The second ends further down, or inside (1, 1).
    const std::pair<const char*, s32> cases[] = {{"45.5;40,45.5;127", 2}, {"45.5;0,45.5;60", -2}};
    for (auto [second, dx] : cases)
    {
        LoadedLevel level = loadLevel(levelXml("<vector3d Name=\"Bounds\" Value=\"128;128;0\"/>",
                                               roadXml("54.5;40,54.5;127") + roadXml(second)));
        ASSERT_NE(level.grid, nullptr);
        level.grid->rasteriseRoads();
        EXPECT_EQ(level.grid->getCellOffset(1, 1).dx, dx) << second;
        // The first road's last cell was never counted as visited: the second one's pass there
        // replaces it (or, ending earlier, leaves it).
        EXPECT_EQ(level.grid->getCellOffset(1, 3).dx, dx == 2 ? -2 : 6) << second;
    }
}

TEST(WalkGridNodeTest, LargeCellsKeepOffsetsWithinAByte)
{
    // Cells of 400: a road 150 right of a centre is held to 127, and averaging two such passes
    // with -150 does not wrap.
    LoadedLevel level =
        loadLevel(levelXml("<vector2d Name=\"CellSize\" Value=\"400;400\"/>"
                           "<vector3d Name=\"Bounds\" Value=\"1200;1200;0\"/>",
                           roadXml("350;0,350;1199") + roadXml("50;0,50;1199") + roadXml("350;0,350;1199")));
    ASSERT_NE(level.grid, nullptr);
    level.grid->rasteriseRoads();
    // Cell (0, 0): 127, then (127 - 127) / 2 = 0, then (0 + 127) / 2 = 63.
    EXPECT_EQ(level.grid->getCellOffset(0, 0).dx, 63);
    EXPECT_EQ(level.grid->getCellOffset(0, 2).dx, 127);
}

TEST(WalkGridNodeTest, RoadsItIgnores)
{
    const std::pair<const char*, std::string> cases[] = {
        {"invisible road", levelXml("", roadXml("0;40,100;40", "<bool Name=\"Visible\" Value=\"false\"/>"))},
        {"no SplineRoads", levelXml("", "", false)},
        {"unregistered class", levelXml("", roadXml("0;40,100;40", "", "GRoadOfSomeOtherKind"))},
    };
    for (const auto& [what, text] : cases)
    {
        LoadedLevel level = loadLevel(text);
        ASSERT_NE(level.grid, nullptr) << what;
        level.grid->rasteriseRoads();
        EXPECT_EQ(marksText(*level.grid), "....\n....\n....\n....\n") << what;
    }

    // The roads' and the road's position and pivot move the road; the grid's position moves it back.
    LoadedLevel moved =
        loadLevel(levelXml("<vector3d Name=\"Position\" Value=\"10;0;0\"/>",
                           roadXml("0;0,100;0", "<vector3d Name=\"Position\" Value=\"10;20;0\"/>"
                                                "<vector2d Name=\"PivotPoint\" Value=\"0;-4\"/>"),
                           true, "<vector3d Name=\"Position\" Value=\"0;50;0\"/>"));
    ASSERT_NE(moved.grid, nullptr);
    moved.grid->rasteriseRoads();
    EXPECT_EQ(marksText(*moved.grid), "....\n....\nxxxx\n....\n");
    EXPECT_EQ(moved.grid->getCellOffset(1, 2).dy, -6); // 74 - 80
}

TEST(WalkGridNodeTest, SizesFromBoundsAndTheRefusedOnes)
{
    struct Case
    {
        const char* what;
        const char* properties;
        s32 columns, rows;
        bool logged;
    };
    const Case cases[] = {
        {"default", "", 4, 4, false},
        {"100 x 50", "<vector3d Name=\"Bounds\" Value=\"100;50;0\"/>", 4, 2, false},
        {"cells of 1 at the cap",
         "<vector2d Name=\"CellSize\" Value=\"1;1\"/><vector3d Name=\"Bounds\" Value=\"1024;1024;0\"/>", 1024,
         1024, false},
        {"past the cap",
         "<vector2d Name=\"CellSize\" Value=\"1;1\"/><vector3d Name=\"Bounds\" Value=\"1025;1024;0\"/>", 0, 0,
         true},
        {"huge bounds", "<vector3d Name=\"Bounds\" Value=\"1e30;1e30;0\"/>", 0, 0, true},
        {"cell width 0", "<vector2d Name=\"CellSize\" Value=\"0;32\"/>", 0, 0, true},
        {"cell height below 1", "<vector2d Name=\"CellSize\" Value=\"32;0.5\"/>", 0, 0, true},
        {"cell size not finite", "<vector2d Name=\"CellSize\" Value=\"1e999;32\"/>", 0, 0, true},
        {"cell size of another type", "<int Name=\"CellSize\" Value=\"32\"/>", 0, 0, true},
        {"bounds 0", "<vector3d Name=\"Bounds\" Value=\"0;100;0\"/>", 0, 0, true},
        {"bounds negative", "<vector3d Name=\"Bounds\" Value=\"100;-5;0\"/>", 0, 0, true},
        {"bounds not finite", "<vector3d Name=\"Bounds\" Value=\"100;1e999;0\"/>", 0, 0, true},
    };
    for (const Case& c : cases)
    {
        CLogCapture log;
        LoadedLevel level = loadLevel(levelXml(c.properties, roadXml("0;0,1000;0")));
        ASSERT_NE(level.grid, nullptr) << c.what;
        EXPECT_EQ(level.grid->getColumns(), c.columns) << c.what;
        EXPECT_EQ(level.grid->getRows(), c.rows) << c.what;
        EXPECT_EQ(level.grid->getCellCount(), u32(c.columns * c.rows)) << c.what;
        EXPECT_EQ(log.contains("Walk grid \"WGrid\""), c.logged) << c.what << log.getText();
        level.grid->rasteriseRoads(); // nothing to mark on an empty grid, and no fault
        EXPECT_EQ(level.grid->getCellMark(0, 0), c.columns ? GWGridNode::kRoad : GWGridNode::kNoRoad)
            << c.what;
    }
}

TEST(WalkGridNodeTest, SkewKeyIsTheGridsSkew)
{
    LoadedLevel level = loadLevel(
        levelXml("<float Name=\"Skew\" Value=\"12.5\"/><bool Name=\"ShowGrid\" Value=\"false\"/>", ""));
    ASSERT_NE(level.grid, nullptr);
    GWGridNode& grid = *level.grid;
    BaseNode& node = grid;
    // The loader takes it as it is; the setter clamps.
    EXPECT_FLOAT_EQ(grid.getSkew(), 12.5f);
    EXPECT_FLOAT_EQ(grid.getSkewInEffect(), 12.5f);
    EXPECT_EQ(node.getSkew(), Vector2(0, 0));
    EXPECT_FALSE(grid.getShowGrid());

    EXPECT_TRUE(grid.setPropertyByName("Skew", makeFloatValue(12.5f)));
    EXPECT_FLOAT_EQ(grid.getSkew(), 10.0f);
    EXPECT_FLOAT_EQ(grid.getSkewInEffect(), 10.0f);
    EXPECT_FLOAT_EQ(getFloatValue(grid.getPropertyByName("Skew").get()), 10.0f);
    grid.setPropertyByName("Skew", makeFloatValue(-40.0f));
    EXPECT_FLOAT_EQ(grid.getSkew(), -10.0f);
    grid.setPropertyByName("Skew", makeVector2dValue(Vector2(3, 4)));
    EXPECT_FLOAT_EQ(grid.getSkew(), 0.0f);
    EXPECT_EQ(node.getSkew(), Vector2(0, 0));

    // Saved as a float, only when set; the transform skew never appears.
    grid.setSkew(2.5f);
    RefPtr<CPropertySet> saved(new CPropertySet());
    grid.saveProperties(saved.get());
    ASSERT_TRUE(saved->get("Skew"));
    EXPECT_EQ(saved->get("Skew")->getTypeId(), PROPERTY_FLOAT);
    EXPECT_FALSE(saved->getBool("ShowGrid"));
    EXPECT_GE(saved->indexOf("ShowGrid"), 0);
    EXPECT_LT(saved->indexOf("CellSize"), 0);
    grid.setSkew(0.0f);
    grid.setCellSize(Vector2(16, 32));
    RefPtr<CPropertySet> plain(new CPropertySet());
    grid.saveProperties(plain.get());
    EXPECT_LT(plain->indexOf("Skew"), 0);
    EXPECT_EQ(getVector2dValue(plain->get("CellSize").get()), Vector2(16, 32));

    // A copy takes the settings and the marks, and is sized again.
    RefPtr<BaseNode> copy(grid.clone(nullptr, nullptr));
    GWGridNode* cloned = nodeCast<GWGridNode>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->getCellSize(), Vector2(16, 32));
    EXPECT_EQ(cloned->getColumns(), 7);
    EXPECT_FALSE(cloned->getShowGrid());
    EXPECT_EQ(cloned->getTypeId(), 2022);
    EXPECT_TRUE(cloned->getClassName() == u"GWGridNode");
}

TEST(WalkGridNodeTest, CellOffsetsOutsideTheGridAreZero)
{
    LoadedLevel level = loadLevel(levelXml("", roadXml("-10;20,138;20") + roadXml("-10;52,138;52")));
    ASSERT_NE(level.grid, nullptr);
    level.grid->rasteriseRoads();
    ASSERT_EQ(level.grid->getCellOffset(3, 0).dy, 4);
    // Column -1 of row 1 is not row 0's last cell.
    const std::pair<s32, s32> outside[] = {{-1, 1}, {0, -1}, {4, 0}, {0, 4}, {-5, -5}};
    for (auto [column, row] : outside)
    {
        EXPECT_EQ(level.grid->getCellOffset(column, row).dx, 0) << column << "," << row;
        EXPECT_EQ(level.grid->getCellOffset(column, row).dy, 0) << column << "," << row;
        EXPECT_EQ(level.grid->getCellMark(column, row), GWGridNode::kNoRoad);
    }
}
