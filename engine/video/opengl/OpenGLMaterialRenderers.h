// The OpenGL driver's built-in material renderers: each sets the texture stages, the texture
// environment and the blending of one material type.
#pragma once

#include "engine/video/MaterialRenderer.h"

class COpenGLDriver;

class COpenGLMaterialRenderer : public CMaterialRenderer
{
public:
    explicit COpenGLMaterialRenderer(COpenGLDriver* owner) : driver(owner) {}

protected:
    COpenGLDriver* driver; // the driver owns its renderers
};

// Registers the built-in renderers at their type numbers (the driver keeps the only reference).
// Types 27 and 28 draw with the renderer of type 26.
void registerOpenGLMaterialRenderers(COpenGLDriver* driver);
