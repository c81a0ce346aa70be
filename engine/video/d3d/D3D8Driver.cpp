/*
 * Implements the drawing interface on Direct3D 8, on top of the null driver's bookkeeping.
 * initDevice loads the runtime, picks back-buffer, multisample and depth formats, creates the
 * device and sends the first states. Every draw path first calls the state setter for its mode.
 * Through renderMode, immediate2D and transformChanged, that setter resends transforms and base
 * states only when the mode or target changed. Material states are sent lazily by applyMaterial,
 * which compares against lastMaterial unless resetRenderStates forces a full send. A device lost
 * at Present is recovered in the next beginScene through resetDevice, which releases and recreates
 * the render-target textures around the reset.
 */
#include "engine/video/d3d/D3D8Driver.h"

#include "engine/core/ApplicationParams.h"
#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/TextureHolder.h"
#include "engine/video/VertexTypes.h"
#include "engine/video/d3d/D3D8MaterialRenderers.h"
#include "engine/video/d3d/D3D8ShaderRenderer.h"
#include "engine/video/d3d/D3D8Texture.h"
#include "engine/video/d3d/D3DCommon.h"
#include "engine/video/d3d/D3DFormats.h"
#include "engine/video/d3d/D3DMaterialStates.h"
#include "engine/video/d3d/RuntimeLoader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
// The runtime interface version the driver was written against, passed as is (the headers at
// hand carry a later one).
constexpr UINT kSdkVersion = 120;
// Matches StandardVertex: a float3 position, a diffuse colour and one float2 coordinate set.
// kFvfStandard2T adds the second coordinate set of Standard2TVertex.
constexpr DWORD kFvfStandard = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kFvfStandard2T = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;
// Values of renderMode. A renderMode of 0, as set after a reset, equals none of them, so the next
// mode setter sends all of its state again.
constexpr s32 kRenderMode2D = 1;
constexpr s32 kRenderMode3D = 2;
constexpr s32 kRenderModeStencilFill = 3;
constexpr s32 kRenderModeShadowZFail = 4;
constexpr s32 kRenderModeShadowZPass = 5;

void log(const char* text, s32 level)
{
    CLogger::getInstance()->log(text, level);
}

// Reinterprets the engine matrix's storage in place, without a copy. The static_assert checks only
// that the sizes match.
const D3DMATRIX& asD3D(const Matrix4& matrix)
{
    static_assert(sizeof(Matrix4) == sizeof(D3DMATRIX));
    return *reinterpret_cast<const D3DMATRIX*>(matrix.pointer());
}

// A tick in milliseconds of the performance counter.
f64 nowMilliseconds()
{
    // Converts counter ticks to milliseconds. For example, a frequency of 10,000,000 and a counter
    // of 25,000,000 give 2500 ms.
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return f64(counter.QuadPart) * 1000.0 / f64(frequency.QuadPart);
}
} // namespace

