// The window and driver for video driver type 3: choosing the pixel format (with its fallbacks)
// while making the window, and the OpenGL driver on a context for it.
#pragma once

#include "engine/core/ApplicationParams.h"
#include "engine/core/Types.h"

class IFileSystem;
class IVideoDriver;
struct SDL_Window;

// An OpenGL window for params (colour depth, stencil, anti-aliasing), trying in turn: each sample
// count from min(antiAlias, 16) down to 2; no multisampling; no stencil (logged at level 2); a
// 16-bit depth buffer unless the colour depth is 16. Null, logged, when nothing fits.
SDL_Window* createOpenGLWindow(const char* caption, int x, int y, const CApplicationParams& params,
                               u32 sdlFlags);

// The creator of video driver type 3: a context for the window in params.externalWindow and the
// OpenGL driver on it; null, logged, on failure.
IVideoDriver* createOpenGLDriver(const CApplicationParams& params, IFileSystem* fileSystem);
