// What the two shader material renderers share: the user's callback, the renderer of the base
// material type whose states they build on, the user data, and the per-application binding.
#pragma once

#include "engine/video/opengl/OpenGLMaterialRenderers.h"

class IShaderCallback;
struct Material;

class COpenGLShaderRenderer : public COpenGLMaterialRenderer
{
public:
    // callback and baseRenderer may be null; both are referenced.
    COpenGLShaderRenderer(COpenGLDriver* driver, IShaderCallback* callback, CMaterialRenderer* baseRenderer,
                          s32 userData);
    ~COpenGLShaderRenderer() override;
    COpenGLShaderRenderer(const COpenGLShaderRenderer&) = delete;
    COpenGLShaderRenderer& operator=(const COpenGLShaderRenderer&) = delete;

    bool isTransparent() const override;

protected:
    // Every application: the callback sees the material, all four stages get the layers'
    // textures and the material's basic states follow.
    void applyLayers(const Material& material, const Material& lastMaterial, bool resetAllRenderStates,
                     IMaterialRendererServices* services);

    IShaderCallback* callback;
    CMaterialRenderer* baseRenderer;
    s32 userData;
};
