/*
 * Builds vertex and pixel shaders for material types from program text. Assembly goes through
 * CD3D9ShaderRenderer::init and high-level programs through CD3D9HLSLRenderer::init, both via
 * shader-helper functions looked up at run time. init must succeed before the renderer is used.
 * onSetMaterial binds the shaders, remembering the vertex shader it replaced, and hands state work
 * to an optional base renderer. onRender lets the callback write constants, and onUnsetMaterial
 * puts the saved vertex shader back. The HLSL subclass also keeps each program's constant table,
 * used to load declared defaults and to set variables by name.
 */
#include "engine/video/d3d/D3D9ShaderRenderers.h"

#include "engine/core/Logger.h"
#include "engine/core/String.h"
#include "engine/video/Material.h"
#include "engine/video/MaterialRendererServices.h"
#include "engine/video/ShaderCallback.h"
#include "engine/video/d3d/RuntimeLoader.h"

#include <d3dx9.h>

#include <cstring>
#include <string>

namespace
{
using AssembleFunction = decltype(&D3DXAssembleShader);
using CompileFunction = decltype(&D3DXCompileShader);

const char* const kVertexTargets[] = {"vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0"};
const char* const kPixelTargets[] = {"ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"};
constexpr s32 kVertexTargetCount = s32(sizeof kVertexTargets / sizeof *kVertexTargets);
constexpr s32 kPixelTargetCount = s32(sizeof kPixelTargets / sizeof *kPixelTargets);

void log(const String& text, s32 level)
{
    CLogger::getInstance()->log(text.c_str(), level);
}

// Without the helper function, nothing is made and nothing is reported: the lookup logged once.
HRESULT assemble(const char* text, ID3DXBuffer** code, ID3DXBuffer** errors)
{
    auto function = reinterpret_cast<AssembleFunction>(d3d::findD3DX9Function("D3DXAssembleShader"));
    // Returning S_OK leaves code and errors null. init then sees no errors but no code, and fails
    // with its "Could not create" message.
    if (!function)
        return S_OK;
    return function(text, UINT(std::strlen(text)), nullptr, nullptr, 0, code, errors);
}

HRESULT compile(const char* text, const char* entry, const char* target, ID3DXBuffer** code, ID3DXBuffer** errors,
                ID3DXConstantTable** constants)
{
    auto function = reinterpret_cast<CompileFunction>(d3d::findD3DX9Function("D3DXCompileShader"));
    // Here too code stays null without a failure code. CD3D9HLSLRenderer::init then returns false
    // without logging.
    if (!function)
        return S_OK;
    // The project's other drivers take no entry point at all: none given is "main".
    return function(text, UINT(std::strlen(text)), nullptr, nullptr, entry ? entry : "main", target, 0, code, errors,
                    constants);
}

// A message buffer's text, bounded by its size.
String messageText(ID3DXBuffer* buffer)
{
    const char* text = static_cast<const char*>(buffer->GetBufferPointer());
    // The copy is bounded by the buffer size, then cut at its first NUL. A 12-byte buffer holding
    // "error X1" and four NULs gives "error X1".
    std::string copy(text ? text : "", text ? buffer->GetBufferSize() : 0);
    copy.resize(std::strlen(copy.c_str()));
    return String(copy.c_str());
}

void release(IUnknown* object)
{
    if (object)
        object->Release();
}

const DWORD* codeOf(ID3DXBuffer* code)
{
    // The assembled buffer holds the shader's DWORD tokens, the form the Create*Shader calls take.
    return static_cast<const DWORD*>(code->GetBufferPointer());
}
} // namespace

CD3D9ShaderRenderer::CD3D9ShaderRenderer(IDirect3DDevice9* device, CD3D9Driver* driver, IShaderCallback* callback,
                                         CMaterialRenderer* baseRenderer, s32 userData)
    : CD3D9MaterialRenderer(device, driver), callback(callback), baseRenderer(baseRenderer), userData(userData)
{
    // Both objects are grabbed so they live as long as this renderer; the destructor drops them.
    if (callback)
        callback->grab();
    if (baseRenderer)
        baseRenderer->grab();
}

