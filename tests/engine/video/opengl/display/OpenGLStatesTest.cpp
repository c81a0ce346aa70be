// Render states: materials applied only when they change, the 2D projection after 3D drawing,
// dynamic lights sharing the hardware lights, and the viewport kept inside the target.
#include "tests/support/OpenGLTestWindow.h"

#include "engine/video/Light.h"
#include "engine/video/MaterialRenderer.h"

#include <vector>

namespace
{
// A directional light of one diffuse colour, shining along direction.
Light directional(const Vector3& direction, const ColorF& diffuse)
{
    Light light;
    light.type = LT_directional;
    light.direction = direction;
    light.diffuseColor = diffuse;
    light.constantAttenuation = 1.0f;
    return light;
}

u32 hardwareLightsOn(u32 maxLights)
{
    u32 on = 0;
    for (u32 i = 0; i < maxLights; ++i)
        on += glIsEnabled(GLenum(GL_LIGHT0 + i)) ? 1 : 0;
    return on;
}

// The whole screen as a quad facing -z in 3D with identity matrices, its normals given.
void drawLitQuad(IVideoDriver* driver, const Vector3& normal)
{
    const Vector3 corners[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    NormalsVertex vertices[4];
    for (u32 i = 0; i < 4; ++i)
        vertices[i] = NormalsVertex{corners[i], Color(0xFFFFFFFF), Vector2(), normal};
    driver->drawVertexPrimitiveList(vertices, 4, nullptr, 2, VT_normals, IT_16bit, PT_triangle_fan);
}

// Records its applications; draws as the solid type does.
class CountingRenderer : public CMaterialRenderer
{
public:
    explicit CountingRenderer(CMaterialRenderer* solid) : base(solid) {}
    void onSetMaterial(const Material& material, const Material& last, bool reset,
                       IMaterialRendererServices* services) override
    {
        lastTextures.push_back(last.layers[0].texture);
        resets.push_back(reset);
        base->onSetMaterial(material, last, reset, services);
    }
    void onUnsetMaterial() override { ++unsets; }

    CMaterialRenderer* base;
    std::vector<ITextureHolder*> lastTextures;
    std::vector<bool> resets;
    s32 unsets = 0;
};

TEST(OpenGLStates, AMaterialIsAppliedOnlyWhenItChanges)
{
    COpenGLTestWindow gl;
    ASSERT_NE(gl.driver, nullptr);
    CountingRenderer* renderer = new CountingRenderer(gl.driver->getMaterialRenderer(MT_solid));
    const s32 type = gl.driver->addMaterialRenderer(BuiltInMaterialTypeCount, renderer);
    renderer->drop();
    ASSERT_EQ(type, BuiltInMaterialTypeCount);
    RefPtr<CImageTexture> red =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(2, 2, Color(0xFFFF0000)).get());
    RefPtr<CImageTexture> blue =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(2, 2, Color(0xFF0000FF)).get());

    gl.driver->beginScene(true, true, Color(0xFF000000));
    gl.drawQuad(COpenGLTestWindow::makeMaterial(type, red.get()), Recti(0, 0, 10, 10), Color(0xFFFFFFFF));
    const size_t first = renderer->resets.size();
    gl.drawQuad(COpenGLTestWindow::makeMaterial(type, red.get()), Recti(10, 0, 20, 10), Color(0xFFFFFFFF));
    EXPECT_EQ(renderer->resets.size(), first);
    gl.drawQuad(COpenGLTestWindow::makeMaterial(type, blue.get()), Recti(20, 0, 30, 10), Color(0xFFFFFFFF));
    ASSERT_EQ(renderer->resets.size(), first + 1);
    EXPECT_EQ(renderer->lastTextures.back(), red.get());
    EXPECT_FALSE(renderer->resets.back());