// The shared state numbers are this runtime's.
#define SAME(shared, own) static_assert(u32(d3d::shared) == u32(own))
// replayStates and the fog, point and light helpers cast the shared d3d constants straight to
// runtime enums, so each must have the same value here.
SAME(TSS_TEXTURETRANSFORMFLAGS, D3DTSS_TEXTURETRANSFORMFLAGS);
SAME(TSS_TEXCOORDINDEX, D3DTSS_TEXCOORDINDEX);
SAME(TSS_ALPHAARG2, D3DTSS_ALPHAARG2);
SAME(TOP_BLENDDIFFUSEALPHA, D3DTOP_BLENDDIFFUSEALPHA);
SAME(TOP_MODULATE4X, D3DTOP_MODULATE4X);
SAME(TA_TEXTURE, D3DTA_TEXTURE);
SAME(TCI_CAMERASPACEREFLECTIONVECTOR, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
SAME(RS_ALPHABLENDENABLE, D3DRS_ALPHABLENDENABLE);
SAME(RS_ALPHATESTENABLE, D3DRS_ALPHATESTENABLE);
SAME(RS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE);
SAME(RS_POINTSIZE, D3DRS_POINTSIZE);
SAME(RS_EMISSIVEMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE);
SAME(RS_NORMALIZENORMALS, D3DRS_NORMALIZENORMALS);
SAME(BLEND_SRCALPHASAT, D3DBLEND_SRCALPHASAT);
SAME(CMP_ALWAYS, D3DCMP_ALWAYS);
SAME(CULL_CCW, D3DCULL_CCW);
SAME(TADDRESS_BORDER, D3DTADDRESS_BORDER);
SAME(TEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC);
SAME(TOP_SELECTARG2, D3DTOP_SELECTARG2);
SAME(RS_SPECULARENABLE, D3DRS_SPECULARENABLE);
SAME(RS_STENCILENABLE, D3DRS_STENCILENABLE);
SAME(RS_STENCILFAIL, D3DRS_STENCILFAIL);
SAME(RS_STENCILWRITEMASK, D3DRS_STENCILWRITEMASK);
SAME(RS_STENCILZFAIL, D3DRS_STENCILZFAIL);
SAME(RS_STENCILPASS, D3DRS_STENCILPASS);
SAME(RS_STENCILFUNC, D3DRS_STENCILFUNC);
SAME(RS_STENCILREF, D3DRS_STENCILREF);
SAME(RS_STENCILMASK, D3DRS_STENCILMASK);
SAME(RS_CULLMODE, D3DRS_CULLMODE);
SAME(CULL_CW, D3DCULL_CW);
SAME(STENCILOP_KEEP, D3DSTENCILOP_KEEP);
SAME(STENCILOP_INCRSAT, D3DSTENCILOP_INCRSAT);
SAME(STENCILOP_DECRSAT, D3DSTENCILOP_DECRSAT);
SAME(RS_POINTSIZE_MIN, D3DRS_POINTSIZE_MIN);
SAME(RS_POINTSPRITEENABLE, D3DRS_POINTSPRITEENABLE);
SAME(RS_POINTSCALEENABLE, D3DRS_POINTSCALEENABLE);
SAME(RS_POINTSCALE_A, D3DRS_POINTSCALE_A);
SAME(RS_POINTSCALE_B, D3DRS_POINTSCALE_B);
SAME(RS_POINTSCALE_C, D3DRS_POINTSCALE_C);
#undef SAME

// If initDevice fails, drop releases the only reference; the destructor then frees whatever was
// made, and the caller gets null.
IVideoDriver* CD3D8Driver::create(const CApplicationParams& params, IFileSystem* fileSystem)
{
    CD3D8Driver* driver = new CD3D8Driver(params, fileSystem);
    if (!driver->initDevice(params))
    {
        driver->drop();
        return nullptr;
    }
    return driver;
}

// The device is not created here: create calls initDevice afterwards.
CD3D8Driver::CD3D8Driver(const CApplicationParams& params, IFileSystem* fileSystem)
    : CNullVideoDriver(params, fileSystem), stencilBuffer(params.stencilBuffer), maxLightDistance(std::sqrt(FLT_MAX))
{
    for (u32 i = 0; i < MaterialMaxTextures; ++i)
        lastMaterial.layers[i].wrapMode = 5;
    logRendererName();
}

CD3D8Driver::~CD3D8Driver()
{
    deleteMaterialRenderers();
    if (capturedFrame)
        capturedFrame->drop();
    // Textures outlive the driver only as leaks of their owners; they keep their own device reference.
    for (CD3D8Texture* target : renderTargets)
        target->forgetDriver();
    renderTargets.clear();
    if (savedBackBuffer)
        savedBackBuffer->Release();
    // Vertex declarations are deleted through the device, so this must run before the device is
    // released; the d3d object goes last.
    for (DWORD declaration : vertexDeclarations)
        if (declaration && device)
            device->DeleteVertexShader(declaration);
    if (device)
        device->Release();
    if (d3d)
        d3d->Release();
}

bool CD3D8Driver::initDevice(const CApplicationParams& params)
{
    HWND window = static_cast<HWND>(params.externalWindow);

    void* entry = nullptr;
    // The runtime is loaded at run time, so a missing library and a missing entry point are told
    // apart and logged.
    const d3d::LookupResult found = d3d::findRuntimeEntry("d3d8.dll", "Direct3DCreate8", &entry);
    if (found == d3d::LookupResult::NoLibrary)
    {
        log("Error, could not load d3d8.dll.", 3);
        return false;
    }
    if (found == d3d::LookupResult::NoEntry)
    {
        log("Error, could not get proc adress of Direct3DCreate8.", 3);
        return false;
    }
    using CreateFunction = IDirect3D8*(WINAPI*)(UINT);
    d3d = reinterpret_cast<CreateFunction>(entry)(kSdkVersion);
    if (!d3d)
    {
        log("Error initializing D3D.", 3);
        return false;
    }

    D3DADAPTER_IDENTIFIER8 identifier{};
    if (SUCCEEDED(d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &identifier)))
    {
        // The identifier strings are fixed arrays, so each is terminated in place before it is
        // logged.
        identifier.Description[sizeof identifier.Description - 1] = 0;
        identifier.Driver[sizeof identifier.Driver - 1] = 0;
        d3d::logAdapter(identifier.Description, identifier.Driver, u32(identifier.DriverVersion.HighPart),
                        u32(identifier.DriverVersion.LowPart));
    }

    D3DDISPLAYMODE mode{};
    if (FAILED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
    {
        log("Error: Could not get Adapter Display mode.", 3);
        return false;
    }
    // Kept so waitForVerticalBlank can bound its wait.
    refreshRate = mode.RefreshRate;

    presentParams = D3DPRESENT_PARAMETERS{};
    presentParams.BackBufferCount = 1;
    presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParams.EnableAutoDepthStencil = TRUE;
    presentParams.hDeviceWindow = window;
    if (params.fullScreen)
    {
        presentParams.Windowed = FALSE;
        // Negative sizes are clamped to 0 before the unsigned cast.
        presentParams.BackBufferWidth = UINT(std::max(params.width, 0));
        presentParams.BackBufferHeight = UINT(std::max(params.height, 0));
        presentParams.FullScreen_RefreshRateInHz = 0;
        presentParams.FullScreen_PresentationInterval =
            params.vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
        // Exactly 32 colour bits selects X8R8G8B8; any other depth gets R5G6B5.
        presentParams.BackBufferFormat = params.colorBits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
    }
    else
    {
        // A window takes no presentation interval here: the driver waits for the blank itself.
        presentParams.Windowed = TRUE;
        // A windowed back buffer takes the desktop format. windowedVSync makes endScene wait for
        // the blank itself.
        presentParams.BackBufferFormat = mode.Format;
        windowedVSync = params.vsync;
    }

    // The request is capped at 16 and then lowered by one until the device accepts it. A request
    // of 8 tries 8, 7, 6 and so on, stopping at the first accepted count. If none above 1 is
    // accepted, multisampling stays off.
    u32 samples = params.antiAlias;
    if (samples > 1)
    {
        samples = std::min<u32>(samples, 16);
        while (samples > 1 &&
               FAILED(d3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, presentParams.BackBufferFormat,
                                                      presentParams.Windowed, D3DMULTISAMPLE_TYPE(samples))))
            --samples;
        if (samples > 1)
            presentParams.MultiSampleType = D3DMULTISAMPLE_TYPE(samples);
        else
            log("Anti aliasing disabled because hardware/driver lacks necessary caps.", 2);
    }

    // The two probes test whether a candidate format works as a depth-stencil surface at all and
    // whether it matches the back buffer. If the helper finds no format, initialisation fails.
    u32 depthFormat = 0;
    if (!d3d::chooseDepthStencil(
            stencilBuffer,
            [this](u32 candidate)
            {
                return SUCCEEDED(d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                                        presentParams.BackBufferFormat, D3DUSAGE_DEPTHSTENCIL,
                                                        D3DRTYPE_SURFACE, D3DFORMAT(candidate)));
            },
            [this](u32 candidate)
            {
                return SUCCEEDED(d3d->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                                             presentParams.BackBufferFormat,
                                                             presentParams.BackBufferFormat, D3DFORMAT(candidate)));
            },
            &depthFormat))
        return false;
    presentParams.AutoDepthStencilFormat = D3DFORMAT(depthFormat);

    const DWORD behaviour = params.preserveFpuPrecision ? D3DCREATE_FPU_PRESERVE : 0;
    const DWORD processing[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                                D3DCREATE_SOFTWARE_VERTEXPROCESSING};
    bool created = false;
    // Hardware, then mixed, then software vertex processing; the first device that is created is
    // kept.
    for (DWORD flag : processing)
        if (SUCCEEDED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behaviour | flag, &presentParams,
                                        &device)))
        {
            created = true;
            break;
        }
    if (!created)
        log("Was not able to create Direct3D8 device.", 3);
    if (!device)
    {
        log("Was not able to create Direct3D8 device.", 3);
        return false;
    }

    // The caps are kept for feature queries, the stencil check, texture-unit and clip-plane
    // limits, and anisotropy.
    device->GetDeviceCaps(&caps);
    const DWORD needed = D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INCRSAT | D3DSTENCILCAPS_KEEP;
    // All three stencil operations are needed. Without them stencilBuffer becomes false, and both
    // stencil-shadow draws then return at once.
    if (stencilBuffer && (caps.StencilCaps & needed) != needed)
    {
        log("Device not able to use stencil buffer, disabling stencil buffer.", 2);
        stencilBuffer = false;
    }

    if (!createVertexDeclarations())
    {
        log("Could not create vertex declarations.", 3);
        return false;
    }
    selectVertexTypeZero();
    if (samples > 1)
        device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    sendStoredFog();

    // data[4] holds the window, which readFrontBuffer uses to find the client area.
    exposedData.data[0] = nullptr;
    exposedData.data[1] = nullptr;
    exposedData.data[2] = d3d;
    exposedData.data[3] = device;
    exposedData.data[4] = window;

    // Forces the first applyMaterial to send every state rather than the differences from
    // lastMaterial.
    resetRenderStates = true;
    registerD3D8MaterialRenderers(this);
    maxTextureUnits = std::min<u32>(caps.MaxSimultaneousTextures, MaterialMaxTextures);
    maxUserClipPlanes = caps.MaxUserClipPlanes;
    setRenderStates3D();

    // Sets the anisotropy limit on the first four stages, capped at 16 whatever the device
    // reports.
    for (DWORD stage = 0; stage < 4; ++stage)
        device->SetTextureStageState(stage, D3DTSS_MAXANISOTROPY, std::min<DWORD>(caps.MaxAnisotropy, 16));
    return true;
}

void CD3D8Driver::selectVertexTypeZero()
{
    if (FAILED(device->SetVertexShader(kFvfStandard)))
        log("Could not set vertex Shader.", 3);
    lastVertexType = VT_standard;
}

void CD3D8Driver::sendStoredFog()
{
    setFog(fogColor, linearFog, fogStart, fogEnd, fogDensity, pixelFog, rangeFog);
}

