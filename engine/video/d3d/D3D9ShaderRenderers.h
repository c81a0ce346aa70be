// Material types made from shader programs: assembly text, or high-level programs compiled for a
// named target. Both go through the shader helper library, looked up at the first program.
#pragma once

#include "engine/video/d3d/D3D9MaterialRenderers.h"

class IShaderCallback;
struct ID3DXConstantTable;

class CD3D9ShaderRenderer : public CD3D9MaterialRenderer
{
public:
    // callback and baseRenderer may be null; both are referenced.
    CD3D9ShaderRenderer(IDirect3DDevice9* device, CD3D9Driver* driver, IShaderCallback* callback,
                        CMaterialRenderer* baseRenderer, s32 userData);
    ~CD3D9ShaderRenderer() override;
    CD3D9ShaderRenderer(const CD3D9ShaderRenderer&) = delete;
    CD3D9ShaderRenderer& operator=(const CD3D9ShaderRenderer&) = delete;

    // The shaders from assembly text; a null text leaves that shader out. False (logged) when one fails.
    bool init(const char* vertexProgram, const char* pixelProgram);

    void onSetMaterial(const Material& material, const Material& lastMaterial, bool resetAllRenderStates,
                       IMaterialRendererServices* services) override;
    void onUnsetMaterial() override;
    bool onRender(IMaterialRendererServices* services, s32 vertexType) override;
    bool isTransparent() const override;

protected:
    IShaderCallback* callback;
    CMaterialRenderer* baseRenderer;
    IDirect3DVertexShader9* vertexShader = nullptr;
    // The vertex shader bound before this renderer's own, one reference held; null when none was, or
    // when it was this renderer's own.
    IDirect3DVertexShader9* previousVertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    s32 userData;
};

class CD3D9HLSLRenderer : public CD3D9ShaderRenderer
{
public:
    using CD3D9ShaderRenderer::CD3D9ShaderRenderer;
    ~CD3D9HLSLRenderer() override;

    // Targets by index: vertex "vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0"; pixel "ps_1_1" .. "ps_1_4",
    // "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0". An index outside its table is refused (logged).
    bool init(const char* vertexProgram, const char* vertexEntry, s32 vertexTarget, const char* pixelProgram,
              const char* pixelEntry, s32 pixelTarget);

    bool onRender(IMaterialRendererServices* services, s32 vertexType) override;
    // Sets a variable of the vertex or pixel program by name; an unknown name logs the program's variables.
    bool setShaderVariable(bool vertexShader, const char* name, const f32* floats, s32 count) override;

private:
    ID3DXConstantTable* vertexConstants = nullptr;
    ID3DXConstantTable* pixelConstants = nullptr;
};
