// The OpenGL context the OpenGL driver draws with. The platform layer makes it for its window
// and hands it to the driver, so that the driver itself knows no window system.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"

// The pixel format the context was actually given, which may differ from the one asked for.
struct GLContextFormat
{
    s32 redBits = 0;
    s32 greenBits = 0;
    s32 blueBits = 0;
    s32 alphaBits = 0;
    s32 depthBits = 0;
    s32 stencilBits = 0;
    s32 samples = 0;
    bool doubleBuffer = true;
};

class IGLContext : public CRefCounted
{
public:
    virtual bool makeCurrent() = 0;
    virtual void swapBuffers() = 0;
    // The address of an OpenGL entry point, or null. A non-null address does not say that the
    // function exists: what to use is decided from the version and the extension list.
    virtual void* getProcAddress(const char* name) = 0;
    // 1 waits for the vertical retrace, 0 does not; false when the system refuses.
    virtual bool setSwapInterval(s32 interval) = 0;
    virtual const GLContextFormat& getFormat() const = 0;
    // The platform's own handles, handed out through the driver's exposed video data.
    virtual void* getNativeContext() const = 0;
    virtual void* getNativeWindow() const = 0;
};