bool CD3D8Driver::resetDevice()
{
    log("Resetting D3D8 device.", 1);
    // With render targets alive the runtime refuses the reset as a lost device: they are let go
    // and remade empty afterwards.
    releaseDefaultPool();
    const HRESULT result = device->Reset(&presentParams);
    if (FAILED(result))
    {
        // deviceLost makes the next beginScene poll the cooperative level and try the reset again.
        if (result == D3DERR_DEVICELOST)
        {
            deviceLost = true;
            log("Resetting failed due to device lost.", 2);
        }
        else
            log("Resetting failed.", 2);
        return false;
    }
    deviceLost = false;
    resetRenderStates = true;
    // The cached bindings are cleared so that setActiveTexture, which skips a texture equal to the
    // cache, binds again on the reset device.
    for (ITexture*& texture : currentTexture)
        texture = nullptr;
    selectVertexTypeZero();
    // The reset device holds none of the 3D transformations: they go again.
    renderMode = 0;
    setRenderStates3D();
    sendStoredFog();
    setAmbientLight(ambientLight);
    // Render targets are rebuilt only after the device and its states are back.
    restoreDefaultPool();
    return true;
}

void CD3D8Driver::releaseDefaultPool()
{
    if (savedBackBuffer)
    {
        // The back buffer is bound again before the saved surface is released, so no render-target
        // surface stays bound across the reset. A zero renderTargetSize makes
        // getCurrentRenderTargetSize return the screen size.
        bindFrameBuffer(savedBackBuffer);
        savedBackBuffer->Release();
        savedBackBuffer = nullptr;
    }
    renderTargetSize = Dimension2D<s32>(0, 0);
    // A bound texture is a reference the device holds.
    for (DWORD stage = 0; stage < MaterialMaxTextures; ++stage)
        device->SetTexture(stage, nullptr);
    for (ITexture*& texture : currentTexture)
        texture = nullptr;
    for (CD3D8Texture* target : renderTargets)
        target->releaseDeviceTexture();
}

void CD3D8Driver::restoreDefaultPool()
{
    for (CD3D8Texture* target : renderTargets)
        target->recreateDeviceTexture();
}

void CD3D8Driver::addRenderTarget(CD3D8Texture* texture)
{
    // No duplicate check. removeRenderTarget erases every occurrence of the pointer.
    renderTargets.push_back(texture);
}

void CD3D8Driver::removeRenderTarget(CD3D8Texture* texture)
{
    renderTargets.erase(std::remove(renderTargets.begin(), renderTargets.end(), texture), renderTargets.end());
}

ITexture* CD3D8Driver::createDeviceDependentTexture(CSoftwareImage* image)
{
    return new CD3D8Texture(image, this);
}

ITexture* CD3D8Driver::addRenderTargetTexture(const Dimension2D<u32>& size, ColorFormat)
{
    // The colour format argument is ignored. A texture that got no device texture is dropped, and
    // null is returned.
    CD3D8Texture* texture = new CD3D8Texture(this, size.width, size.height);
    if (!texture->getD3DTexture())
    {
        texture->drop();
        return nullptr;
    }
    return texture;
}

bool CD3D8Driver::setActiveTexture(u32 stage, ITexture* texture)
{
    if (stage >= MaterialMaxTextures)
        return false;
    // A cached texture returns success without calling the device. A texture from another driver
    // is refused and the cache is left unchanged.
    if (currentTexture[stage] == texture)
        return true;
    if (texture && texture->getDriverType() != VDT_direct3d8)
    {
        log("Fatal Error: Tried to set a texture not owned by this driver.", 3);
        return false;
    }
    currentTexture[stage] = texture;
    // Without a device only the cache changes.
    if (!device)
        return true;
    if (!texture)
    {
        device->SetTexture(stage, nullptr);
        // Unbinding also switches off the stage's texture transform, which setTransform switches
        // on.
        device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
    else
        device->SetTexture(stage, static_cast<CD3D8Texture*>(texture)->getD3DTexture());
    return true;
}

bool CD3D8Driver::bindFrameBuffer(IDirect3DSurface8* surface)
{
    IDirect3DSurface8* depth = nullptr;
    // The current depth-stencil surface stays attached to the new target. The reference
    // GetDepthStencilSurface added is released afterwards.
    device->GetDepthStencilSurface(&depth);
    const bool bound = SUCCEEDED(device->SetRenderTarget(surface, depth));
    if (depth)
        depth->Release();
    return bound;
}

bool CD3D8Driver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZ, Color color)
{
    if (!device)
        return false;
    bool result = true;
    if (texture)
    {
        if (texture->getDriverType() != VDT_direct3d8)
        {
            log("Fatal Error: Tried to set a texture not owned by this driver.", 3);
            return false;
        }
        if (!texture->isRenderTarget())
        {
            log("Fatal Error: Tried to set a non render target texture as render target.", 3);
            return false;
        }
        const Dimension2D<u32>& size = texture->getSize();
        // A target larger than the screen is refused; for example, 1024x1024 on an 800x600 screen.
        if (s64(size.width) > screenSize.width || s64(size.height) > screenSize.height)
        {
            log("Error: Tried to set a render target texture which is bigger than the screen.", 3);
            return false;
        }
        // The back buffer is saved only on the first switch, so later targets keep it and a null
        // texture returns to the real back buffer.
        if (!savedBackBuffer && FAILED(device->GetRenderTarget(&savedBackBuffer)))
        {
            savedBackBuffer = nullptr;
            log("Could not get previous render target.", 3);
            return false;
        }
        IDirect3DSurface8* surface = static_cast<CD3D8Texture*>(texture)->getTargetSurface();
        // The target's size is kept only when it is bound: the frame still goes to the old one.
        if (!surface || !bindFrameBuffer(surface))
        {
            log("Error: Could not set render target.", 3);
            return false;
        }
        renderTargetSize = Dimension2D<s32>(s32(size.width), s32(size.height));
    }
    else if (savedBackBuffer)
    {
        if (!bindFrameBuffer(savedBackBuffer))
        {
            log("Error: Could not set back to previous render target.", 3);
            // Even when rebinding fails, the saved surface is released and the size reset, and
            // false is returned after any requested clear.
            result = false;
        }
        renderTargetSize = Dimension2D<s32>(0, 0);
        savedBackBuffer->Release();
        savedBackBuffer = nullptr;
    }
    // The next set2DRenderMode rebuilds its projection for the new target size.
    transformChanged = true;
    if (clearBackBuffer || clearZ)
    {
        DWORD flags = 0;
        if (clearBackBuffer)
            flags |= D3DCLEAR_TARGET;
        if (clearZ)
            flags |= D3DCLEAR_ZBUFFER;
        device->Clear(0, nullptr, flags, color.color, 1.0f, 0);
    }
    return result;
}

void CD3D8Driver::onResize(const Dimension2D<s32>& size)
{
    if (!device)
        return;
    // The back buffer keeps its size: the runtime sizes a window's, a full-screen one stays as made.
    CNullVideoDriver::onResize(size);
    // The null driver stores the new size first; the device is then reset with the unchanged
    // present parameters.
    resetDevice();
}