CD3D9ShaderRenderer::~CD3D9ShaderRenderer()
{
    if (callback)
        callback->drop();
    release(vertexShader);
    release(pixelShader);
    // A saved shader still held here means onUnsetMaterial did not run after the last set.
    release(previousVertexShader);
    if (baseRenderer)
        baseRenderer->drop();
}

bool CD3D9ShaderRenderer::init(const char* vertexProgram, const char* pixelProgram)
{
    if (vertexProgram)
    {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        assemble(vertexProgram, &code, &errors);
        // For assembly, only the presence of an errors buffer counts as failure; the returned
        // HRESULT is not checked.
        if (errors)
        {
            log(String("Vertex shader compilation failed: ") + messageText(errors), 2);
            release(code);
            errors->Release();
            return false;
        }
        // code is null when the helper could not be found, and that also counts as not created.
        const bool created = code && SUCCEEDED(device->CreateVertexShader(codeOf(code), &vertexShader));
        release(code);
        if (!created)
        {
            log("Could not create vertex shader.", 1);
            return false;
        }
    }
    if (pixelProgram)
    {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        assemble(pixelProgram, &code, &errors);
        if (errors)
        {
            log("Pixel shader compilation failed:", 1);
            log(messageText(errors), 1);
            release(code);
            errors->Release();
            return false;
        }
        const bool created = code && SUCCEEDED(device->CreatePixelShader(codeOf(code), &pixelShader));
        release(code);
        if (!created)
        {
            log("Could not create pixel shader.", 1);
            return false;
        }
    }
    return true;
}

void CD3D9ShaderRenderer::onSetMaterial(const Material& material, const Material& lastMaterial,
                                        bool resetAllRenderStates, IMaterialRendererServices* services)
{
    // Shaders are bound only on a type change or a reset. A material of the same type keeps the
    // shaders already bound.
    if (material.type != lastMaterial.type || resetAllRenderStates)
    {
        if (vertexShader)
        {
            // Applied again without an unset in between (a reset, or the quad batch's 2D mode), the
            // bound shader may be this renderer's own: that one is never "restored" later.
            release(previousVertexShader);
            previousVertexShader = nullptr;
            // COM getters add a reference to what they return, so previousVertexShader holds one
            // until it is released on unset.
            device->GetVertexShader(&previousVertexShader);
            if (previousVertexShader == vertexShader)
            {
                // The extra reference is dropped and the saved slot is emptied. Unset then binds
                // null instead of rebinding this renderer's own shader.
                previousVertexShader->Release();
                previousVertexShader = nullptr;
            }
            if (FAILED(device->SetVertexShader(vertexShader)))
                log("Could not set vertex shader.", 1);
        }
        if (pixelShader && FAILED(device->SetPixelShader(pixelShader)))
            log("Could not set pixel shader.", 1);
        if (baseRenderer)
            baseRenderer->onSetMaterial(material, material, true, services);
    }
    if (callback)
        callback->onMaterialSet(material);
    services->setBasicRenderStates(material, lastMaterial, resetAllRenderStates);
}

void CD3D9ShaderRenderer::onUnsetMaterial()
{
    if (vertexShader)
    {
        // previousVertexShader is null when nothing, or this renderer's own shader, was bound
        // before. The device is then left without a vertex shader.
        device->SetVertexShader(previousVertexShader);
        release(previousVertexShader);
        previousVertexShader = nullptr;
    }
    if (pixelShader)
        device->SetPixelShader(nullptr);
    if (baseRenderer)
        baseRenderer->onUnsetMaterial();
}

bool CD3D9ShaderRenderer::onRender(IMaterialRendererServices* services, s32)
{
    // Without a shader there are no constants to set, so the callback is skipped.
    if (callback && (vertexShader || pixelShader))
        callback->setConstants(services, userData);
    return true;
}

bool CD3D9ShaderRenderer::isTransparent() const
{
    // With no base renderer the material counts as opaque.
    return baseRenderer ? baseRenderer->isTransparent() : false;
}

CD3D9HLSLRenderer::~CD3D9HLSLRenderer()
{
    release(vertexConstants);
    release(pixelConstants);
}

