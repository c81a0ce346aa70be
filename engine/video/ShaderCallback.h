// User callback of a shader material: sees every material application and sets the shader
// constants before every draw.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"

struct Material;
class IMaterialRendererServices;

class IShaderCallback : public CRefCounted
{
public:
    virtual void onMaterialSet(const Material& material) = 0;
    virtual void setConstants(IMaterialRendererServices* services, s32 userData) = 0;
};
