// Turns a material type into graphics state. The driver's registry maps each material type to one
// renderer; this base draws nothing and serves as the null driver's placeholder renderer.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"

struct Material;
class IMaterialRendererServices;

class CMaterialRenderer : public CRefCounted
{
public:
    // lastMaterial is the material applied before; resetAllRenderStates asks for every state.
    virtual void onSetMaterial(const Material& material, const Material& lastMaterial,
                               bool resetAllRenderStates, IMaterialRendererServices* services);
    virtual void onUnsetMaterial();
    // Called before each draw; false skips the draw.
    virtual bool onRender(IMaterialRendererServices* services, s32 vertexType);
    virtual bool isTransparent() const;
    virtual s32 getRenderCapability() const;
};
