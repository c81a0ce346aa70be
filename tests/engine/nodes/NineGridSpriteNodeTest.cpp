// Nine-grid patches: grid lines and texture coordinates, borders shrunk in proportion on a narrow
// node, trimmed margins, the adjustment hook, lazy rebuilding and drawing through the batch.
#include "engine/nodes/NineGridSpriteNode.h"
#include "NodeWorld.h"

#include "engine/property/PropertySet.h"

#include <gtest/gtest.h>

namespace
{
// Builds an unparented grid of the given bounds on the frame, then refreshes it and builds its
// patches at once, so a test can read vertex positions without drawing.
RefPtr<NineGridSpriteNode> makeGrid(CAtlasTexture* frame, Vector3 bounds)
{
    RefPtr<NineGridSpriteNode> grid(new NineGridSpriteNode(ContentRef(), nullptr, nullptr));
    grid->setBounds(bounds);
    grid->setAtlasTexture(frame);
    grid->refreshIfDirty();
    grid->buildPatches();
    return grid;
}

// The x of the patches' column edges and the y of their row edges, before any transform.
std::vector<f32> columns(const NineGridSpriteNode& grid)
{
    // The nine patches run in row order, top row first. Vertex 0 is a patch's top-left corner and
    // vertex 1 its top-right, so patch 2's vertex 1 gives the right edge.
    const QuadRecord* p = grid.getPatches();
    return {p[0].vertices[0].pos.x, p[1].vertices[0].pos.x, p[2].vertices[0].pos.x, p[2].vertices[1].pos.x};
}

std::vector<f32> rows(const NineGridSpriteNode& grid)
{
    const QuadRecord* p = grid.getPatches();
    return {p[0].vertices[0].pos.y, p[3].vertices[0].pos.y, p[6].vertices[0].pos.y, p[6].vertices[3].pos.y};
}

// Moves the inner grid lines in by 2 pixels.
class InsetGrid : public NineGridSpriteNode
{
public:
    using NineGridSpriteNode::NineGridSpriteNode;
    // points holds four grid lines from left/top to right/bottom; only the two inner ones, at
    // indices 1 and 2, are moved here.
    void adjustGrid(Vector2 points[4]) override
    {
        points[1] = points[1] + Vector2(2.0f, 2.0f);
        points[2] = points[2] - Vector2(2.0f, 2.0f);
    }
};
} // namespace

TEST(NineGridSpriteNodeTest, PlacesTheGridAndItsTextureCoordinates)
{
    RefPtr<CImageTexture> page = makePage(32, 32);
    RefPtr<CAtlasTexture> frame = makeFrame(page.get(), Rectf(0, 0, 1, 1));
    RefPtr<NineGridSpriteNode> grid = makeGrid(frame.get(), Vector3(100.0f, 50.0f, 0.0f));
    EXPECT_EQ(columns(*grid), (std::vector<f32>{0, 10, 90, 100}));
    EXPECT_EQ(rows(*grid), (std::vector<f32>{0, 10, 40, 50}));
    const QuadRecord& centre = grid->getPatches()[4];
    EXPECT_FLOAT_EQ(centre.vertices[0].tcoords.x, 10.0f / 32.0f);
    EXPECT_FLOAT_EQ(centre.vertices[2].tcoords.x, 1.0f - 10.0f / 32.0f);

    // Borders wider together than the node shrink in proportion and crop their texture.
    grid = makeGrid(frame.get(), Vector3(15.0f, 50.0f, 0.0f));
    // Width 15 is less than the 10 + 10 of the two borders, so each border scales by 15/20 to 7.5.
    // The centre then has no width, and the left patch's texture ends at 7.5/32 instead of 10/32.
    EXPECT_EQ(columns(*grid), (std::vector<f32>{0, 7.5f, 7.5f, 15}));
    EXPECT_FLOAT_EQ(grid->getPatches()[0].vertices[1].tcoords.x, 7.5f / 32.0f);

    // A trimmed margin of 4 leaves 6 pixels of left border, starting after the margin.
    RefPtr<CAtlasTexture> trimmed = makeFrame(page.get(), Rectf(0, 0, 1, 1), Vector2(4, 0), Vector2());
    // The grid starts after the margin at x 4, while the inner line stays at 10, so the left
    // border is 6 wide and its texture coordinate ends at 6/32.
    grid = makeGrid(trimmed.get(), Vector3(100.0f, 50.0f, 0.0f));
    EXPECT_EQ(columns(*grid)[0], 4.0f);
    EXPECT_EQ(columns(*grid)[1], 10.0f);
    EXPECT_FLOAT_EQ(grid->getPatches()[0].vertices[1].tcoords.x, 6.0f / 32.0f);

    // Here buildPatches is called without refreshIfDirty first.
    RefPtr<InsetGrid> inset(new InsetGrid(ContentRef(), nullptr, nullptr));
    inset->setBounds(Vector3(100.0f, 50.0f, 0.0f));
    inset->setAtlasTexture(frame.get());
    inset->buildPatches();
    EXPECT_EQ(columns(*inset), (std::vector<f32>{0, 12, 88, 100}));
}