bool CD3D8Driver::queryFeature(s32 feature) const
{
    // A feature switched off through enableFeature reports false whatever the device can do, as do
    // ids outside 0 to VideoFeatureCount - 1.
    if (feature < 0 || feature >= VideoFeatureCount || !featureEnabled[feature])
        return false;
    switch (feature)
    {
    case VF_render_to_texture:
        return true;
    case VF_high_level_shaders:
        return false;
    case VF_stencil_buffer:
        return stencilBuffer && caps.StencilCaps != 0;
    default:
        break;
    }
    const d3d::FeatureCaps view{(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0,
                                (caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) != 0,
                                (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0,
                                (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0,
                                (caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE) != 0,
                                u32(caps.VertexShaderVersion),
                                u32(caps.PixelShaderVersion)};
    // Every other feature is decided by the shared helper from this snapshot of the caps.
    return d3d::capsFeature(feature, view);
}

void CD3D8Driver::setTextureCreationFlag(u32 flags, bool enabled)
{
    // On a device without mip maps, asking to enable mip-map creation stores false instead.
    if (flags == TCF_create_mip_maps && !queryFeature(VF_mip_map))
        enabled = false;
    CNullVideoDriver::setTextureCreationFlag(flags, enabled);
}

const wchar* CD3D8Driver::getName() const
{
    return u"Direct3D 8.1";
}

const Dimension2D<s32>& CD3D8Driver::getCurrentRenderTargetSize() const
{
    // A width of 0 means no texture target is bound, so the screen size applies.
    return renderTargetSize.width != 0 ? renderTargetSize : screenSize;
}

void CD3D8Driver::setVertexType(s32 vertexType)
{
    HRESULT result;
    // Two layouts go as FVF codes. The other three use the declarations created in the order
    // VT_normals, VT_2tcoords, VT_tangents, so vertexType - VT_normals indexes them.
    if (vertexType == VT_standard)
        result = device->SetVertexShader(kFvfStandard);
    else if (vertexType == VT_standard_2t)
        result = device->SetVertexShader(kFvfStandard2T);
    else if (vertexType >= VT_normals && vertexType <= VT_tangents)
        result = device->SetVertexShader(vertexDeclarations[vertexType - VT_normals]);
    else
        return;
    // After a failed set or an unknown type, lastVertexType keeps its old value.
    if (FAILED(result))
    {
        log("Could not set vertex Shader.", 3);
        return;
    }
    lastVertexType = vertexType;
}

bool CD3D8Driver::beginScene(bool clearBackBuffer, bool clearZ, Color color, void* window, const Recti* sourceRect)
{
    CNullVideoDriver::beginScene(clearBackBuffer, clearZ, color, window, sourceRect);
    // endScene reads the window and the source rectangle at Present.
    presentWindow = static_cast<HWND>(window);
    hasPresentSourceRect = sourceRect != nullptr;
    if (sourceRect)
        presentSourceRect = RECT{sourceRect->left, sourceRect->top, sourceRect->right, sourceRect->bottom};
    if (!device)
        return false;

    if (deviceLost)
    {
        // A lost device gets one retry after 100 ms. If it is still lost the frame is skipped; if
        // it can be reset, resetDevice runs and must succeed.
        HRESULT cooperative = device->TestCooperativeLevel();
        if (cooperative == D3DERR_DEVICELOST)
        {
            Sleep(100);
            cooperative = device->TestCooperativeLevel();
            if (cooperative == D3DERR_DEVICELOST)
                return false;
        }
        if (cooperative == D3DERR_DEVICENOTRESET && !resetDevice())
            return false;
    }

    DWORD flags = 0;
    if (clearBackBuffer)
        flags |= D3DCLEAR_TARGET;
    if (clearZ)
        flags |= D3DCLEAR_ZBUFFER;
    // The stencil buffer is cleared on every frame it exists, whatever the clear flags.
    if (stencilBuffer)
        flags |= D3DCLEAR_STENCIL;
    // A failed clear is only logged; the scene still begins.
    if (FAILED(device->Clear(0, nullptr, flags, color.color, 1.0f, 0)))
        log("Direct3D8 clear failed.", 2);
    if (FAILED(device->BeginScene()))
    {
        log("Direct3D8 begin scene failed.", 2);
        return false;
    }
    return true;
}

void CD3D8Driver::waitForVerticalBlank()
{
    D3DRASTER_STATUS status{};
    if (FAILED(device->GetRasterStatus(&status)))
        return;
    // Never longer than one refresh period: a runtime that never reports the blank must not
    // hold the frame.
    const f64 limit = 1000.0 / f64(refreshRate >= 20 ? refreshRate : 60) + 1.0;
    const f64 start = nowMilliseconds();
    while (!status.InVBlank && nowMilliseconds() - start < limit)
    {
        // Sleep(0) gives up the rest of the time slice between polls instead of spinning.
        Sleep(0);
        if (FAILED(device->GetRasterStatus(&status)))
            return;
    }
}

bool CD3D8Driver::endScene()
{
    CNullVideoDriver::endScene();
    if (!device)
        return false;
    if (FAILED(device->EndScene()))
    {
        log("DIRECT3D8 end scene failed.", 2);
        return false;
    }
    // The back buffer is kept before Present: a copy of the front buffer may come back black.
    if (screenShotRequested)
    {
        screenShotRequested = false;
        if (capturedFrame)
            capturedFrame->drop();
        capturedFrame = readBackBuffer();
    }
    // The wait happens only in a window with vsync requested and only when the device can report
    // the scanline.
    if (windowedVSync && (caps.Caps & D3DCAPS_READ_SCANLINE))
        waitForVerticalBlank();
    RECT source = presentSourceRect;
    const HRESULT result = device->Present(hasPresentSourceRect ? &source : nullptr, nullptr, presentWindow, nullptr);
    if (SUCCEEDED(result))
        return true;
    // A lost device sets deviceLost for the next beginScene; any other failure is only logged.
    if (result == D3DERR_DEVICELOST)
    {
        deviceLost = true;
        log("DIRECT3D8 device lost.", 2);
    }
    else
        log("DIRECT3D8 present failed.", 2);
    return false;
}

CSoftwareImage* CD3D8Driver::readBackBuffer()
{
    IDirect3DSurface8* back = nullptr;
    if (!device || FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back)
        return nullptr;
    D3DSURFACE_DESC desc{};
    IDirect3DSurface8* copy = nullptr;
    D3DLOCKED_RECT locked{};
    CSoftwareImage* image = nullptr;
    // Only the two 32-bit formats are read back. The back buffer is copied into a lockable image
    // surface, and the copy is read.
    if (SUCCEEDED(back->GetDesc(&desc)) && (desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8) &&
        SUCCEEDED(device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy)) &&
        SUCCEEDED(device->CopyRects(back, nullptr, 0, copy, nullptr)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        image = d3d::imageFromRows(static_cast<const u8*>(locked.pBits), locked.Pitch, desc.Width, desc.Height, true);
        copy->UnlockRect();
    }
    // Each surface acquired here is released on every path, whether or not the image was made.
    if (copy)
        copy->Release();
    back->Release();
    return image;
}

CSoftwareImage* CD3D8Driver::createScreenShot()
{
    // The frame kept at endScene passes to the caller, so a second call without a new request
    // reads the front buffer instead.
    CSoftwareImage* image = capturedFrame;
    capturedFrame = nullptr;
    return image ? image : readFrontBuffer();
}

CSoftwareImage* CD3D8Driver::readFrontBuffer()
{
    D3DDISPLAYMODE mode{};
    if (!device || FAILED(device->GetDisplayMode(&mode)))
        return nullptr;
    IDirect3DSurface8* surface = nullptr;
    // The surface is display-sized and A8R8G8B8, as GetFrontBuffer fills it with the whole screen.
    if (FAILED(device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface)) || !surface)
        return nullptr;
    CSoftwareImage* image = nullptr;
    // The front buffer holds the whole desktop: the window's client area is cut out of it.
    s32 area[4];
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(device->GetFrontBuffer(surface)) &&
        d3d::clientAreaOnDesktop(exposedData.data[4], screenSize, mode.Width, mode.Height, area))
    {
        const RECT rect{area[0], area[1], area[2], area[3]};
        if (SUCCEEDED(surface->LockRect(&locked, &rect, D3DLOCK_READONLY)))
        {
            // A display without alpha may leave it at anything: such pixels are opaque.
            const bool opaque =
                mode.Format == D3DFMT_X8R8G8B8 && (*static_cast<const u32*>(locked.pBits) >> 24) != 0xFF;
            image = d3d::imageFromRows(static_cast<const u8*>(locked.pBits), locked.Pitch, u32(area[2] - area[0]),
                                       u32(area[3] - area[1]), opaque);
            surface->UnlockRect();
        }
    }
    surface->Release();
    return image;
}

void CD3D8Driver::clearZBuffer()
{
    if (device && FAILED(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0)))
        log("CD3D8Driver clearZBuffer() failed.", 2);
}