    // 3D with a projection of its own unsets the type; 2D again brings back the 2D projection
    // though no 2D matrix changed.
    Matrix4 squeeze;
    squeeze[0] = 0.25f;
    gl.driver->setTransform(TS_projection, squeeze);
    gl.driver->setMaterial(COpenGLTestWindow::makeMaterial(MT_solid));
    gl.driver->set3DRenderMode();
    EXPECT_EQ(renderer->unsets, 1);
    gl.drawQuad(COpenGLTestWindow::makeMaterial(type, blue.get()), Recti(40, 0, 96, 64), Color(0xFFFFFFFF));
    EXPECT_EQ(renderer->lastTextures.back(), nullptr);
    RefPtr<CSoftwareImage> shot = gl.screenshot();
    gl.driver->endScene();
    EXPECT_TRUE(colorNear(shot->getPixel(15, 5), Color(0xFFFF0000)));
    EXPECT_TRUE(colorNear(shot->getPixel(25, 5), Color(0xFF0000FF)));
    EXPECT_TRUE(colorNear(shot->getPixel(41, 62), Color(0xFF0000FF)));
    EXPECT_TRUE(colorNear(shot->getPixel(94, 1), Color(0xFF0000FF)));
    EXPECT_TRUE(colorNear(shot->getPixel(35, 30), Color(0xFF000000)));
}

TEST(OpenGLStates, DynamicLightsShareTheHardwareLightsAndLightFromTheirDirection)
{
    COpenGLTestWindow gl;
    ASSERT_NE(gl.driver, nullptr);
    const u32 maxLights = gl.driver->getMaximalDynamicLightAmount();
    // Shining along +z: a surface whose normal points to -z faces it.
    EXPECT_EQ(gl.driver->addDynamicLight(directional(Vector3(0, 0, 1), ColorF(1, 0, 0, 1))), 0);
    for (u32 i = 1; i < maxLights; ++i)
        gl.driver->addDynamicLight(directional(Vector3(0, 0, 1), ColorF(0, 0, 0, 1)));
    // One light more than the hardware has waits without a hardware light.
    const s32 waiting = gl.driver->addDynamicLight(directional(Vector3(0, 0, 1), ColorF(0, 0, 1, 1)));
    EXPECT_EQ(hardwareLightsOn(maxLights), maxLights);

    Material lit = COpenGLTestWindow::makeMaterial(MT_solid);
    lit.lighting = true;
    lit.backfaceCulling = false;
    const auto frame = [&](const Vector3& normal)
    {
        gl.driver->beginScene(true, true, Color(0xFF000000));
        gl.driver->setMaterial(lit);
        gl.driver->set3DRenderMode();
        drawLitQuad(gl.driver, normal);
        RefPtr<CSoftwareImage> shot = gl.screenshot();
        gl.driver->endScene();
        return shot->getPixel(48, 32);
    };
    EXPECT_TRUE(colorNear(frame(Vector3(0, 0, -1)), Color(0xFFFF0000)));
    EXPECT_TRUE(colorNear(frame(Vector3(0, 0, 1)), Color(0xFF000000)));

    // The red light off: the waiting blue one takes its hardware light.
    gl.driver->turnLightOn(0, false);
    EXPECT_EQ(hardwareLightsOn(maxLights), maxLights);
    EXPECT_TRUE(colorNear(frame(Vector3(0, 0, -1)), Color(0xFF0000FF)));
    gl.driver->turnLightOn(waiting, false);
    gl.driver->turnLightOn(0, true);
    EXPECT_TRUE(colorNear(frame(Vector3(0, 0, -1)), Color(0xFFFF0000)));

    gl.driver->deleteAllDynamicLights();
    EXPECT_EQ(hardwareLightsOn(maxLights), 0u);
    EXPECT_EQ(gl.driver->getDynamicLightCount(), 0u);
}

TEST(OpenGLStates, TheViewportStaysInsideTheTarget)
{
    COpenGLTestWindow gl; // 96 x 64
    ASSERT_NE(gl.driver, nullptr);
    struct Case
    {
        Recti area;
        GLint expected[4]; // x, y from the bottom, width, height
    };
    const Case cases[] = {
        {Recti(-10, -10, 5000, 5000), {0, 0, 96, 64}},
        {Recti(10, 10, 50, 40), {10, 24, 40, 30}},
    };
    for (const Case& c : cases)
    {
        gl.driver->setViewPort(c.area);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (u32 i = 0; i < 4; ++i)
            EXPECT_EQ(viewport[i], c.expected[i]) << i;
    }
    // Nothing left of the area: OpenGL keeps its viewport, the driver stores the empty rectangle.
    gl.driver->setViewPort(Recti(200, 10, 300, 40));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 10);
    EXPECT_EQ(gl.driver->getViewPort().getWidth(), 0);
}
} // namespace
