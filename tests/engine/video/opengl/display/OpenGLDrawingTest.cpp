// Drawing through the OpenGL driver: the quad batch, scissor and clip planes, the immediate 2D
// primitives and images, and a driver reset of the application that makes a new window while
// the content keeps its textures.
#include "tests/support/OpenGLTestWindow.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/ContentManager.h"
#include "engine/image/ImageCodecRegistry.h"
#include "engine/io/MemoryFile.h"
#include "engine/platform/ApplicationWin32.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace
{
// Lines and points on whole pixel coordinates fall between pixels: any of the neighbours may light.
bool litAround(CSoftwareImage* shot, s32 x, s32 y, Color color)
{
    // Stops at the first of the nine pixels around (x, y) that is near the colour.
    for (s32 dy = -1; dy <= 1; ++dy)
        for (s32 dx = -1; dx <= 1; ++dx)
            if (colorNear(shot->getPixel(u32(x + dx), u32(y + dy)), color))
                return true;
    return false;
}

// Each test gets its own OpenGL window and driver, and SetUp stops the test if the driver could
// not be made. finish() takes the screenshot before endScene, so the picture is the frame just
// drawn.
class OpenGLDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(gl.driver, nullptr); }

    void begin(Color background = Color(0xFF000000)) { gl.driver->beginScene(true, true, background); }

    RefPtr<CSoftwareImage> finish()
    {
        RefPtr<CSoftwareImage> shot = gl.screenshot();
        gl.driver->endScene();
        return shot;
    }

    COpenGLTestWindow gl;
    // A solid material without a texture, used for flat coloured quads.
    const Material plain = COpenGLTestWindow::makeMaterial(MT_solid);
};

// 48x32 quads of 2x2 pixels cover the 96x64 frame exactly. The primitive count is read before
// finish and expects two triangles per quad: 48 * 32 * 2 = 3072.
TEST_F(OpenGLDrawingTest, QuadBatchDrawsEveryQuadAcrossFlushesAndMaterials)
{
    // 48 x 32 quads of 2 x 2 pixels: more than one batch holds, with a textured material between.
    RefPtr<CImageTexture> white =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(2, 2, Color(0xFFFFFFFF)).get());
    const Material textured = COpenGLTestWindow::makeMaterial(MT_solid, white.get());
    QuadBatch* batch = gl.driver->get2DRenderer();
    begin();
    batch->begin();
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (s32 y = 0; y < 32; ++y)
        for (s32 x = 0; x < 48; ++x)
        {
            const f32 l = f32(2 * x), t = f32(2 * y);
            const Vector2 corners[4] = {{l, t}, {l + 2, t}, {l + 2, t + 2}, {l, t + 2}};
            // True for quad indices 299, 599, 899, 1199 and 1499: five switches to the textured
            // material and back within one batch.
            const bool odd = (x + y * 48) % 300 == 299;
            batch->addQuad(odd ? textured : plain, corners, uv, 0.0f, Color(255, 5 * x, 8 * y, 128));
        }
    batch->end();
    const u32 primitives = gl.driver->getPrimitivesThisFrame();
    RefPtr<CSoftwareImage> shot = finish();
    EXPECT_EQ(primitives, 48u * 32u * 2u);
    // Pixel (95, 63) lies in quad (47, 31), so its colour uses 5 * 47 and 8 * 31. None of the
    // sampled quads is one of the textured ones.
    for (const Position2D<s32> p : {Position2D<s32>(0, 0), Position2D<s32>(95, 63), Position2D<s32>(61, 42),
                                    Position2D<s32>(23, 21), Position2D<s32>(50, 63)})
        EXPECT_TRUE(
            colorNear(shot->getPixel(u32(p.x), u32(p.y)), Color(255, 5 * (p.x / 2), 8 * (p.y / 2), 128)))
            << p.x << "," << p.y;
}