bool CD3D8Driver::setRenderStates3D()
{
    if (!device)
        return false;
    // On entering 3D, the three transforms go again, the stencil test is switched off and a full
    // material send is forced.
    if (renderMode != kRenderMode3D)
    {
        device->SetTransform(D3DTS_VIEW, &asD3D(transforms[TS_view]));
        device->SetTransform(D3DTS_WORLD, &asD3D(transforms[TS_world]));
        device->SetTransform(D3DTS_PROJECTION, &asD3D(transforms[TS_projection]));
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        resetRenderStates = true;
    }
    applyMaterial();
    renderMode = kRenderMode3D;
    immediate2D = false;
    CMaterialRenderer* renderer = rendererOfType(material.type);
    // The renderer of the material type gets the last vertex type set; with no renderer for the
    // type, 3D mode counts as ready.
    return renderer ? renderer->onRender(this, lastVertexType) : true;
}

CMaterialRenderer* CD3D8Driver::rendererOfType(s32 type) const
{
    // A negative type has no renderer.
    return type < 0 ? nullptr : getMaterialRenderer(u32(type));
}

void CD3D8Driver::applyMaterial()
{
    // An unchanged material sends nothing unless a reset is pending.
    if (!resetRenderStates && material == lastMaterial)
        return;
    // The previous type's renderer undoes its own states whenever the type changes.
    if (lastMaterial.type != material.type)
        if (CMaterialRenderer* previous = rendererOfType(lastMaterial.type))
            previous->onUnsetMaterial();
    if (CMaterialRenderer* renderer = rendererOfType(material.type))
        renderer->onSetMaterial(material, lastMaterial, resetRenderStates, this);
    lastMaterial = material;
    resetRenderStates = false;
}

void CD3D8Driver::setMaterial(const Material& newMaterial)
{
    // Only stores the material and binds its textures. Render states wait until a draw path calls
    // applyMaterial, and stages beyond the used layer count keep their previous texture.
    material = newMaterial;
    for (u32 i = 0; i < material.getUsedLayerCount() && i < MaterialMaxTextures; ++i)
        setActiveTexture(i, material.layers[i].texture ? material.layers[i].texture->getTexture() : nullptr);
}

void CD3D8Driver::setBasicRenderStates(const Material& material, const Material& last, bool reset)
{
    // The colour block is sent only when one of its colours or the shininess changed. Channels are
    // scaled from 0–255 to 0–1, so 128 becomes about 0.502.
    if (reset || material.ambientColor != last.ambientColor || material.diffuseColor != last.diffuseColor ||
        material.specularColor != last.specularColor || material.emissiveColor != last.emissiveColor ||
        material.shininess != last.shininess)
    {
        auto value = [](Color c)
        {
            const f32 scale = 1.0f / 255.0f;
            return D3DCOLORVALUE{f32(c.getRed()) * scale, f32(c.getGreen()) * scale, f32(c.getBlue()) * scale,
                                 f32(c.getAlpha()) * scale};
        };
        D3DMATERIAL8 colours{};
        colours.Diffuse = value(material.diffuseColor);
        colours.Ambient = value(material.ambientColor);
        colours.Specular = value(material.specularColor);
        colours.Emissive = value(material.emissiveColor);
        colours.Power = material.shininess;
        device->SetMaterial(&colours);
    }
    // The state commands are collected first and sent together by replayStates.
    d3d::StateCommands states;
    d3d::basicRenderStates(material, last, reset, queryFeature(VF_color_mask), states);
    // No antialiasing states on this runtime.
    if (reset || material.thickness != last.thickness)
        states.push_back({d3d::StateCommand::Render, 0, d3d::RS_POINTSIZE, d3d::floatBits(material.thickness)});
    d3d::samplerStates(material, last, reset, (caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC) != 0,
                       (caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) != 0, caps.MaxAnisotropy, states);
    replayStates(states);
}

void CD3D8Driver::replayStates(const std::vector<d3d::StateCommand>& states)
{
    static const D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    // Maps x and y from -1..1 to 0..1 with y flipped: u = 0.5x + 0.5, v = -0.5y + 0.5.
    static const D3DMATRIX sphereMap = {{{0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1}}};
    for (const d3d::StateCommand& c : states)
        switch (c.kind)
        {
        case d3d::StateCommand::TextureStage:
            device->SetTextureStageState(c.stage, D3DTEXTURESTAGESTATETYPE(c.state), c.value);
            break;
        case d3d::StateCommand::Render:
            device->SetRenderState(D3DRENDERSTATETYPE(c.state), c.value);
            break;
        case d3d::StateCommand::TextureMatrix:
            device->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + c.stage),
                                 c.value == d3d::TM_sphere_map ? &sphereMap : &identity);
            break;
        // This runtime keeps sampler settings as texture-stage states, so each sampler command is
        // translated. An unknown one is skipped, and continue moves on to the next command.
        case d3d::StateCommand::Sampler:
        {
            D3DTEXTURESTAGESTATETYPE state;
            switch (c.state)
            {
            case d3d::SAMP_ADDRESSU:
                state = D3DTSS_ADDRESSU;
                break;
            case d3d::SAMP_ADDRESSV:
                state = D3DTSS_ADDRESSV;
                break;
            case d3d::SAMP_MAGFILTER:
                state = D3DTSS_MAGFILTER;
                break;
            case d3d::SAMP_MINFILTER:
                state = D3DTSS_MINFILTER;
                break;
            case d3d::SAMP_MIPFILTER:
                state = D3DTSS_MIPFILTER;
                break;
            case d3d::SAMP_MAXANISOTROPY:
                state = D3DTSS_MAXANISOTROPY;
                break;
            default:
                continue;
            }
            device->SetTextureStageState(c.stage, state, c.value);
            break;
        }
        }
}

s32 CD3D8Driver::addShaderMaterial(const char* vertexProgram, const char* pixelProgram, IShaderCallback* callback,
                                   s32 baseMaterial, s32 userData)
{
    if (!device)
        return -1;
    auto* renderer = new CD3D8ShaderRenderer(device, callback, rendererOfType(baseMaterial), userData);
    s32 type = -1;
    // If the programs fail to build, -1 is returned and no renderer is registered.
    if (renderer->init(vertexProgram, pixelProgram))
    {
        // After every existing entry and the built-in types.
        const u32 count = getMaterialRendererCount();
        // The new type goes after every registered renderer, and never below
        // BuiltInMaterialTypeCount, even when fewer are registered.
        type = addMaterialRenderer(s32(count > u32(BuiltInMaterialTypeCount) ? count : BuiltInMaterialTypeCount),
                                   renderer);
    }
    // Releases the construction reference; addMaterialRenderer takes its own.
    renderer->drop();
    return type;
}

