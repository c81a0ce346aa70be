#include "engine/platform/OpenGLWindow.h"

#include "engine/core/Logger.h"
#include "engine/platform/GLContextSDL.h"
#include "engine/video/opengl/OpenGLDriver.h"

#include <SDL.h>

namespace
{
struct PixelFormat
{
    int stencilBits;
    int depthBits;
    int samples;
};

SDL_Window* tryFormat(const char* caption, int x, int y, const CApplicationParams& params, u32 flags,
                      const PixelFormat& format)
{
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthBits);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, format.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, format.samples);
    return SDL_CreateWindow(caption, x, y, params.width, params.height, flags | SDL_WINDOW_OPENGL);
}
} // namespace

// Leak checking: SDL keeps the desktop's bus connection (D-Bus) open for the life of the process,
// and the bus library keeps its buffers until it is shut down, which SDL leaves undone. Defined
// here, beside the window every program and display test makes (the application's window code
// calls createOpenGLWindow), so that each of them links it.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif

SDL_Window* createOpenGLWindow(const char* caption, int x, int y, const CApplicationParams& params, u32 flags)
{
    keepOpenGLModulesLoaded();
    // The pixel format is chosen before the window exists and is fixed with it.
    const bool deep = params.colorBits > 16;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, deep ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, deep ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, deep ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, params.colorBits >= 32 ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

    PixelFormat format{params.stencilBuffer ? 1 : 0, 24, 0};
    const int most = params.antiAlias < 16 ? params.antiAlias : 16;
    for (int samples = most; samples >= 2; --samples)
    {
        format.samples = samples;
        if (SDL_Window* window = tryFormat(caption, x, y, params, flags, format))
            return window;
    }
    // No multisample format: the plain choice, and the driver reads back 0 samples.
    format.samples = 0;
    if (SDL_Window* window = tryFormat(caption, x, y, params, flags, format))
        return window;
    if (params.stencilBuffer)
    {
        CLogger::getInstance()->log(
            "Cannot create a GL device with stencil buffer, disabling stencil shadows.", 2);
        format.stencilBits = 0;
        if (SDL_Window* window = tryFormat(caption, x, y, params, flags, format))
            return window;
    }
    if (params.colorBits != 16)
    {
        format.depthBits = 16;
        if (SDL_Window* window = tryFormat(caption, x, y, params, flags, format))
            return window;
    }
    CLogger::getInstance()->log("Cannot create a GL device context: No suitable format.", 3);
    return nullptr;
}

IVideoDriver* createOpenGLDriver(const CApplicationParams& params, IFileSystem* fileSystem)
{
    CGLContextSDL* context = CGLContextSDL::create(static_cast<SDL_Window*>(params.externalWindow));
    if (!context)
        return nullptr;
    IVideoDriver* driver = COpenGLDriver::create(params, fileSystem, context);
    context->drop();
    return driver;
}
