// The OpenGL context of an SDL window (a compatibility context, never a core profile), as the
// OpenGL driver sees it.
#pragma once

#include "engine/video/GLContext.h"

struct SDL_Window;

// The OpenGL library and its driver modules stay loaded until the process ends. SDL unloads them
// when its video subsystem closes; the driver's own allocations would then be reported from
// nameless code, which no leak report or suppression can tell apart from ours. Called before an
// OpenGL window is made and again once a context exists.
void keepOpenGLModulesLoaded();

class CGLContextSDL : public IGLContext
{
public:
    // How entry points are looked up; a test replaces it to take the paths of a poorer context.
    using ProcLookup = void* (*)(const char* name);

    // A context for window (made with SDL_WINDOW_OPENGL), current on return; null, with the
    // failure's log line, when none can be made.
    static CGLContextSDL* create(SDL_Window* window);
    // Installs lookup (null for SDL's own) for contexts made afterwards; returns the previous one.
    static ProcLookup setProcLookup(ProcLookup lookup);

    ~CGLContextSDL() override;
    CGLContextSDL(const CGLContextSDL&) = delete;
    CGLContextSDL& operator=(const CGLContextSDL&) = delete;

    bool makeCurrent() override;
    void swapBuffers() override;
    void* getProcAddress(const char* name) override;
    bool setSwapInterval(s32 interval) override;
    const GLContextFormat& getFormat() const override { return format; }
    void* getNativeContext() const override { return context; }
    void* getNativeWindow() const override { return window; }

private:
    CGLContextSDL(SDL_Window* window, void* context, ProcLookup lookup);

    SDL_Window* window;
    void* context;
    ProcLookup lookup;
    GLContextFormat format;
};