void CD3D8Driver::setVertexShaderConstant(const f32* data, s32 startRegister, s32 registerCount)
{
    // Skipped for null data or a register count of 0 or less.
    if (data && registerCount > 0)
        device->SetVertexShaderConstant(DWORD(startRegister), data, DWORD(registerCount));
}

void CD3D8Driver::setPixelShaderConstant(const f32* data, s32 startRegister, s32 registerCount)
{
    if (data && registerCount > 0)
        device->SetPixelShaderConstant(DWORD(startRegister), data, DWORD(registerCount));
}

// Named constants always fail here and only log.
bool CD3D8Driver::setVertexShaderConstant(const char*, const f32*, s32)
{
    log("Cannot set constant, no HLSL supported in D3D8", 1);
    return false;
}

bool CD3D8Driver::setPixelShaderConstant(const char*, const f32*, s32)
{
    log("Cannot set constant, no HLSL supported in D3D8", 1);
    return false;
}

bool CD3D8Driver::set3DRenderMode()
{
    return setRenderStates3D();
}

bool CD3D8Driver::createVertexDeclarations()
{
    // In the records' order; the fixed pipeline reads them by their registers.
    const DWORD normals[] = {D3DVSD_STREAM(0),
                             D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
                             D3DVSD_REG(D3DVSDE_DIFFUSE, D3DVSDT_D3DCOLOR),
                             D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2),
                             D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
                             D3DVSD_END()};
    const DWORD twoTCoords[] = {D3DVSD_STREAM(0),
                                D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
                                D3DVSD_REG(D3DVSDE_DIFFUSE, D3DVSDT_D3DCOLOR),
                                D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2),
                                D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
                                D3DVSD_REG(D3DVSDE_TEXCOORD1, D3DVSDT_FLOAT2),
                                D3DVSD_END()};
    const DWORD tangents[] = {D3DVSD_STREAM(0),
                              D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
                              D3DVSD_REG(D3DVSDE_DIFFUSE, D3DVSDT_D3DCOLOR),
                              D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2),
                              D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
                              D3DVSD_REG(D3DVSDE_TEXCOORD1, D3DVSDT_FLOAT3),
                              D3DVSD_REG(D3DVSDE_TEXCOORD2, D3DVSDT_FLOAT3),
                              D3DVSD_END()};
    const DWORD* declarations[] = {normals, twoTCoords, tangents};
    // Handles that already exist are kept, so a repeated call creates only the missing ones. The
    // first failure stops and returns false.
    for (int i = 0; i < 3; ++i)
        if (!vertexDeclarations[i] && FAILED(device->CreateVertexShader(declarations[i], nullptr, &vertexDeclarations[i], 0)))
        {
            vertexDeclarations[i] = 0;
            return false;
        }
    return true;
}

bool CD3D8Driver::set2DRenderMode()
{
    if (!device)
        return false;
    // Coming from any other mode, or from the immediate 2D path, forces a full material send and a
    // new projection. The world transform is left as it is.
    if (renderMode != kRenderMode2D || immediate2D)
    {
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        resetRenderStates = true;
        transformChanged = true;
        renderMode = kRenderMode2D;
        immediate2D = false;
    }
    if (transformChanged)
    {
        device->SetTransform(D3DTS_VIEW, &asD3D(Matrix4::identity()));
        const Dimension2D<s32>& size = getCurrentRenderTargetSize();
        // The projection is built from the current target size, so it follows render-target
        // switches through transformChanged.
        device->SetTransform(D3DTS_PROJECTION, &asD3D(d3d::projection2D(size.width, size.height)));
        transformChanged = false;
    }
    applyMaterial();
    CMaterialRenderer* renderer = rendererOfType(material.type);
    return renderer ? renderer->onRender(this, lastVertexType) : true;
}

void CD3D8Driver::setRenderStates2D(bool alpha, bool texture, bool alphaChannel)
{
    if (!device)
        return;
    d3d::StateCommands states;
    // The immediate path sets all three transforms to identity, so the helpers' vertices are used
    // as given. This setup runs again only after another mode or a target change.
    if (renderMode != kRenderMode2D || !immediate2D || transformChanged)
    {
        const D3DMATRIX& identity = asD3D(Matrix4::identity());
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_PROJECTION, &identity);
        d3d::immediate2DBaseStates(true, states);
        replayStates(states);
        states.clear();
        // The material's renderer leaves, from 3D as from the quad batch's 2D: its states are overwritten.
        if (renderMode != 0 && !immediate2D)
            if (CMaterialRenderer* renderer = rendererOfType(lastMaterial.type))
                renderer->onUnsetMaterial();
        transformChanged = false;
        renderMode = kRenderMode2D;
        immediate2D = true;
    }
    // Per call, only the blending and texturing choices are sent.
    d3d::immediate2DStates(alpha, texture, alphaChannel, true, states);
    replayStates(states);
}

void CD3D8Driver::draw2DImage(ITexture* texture, const Position2D<s32>& position, const Recti& source,
                              const Recti* clip, Color color, bool useAlphaChannel)
{
    if (!texture || !device)
        return;
    if (!setActiveTexture(0, texture))
        return;
    const Dimension2D<s32>& target = getCurrentRenderTargetSize();
    NormalsVertex vertices[4];
    // The target's half width and half height go to the quad helper. The call returns when the
    // helper reports nothing to draw.
    if (!d3d::imageQuad(position, source, clip, target, f32(target.width >> 1), f32(target.height >> 1),
                        textureSpan(*texture), color, vertices))
        return;
    // Blending is on when the tint's alpha is below 255.
    setRenderStates2D(color.getAlpha() < 255, true, useAlphaChannel);
    static const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    setVertexType(VT_normals);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices,
                                   sizeof(NormalsVertex));
}

void CD3D8Driver::draw2DImageScaled(ITexture* texture, const Recti& destination, const Recti& source, const Recti*,
                                    const Color* colors, bool)
{
    if (!texture || !device)
        return;
    // Used when colors is null, matching the interface: all four corners white.
    static const Color white[4] = {Color(0xFFFFFFFF), Color(0xFFFFFFFF), Color(0xFFFFFFFF), Color(0xFFFFFFFF)};
    // The corners go in pixels: the material's 2D mode projects them (clip-space corners would all
    // land on the top-left pixel).
    NormalsVertex vertices[4];
    d3d::scaledImageQuad(destination, source, getCurrentRenderTargetSize(), textureSpan(*texture),
                         colors ? colors : white, vertices, true);
    if (!set2DRenderMode() || !setActiveTexture(0, texture))
        return;
    static const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    setVertexType(VT_normals);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices,
                                   sizeof(NormalsVertex));
}

bool CD3D8Driver::beginUntextured2D()
{
    if (!device)
        return false;
    // Stage 0 is unbound so untextured shapes take only their vertex colours; the material's 2D
    // mode then supplies the rest.
    if (currentTexture[0])
        setActiveTexture(0, nullptr);
    setVertexType(VT_standard);
    return set2DRenderMode();
}

void CD3D8Driver::draw2DRectangle(const Recti& rect, Color upperLeft, Color upperRight, Color lowerLeft,
                                  Color lowerRight, const Recti* clip)
{
    StandardVertex vertices[4];
    if (!d3d::rectangleCorners(rect, clip, upperLeft, upperRight, lowerLeft, lowerRight, vertices) ||
        !beginUntextured2D())
        return;
    static const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices,
                                   sizeof(StandardVertex));
}