TEST_F(OpenGLDrawingTest, ScissorKeepsDrawingInsideItsRectangle)
{
    begin();
    // The rectangle's right and bottom edges are exclusive: (49, 39) is inside, while column 19
    // and row 40 stay background.
    gl.driver->setScissorRect(Recti(20, 10, 50, 40));
    gl.driver->enableScissor(true);
    gl.drawQuad(plain, Recti(0, 0, 96, 64), Color(0xFF00FF00));
    gl.driver->enableScissor(false);
    RefPtr<CSoftwareImage> shot = finish();
    EXPECT_TRUE(colorNear(shot->getPixel(20, 10), Color(0xFF00FF00)));
    EXPECT_TRUE(colorNear(shot->getPixel(49, 39), Color(0xFF00FF00)));
    EXPECT_TRUE(colorNear(shot->getPixel(19, 20), Color(0xFF000000)));
    EXPECT_TRUE(colorNear(shot->getPixel(30, 40), Color(0xFF000000)));
}

TEST_F(OpenGLDrawingTest, ClipPlanesCutAndFollowANewPlane)
{
    EXPECT_FALSE(gl.driver->setClipPlane(99, ClipPlane{1, 0, 0, 0}, true));
    // Keep x <= 48, then x >= 48 set while the plane is on, then no plane.
    const ClipPlane planes[] = {{-1, 0, 0, 48}, {1, 0, 0, -48}};
    for (const ClipPlane& plane : planes)
    {
        begin();
        // The second plane replaces the first on index 0 while it is still enabled, so the driver
        // must send the new equation rather than keep the old one.
        ASSERT_TRUE(gl.driver->setClipPlane(0, plane, true));
        gl.drawQuad(plain, Recti(0, 0, 96, 64), Color(0xFFFF0000));
        RefPtr<CSoftwareImage> shot = finish();
        // A negative a marks the plane that keeps the left half.
        const bool left = plane.a < 0;
        EXPECT_TRUE(colorNear(shot->getPixel(10, 30), Color(left ? 0xFFFF0000 : 0xFF000000)));
        EXPECT_TRUE(colorNear(shot->getPixel(80, 30), Color(left ? 0xFF000000 : 0xFFFF0000)));
    }
    // With the plane off, both sides of the quad must show again.
    gl.driver->enableClipPlane(0, false);
    begin();
    gl.drawQuad(plain, Recti(0, 0, 96, 64), Color(0xFFFF0000));
    RefPtr<CSoftwareImage> shot = finish();
    EXPECT_TRUE(colorNear(shot->getPixel(10, 30), Color(0xFFFF0000)));
    EXPECT_TRUE(colorNear(shot->getPixel(80, 30), Color(0xFFFF0000)));
}

// The clip (10, 10, 20, 20) cuts the red full-frame rectangle to itself, leaving (5, 5) and (25,
// 25) black. The four colours land at the upper-left, upper-right, lower-left and lower-right
// corners. They are checked with a tolerance of 12 because the colour is interpolated across the
// rectangle.
TEST_F(OpenGLDrawingTest, RectanglesLinesAndPixels)
{
    begin();
    // These draw with the current material's states, as nodes set them: no lighting.
    gl.driver->setMaterial(plain);
    const Recti clip(10, 10, 20, 20);
    gl.driver->draw2DRectangle(Color(0xFFFF0000), Recti(0, 0, 96, 64), &clip);
    gl.driver->draw2DRectangle(Recti(40, 0, 96, 64), Color(0xFFFF0000), Color(0xFF00FF00), Color(0xFF0000FF),
                               Color(0xFFFFFFFF), nullptr);
    // A reversed rectangle draws nothing.
    gl.driver->draw2DRectangle(Color(0xFFFFFFFF), Recti(30, 30, 0, 0), nullptr);
    // The horizontal line at y 40 is checked at its middle, x 15.
    gl.driver->draw2DLine(Position2D<s32>(0, 40), Position2D<s32>(30, 40), Color(0xFF00FFFF));
    gl.driver->drawPixel(5, 60, Color(0xFFFFFF00));
    // x 500 lies outside the 96x64 frame; nothing of it is checked.
    gl.driver->drawPixel(500, 0, Color(0xFFFFFFFF));
    RefPtr<CSoftwareImage> shot = finish();
    EXPECT_TRUE(colorNear(shot->getPixel(15, 15), Color(0xFFFF0000)));
    EXPECT_TRUE(colorNear(shot->getPixel(5, 5), Color(0xFF000000)));
    EXPECT_TRUE(colorNear(shot->getPixel(25, 25), Color(0xFF000000)));
    EXPECT_TRUE(colorNear(shot->getPixel(40, 0), Color(0xFFFF0000), 12));
    EXPECT_TRUE(colorNear(shot->getPixel(95, 0), Color(0xFF00FF00), 12));
    EXPECT_TRUE(colorNear(shot->getPixel(40, 63), Color(0xFF0000FF), 12));
    EXPECT_TRUE(colorNear(shot->getPixel(95, 63), Color(0xFFFFFFFF), 12));
    EXPECT_TRUE(litAround(shot.get(), 15, 40, Color(0xFF00FFFF)));
    EXPECT_TRUE(litAround(shot.get(), 5, 60, Color(0xFFFFFF00)));
}

