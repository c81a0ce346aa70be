// Render states that only show in 3D or in OpenGL's own state: dynamic lights sharing the
// hardware lights, and the viewport kept inside the target.
#include "tests/support/OpenGLTestWindow.h"

#include "engine/video/Light.h"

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
