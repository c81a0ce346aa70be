// Start-up on Mesa under Xvfb: what the driver reports, the pixel-format fallbacks of the window,
// and a context whose multitexture entry points are missing.
#include "tests/support/OpenGLTestWindow.h"

#include <cstring>

namespace
{
// Makes a temporary context on the window only to read the sample count it got, then drops it. It
// returns -1 when no context can be made, so a failure is not mistaken for zero samples.
s32 samplesOf(SDL_Window* window)
{
    CGLContextSDL* context = CGLContextSDL::create(window);
    if (!context)
        return -1;
    const s32 samples = context->getFormat().samples;
    context->drop();
    return samples;
}

// SDL's lookup, except the multitexture entry points, as an old context would answer.
void* lookupWithoutMultitexture(const char* name)
{
    // Returns null for the two multitexture entry points and answers every other name through
    // SDL_GL_GetProcAddress.
    if (std::strcmp(name, "glActiveTextureARB") == 0 || std::strcmp(name, "glClientActiveTextureARB") == 0)
        return nullptr;
    return SDL_GL_GetProcAddress(name);
}
} // namespace

TEST(OpenGLStart, ReportsTheContextItRunsOn)
{
    CLogCapture log;
    COpenGLTestWindow gl;
    ASSERT_NE(gl.driver, nullptr);
    IVideoDriver* driver = gl.driver;
    EXPECT_EQ(driver->getDriverType(), 3);
    const StringW name(driver->getName());
    // "OpenGL" has six characters, so its space is at index 6. findLast agreeing means the version
    // after it contains no space.
    EXPECT_EQ(name.findFirst(u' '), 6) << "only the version follows \"OpenGL \"";
    EXPECT_EQ(name.findLast(u' '), 6);
    EXPECT_NE(driver->getVendorInfo().length(), 0u);
    EXPECT_TRUE(log.contains("INF: OpenGL driver version is 1.2 or better."));
    EXPECT_TRUE(log.contains("INF: GLSL version: "));
    // 32-bit colour asks for alpha; the server's visual has it.
    EXPECT_EQ(driver->getColorFormat(), ColorFormat::A8R8G8B8);
    EXPECT_EQ(driver->getMaximalPrimitiveCount(), 65535u);
    // The built-in material types alone; the shader tests number their first added type 29.
    EXPECT_EQ(driver->getMaterialRendererCount(), 29u);
    EXPECT_GE(driver->getMaximalDynamicLightAmount(), 8u);
    EXPECT_EQ(driver->getExposedVideoData().data[2], gl.window);
    EXPECT_NE(driver->getExposedVideoData().data[1], nullptr);

    // Mesa offers everything the driver can use.
    for (s32 feature : {0, 2, 3, 4, 5, 16, 17, 18, 20, 21, 22, 23, 24, 25})
        EXPECT_TRUE(driver->queryFeature(feature)) << feature;
    // -1 is outside the feature range and is reported as not offered.
    for (s32 feature : {1, 6, 7, 15, 19, 26, -1})
        EXPECT_FALSE(driver->queryFeature(feature)) << feature;
    // Switching off a feature Mesa offers makes queryFeature report it as off from then on.
    driver->enableFeature(VF_frame_buffer_object, false);
    EXPECT_FALSE(driver->queryFeature(VF_frame_buffer_object));
    EXPECT_EQ(gl.driver->getExtensions().maxTextureUnits, 4u);
}

TEST(OpenGLStart, StencilIsReportedFromTheFormatObtained)
{
    // Asks for a stencil buffer; the driver must report one from the bits the context actually
    // has.
    CApplicationParams params = openGLTestParams();
    params.stencilBuffer = true;
    COpenGLTestWindow gl(params);
    ASSERT_NE(gl.driver, nullptr);
    EXPECT_GT(gl.context->getFormat().stencilBits, 0);
    EXPECT_TRUE(gl.driver->queryFeature(VF_stencil_buffer));
}

TEST(OpenGLStart, SampleCountsCountDownToWhatTheServerOffers)
{
    // There is no COpenGLTestWindow here, so the video subsystem is started by hand and stopped at
    // the end.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    // Xvfb's visuals: 8 and 16 samples do not exist, 2 and 4 give 4; 1 asks for none.
    const struct
    {
        u8 requested;
        s32 obtained;
    } cases[] = {{0, 0}, {1, 0}, {2, 4}, {8, 4}, {40, 4}};
    for (const auto& c : cases)
    {
        CApplicationParams params = openGLTestParams(32, 32);
        params.antiAlias = c.requested;
        // A new hidden window per case, since the pixel format is fixed when the window is
        // created.
        SDL_Window* window = createOpenGLWindow("samples", 0, 0, params, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << int(c.requested);
        EXPECT_EQ(samplesOf(window), c.obtained) << int(c.requested);
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// 8 samples are asked for and 4 are obtained; the driver reports the 4 and switches multisampling
// on.
TEST(OpenGLStart, MultisamplingFollowsTheSamplesObtained)
{
    CApplicationParams params = openGLTestParams();
    params.antiAlias = 8;
    COpenGLTestWindow gl(params);
    ASSERT_NE(gl.driver, nullptr);
    EXPECT_EQ(gl.driver->getSampleCount(), 4u);
    EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE_ARB));
}

TEST(OpenGLStart, WithoutMultitextureEntryPointsOneStageServesAll)
{
    CLogCapture log;
    // The test window takes the lookup function, so the driver starts as if the context had no
    // multitexture entry points.
    COpenGLTestWindow gl(openGLTestParams(), &lookupWithoutMultitexture);
    ASSERT_NE(gl.driver, nullptr);
    EXPECT_TRUE(log.contains("WRN: Failed to load OpenGL's multitexture extension, proceeding without."));
    EXPECT_FALSE(gl.driver->queryFeature(VF_multitexture));
    EXPECT_EQ(gl.driver->getTextureUnitCount(), 1u);

    // The two-texture sprite type binds stage 0 first: stage 1 must not bind over it.
    RefPtr<CImageTexture> red =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(4, 4, Color(0xFFFF0000)).get());
    RefPtr<CImageTexture> blue =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(4, 4, Color(0xFF0000FF)).get());
    // Each type is drawn with red on layer 0 and blue on layer 1. With one unit, only layer 0's
    // red may show.
    for (s32 type : {MT_sprite_2t_alpha_modulate_color_modulate, MT_solid_2layer, MT_detail_map})
    {
        gl.driver->beginScene(true, true, Color(0xFF000000));
        gl.drawQuad(COpenGLTestWindow::makeMaterial(type, red.get(), blue.get()), Recti(0, 0, 96, 64),
                    Color(0xFFFFFFFF));
        RefPtr<CSoftwareImage> shot = gl.screenshot();
        gl.driver->endScene();
        EXPECT_TRUE(colorNear(shot->getPixel(40, 30), Color(0xFFFF0000))) << type;
    }
}