// The image is drawn at (20, 10) with a clip starting at x 24, which cuts away its red columns 20
// to 23. (22, 12) must stay black and (25, 12) blue. This shows the texture coordinates were cut
// with the rectangle instead of the whole image being squeezed into the clip.
TEST_F(OpenGLDrawingTest, ImmediateImagesClipWithTheirTextureCoordinates)
{
    // Left half red, right half blue.
    RefPtr<CSoftwareImage> image = COpenGLTestWindow::makeImage(8, 8, Color(0xFFFF0000));
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 4; x < 8; ++x)
            image->setPixel(x, y, Color(0xFF0000FF));
    RefPtr<ITexture> texture(gl.driver->addTexture(image.get()));
    begin();
    // Clipped on the left: only the blue half remains, still at its own place.
    const Recti clip(24, 0, 96, 64);
    gl.driver->draw2DImage(texture.get(), Position2D<s32>(20, 10), Recti(0, 0, 8, 8), &clip,
                           Color(0xFFFFFFFF), false);
    // Scaled up four times, clipped to its top half, with the nodes' scissor still on afterwards.
    gl.driver->setScissorRect(Recti(0, 0, 96, 60));
    gl.driver->enableScissor(true);
    const Recti scaleClip(40, 30, 72, 46);
    // Scaled 4x into (40, 30) to (72, 62), each texel covers 4 pixels, so x 45 is red and x 65
    // blue. The clip keeps rows 30 to 45, so (45, 50) stays black.
    gl.driver->draw2DImageScaled(texture.get(), Recti(40, 30, 72, 62), Recti(0, 0, 8, 8), &scaleClip, nullptr,
                                 false);
    // The scissor set before the scaled draw must still be on: the green quad shows at row 58 but
    // not at row 62.
    gl.drawQuad(plain, Recti(0, 56, 96, 64), Color(0xFF00FF00));
    gl.driver->enableScissor(false);
    // A row of the two halves, then an index without a rectangle ends it.
    Array<Recti> rects;
    rects.append(Recti(4, 0, 8, 8));
    rects.append(Recti(0, 0, 4, 8));
    Array<s32> indices;
    indices.append(0);
    indices.append(1);
    indices.append(7);
    indices.append(0);
    gl.driver->draw2DImageRow(texture.get(), Position2D<s32>(0, 20), rects, indices, nullptr,
                              Color(0xFFFFFFFF), false);
    RefPtr<CSoftwareImage> shot = finish();

    EXPECT_TRUE(colorNear(shot->getPixel(22, 12), Color(0xFF000000)));
    EXPECT_TRUE(colorNear(shot->getPixel(25, 12), Color(0xFF0000FF)));
    EXPECT_TRUE(colorNear(shot->getPixel(45, 35), Color(0xFFFF0000)));
    EXPECT_TRUE(colorNear(shot->getPixel(65, 35), Color(0xFF0000FF)));
    EXPECT_TRUE(colorNear(shot->getPixel(45, 50), Color(0xFF000000)));
    EXPECT_TRUE(colorNear(shot->getPixel(45, 58), Color(0xFF00FF00)));
    EXPECT_TRUE(colorNear(shot->getPixel(45, 62), Color(0xFF000000)));
    EXPECT_TRUE(colorNear(shot->getPixel(1, 22), Color(0xFF0000FF)));
    EXPECT_TRUE(colorNear(shot->getPixel(6, 22), Color(0xFFFF0000)));
    EXPECT_TRUE(colorNear(shot->getPixel(9, 22), Color(0xFF000000)));
}

