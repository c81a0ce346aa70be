// What a driver offers to its material renderers and to shader callbacks.
#pragma once

#include "engine/core/Types.h"

struct Material;
class IVideoDriver;

class IMaterialRendererServices
{
public:
    virtual ~IMaterialRendererServices() = default;

    // Applies the fixed-function states of material that differ from lastMaterial (all when asked).
    virtual void setBasicRenderStates(const Material& material, const Material& lastMaterial,
                                      bool resetAllRenderStates) = 0;
    virtual void setVertexShaderConstant(const f32* data, s32 startRegister, s32 registerCount) = 0;
    virtual bool setVertexShaderConstant(const char* name, const f32* floats, s32 count) = 0;
    virtual void setPixelShaderConstant(const f32* data, s32 startRegister, s32 registerCount) = 0;
    virtual bool setPixelShaderConstant(const char* name, const f32* floats, s32 count) = 0;
    virtual IVideoDriver* getVideoDriver() = 0;
};
