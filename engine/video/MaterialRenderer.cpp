/*
 * The default renderer hooks do nothing: onRender always lets the draw go ahead, and the renderer
 * reports itself as not transparent with capability 0.
 */
#include "engine/video/MaterialRenderer.h"

void CMaterialRenderer::onSetMaterial(const Material&, const Material&, bool, IMaterialRendererServices*) {}

void CMaterialRenderer::onUnsetMaterial() {}

bool CMaterialRenderer::onRender(IMaterialRendererServices*, s32)
{
    return true;
}

bool CMaterialRenderer::isTransparent() const
{
    return false;
}

s32 CMaterialRenderer::getRenderCapability() const
{
    return 0;
}