// Half-transparent red over blue gives about 0x80 red and 0x7F blue. The opaque image drawn
// between the two sprites must not leave blending off: the second sprite, from (40, 0) to (50,
// 10), blends again. (50, 10), just outside it, keeps the background blue.
TEST_F(OpenGLDrawingTest, AnImmediateImageLeavesTheNextMaterialAllItsStates)
{
    RefPtr<CImageTexture> white =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(2, 2, Color(0xFFFFFFFF)).get());
    const Material sprite = COpenGLTestWindow::makeMaterial(MT_sprite_color_modulate, white.get());
    begin(Color(0xFF0000FF));
    gl.drawQuad(sprite, Recti(0, 0, 10, 10), Color(0x80FF0000));
    // Opaque and without its alpha channel: blending off for the image alone.
    gl.driver->draw2DImage(white->getTexture(), Position2D<s32>(20, 0), Recti(0, 0, 2, 2), nullptr,
                           Color(0xFF00FF00), false);
    gl.drawQuad(sprite, Recti(40, 0, 50, 10), Color(0x80FF0000));
    RefPtr<CSoftwareImage> shot = finish();
    EXPECT_TRUE(colorNear(shot->getPixel(5, 5), Color(0xFF80007F)));
    EXPECT_TRUE(colorNear(shot->getPixel(21, 1), Color(0xFF00FF00)));
    EXPECT_TRUE(colorNear(shot->getPixel(45, 5), Color(0xFF80007F)));
    EXPECT_TRUE(colorNear(shot->getPixel(49, 9), Color(0xFF80007F)));
    EXPECT_TRUE(colorNear(shot->getPixel(50, 10), Color(0xFF0000FF)));
}

// A 4-sided polygon of radius 20 around (48, 32) is a diamond, and its centre stays black because
// only the outline is drawn. The points sit at x.5 pixel centres, so exact pixels are checked
// instead of using litAround.
TEST_F(OpenGLDrawingTest, PolygonOutlineAndPointsDraw)
{
    begin();
    gl.driver->setMaterial(plain);
    gl.driver->draw2DPolygon(Position2D<s32>(48, 32), 20.0f, Color(0xFFFFFFFF), 4);
    const StandardVertex points[2] = {{Vector3(5.5f, 5.5f, 0), Color(0xFFFF0000), Vector2()},
                                      {Vector3(90.5f, 5.5f, 0), Color(0xFF00FF00), Vector2()}};
    gl.driver->drawVertexPrimitiveList(points, 2, nullptr, 2, VT_standard, IT_16bit, PT_points);
    RefPtr<CSoftwareImage> shot = finish();
    // A diamond from (48, 52) to (68, 32) and round: the middles of two of its sides.
    EXPECT_TRUE(litAround(shot.get(), 58, 42, Color(0xFFFFFFFF)));
    EXPECT_TRUE(litAround(shot.get(), 38, 22, Color(0xFFFFFFFF)));
    EXPECT_TRUE(colorNear(shot->getPixel(48, 32), Color(0xFF000000)));
    EXPECT_TRUE(colorNear(shot->getPixel(5, 5), Color(0xFFFF0000)));
    EXPECT_TRUE(colorNear(shot->getPixel(90, 5), Color(0xFF00FF00)));
}

// Two triangles over x in [left, right] at depth z, wound clockwise on screen (front-facing)
// or the other way round.
std::vector<Vector3> volumeQuad(f32 left, f32 right, f32 z, bool front)
{
    // x and y from -1 to 1 span the whole frame, as the full-screen occluder relies on. Swapping
    // the second and third vertices of each triangle reverses its winding.
    std::vector<Vector3> v = {{left, -1, z}, {left, 1, z},  {right, 1, z},
                              {left, -1, z}, {right, 1, z}, {right, -1, z}};
    if (!front)
    {
        std::swap(v[1], v[2]);
        std::swap(v[4], v[5]);
    }
    return v;
}

