// Material types made from Direct3D 8 assembly programs (vertex and pixel).
#pragma once

#include "engine/video/MaterialRenderer.h"

#include <windows.h>

#include <d3d8.h>

class CD3D8Driver;
class IShaderCallback;

class CD3D8ShaderRenderer : public CMaterialRenderer
{
public:
    // callback and baseRenderer may be null; both are referenced.
    CD3D8ShaderRenderer(IDirect3DDevice8* device, IShaderCallback* callback, CMaterialRenderer* baseRenderer,
                        s32 userData);
    ~CD3D8ShaderRenderer() override;
    CD3D8ShaderRenderer(const CD3D8ShaderRenderer&) = delete;
    CD3D8ShaderRenderer& operator=(const CD3D8ShaderRenderer&) = delete;

    // The shaders from assembly text; a null text leaves that shader out. False (logged) when one fails.
    bool init(const char* vertexProgram, const char* pixelProgram);

    void onSetMaterial(const Material& material, const Material& lastMaterial, bool resetAllRenderStates,
                       IMaterialRendererServices* services) override;
    void onUnsetMaterial() override;
    bool onRender(IMaterialRendererServices* services, s32 vertexType) override;
    bool isTransparent() const override;

private:
    IDirect3DDevice8* device; // the driver's; no reference held
    IShaderCallback* callback;
    CMaterialRenderer* baseRenderer;
    DWORD vertexShader = 0;
    DWORD pixelShader = 0;
    s32 userData;
};
