// Render targets on frame-buffer objects: the colour texture a scene is drawn into, and the depth
// (and stencil) storage attached to it.
#pragma once

#include "engine/video/opengl/OpenGLTexture.h"

class COpenGLFBODepthTexture;

class COpenGLFBOTexture : public COpenGLTexture
{
public:
    // formatCode 5 to 10 are the float formats; anything else eight bits per channel.
    COpenGLFBOTexture(const Dimension2D<u32>& size, COpenGLDriver* driver, s32 formatCode);
    ~COpenGLFBOTexture() override;

    bool isFrameBufferObject() const override { return true; }
    void bindRTT() override;
    void unbindRTT() override;

    GLuint getFrameBufferName() const { return frameBuffer; }

private:
    friend class COpenGLFBODepthTexture;

    GLuint frameBuffer = 0;
    COpenGLFBODepthTexture* depthTexture = nullptr; // one reference held, or null
};

class COpenGLFBODepthTexture : public COpenGLTexture
{
public:
    // Without stencil a render buffer; with it a depth texture, packed with the stencil bits
    // where the context allows.
    COpenGLFBODepthTexture(const Dimension2D<u32>& size, COpenGLDriver* driver, bool useStencil);
    ~COpenGLFBODepthTexture() override;

    bool isFrameBufferObject() const override { return true; }
    void bindRTT() override {}
    void unbindRTT() override {}

    // Attaches this storage to target, which then keeps it; false (logged) when the frame buffer
    // is incomplete.
    bool attachDepthTexture(COpenGLFBOTexture* target);

private:
    GLuint depthName = 0;
    GLuint stencilName = 0;
    bool useStencil;
};

// True when the bound frame buffer is complete; otherwise logs why.
bool checkFrameBufferStatus(COpenGLDriver* driver);