bool CD3D9HLSLRenderer::init(const char* vertexProgram, const char* vertexEntry, s32 vertexTarget,
                             const char* pixelProgram, const char* pixelEntry, s32 pixelTarget)
{
    // Both indices are checked before anything is compiled. A bad pixel index, such as 8 against
    // the eight pixel targets, fails before any vertex shader is created.
    if (vertexTarget < 0 || vertexTarget >= kVertexTargetCount)
    {
        log("Invalid HLSL vertex shader compilation target", 1);
        return false;
    }
    if (pixelTarget < 0 || pixelTarget >= kPixelTargetCount)
    {
        log("Invalid HLSL pixel shader compilation target", 1);
        return false;
    }
    struct Stage
    {
        const char* program;
        const char* entry;
        const char* target;
        ID3DXConstantTable** constants;
        const char* failed;
        const char* notCreated;
    };
    // Each row carries its stage's inputs and messages. The constants pointer lets compile write
    // the table straight into the member.
    const Stage stages[] = {{vertexProgram, vertexEntry, kVertexTargets[vertexTarget], &vertexConstants,
                             "HLSL vertex shader compilation failed:", "Could not create hlsl vertex shader."},
                            {pixelProgram, pixelEntry, kPixelTargets[pixelTarget], &pixelConstants,
                             "HLSL pixel shader compilation failed:", "Could not create hlsl pixel shader."}};
    for (const Stage& stage : stages)
    {
        if (!stage.program)
            continue;
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        // Unlike assembly, high-level compilation failure is judged by the HRESULT. An errors
        // buffer that comes with success is released unread.
        if (FAILED(compile(stage.program, stage.entry, stage.target, &code, &errors, stage.constants)))
        {
            log(stage.failed, 1);
            if (errors)
                log(messageText(errors), 1);
            release(errors);
            release(code);
            return false;
        }
        release(errors);
        // Null code without a failure happens only when the compile helper is missing.
        if (!code)
            return false;
        // Comparing addresses tells the first row, the vertex stage, from the pixel stage.
        const bool created = &stage == &stages[0]
                                 ? SUCCEEDED(device->CreateVertexShader(codeOf(code), &vertexShader))
                                 : SUCCEEDED(device->CreatePixelShader(codeOf(code), &pixelShader));
        code->Release();
        if (!created)
        {
            log(stage.notCreated, 1);
            return false;
        }
    }
    return true;
}

bool CD3D9HLSLRenderer::onRender(IMaterialRendererServices* services, s32 vertexType)
{
    // The vertex program's declared default values are loaded first, so constants the callback
    // writes next override them.
    if (vertexConstants)
        vertexConstants->SetDefaults(device);
    return CD3D9ShaderRenderer::onRender(services, vertexType);
}

bool CD3D9HLSLRenderer::setShaderVariable(bool vertex, const char* name, const f32* floats, s32 count)
{
    ID3DXConstantTable* table = vertex ? vertexConstants : pixelConstants;
    // A negative count is refused; zero goes on to SetFloatArray.
    if (!table || !name || !floats || count < 0)
        return false;
    // A null parent handle looks the name up among the top-level constants.
    D3DXHANDLE handle = table->GetConstantByName(nullptr, name);
    if (!handle)
    {
        log(String("HLSL Variable to set not found: '") + name + "'. Available variables are:", 2);
        D3DXCONSTANTTABLE_DESC description{};
        if (SUCCEEDED(table->GetDesc(&description)))
            for (UINT i = 0; i < description.Constants; ++i)
            {
                D3DXCONSTANT_DESC constant{};
                // found is the array size given to GetConstantDesc, asking for one description.
                UINT found = 1;
                if (SUCCEEDED(table->GetConstantDesc(table->GetConstant(nullptr, i), &constant, &found)))
                    log(String("  '") + (constant.Name ? constant.Name : "") + "' Registers:[begin:" +
                            String(unsigned(constant.RegisterIndex)) + ", count:" +
                            String(unsigned(constant.RegisterCount)) + "]",
                        1);
            }
        return false;
    }
    // count is the number of floats written, starting at the variable's first register.
    if (FAILED(table->SetFloatArray(device, handle, floats, UINT(count))))
    {
        log("Error setting float array for HLSL variable", 2);
        return false;
    }
    return true;
}
