/*
 * Builds material renderers from Direct3D 8 assembly programs. init assembles the text and creates
 * the device shaders, and the renderer sets them when its material becomes current. An optional
 * base renderer supplies the fixed-function states and the transparency answer. The callback is
 * told of each material set and asked for shader constants before each draw. The device is used
 * without a reference, so it must outlive the renderer, whose destructor deletes its shaders
 * through it.
 */
#include "engine/video/d3d/D3D8ShaderRenderer.h"

#include "engine/core/Logger.h"
#include "engine/core/String.h"
#include "engine/video/Material.h"
#include "engine/video/MaterialRendererServices.h"
#include "engine/video/ShaderCallback.h"
#include "engine/video/d3d/D3DXAssembler.h"

#include <string>
#include <vector>

namespace
{
void log(const char* text, s32 level)
{
    CLogger::getInstance()->log(text, level);
}

// The vertex records of the shader materials (position, colour, texture coordinates, normal: 36
// bytes), declared in their own order so that nothing past a record is read.
const DWORD kDeclaration[] = {D3DVSD_STREAM(0),
                              D3DVSD_REG(0, D3DVSDT_FLOAT3),
                              D3DVSD_REG(2, D3DVSDT_D3DCOLOR),
                              D3DVSD_REG(3, D3DVSDT_FLOAT2),
                              D3DVSD_REG(1, D3DVSDT_FLOAT3),
                              D3DVSD_END()};
} // namespace

CD3D8ShaderRenderer::CD3D8ShaderRenderer(IDirect3DDevice8* device, IShaderCallback* callback,
                                         CMaterialRenderer* baseRenderer, s32 userData)
    : device(device), callback(callback), baseRenderer(baseRenderer), userData(userData)
{
    // References are taken here and released in the destructor, so the caller may drop its own.
    if (callback)
        callback->grab();
    if (baseRenderer)
        baseRenderer->grab();
}

CD3D8ShaderRenderer::~CD3D8ShaderRenderer()
{
    if (callback)
        callback->drop();
    if (vertexShader)
        device->DeleteVertexShader(vertexShader);
    if (pixelShader)
        device->DeletePixelShader(pixelShader);
    if (baseRenderer)
        baseRenderer->drop();
}

bool CD3D8ShaderRenderer::init(const char* vertexProgram, const char* pixelProgram)
{
    std::vector<u32> code;
    std::string errors;
    if (vertexProgram)
    {
        const d3d::AssembleResult result = d3d::assembleShader(vertexProgram, code, errors);
        // Only a Failed result stops here; any other result goes on, and an empty code buffer is
        // caught below.
        if (result == d3d::AssembleResult::Failed)
        {
            log((std::string("Vertex shader compilation failed: ") + errors).c_str(), 2);
            return false;
        }
        // kDeclaration maps the 36-byte record to registers v0 to v3; the handle is zeroed on
        // failure so that the destructor deletes nothing.
        if (code.empty() || FAILED(device->CreateVertexShader(kDeclaration, reinterpret_cast<const DWORD*>(code.data()),
                                                              &vertexShader, 0)))
        {
            vertexShader = 0;
            log("Could not create vertex shader.", 1);
            return false;
        }
    }
    if (pixelProgram)
    {
        const d3d::AssembleResult result = d3d::assembleShader(pixelProgram, code, errors);
        if (result == d3d::AssembleResult::Failed)
        {
            log("Pixel shader compilation failed:", 1);
            log(errors.c_str(), 1);
            return false;
        }
        if (code.empty() ||
            FAILED(device->CreatePixelShader(reinterpret_cast<const DWORD*>(code.data()), &pixelShader)))
        {
            pixelShader = 0;
            log("Could not create pixel shader.", 1);
            return false;
        }
    }
    return true;
}

void CD3D8ShaderRenderer::onSetMaterial(const Material& material, const Material& lastMaterial,
                                        bool resetAllRenderStates, IMaterialRendererServices* services)
{
    // Shaders and base states go to the device only on a change of type or a reset. The base
    // renderer gets the material as its own last material with reset true, so it sends its full
    // state list each time.
    if (material.type != lastMaterial.type || resetAllRenderStates)
    {
        if (vertexShader && FAILED(device->SetVertexShader(vertexShader)))
            log("Could not set vertex shader.", 1);
        if (pixelShader && FAILED(device->SetPixelShader(pixelShader)))
            log("Could not set pixel shader.", 1);
        if (baseRenderer)
            baseRenderer->onSetMaterial(material, material, true, services);
    }
    if (callback)
        callback->onMaterialSet(material);
    services->setBasicRenderStates(material, lastMaterial, resetAllRenderStates);
}

void CD3D8ShaderRenderer::onUnsetMaterial()
{
    // The vertex shader stays: the driver sets its own vertex format before the next draw.
    if (pixelShader)
        device->SetPixelShader(0);
    if (baseRenderer)
        baseRenderer->onUnsetMaterial();
}

bool CD3D8ShaderRenderer::onRender(IMaterialRendererServices* services, s32)
{
    // The driver sends its vertex format before every draw: the program goes back each time, or
    // the material would draw with the fixed pipeline from its second draw on.
    if (vertexShader && FAILED(device->SetVertexShader(vertexShader)))
        log("Could not set vertex shader.", 1);
    // Constants are asked for only when a program exists to take them; the unnamed argument is the
    // vertex type.
    if (callback && (vertexShader || pixelShader))
        callback->setConstants(services, userData);
    return true;
}

bool CD3D8ShaderRenderer::isTransparent() const
{
    // Without a base renderer the material is drawn as opaque.
    return baseRenderer ? baseRenderer->isTransparent() : false;
}