// Each case draws the volume over the left half of the frame (x -1 to 0) and then shades where a
// stencil count is left. Depth-pass counts faces that pass the depth test, so an occluder in front
// hides the shadow. Depth-fail counts faces behind what is drawn, so the shadow shows only with
// the occluder.
TEST(OpenGLStencilShadows, AVolumeShadesWhereItsStencilCountIsLeft)
{
    struct Case
    {
        const char* name;
        bool zFail;
        bool front;      // front faces count up for depth-pass, back faces for depth-fail
        bool occluded;   // a nearer quad over the whole screen makes the volume fail the depth test
        bool shadowLeft; // where the shadow shows: the volume's half, or nowhere
    };
    const Case cases[] = {
        {"depth pass, front faces", false, true, false, true},
        {"depth pass, hidden behind an occluder", false, true, true, false},
        {"depth fail, back faces behind an occluder", true, false, true, true},
        {"depth fail, nothing in front", true, false, false, false},
    };
    CApplicationParams params = openGLTestParams();
    params.stencilBuffer = true;
    COpenGLTestWindow gl(params);
    ASSERT_NE(gl.driver, nullptr);
    ASSERT_TRUE(gl.driver->queryFeature(VF_stencil_buffer));
    Material depth = COpenGLTestWindow::makeMaterial(MT_solid);
    depth.zBuffer = 1;
    depth.backfaceCulling = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gl.driver->beginScene(true, true, Color(0xFF000000));
        // The stencil buffer is cleared directly so each case starts from zero counts.
        glClear(GL_STENCIL_BUFFER_BIT);
        gl.driver->setMaterial(depth);
        gl.driver->set3DRenderMode();
        if (c.occluded)
        {
            // Depth only: the occluder's colour must not show.
            const std::vector<Vector3> near = volumeQuad(-1, 1, -0.5f, true);
            StandardVertex vertices[6];
            for (u32 i = 0; i < 6; ++i)
                vertices[i] = StandardVertex{near[i], Color(0xFF000000), Vector2()};
            gl.driver->drawVertexPrimitiveList(vertices, 6, nullptr, 2, VT_standard, IT_16bit, PT_triangles);
        }
        const std::vector<Vector3> volume = volumeQuad(-1, 0, 0.0f, c.front);
        gl.driver->drawStencilShadowVolume(volume.data(), s32(volume.size()), c.zFail);
        gl.driver->clearZBuffer();
        const Color shade(0xFFFF4000);
        gl.driver->drawStencilShadow(true, shade, shade, shade, shade);
        RefPtr<CSoftwareImage> shot = gl.screenshot();
        gl.driver->endScene();
        // (20, 32) lies under the volume; (70, 32) is in the right half, which no case shades.
        EXPECT_TRUE(colorNear(shot->getPixel(20, 32), c.shadowLeft ? shade : Color(0xFF000000)));
        EXPECT_TRUE(colorNear(shot->getPixel(70, 32), Color(0xFF000000)));
    }
    // The shadow cleared the stencil buffer behind it.
    GLubyte stencil = 1;
    glReadPixels(20, 32, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 0);
}

// Without stencilBuffer in the parameters the feature is off, and the frame must stay black
// although the volume covers all of it.
TEST(OpenGLStencilShadows, WithoutAStencilBufferNothingIsDrawn)
{
    COpenGLTestWindow gl;
    ASSERT_NE(gl.driver, nullptr);
    ASSERT_FALSE(gl.driver->queryFeature(VF_stencil_buffer));
    gl.driver->beginScene(true, true, Color(0xFF000000));
    const std::vector<Vector3> volume = volumeQuad(-1, 1, 0.0f, true);
    gl.driver->drawStencilShadowVolume(volume.data(), s32(volume.size()), false);
    gl.driver->drawStencilShadow(false, Color(0xFFFFFFFF), Color(0xFFFFFFFF), Color(0xFFFFFFFF),
                                 Color(0xFFFFFFFF));
    RefPtr<CSoftwareImage> shot = gl.screenshot();
    gl.driver->endScene();
    EXPECT_TRUE(colorNear(shot->getPixel(48, 32), Color(0xFF000000)));
}