void CD3D8Driver::draw2DLine(const Position2D<s32>& start, const Position2D<s32>& end, Color color)
{
    if (!beginUntextured2D())
        return;
    // The coordinates are pixels, projected by the 2D mode set just above.
    const StandardVertex vertices[2] = {{Vector3(f32(start.x), f32(start.y), 0), color, Vector2(0, 0)},
                                        {Vector3(f32(end.x), f32(end.y), 0), color, Vector2(0, 0)}};
    device->DrawPrimitiveUP(D3DPT_LINELIST, 1, vertices, sizeof(StandardVertex));
}

void CD3D8Driver::drawPixel(u32 x, u32 y, Color color)
{
    const Dimension2D<s32>& target = getCurrentRenderTargetSize();
    // Coordinates beyond the target's size are dropped without drawing.
    if (x > u32(target.width) || y > u32(target.height))
        return;
    if (!beginUntextured2D())
        return;
    const StandardVertex vertex{Vector3(f32(x), f32(y), 0), color, Vector2(0, 0)};
    device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &vertex, sizeof(StandardVertex));
}

void CD3D8Driver::setViewPort(const Recti& area)
{
    const Recti clipped = d3d::viewPortOnScreen(area, screenSize);
    // The clipped area is stored even without a device. An empty area is logged and not sent.
    viewPort = clipped;
    if (!device)
        return;
    const D3DVIEWPORT8 port{DWORD(clipped.left), DWORD(clipped.top), DWORD(clipped.right - clipped.left),
                            DWORD(clipped.bottom - clipped.top), 0.0f, 1.0f};
    if (port.Width == 0 || port.Height == 0 || FAILED(device->SetViewport(&port)))
        log("Failed setting the viewport.", 2);
}

void CD3D8Driver::draw3DLine(const Vector3& start, const Vector3& end, Color color)
{
    if (!device)
        return;
    setVertexType(VT_normals);
    if (!setRenderStates3D())
        return;
    // The zero normal fills the NormalsVertex layout.
    const Vector3 normal(0, 0, 0);
    const NormalsVertex vertices[2] = {{start, color, Vector2(0, 0), normal}, {end, color, Vector2(0, 0), normal}};
    device->DrawPrimitiveUP(D3DPT_LINELIST, 1, vertices, sizeof(NormalsVertex));
}

void CD3D8Driver::setRenderStatesStencilShadow(bool zFail)
{
    const s32 mode = zFail ? kRenderModeShadowZFail : kRenderModeShadowZPass;
    // On entering either shadow mode: transforms are sent again, every bound texture is unbound,
    // and a position-only FVF is set. lastVertexType -1 records that no engine vertex type is
    // active.
    if ((renderMode != kRenderModeShadowZFail && renderMode != kRenderModeShadowZPass) || transformChanged)
    {
        device->SetTransform(D3DTS_VIEW, &asD3D(transforms[TS_view]));
        device->SetTransform(D3DTS_WORLD, &asD3D(transforms[TS_world]));
        device->SetTransform(D3DTS_PROJECTION, &asD3D(transforms[TS_projection]));
        transformChanged = false;
        for (u32 stage = 0; stage < MaterialMaxTextures; ++stage)
            if (currentTexture[stage])
                setActiveTexture(stage, nullptr);
        device->SetVertexShader(D3DFVF_XYZ);
        lastVertexType = -1;
        d3d::StateCommands states;
        d3d::shadowVolumeBaseStates(states);
        replayStates(states);
        if (renderMode == kRenderMode3D)
            if (CMaterialRenderer* renderer = rendererOfType(material.type))
                renderer->onUnsetMaterial();
    }
    // Switching between z-fail and z-pass sends only the method states.
    if (renderMode != mode)
    {
        d3d::StateCommands states;
        d3d::shadowVolumeMethodStates(zFail, states);
        replayStates(states);
    }
    renderMode = mode;
    immediate2D = false;
}

void CD3D8Driver::drawStencilShadowVolume(const Vector3* triangles, s32 vertexCount, bool zFail)
{
    if (!device || !stencilBuffer || !triangles || vertexCount <= 0)
        return;
    setRenderStatesStencilShadow(zFail);
    // Every three vertices form one triangle, and a remainder is ignored: 10 vertices draw 3
    // triangles.
    const UINT count = UINT(vertexCount / 3);
    if (count == 0)
        return;
    // The volume is drawn twice, with the first-pass and second-pass states in turn.
    for (bool first : {true, false})
    {
        d3d::StateCommands states;
        d3d::shadowVolumeDrawStates(zFail, first, states);
        replayStates(states);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, count, triangles, sizeof(Vector3));
    }
}

void CD3D8Driver::drawStencilShadow(bool clearStencilBuffer, Color leftUp, Color rightUp, Color leftDown,
                                    Color rightDown)
{
    if (!device || !stencilBuffer)
        return;
    // The fill states, including blending when any corner's alpha is below 255, are chosen only on
    // entering this mode. Later calls in the same mode keep them.
    if (renderMode != kRenderModeStencilFill || transformChanged)
    {
        const D3DMATRIX& identity = asD3D(Matrix4::identity());
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_PROJECTION, &identity);
        transformChanged = false;
        d3d::StateCommands states;
        d3d::shadowFillStates(leftUp.getAlpha() < 255 || rightUp.getAlpha() < 255 || leftDown.getAlpha() < 255 ||
                                  rightDown.getAlpha() < 255,
                              states);
        replayStates(states);
    }
    renderMode = kRenderModeStencilFill;
    immediate2D = false;
    if (currentTexture[0])
        setActiveTexture(0, nullptr);
    setVertexType(VT_normals);
    const Vector3 normal(0, 0, 0);
    // Corners in clip space with identity transforms cover the whole target. The index order
    // (0,1,2),(1,3,2) suits their top-left, top-right, bottom-left, bottom-right order.
    const NormalsVertex vertices[4] = {{Vector3(-1, 1, 0), leftUp, Vector2(0, 0), normal},
                                       {Vector3(1, 1, 0), rightUp, Vector2(0, 0), normal},
                                       {Vector3(-1, -1, 0), leftDown, Vector2(0, 0), normal},
                                       {Vector3(1, -1, 0), rightDown, Vector2(0, 0), normal}};
    static const u16 indices[6] = {0, 1, 2, 1, 3, 2};
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices,
                                   sizeof(NormalsVertex));
    if (clearStencilBuffer)
        device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
}