TEST(NineGridSpriteNodeTest, RebuildsOnTheDrawAfterAChange)
{
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    RefPtr<CImageTexture> page = makePage(32, 32);
    RefPtr<CAtlasTexture> frame = makeFrame(page.get(), Rectf(0, 0, 1, 1));
    RefPtr<NineGridSpriteNode> grid = makeGrid(frame.get(), Vector3(100.0f, 50.0f, 0.0f));
    // Moving the node marks the patches dirty, and the render call rebuilds them. The rebuilt
    // patches include the position, so patch 0 now starts at x 20.
    grid->setPosition(Vector3(20.0f, 30.0f, 0.0f));
    Array<RenderEntry> list;
    grid->collectRenderables(list);
    ASSERT_EQ(list.getSize(), 1u);
    EXPECT_TRUE(grid->arePatchesDirty());
    grid->render(driver.get(), 0);
    EXPECT_FALSE(grid->arePatchesDirty());
    EXPECT_EQ(grid->getPatches()[0].vertices[0].pos.x, 20.0f);
    // Flushing the 2D renderer submits the batch: nine quads of one material make a single draw of
    // 18 triangles.
    driver->get2DRenderer()->flush();
    ASSERT_EQ(driver->draws.size(), 1u); // nine quads of one material in one run
    EXPECT_EQ(driver->draws[0].primitiveCount, 18u);

    // (60, 40) lies inside the node, which now spans 20..120 by 30..80. After the tint change the
    // same point fails hitTest, so hitTest depends on the tint colour.
    grid->setTopLeftDelta(Vector2(5.0f, 5.0f));
    EXPECT_TRUE(grid->arePatchesDirty());
    EXPECT_TRUE(grid->isPointInBounds(Vector2(60.0f, 40.0f)));
    EXPECT_TRUE(grid->hitTest(Vector2(60.0f, 40.0f)));
    grid->setTintColor(Color(0x14FFFFFFu));
    EXPECT_FALSE(grid->hitTest(Vector2(60.0f, 40.0f)));
}

TEST(NineGridSpriteNodeTest, PropertiesKeepDeltasAndIgnoreReset)
{
    RefPtr<CImageTexture> page = makePage(32, 32);
    RefPtr<CAtlasTexture> frame = makeFrame(page.get(), Rectf(0, 0, 1, 1));
    RefPtr<NineGridSpriteNode> grid = makeGrid(frame.get(), Vector3(100.0f, 100.0f, 0.0f));
    grid->setBottomRightDelta(Vector2(10.0f, 12.0f));
    // Setting Reset is accepted but reads back false, and saving writes only the frame and the
    // bottom-right delta; the default top-left delta is not among them.
    EXPECT_TRUE(grid->setPropertyByName("Reset", makeBoolValue(true)));
    EXPECT_FALSE(getBoolValue(grid->getPropertyByName("Reset").get()));
    RefPtr<CPropertySet> saved(new CPropertySet());
    grid->saveProperties(saved.get());
    ASSERT_EQ(saved->getCount(), 2u);
    EXPECT_EQ(std::string(saved->getNameAt(0).c_str()), "AtlasTexture");
    EXPECT_EQ(std::string(saved->getNameAt(1).c_str()), "BottomRightDelta");

    // The target starts with no frame. Loading restores the same frame object and the delta, keeps
    // the default top-left delta and leaves the patches dirty, so the next draw rebuilds them.
    RefPtr<NineGridSpriteNode> loaded = makeGrid(nullptr, Vector3(100.0f, 100.0f, 0.0f));
    loaded->loadProperties(saved.get());
    EXPECT_EQ(loaded->getAtlasTexture(), frame.get());
    EXPECT_EQ(loaded->getBottomRightDelta(), Vector2(10.0f, 12.0f));
    EXPECT_EQ(loaded->getTopLeftDelta(), Vector2(10.0f, 10.0f));
    EXPECT_TRUE(loaded->arePatchesDirty());
}