// Encodes a filled image as PNG through the registered codecs into a memory file and returns the
// bytes; on a failed write it returns an empty string. The file's size after writing is the
// encoded length, so the string is sized to it and read back from offset 0.
std::string pngBytes(u32 width, u32 height, Color fill)
{
    RefPtr<CSoftwareImage> image = COpenGLTestWindow::makeImage(width, height, fill);
    RefPtr<CMemoryFile> file(new CMemoryFile(StringW(u"page.png"), 4096));
    if (!CServiceRegistry::getInstance()->getImageCodecs()->writeImage(image.get(), file.get(), nullptr))
        return std::string();
    std::string bytes(size_t(file->getSize()), '\0');
    file->seek(0);
    file->read(bytes.data(), s32(bytes.size()));
    return bytes;
}

TEST(OpenGLDriverReset, ANewPixelFormatKeepsTheContentDrawable)
{
    CTempFolder folder;
    // The data home and the working directory both point at the temporary folder where page.png is
    // written; the previous directory is restored at the end.
    CScopedEnvironment data("XDG_DATA_HOME", folder.path.c_str());
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    {
        // The stream is a temporary closed at the end of the statement, so the file is complete
        // before it is loaded.
        std::ofstream(folder.path + "/page.png", std::ios::binary) << pngBytes(8, 8, Color(0xFF40A0E0));
    }
    CFakeClock clock;
    CApplicationWin32* application = new CApplicationWin32(CApplicationParams(), &clock);
    CApplicationParams video = openGLTestParams();
    ASSERT_TRUE(application->resetVideo(video));
    CContentManager* manager = application->createContentManager();
    // The manager is a listener of the application across the video reset, and is removed before
    // it is dropped.
    application->addListener(manager, 1);
    RefPtr<CImageTexture> page(loadContentAs<CImageTexture>(manager, StringW(u"page.png"), false));
    ASSERT_TRUE(page);
    ASSERT_NE(page->getTexture(), nullptr);
    const Uint32 firstWindow = SDL_GetWindowID(application->getWindow());

    video.stencilBuffer = true;
    video.externalWindow = nullptr;
    ASSERT_TRUE(application->resetVideo(video));
    // Dropping the external window and asking for a stencil buffer must give a new window, which
    // the changed window ID shows.
    EXPECT_NE(SDL_GetWindowID(application->getWindow()), firstWindow);
    IVideoDriver* driver = application->getVideoDriver();
    ASSERT_EQ(driver->getDriverType(), 3);
    EXPECT_TRUE(driver->queryFeature(VF_stencil_buffer));
    ASSERT_NE(page->getTexture(), nullptr);

    driver->beginScene(true, true, Color(0xFF000000));
    QuadBatch* batch = driver->get2DRenderer();
    // The quad spans the whole 96x64 frame with the full texture, so the centre pixel shows the
    // page's colour.
    const Vector2 corners[4] = {{0, 0}, {96, 0}, {96, 64}, {0, 64}};
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    batch->begin();
    batch->addQuad(COpenGLTestWindow::makeMaterial(MT_sprite_color_modulate, page.get()), corners, uv, 0.0f,
                   Color(0xFFFFFFFF));
    batch->end();
    RefPtr<CSoftwareImage> shot(driver->createScreenShot());
    driver->endScene();
    EXPECT_TRUE(colorNear(shot->getPixel(48, 32), Color(0xFF40A0E0)));

    // The texture reference is released first, while its manager still exists. The listener is
    // removed before the manager is dropped, the application goes next, and the working directory
    // is restored last.
    page.reset();
    application->removeListener(manager);
    manager->drop();
    application->drop();
    std::filesystem::current_path(previous);
}
} // namespace