void CD3D8Driver::drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                          u32 primitiveCount, s32 vertexType, s32 indexType, s32 primitiveType)
{
    if (!checkPrimitiveCount(primitiveCount))
        return;
    // The null driver counts the primitives before the checks below, so rejected calls are counted
    // too.
    CNullVideoDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType, indexType,
                                              primitiveType);
    if (!vertices || vertexCount == 0 || primitiveCount == 0 || !device)
        return;
    // Quads, quad strips and polygons are not drawn; point sprites are.
    if (primitiveType < 0 || (primitiveType > PT_triangles && primitiveType != PT_point_sprites))
        return;
    if (vertexType < VT_standard || vertexType > VT_tangents)
        return;
    setVertexType(vertexType);
    bool ready = false;
    // Drawing happens only in 2D or 3D mode; after a reset or in a stencil mode the call draws
    // nothing.
    if (renderMode == kRenderMode2D)
        ready = set2DRenderMode();
    else if (renderMode == kRenderMode3D)
        ready = setRenderStates3D();
    if (!ready)
        return;

    const UINT stride = getVertexSize(vertexType);
    const D3DFORMAT indexFormat = indexType == IT_32bit ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
    const D3DPRIMITIVETYPE primitive = D3DPRIMITIVETYPE(d3d::primitiveNumber(primitiveType));
    if (primitiveType == PT_points || primitiveType == PT_point_sprites)
    {
        const bool sprites = primitiveType == PT_point_sprites;
        // Point sizes and sprite states are set just for this draw and then returned to the
        // helper's end states.
        for (const d3d::RenderState& state : d3d::pointStates(sprites, material.thickness))
            device->SetRenderState(D3DRENDERSTATETYPE(state.state), state.value);
        if (indices)
            device->DrawIndexedPrimitiveUP(D3DPT_POINTLIST, 0, vertexCount, primitiveCount, indices, indexFormat,
                                           vertices, stride);
        else
            device->DrawPrimitiveUP(D3DPT_POINTLIST, primitiveCount, vertices, stride);
        for (const d3d::RenderState& state : d3d::pointEndStates(sprites))
            device->SetRenderState(D3DRENDERSTATETYPE(state.state), state.value);
        return;
    }
    // A loop is a strip of one segment fewer, closed by one segment back to its first vertex.
    const UINT count = primitiveType == PT_line_loop ? primitiveCount - 1 : primitiveCount;
    if (count > 0)
    {
        if (indices)
            device->DrawIndexedPrimitiveUP(primitive, 0, vertexCount, count, indices, indexFormat, vertices, stride);
        else
            device->DrawPrimitiveUP(primitive, count, vertices, stride);
    }
    // For example, a loop of 4 segments draws a strip of 3 and then one closing line. The pair
    // goes as 16-bit indices when both fit below 65536.
    if (primitiveType == PT_line_loop)
    {
        u32 closing[2];
        d3d::lineLoopClosing(indices, indexFormat == D3DFMT_INDEX32, primitiveCount, closing);
        const u32 last = std::max(closing[0], closing[1]);
        if (last < 65536)
        {
            const u16 pair[2] = {u16(closing[0]), u16(closing[1])};
            device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, vertexCount, 1, pair, D3DFMT_INDEX16, vertices, stride);
        }
        else
            device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, vertexCount, 1, closing, D3DFMT_INDEX32, vertices,
                                           stride);
    }
}

void CD3D8Driver::setTransform(s32 state, const Matrix4& matrix)
{
    if (state < 0 || state >= TransformationStateCount)
        return;
    transformChanged = true;
    // The matrix is stored even without a device. transformChanged makes the 2D and shadow paths
    // resend their transforms.
    transforms[state] = matrix;
    if (!device)
        return;
    switch (state)
    {
    case TS_view:
        device->SetTransform(D3DTS_VIEW, &asD3D(matrix));
        break;
    case TS_world:
        device->SetTransform(D3DTS_WORLD, &asD3D(matrix));
        break;
    case TS_projection:
        device->SetTransform(D3DTS_PROJECTION, &asD3D(matrix));
        break;
    default:
    {
        const DWORD stage = DWORD(state - TS_texture_0);
        // A texture matrix switches on two-component coordinate transform for its stage; unbinding
        // a texture in setActiveTexture switches it off.
        device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        device->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage),
                             &asD3D(matrix.isIdentity() ? Matrix4::identity() : matrix));
        break;
    }
    }
}

void CD3D8Driver::setFog(Color color, bool linear, f32 start, f32 end, f32 density, bool perPixel, bool range)
{
    // The null driver keeps the values so sendStoredFog can send them again after a reset.
    CNullVideoDriver::setFog(color, linear, start, end, density, perPixel, range);
    if (!device)
        return;
    for (const d3d::RenderState& state : d3d::fogStates(color.color, linear, start, end, density, perPixel, range))
        device->SetRenderState(D3DRENDERSTATETYPE(state.state), state.value);
}

void CD3D8Driver::setAmbientLight(const ColorF& color)
{
    if (!device)
        return;
    // Without a device the colour is not stored either. resetDevice sends the stored value again.
    ambientLight = color;
    device->SetRenderState(D3DRS_AMBIENT, color.toArgb());
}

s32 CD3D8Driver::addDynamicLight(const Light& light)
{
    d3d::LightRecord record;
    // A light the helper cannot convert is refused before the null driver records it.
    if (!d3d::toLightRecord(light, maxLightDistance, &record))
        return -1;
    CNullVideoDriver::addDynamicLight(light);
    if (!device)
        return -1;
    // The memcpy relies on the record having the device light's layout, which these asserts check
    // by size and one field offset.
    static_assert(sizeof(record) == sizeof(D3DLIGHT8) && offsetof(D3DLIGHT8, Phi) == offsetof(d3d::LightRecord, phi));
    D3DLIGHT8 deviceLight;
    std::memcpy(&deviceLight, &record, sizeof deviceLight);
    // Device light indices run from 0 upward; deleteAllDynamicLights disables every index up to
    // lastSetLight and starts again at -1.
    ++lastSetLight;
    if (device->SetLight(DWORD(lastSetLight), &deviceLight) != D3D_OK)
        return -1;
    device->LightEnable(DWORD(lastSetLight), TRUE);
    return lastSetLight;
}

void CD3D8Driver::deleteAllDynamicLights()
{
    if (device)
        for (s32 i = 0; i <= lastSetLight; ++i)
            device->LightEnable(DWORD(i), FALSE);
    lastSetLight = -1;
    CNullVideoDriver::deleteAllDynamicLights();
}

void CD3D8Driver::turnLightOn(s32 index, bool on)
{
    if (device && index >= 0 && index <= lastSetLight)
        device->LightEnable(DWORD(index), on);
}

bool CD3D8Driver::setClipPlane(u32 index, const ClipPlane& plane, bool enable)
{
    if (!device || index >= maxUserClipPlanes)
        return false;
    if (enable)
    {
        f32 coefficients[4];
        // The plane is converted with the world transform current at this call, so a later world
        // change does not move it.
        d3d::worldClipPlane(transforms[TS_world], plane, coefficients);
        device->SetClipPlane(index, coefficients);
    }
    enableClipPlane(index, enable);
    return true;
}

void CD3D8Driver::enableClipPlane(u32 index, bool enable)
{
    if (!device || index >= maxUserClipPlanes)
        return;
    DWORD mask = 0;
    // Reads the current mask so the other planes keep their state.
    device->GetRenderState(D3DRS_CLIPPLANEENABLE, &mask);
    if (enable)
        mask |= 1u << index;
    else
        mask &= ~(1u << index);
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, mask);
}

void CD3D8Driver::setScissorRect(const Recti& rect)
{
    CNullVideoDriver::setScissorRect(rect);
    // Only stored; the planes are built when enableScissor(true) is called, so a new rectangle
    // takes effect on the next enable.
    scissorPlanes = rect;
}

void CD3D8Driver::enableScissor(bool enable)
{
    CNullVideoDriver::enableScissor(enable);
    if (!enable)
    {
        // Scissoring uses user clip planes 0 to 3, so enabling or disabling it also changes any
        // user planes at those indices.
        for (u32 i = 0; i < 4; ++i)
            enableClipPlane(i, false);
        return;
    }
    // Kept: top <= y <= bottom and left <= x <= right.
    const Recti& r = scissorPlanes;
    // Each plane keeps points where ax + by + d >= 0. With left = 10, the fourth plane x - 10 >= 0
    // keeps x >= 10.
    const ClipPlane planes[4] = {{0.0f, 1.0f, 0.0f, f32(-r.top)},
                                 {-1.0f, 0.0f, 0.0f, f32(r.right)},
                                 {0.0f, -1.0f, 0.0f, f32(r.bottom)},
                                 {1.0f, 0.0f, 0.0f, f32(-r.left)}};
    for (u32 i = 0; i < 4; ++i)
        setClipPlane(i, planes[i], true);
}
