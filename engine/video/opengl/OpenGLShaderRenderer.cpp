/*
 * Keeps one reference to the callback and one to the base renderer for its whole lifetime, and
 * takes its transparency from the base renderer. On each application it lets the callback see the
 * material first, then binds the four stages' textures and sets the basic states.
 */
#include "engine/video/opengl/OpenGLShaderRenderer.h"

#include "engine/video/Material.h"
#include "engine/video/MaterialRendererServices.h"
#include "engine/video/ShaderCallback.h"
#include "engine/video/opengl/OpenGLDriver.h"

COpenGLShaderRenderer::COpenGLShaderRenderer(COpenGLDriver* owner, IShaderCallback* shaderCallback,
                                             CMaterialRenderer* base, s32 data)
    : COpenGLMaterialRenderer(owner), callback(shaderCallback), baseRenderer(base), userData(data)
{
    if (callback)
        callback->grab();
    if (baseRenderer)
        baseRenderer->grab();
}

COpenGLShaderRenderer::~COpenGLShaderRenderer()
{
    if (callback)
        callback->drop();
    if (baseRenderer)
        baseRenderer->drop();
}

bool COpenGLShaderRenderer::isTransparent() const
{
    // Without a base renderer, the material counts as opaque.
    return baseRenderer ? baseRenderer->isTransparent() : false;
}

void COpenGLShaderRenderer::applyLayers(const Material& material, const Material& last, bool reset,
                                        IMaterialRendererServices* services)
{
    // The callback sees the material before any texture or state of this application is set.
    if (callback)
        callback->onMaterialSet(material);
    for (u32 stage = 0; stage < MaterialMaxTextures; ++stage)
        driver->setActiveTexture(stage, COpenGLDriver::getLayerTexture(material, stage));
    services->setBasicRenderStates(material, last, reset);
}
