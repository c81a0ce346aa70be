// For display tests (xvfb-run): a window with the OpenGL driver on it, textures made from
// generated images, quads drawn through the driver's quad batch and the screen read back.
//
//     COpenGLTestWindow gl;                      // 96 x 64, 32-bit colour
//     gl.driver->beginScene(true, true, Color(0xFF000000));
//     gl.drawQuad(material, Recti(0, 0, 10, 10), Color(0xFFFFFFFF));
//     RefPtr<CSoftwareImage> shot = gl.screenshot();   // the back buffer, top row first
//     gl.driver->endScene();
#pragma once

#include "engine/content/ImageTexture.h"
#include "engine/core/ApplicationParams.h"
#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/ContentRef.h"
#include "engine/platform/GLContextSDL.h"
#include "engine/platform/OpenGLWindow.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/Texture.h"
#include "engine/video/opengl/OpenGLDriver.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>

// OpenGL (driver type 3) at 32-bit colour.
inline CApplicationParams openGLTestParams(s32 width = 96, s32 height = 64)
{
    CApplicationParams params;
    params.driverType = 3;
    params.width = width;
    params.height = height;
    params.colorBits = 32;
    return params;
}

class COpenGLTestWindow
{
public:
    // params.driverType, width and height are taken as given; lookup replaces the entry-point
    // lookup of this window's context.
    explicit COpenGLTestWindow(const CApplicationParams& params = openGLTestParams(),
                               CGLContextSDL::ProcLookup lookup = nullptr)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        window = createOpenGLWindow("OpenGL test", 0, 0, params, SDL_WINDOW_SHOWN);
        if (!window)
            return;
        CApplicationParams withWindow = params;
        withWindow.externalWindow = window;
        const CGLContextSDL::ProcLookup previous = CGLContextSDL::setProcLookup(lookup);
        driver = static_cast<COpenGLDriver*>(createOpenGLDriver(withWindow, nullptr));
        CGLContextSDL::setProcLookup(previous);
        context = driver ? driver->getContext() : nullptr;
    }

    ~COpenGLTestWindow()
    {
        // The driver and its context go before their window.
        if (driver)
            driver->drop();
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    COpenGLTestWindow(const COpenGLTestWindow&) = delete;
    COpenGLTestWindow& operator=(const COpenGLTestWindow&) = delete;

    // An image of the size filled with one colour.
    static RefPtr<CSoftwareImage> makeImage(u32 width, u32 height, Color fill,
                                            ColorFormat format = ColorFormat::A8R8G8B8)
    {
        RefPtr<CSoftwareImage> image(
            new CSoftwareImage(ContentRef(), format, Dimension2D<u32>(width, height)));
        image->fill(fill);
        return image;
    }

    // A content texture around a new driver texture of image, as materials take it.
    RefPtr<CImageTexture> makeImageTexture(CSoftwareImage* image) const
    {
        ITexture* texture = driver->addTexture(image);
        RefPtr<CImageTexture> result(new CImageTexture(ContentRef(), StringW(u"test"), texture));
        if (texture)
            texture->drop();
        return result;
    }

    // A 2D material of a type: no lighting, no depth test, nearest filtering.
    static Material makeMaterial(s32 type, CImageTexture* layer0 = nullptr, CImageTexture* layer1 = nullptr)
    {
        Material material;
        material.type = type;
        material.lighting = false;
        material.zBuffer = 0;
        material.layers[0].texture = layer0;
        material.layers[1].texture = layer1;
        for (MaterialLayer& layer : material.layers)
            layer.bilinearFilter = false;
        return material;
    }

    // One quad through the driver's quad batch, texture coordinates from uv (0..1 by default).
    void drawQuad(const Material& material, const Recti& area, Color color,
                  const Rectf& uv = Rectf(0.0f, 0.0f, 1.0f, 1.0f)) const
    {
        const Vector2 positions[4] = {{f32(area.left), f32(area.top)},
                                      {f32(area.right), f32(area.top)},
                                      {f32(area.right), f32(area.bottom)},
                                      {f32(area.left), f32(area.bottom)}};
        const Vector2 tcoords[4] = {
            {uv.left, uv.top}, {uv.right, uv.top}, {uv.right, uv.bottom}, {uv.left, uv.bottom}};
        QuadBatch* batch = driver->get2DRenderer();
        batch->begin();
        batch->addQuad(material, positions, tcoords, 0.0f, color);
        batch->end();
    }

    RefPtr<CSoftwareImage> screenshot() const { return RefPtr<CSoftwareImage>(driver->createScreenShot()); }

    SDL_Window* window = nullptr;
    IGLContext* context = nullptr; // the driver's
    COpenGLDriver* driver = nullptr;
};

// Channel by channel within tolerance (alpha ignored: the screen has none).
inline ::testing::AssertionResult colorNear(Color actual, Color expected, u32 tolerance = 3)
{
    const auto differs = [&](u32 a, u32 b) { return (a > b ? a - b : b - a) > tolerance; };
    if (differs(actual.getRed(), expected.getRed()) || differs(actual.getGreen(), expected.getGreen()) ||
        differs(actual.getBlue(), expected.getBlue()))
    {
        char text[96];
        std::snprintf(text, sizeof(text), "got %06X, expected %06X", actual.color & 0xFFFFFFu,
                      expected.color & 0xFFFFFFu);
        return ::testing::AssertionFailure() << text;
    }
    return ::testing::AssertionSuccess();
}
