// The Direct3D 9 driver's built-in material renderers: each writes the texture-stage and blending
// states of one material type, then the material's common states through the driver's services.
#pragma once

#include "engine/video/MaterialRenderer.h"

#include <windows.h>

#include <d3d9.h>

class CD3D9Driver;

class CD3D9MaterialRenderer : public CMaterialRenderer
{
public:
    CD3D9MaterialRenderer(IDirect3DDevice9* device, CD3D9Driver* driver) : device(device), driver(driver) {}

    // Only the high-level shader renderer takes variables by name: the others log and refuse.
    virtual bool setShaderVariable(bool vertexShader, const char* name, const f32* floats, s32 count);

protected:
    IDirect3DDevice9* device; // the driver's; no reference held
    CD3D9Driver* driver;      // owns its renderers
};

// Registers the fourteen built-in renderers at their type numbers; types 27 and 28 draw with the
// renderer of type 26. The other built-in types get no renderer.
void registerD3D9MaterialRenderers(CD3D9Driver* driver);

// The texture matrix that maps camera-space normals to sphere-map coordinates.
const D3DMATRIX& sphereMapTextureMatrix();
const D3DMATRIX& identityTextureMatrix();
