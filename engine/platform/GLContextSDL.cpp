/*
 * Makes an OpenGL compatibility context for an SDL window. create makes the context, pins the
 * OpenGL driver modules already loaded, wraps the context and makes it current, then records the
 * framebuffer format that SDL reports. Each context keeps the entry-point lookup that was
 * installed when it was created, or SDL_GL_GetProcAddress when none was. The destructor unbinds
 * the context if it is current, then deletes it.
 */
#include "engine/platform/GLContextSDL.h"

#include "engine/core/Logger.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace
{
// Null means SDL's own lookup; create reads it and nothing else does.
CGLContextSDL::ProcLookup installedLookup = nullptr;

void* lookUpWithSDL(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

// Matches by substring anywhere in the path: a path such as "/usr/lib/dri/x_dri.so" matches by
// "_dri.so".
bool isOpenGLModule(const char* path)
{
    return std::strstr(path, "/libGL.so") || std::strstr(path, "/libGLX_") || std::strstr(path, "/libEGL") ||
           std::strstr(path, "_dri.so") || std::strstr(path, "/libgallium") ||
           std::strstr(path, "/libglapi.so");
}

// Callback for dl_iterate_phdr; returning 0 goes on to the next module. The main program's empty
// name is skipped.
int pinModule(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name && info->dlpi_name[0] && isOpenGLModule(info->dlpi_name))
    {
        // Only raises the module's count and marks it never to unload; the handle is not needed.
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

} // namespace

void keepOpenGLModulesLoaded()
{
    // SDL may look at EGL while it makes an OpenGL window and let it go again: held from the start.
    static const bool eglHeld = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NODELETE) != nullptr;
    (void)eglHeld;
    dl_iterate_phdr(&pinModule, nullptr);
}

namespace
{

// 0 when SDL cannot report the attribute.
s32 attribute(SDL_GLattr which)
{
    int value = 0;
    return SDL_GL_GetAttribute(which, &value) == 0 ? s32(value) : 0;
}
} // namespace

CGLContextSDL::ProcLookup CGLContextSDL::setProcLookup(ProcLookup lookup)
{
    const ProcLookup previous = installedLookup;
    installedLookup = lookup;
    return previous;
}

CGLContextSDL* CGLContextSDL::create(SDL_Window* window)
{
    if (!window)
    {
        CLogger::getInstance()->log("Cannot create a GL device context.", 3);
        return nullptr;
    }
    // SDL keeps this attribute for contexts made later too.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
    {
        CLogger::getInstance()->log("Cannot create a GL rendering context.", 3);
        String detail("SDL: ");
        detail.append(SDL_GetError());
        CLogger::getInstance()->log(detail, 3);
        return nullptr;
    }
    // The driver modules are loaded by now.
    keepOpenGLModulesLoaded();
    CGLContextSDL* result =
        new CGLContextSDL(window, context, installedLookup ? installedLookup : &lookUpWithSDL);
    if (!result->makeCurrent())
    {
        CLogger::getInstance()->log("Cannot activate GL rendering context", 3);
        result->drop();
        return nullptr;
    }
    GLContextFormat& format = result->format;
    format.redBits = attribute(SDL_GL_RED_SIZE);
    format.greenBits = attribute(SDL_GL_GREEN_SIZE);
    format.blueBits = attribute(SDL_GL_BLUE_SIZE);
    format.alphaBits = attribute(SDL_GL_ALPHA_SIZE);
    format.depthBits = attribute(SDL_GL_DEPTH_SIZE);
    format.stencilBits = attribute(SDL_GL_STENCIL_SIZE);
    // With no multisample buffer the sample count is ignored: 0 buffers and 4 samples give 0.
    format.samples = attribute(SDL_GL_MULTISAMPLEBUFFERS) ? attribute(SDL_GL_MULTISAMPLESAMPLES) : 0;
    format.doubleBuffer = attribute(SDL_GL_DOUBLEBUFFER) != 0;
    return result;
}

CGLContextSDL::CGLContextSDL(SDL_Window* owner, void* glContext, ProcLookup procLookup)
    : window(owner), context(glContext), lookup(procLookup)
{
}

CGLContextSDL::~CGLContextSDL()
{
    // Unbinds only when this context is current on the calling thread; a failed unbind is logged
    // at level 2 and the delete still goes ahead.
    if (SDL_GL_GetCurrentContext() == context && SDL_GL_MakeCurrent(window, nullptr) != 0)
        CLogger::getInstance()->log("Release of dc and rc failed.", 2);
    SDL_GL_DeleteContext(context);
}

bool CGLContextSDL::makeCurrent()
{
    return SDL_GL_MakeCurrent(window, context) == 0;
}

void CGLContextSDL::swapBuffers()
{
    SDL_GL_SwapWindow(window);
}

void* CGLContextSDL::getProcAddress(const char* name)
{
    return lookup(name);
}

// The value is passed to SDL as it stands: 0 turns the sync off, 1 syncs to each refresh, and -1
// asks for adaptive sync. Returns false when the driver refuses it.
bool CGLContextSDL::setSwapInterval(s32 interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0;
}
