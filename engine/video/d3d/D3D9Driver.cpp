/*
 * Creates and drives a Direct3D 9 device as the engine's video driver. create builds the driver
 * and calls initDevice, which loads the runtime entry point by name, fills the present parameters,
 * picks multisampling and a depth-stencil format, then makes the device with hardware, then mixed,
 * then software vertex processing. The caps, vendor id and flags cached there feed queryFeature
 * and the material path, where setBasicRenderStates compares the new material with the last one
 * and hands state lists to replayStates. Render-target textures register with the driver so that
 * resetDevice can release their default-pool textures before Reset and remake them after it.
 * Shader materials become renderers registered after the built-in types.
 */
#include "engine/video/d3d/D3D9Driver.h"

#include "engine/core/ApplicationParams.h"
#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/d3d/D3D9MaterialRenderers.h"
#include "engine/video/d3d/D3D9ShaderRenderers.h"
#include "engine/video/d3d/D3D9Texture.h"
#include "engine/video/d3d/D3DCommon.h"
#include "engine/video/d3d/D3DMaterialStates.h"
#include "engine/video/d3d/D3DFormats.h"
#include "engine/video/d3d/RuntimeLoader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace
{
// The runtime interface version the driver was written against, passed as is.
constexpr UINT kSdkVersion = 32;

// Passes the level through unchanged; this file uses 3 for failures that stop initialisation, 2
// for fallbacks and lost resets, and 1 for the reset notice.
void log(const char* text, s32 level)
{
    CLogger::getInstance()->log(text, level);
}

// Display name for an adapter vendor id, or null for any id not listed, in which case initDevice
// builds an "Unknown VendorId: " name from the number instead.
const char* vendorNameOf(u32 id)
{
    switch (id)
    {
    case 0x1002:
        return "ATI Technologies Inc.";
    case 0x102B:
        return "Matrox Electronic Systems Ltd.";
    case 0x10DE:
        return "NVIDIA Corporation";
    case 0x121A:
        return "3dfx Interactive Inc";
    case 0x5333:
        return "S3 Graphics Co., Ltd.";
    case 0x8086:
        return "Intel Corporation";
    default:
        return nullptr;
    }
}
} // namespace

// Construction cannot fail but initDevice can, so on failure the single reference is dropped and
// the destructor runs on a driver whose runtime object or device may still be null; each release
// there is guarded for that.
IVideoDriver* CD3D9Driver::create(const CApplicationParams& params, IFileSystem* fileSystem)
{
    CD3D9Driver* driver = new CD3D9Driver(params, fileSystem);
    if (!driver->initDevice(params))
    {
        driver->drop();
        return nullptr;
    }
    return driver;
}

// maxLightDistance is the square root of FLT_MAX, the largest value whose square still fits in a
// float.
CD3D9Driver::CD3D9Driver(const CApplicationParams& params, IFileSystem* fileSystem)
    : CNullVideoDriver(params, fileSystem), stencilBuffer(params.stencilBuffer),
      maxLightDistance(std::sqrt(FLT_MAX)), fullScreen(params.fullScreen)
{
    for (u32 i = 0; i < MaterialMaxTextures; ++i)
        lastMaterial.layers[i].wrapMode = 5;
    logRendererName();
}

// Material renderers go first, while the device they may use is still alive.
CD3D9Driver::~CD3D9Driver()
{
    deleteMaterialRenderers();
    if (capturedFrame)
        capturedFrame->drop();
    // Textures outlive the driver only as leaks of their owners; they keep their own device reference.
    for (CD3D9Texture* target : renderTargets)
        target->forgetDriver();
    renderTargets.clear();
    // Device-owned objects (saved back buffer, vertex declarations) are released before the
    // device, and the device before the runtime object that created it.
    if (savedBackBuffer)
        savedBackBuffer->Release();
    for (IDirect3DVertexDeclaration9* declaration : vertexDeclarations)
        if (declaration)
            declaration->Release();
    if (device)
        device->Release();
    if (d3d)
        d3d->Release();
}

// Order matters: the present parameters must hold their final back buffer format and windowed flag
// before the multisample and depth-stencil checks, since both query the runtime with them.
bool CD3D9Driver::initDevice(const CApplicationParams& params)
{
    creationSize = Dimension2D<s32>(params.width, params.height);
    antiAlias = params.antiAlias;
    HWND window = static_cast<HWND>(params.externalWindow);

    // The runtime object is made only once; a later call reuses it.
    if (!d3d)
    {
        void* entry = nullptr;
        // A missing library and a missing export are told apart so that each gets its own log
        // line.
        d3d::LookupResult found = d3d::findRuntimeEntry("d3d9.dll", "Direct3DCreate9", &entry);
        if (found == d3d::LookupResult::NoLibrary)
        {
            log("Error, could not load d3d9.dll.", 3);
            return false;
        }
        if (found == d3d::LookupResult::NoEntry)
        {
            log("Error, could not get proc adress of Direct3DCreate9.", 3);
            return false;
        }
        using CreateFunction = IDirect3D9*(WINAPI*)(UINT);
        // A null result means the runtime refused the interface version.
        d3d = reinterpret_cast<CreateFunction>(entry)(kSdkVersion);
        if (!d3d)
        {
            log("Error initializing D3D.", 3);
            return false;
        }
    }

    D3DADAPTER_IDENTIFIER9 identifier{};
    // Adapter identity is optional: on failure vendorId stays 0 and vendorName empty, and
    // alpha-to-coverage ends false because 0 matches neither vendor check below.
    if (SUCCEEDED(d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier)))
    {
        // The last byte of each fixed array is forced to zero so that logging stops inside the
        // array even if the runtime filled it completely.
        identifier.Description[sizeof identifier.Description - 1] = 0;
        identifier.Driver[sizeof identifier.Driver - 1] = 0;
        d3d::logAdapter(identifier.Description, identifier.Driver, u32(identifier.DriverVersion.HighPart),
                        u32(identifier.DriverVersion.LowPart));
        vendorId = u16(identifier.VendorId);
        const char* name = vendorNameOf(vendorId);
        vendorName = name ? String(name) : String("Unknown VendorId: ") + String(s32(vendorId));
    }

    // The desktop mode is needed because a windowed back buffer takes the desktop's format.
    D3DDISPLAYMODE mode{};
    if (FAILED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
    {
        log("Could not get Adapter Display mode.", 3);
        return false;
    }

    // Zeroing first leaves every field not set below at zero, such as no multisampling and, in
    // full screen, no device window.
    presentParams = D3DPRESENT_PARAMETERS{};
    presentParams.BackBufferCount = 1;
    presentParams.EnableAutoDepthStencil = TRUE;
    presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParams.PresentationInterval = params.vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    // Full screen takes the creation size with negatives clamped to 0, and a colorBits of exactly
    // 32 selects X8R8G8B8 while any other value selects R5G6B5. Windowed leaves the size 0, so the
    // runtime takes the window's client area.
    if (fullScreen)
    {
        presentParams.BackBufferWidth = UINT(std::max(creationSize.width, 0));
        presentParams.BackBufferHeight = UINT(std::max(creationSize.height, 0));
        presentParams.BackBufferFormat = params.colorBits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        presentParams.Windowed = FALSE;
        presentParams.FullScreen_RefreshRateInHz = 0;
    }
    else
    {
        presentParams.hDeviceWindow = window;
        presentParams.BackBufferFormat = mode.Format;
        presentParams.Windowed = TRUE;
    }

    // Requests above 16 are clamped, then the sample count steps down until the runtime accepts it
    // for this format and mode; the quality is the highest level reported. Example: asking 8, with
    // 8 refused and 4 accepted at 2 levels, gives type 4 and quality 1.
    if (antiAlias > 0)
    {
        if (antiAlias > 16)
            antiAlias = 16;
        while (antiAlias > 0)
        {
            DWORD levels = 0;
            if (SUCCEEDED(d3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                                          presentParams.BackBufferFormat,
                                                          presentParams.Windowed,
                                                          D3DMULTISAMPLE_TYPE(antiAlias), &levels)))
            {
                presentParams.MultiSampleType = D3DMULTISAMPLE_TYPE(antiAlias);
                presentParams.MultiSampleQuality = levels - 1;
                break;
            }
            --antiAlias;
        }
        // Reaching zero leaves MultiSampleType at none from the zeroing above.
        if (antiAlias == 0)
            log("Anti aliasing disabled because hardware/driver lacks necessary caps.", 2);
    }

    // Both checks in the selection use the back buffer format fixed above; a failure here returns
    // without its own log line.
    if (!selectDepthStencilFormat())
        return false;

    // Without FPU_PRESERVE the runtime may lower the caller's floating-point precision.
    DWORD behaviour = params.preserveFpuPrecision ? D3DCREATE_FPU_PRESERVE : 0;
    // The first behaviour the runtime accepts wins; the order goes from fastest to most widely
    // supported.
    const DWORD processing[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                                D3DCREATE_SOFTWARE_VERTEXPROCESSING};
    bool created = false;
    for (DWORD flag : processing)
        if (SUCCEEDED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behaviour | flag,
                                        &presentParams, &device)))
        {
            created = true;
            break;
        }
    if (!created)
        log("Was not able to create Direct3D9 device.", 3);
    // Failure is decided by the device pointer, not by the flag above.
    if (!device)
    {
        log("Was not able to create DIRECT3D9 device.", 3);
        return false;
    }

    // Caps are read once here; resetDevice does not refresh them.
    device->GetDeviceCaps(&caps);
    // Stencil use needs the keep, increment-saturate and decrement-saturate operations; missing
    // any one turns stencilBuffer off, which also makes queryFeature report no stencil buffer.
    const DWORD needed = D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INCRSAT | D3DSTENCILCAPS_KEEP;
    if (stencilBuffer && (caps.StencilCaps & needed) != needed)
    {
        log("Device not able to use stencil buffer, disabling stencil buffer.", 2);
        stencilBuffer = false;
    }

    // The declarations exist before any vertex type is selected.
    if (!createVertexDeclarations())
    {
        log("Could not create vertex declarations.", 3);
        return false;
    }
    selectVertexTypeZero();
    sendStoredFog();

    // Slot 2 exposes the runtime object, 3 the device and 4 the window.
    exposedData.data[0] = nullptr;
    exposedData.data[1] = reinterpret_cast<void*>(1);
    exposedData.data[2] = d3d;
    exposedData.data[3] = device;
    exposedData.data[4] = window;

    // With the flag set, the first state pass sends every state instead of only the differences.
    resetRenderStates = true;
    // Built-in renderers must be registered before setRenderStates3D hands the current material to
    // its renderer.
    registerD3D9MaterialRenderers(this);

    // The unit count is the smaller of the device's and the engine's limits, so a device reporting
    // 8 stages yields MaterialMaxTextures when that is lower.
    maxTextureUnits = std::min<u32>(caps.MaxSimultaneousTextures, MaterialMaxTextures);
    maxUserClipPlanes = caps.MaxUserClipPlanes;

    // For the id the table names NVIDIA, support is probed as a special format that must answer
    // exactly S_OK; the id named ATI is taken as supporting it; every other vendor gets none.
    if (vendorId == 0x10DE)
        alphaToCoverage = d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0,
                                                 D3DRTYPE_SURFACE,
                                                 D3DFORMAT(MAKEFOURCC('A', 'T', 'O', 'C'))) == S_OK;
    else
        alphaToCoverage = vendorId == 0x1002;

    setRenderStates3D();

    // A back buffer without alpha is reported as A8R8G8B8; any other format is kept, and A8R8G8B8
    // stays when the buffer cannot be read.
    d3dColorFormat = D3DFMT_A8R8G8B8;
    IDirect3DSurface9* backBuffer = nullptr;
    if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer)
    {
        D3DSURFACE_DESC desc{};
        if (SUCCEEDED(backBuffer->GetDesc(&desc)))
            d3dColorFormat = desc.Format == D3DFMT_X8R8G8B8 ? D3DFMT_A8R8G8B8 : desc.Format;
        backBuffer->Release();
    }
    colorFormat = d3d::fromD3DFormat(d3dColorFormat);
    return true;
}

// The candidate order lives in chooseDepthStencil; this supplies its two runtime checks, usable as
// a depth-stencil surface and compatible with the back buffer format, and stores the format only
// on success.
bool CD3D9Driver::selectDepthStencilFormat()
{
    u32 format = 0;
    const bool chosen = d3d::chooseDepthStencil(
        stencilBuffer,
        [this](u32 candidate)
        {
            return SUCCEEDED(d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, presentParams.BackBufferFormat,
                                                    D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFORMAT(candidate)));
        },
        [this](u32 candidate)
        {
            return SUCCEEDED(d3d->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                                         presentParams.BackBufferFormat,
                                                         presentParams.BackBufferFormat, D3DFORMAT(candidate)));
        },
        &format);
    if (chosen)
        presentParams.AutoDepthStencilFormat = D3DFORMAT(format);
    return chosen;
}

// The cached type is cleared before the call and set after it, so the cache names what the device
// now has.
void CD3D9Driver::selectVertexTypeZero()
{
    lastVertexType = -1;
    setVertexType(VT_standard);
    lastVertexType = VT_standard;
}

// Used after device creation and after a reset, when the device holds no fog state.
void CD3D9Driver::sendStoredFog()
{
    setFog(fogColor, linearFog, fogStart, fogEnd, fogDensity, pixelFog, rangeFog);
}

// driverWasReset is set before the attempt, so it is true even when Reset fails; on failure the
// render targets stay without device textures and only a lost device sets deviceLost.
bool CD3D9Driver::resetDevice()
{
    log("Resetting D3D9 device.", 1);
    driverWasReset = true;
    // The runtime refuses a reset while default-pool resources live: the frame buffer goes back to
    // the back buffer and the render targets' textures are let go, to be remade empty afterwards.
    releaseDefaultPool();
    HRESULT result = device->Reset(&presentParams);
    if (FAILED(result))
    {
        switch (result)
        {
        case D3DERR_DEVICELOST:
            log("Resetting failed due to device lost.", 2);
            deviceLost = true;
            break;
        case D3DERR_DEVICEREMOVED:
            log("Resetting failed due to device removed.", 2);
            break;
        case D3DERR_DRIVERINTERNALERROR:
            log("Resetting failed due to internal error.", 2);
            break;
        case D3DERR_OUTOFVIDEOMEMORY:
            log("Resetting failed due to out of memory.", 2);
            break;
        case D3DERR_DEVICENOTRESET:
            log("Resetting failed due to not reset.", 2);
            break;
        case D3DERR_INVALIDCALL:
            log("Resetting failed due to invalid call.", 2);
            break;
        default:
            log("Resetting failed due to unknown reason: ", 2);
            break;
        }
        return false;
    }
    // Every cached piece of device state is invalidated so that the resend below cannot skip
    // anything as unchanged.
    lastVertexType = -1;
    deviceLost = false;
    resetRenderStates = true;
    for (ITexture*& texture : currentTexture)
        texture = nullptr;
    selectVertexTypeZero();
    // The reset device holds none of the mode's transformations or states: they all go again.
    renderMode = 0;
    setRenderStates3D();
    sendStoredFog();
    // Ambient light is resent from the copy cached in ambientLight.
    setAmbientLight(ambientLight);
    restoreDefaultPool();
    return true;
}

// The saved back buffer is put back as target 0 before it is released, so the device drops its
// reference to the texture surface bound as the target.
void CD3D9Driver::releaseDefaultPool()
{
    if (savedBackBuffer)
    {
        device->SetRenderTarget(0, savedBackBuffer);
        savedBackBuffer->Release();
        savedBackBuffer = nullptr;
    }
    // A zero width makes getCurrentRenderTargetSize fall back to the screen size.
    renderTargetSize = Dimension2D<s32>(0, 0);
    // A bound texture is a reference the device holds.
    for (DWORD stage = 0; stage < MaterialMaxTextures; ++stage)
        device->SetTexture(stage, nullptr);
    for (ITexture*& texture : currentTexture)
        texture = nullptr;
    for (CD3D9Texture* target : renderTargets)
        target->releaseDeviceTexture();
}

// Each registered target remakes its device texture; called only after a successful Reset.
void CD3D9Driver::restoreDefaultPool()
{
    for (CD3D9Texture* target : renderTargets)
        target->recreateDeviceTexture();
}

// Ignored before a device exists; negative sizes become 0, and a failed reset is not reported to
// the caller.
void CD3D9Driver::onResize(const Dimension2D<s32>& size)
{
    if (!device)
        return;
    CNullVideoDriver::onResize(size);
    presentParams.BackBufferWidth = UINT(std::max(size.width, 0));
    presentParams.BackBufferHeight = UINT(std::max(size.height, 0));
    resetDevice();
}

// Out-of-range or disabled features are false before caps are consulted; three features are
// decided here and the rest by capsFeature from a flattened view of the caps. Example: high-level
// shaders need vertex shader 1.1 or later.
bool CD3D9Driver::queryFeature(s32 feature) const
{
    if (feature < 0 || feature >= VideoFeatureCount || !featureEnabled[feature])
        return false;
    switch (feature)
    {
    case VF_render_to_texture:
        return caps.NumSimultaneousRTs != 0;
    case VF_high_level_shaders:
        return caps.VertexShaderVersion >= D3DVS_VERSION(1, 1);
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
    return d3d::capsFeature(feature, view);
}

// Only the mip-map flag is filtered, forced off when the device cannot mip-map; every other flag
// passes unchanged.
void CD3D9Driver::setTextureCreationFlag(u32 flags, bool enabled)
{
    if (flags == TCF_create_mip_maps && !queryFeature(VF_mip_map))
        enabled = false;
    CNullVideoDriver::setTextureCreationFlag(flags, enabled);
}

const wchar* CD3D9Driver::getName() const
{
    return u"Direct3D 9.0";
}

// A non-zero width means a texture target is bound.
const Dimension2D<s32>& CD3D9Driver::getCurrentRenderTargetSize() const
{
    return renderTargetSize.width != 0 ? renderTargetSize : screenSize;
}

ITexture* CD3D9Driver::createDeviceDependentTexture(CSoftwareImage* image)
{
    return new CD3D9Texture(image, this);
}

// The caller receives the one reference; when no device texture could be made, the texture is
// dropped and null returned.
ITexture* CD3D9Driver::addRenderTargetTexture(const Dimension2D<u32>& size, ColorFormat format)
{
    CD3D9Texture* texture = new CD3D9Texture(this, size.width, size.height, s32(format));
    if (!texture->getD3DTexture())
    {
        texture->drop();
        return nullptr;
    }
    return texture;
}

void CD3D9Driver::addRenderTarget(CD3D9Texture* texture)
{
    renderTargets.push_back(texture);
}

// Erases every entry equal to the pointer; an unknown pointer changes nothing.
void CD3D9Driver::removeRenderTarget(CD3D9Texture* texture)
{
    renderTargets.erase(std::remove(renderTargets.begin(), renderTargets.end(), texture), renderTargets.end());
}

namespace
{
// Scales 0 to 255 channels into 0 to 1, so 255 gives 1.0 and 128 about 0.502.
D3DCOLORVALUE colorValue(Color color)
{
    const f32 scale = 1.0f / 255.0f;
    return D3DCOLORVALUE{f32(color.getRed()) * scale, f32(color.getGreen()) * scale, f32(color.getBlue()) * scale,
                         f32(color.getAlpha()) * scale};
}

} // namespace

// Colours and shininess are sent only on reset or when one of the five differs. Antialiasing bits:
// 16 selects alpha-to-coverage, 1 or 2 multisampling, 4 line smoothing; a state is switched off
// only when the last material had it on, so an unchanged off state sends nothing.
void CD3D9Driver::setBasicRenderStates(const Material& material, const Material& last, bool reset)
{
    if (reset || material.ambientColor != last.ambientColor || material.diffuseColor != last.diffuseColor ||
        material.specularColor != last.specularColor || material.emissiveColor != last.emissiveColor ||
        material.shininess != last.shininess)
    {
        D3DMATERIAL9 colours{};
        colours.Diffuse = colorValue(material.diffuseColor);
        colours.Ambient = colorValue(material.ambientColor);
        colours.Specular = colorValue(material.specularColor);
        colours.Emissive = colorValue(material.emissiveColor);
        colours.Power = material.shininess;
        device->SetMaterial(&colours);
    }
    d3d::StateCommands states;
    d3d::basicRenderStates(material, last, reset, queryFeature(VF_color_mask), states);
    replayStates(states);
    if (reset || material.antiAliasing != last.antiAliasing)
    {
        const u8 bits = material.antiAliasing;
        const u8 lastBits = last.antiAliasing;
        // The vendor id picks the state carrying the code: ADAPTIVETESS_Y for the one named
        // NVIDIA, POINTSIZE for the one named ATI.
        if (alphaToCoverage)
        {
            if (bits & 16)
            {
                if (vendorId == 0x10DE)
                    device->SetRenderState(D3DRS_ADAPTIVETESS_Y, MAKEFOURCC('A', 'T', 'O', 'C'));
                else if (vendorId == 0x1002)
                    device->SetRenderState(D3DRS_POINTSIZE, MAKEFOURCC('A', '2', 'M', '1'));
            }
            else if (lastBits & 16)
            {
                if (vendorId == 0x10DE)
                    device->SetRenderState(D3DRS_ADAPTIVETESS_Y, 0);
                else if (vendorId == 0x1002)
                    device->SetRenderState(D3DRS_POINTSIZE, MAKEFOURCC('A', '2', 'M', '0'));
            }
        }
        // Multisample states are touched only when initDevice kept a sample count.
        if (antiAlias > 0)
        {
            if (bits & 3)
                device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
            else if (lastBits & 3)
                device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE);
            if (bits & 4)
                device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, TRUE);
            else if (lastBits & 4)
                device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, FALSE);
        }
    }
    if (reset || material.thickness != last.thickness)
        device->SetRenderState(D3DRS_POINTSIZE, d3d::floatBits(material.thickness));
    states.clear();
    // The same state list is reused for the sampler pass after being cleared.
    d3d::samplerStates(material, last, reset, (caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC) != 0,
                       (caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) != 0, caps.MaxAnisotropy, states);
    replayStates(states);
}

// Values pass through plain casts, valid because the asserts below tie the shared numbers to the
// runtime's; texture matrix commands pick the sphere-map or identity matrix for stage TEXTURE0
// plus the command's stage.
void CD3D9Driver::replayStates(const std::vector<d3d::StateCommand>& states)
{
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
                                 c.value == d3d::TM_sphere_map ? &sphereMapTextureMatrix() : &identityTextureMatrix());
            break;
        case d3d::StateCommand::Sampler:
            device->SetSamplerState(c.stage, D3DSAMPLERSTATETYPE(c.state), c.value);
            break;
        }
}

// The shared state numbers are this runtime's.
static_assert(u32(d3d::TSS_TEXTURETRANSFORMFLAGS) == u32(D3DTSS_TEXTURETRANSFORMFLAGS) && u32(d3d::TSS_TEXCOORDINDEX) == u32(D3DTSS_TEXCOORDINDEX) &&
              u32(d3d::TSS_ALPHAARG2) == u32(D3DTSS_ALPHAARG2) && u32(d3d::TOP_BLENDDIFFUSEALPHA) == u32(D3DTOP_BLENDDIFFUSEALPHA) &&
              u32(d3d::TOP_ADDSIGNED) == u32(D3DTOP_ADDSIGNED) && u32(d3d::TOP_MODULATE4X) == u32(D3DTOP_MODULATE4X) &&
              u32(d3d::TA_TEXTURE) == u32(D3DTA_TEXTURE) && u32(d3d::TA_CURRENT) == u32(D3DTA_CURRENT) &&
              u32(d3d::TCI_CAMERASPACEREFLECTIONVECTOR) == u32(D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR) &&
              u32(d3d::TCI_CAMERASPACENORMAL) == u32(D3DTSS_TCI_CAMERASPACENORMAL));
// Only the pairs listed are checked; a new shared state also needs its pair here to be caught by
// the build.
static_assert(u32(d3d::RS_ZENABLE) == u32(D3DRS_ZENABLE) && u32(d3d::RS_FILLMODE) == u32(D3DRS_FILLMODE) && u32(d3d::RS_SHADEMODE) == u32(D3DRS_SHADEMODE) &&
              u32(d3d::RS_ZWRITEENABLE) == u32(D3DRS_ZWRITEENABLE) && u32(d3d::RS_ALPHATESTENABLE) == u32(D3DRS_ALPHATESTENABLE) &&
              u32(d3d::RS_SRCBLEND) == u32(D3DRS_SRCBLEND) && u32(d3d::RS_DESTBLEND) == u32(D3DRS_DESTBLEND) && u32(d3d::RS_CULLMODE) == u32(D3DRS_CULLMODE) &&
              u32(d3d::RS_ZFUNC) == u32(D3DRS_ZFUNC) && u32(d3d::RS_ALPHAREF) == u32(D3DRS_ALPHAREF) && u32(d3d::RS_ALPHAFUNC) == u32(D3DRS_ALPHAFUNC) &&
              u32(d3d::RS_ALPHABLENDENABLE) == u32(D3DRS_ALPHABLENDENABLE) && u32(d3d::RS_FOGENABLE) == u32(D3DRS_FOGENABLE) &&
              u32(d3d::RS_LIGHTING) == u32(D3DRS_LIGHTING) && u32(d3d::RS_COLORVERTEX) == u32(D3DRS_COLORVERTEX) &&
              u32(d3d::RS_NORMALIZENORMALS) == u32(D3DRS_NORMALIZENORMALS) &&
              u32(d3d::RS_DIFFUSEMATERIALSOURCE) == u32(D3DRS_DIFFUSEMATERIALSOURCE) &&
              u32(d3d::RS_SPECULARMATERIALSOURCE) == u32(D3DRS_SPECULARMATERIALSOURCE) &&
              u32(d3d::RS_AMBIENTMATERIALSOURCE) == u32(D3DRS_AMBIENTMATERIALSOURCE) &&
              u32(d3d::RS_EMISSIVEMATERIALSOURCE) == u32(D3DRS_EMISSIVEMATERIALSOURCE) && u32(d3d::RS_POINTSIZE) == u32(D3DRS_POINTSIZE) &&
              u32(d3d::RS_COLORWRITEENABLE) == u32(D3DRS_COLORWRITEENABLE));
static_assert(u32(d3d::BLEND_SRCALPHASAT) == u32(D3DBLEND_SRCALPHASAT) && u32(d3d::BLEND_INVDESTCOLOR) == u32(D3DBLEND_INVDESTCOLOR) &&
              u32(d3d::CMP_ALWAYS) == u32(D3DCMP_ALWAYS) && u32(d3d::CMP_LESSEQUAL) == u32(D3DCMP_LESSEQUAL) && u32(d3d::FILL_SOLID) == u32(D3DFILL_SOLID) &&
              u32(d3d::SHADE_GOURAUD) == u32(D3DSHADE_GOURAUD) && u32(d3d::CULL_CCW) == u32(D3DCULL_CCW) && u32(d3d::MCS_COLOR1) == u32(D3DMCS_COLOR1));
static_assert(u32(d3d::RS_POINTSIZE_MIN) == u32(D3DRS_POINTSIZE_MIN) &&
              u32(d3d::RS_POINTSPRITEENABLE) == u32(D3DRS_POINTSPRITEENABLE) &&
              u32(d3d::RS_POINTSCALEENABLE) == u32(D3DRS_POINTSCALEENABLE) &&
              u32(d3d::RS_POINTSCALE_A) == u32(D3DRS_POINTSCALE_A) && u32(d3d::RS_POINTSCALE_C) == u32(D3DRS_POINTSCALE_C));
static_assert(u32(d3d::SAMP_ADDRESSU) == u32(D3DSAMP_ADDRESSU) && u32(d3d::SAMP_ADDRESSV) == u32(D3DSAMP_ADDRESSV) &&
              u32(d3d::SAMP_MAGFILTER) == u32(D3DSAMP_MAGFILTER) && u32(d3d::SAMP_MINFILTER) == u32(D3DSAMP_MINFILTER) &&
              u32(d3d::SAMP_MIPFILTER) == u32(D3DSAMP_MIPFILTER) && u32(d3d::SAMP_MAXANISOTROPY) == u32(D3DSAMP_MAXANISOTROPY) &&
              u32(d3d::TADDRESS_MIRROR) == u32(D3DTADDRESS_MIRROR) && u32(d3d::TADDRESS_BORDER) == u32(D3DTADDRESS_BORDER) &&
              u32(d3d::TEXF_ANISOTROPIC) == u32(D3DTEXF_ANISOTROPIC) &&
              u32(d3d::TOP_SELECTARG2) == u32(D3DTOP_SELECTARG2) && u32(d3d::RS_SPECULARENABLE) == u32(D3DRS_SPECULARENABLE) &&
              u32(d3d::RS_STENCILENABLE) == u32(D3DRS_STENCILENABLE));

// Null data or a non-positive count sends nothing.
void CD3D9Driver::setVertexShaderConstant(const f32* data, s32 startRegister, s32 registerCount)
{
    if (data && registerCount > 0)
        device->SetVertexShaderConstantF(UINT(startRegister), data, UINT(registerCount));
}

void CD3D9Driver::setPixelShaderConstant(const f32* data, s32 startRegister, s32 registerCount)
{
    if (data && registerCount > 0)
        device->SetPixelShaderConstantF(UINT(startRegister), data, UINT(registerCount));
}

// Constants by name belong to the high-level shader renderer of the bound material; the other
// renderers refuse them.
bool CD3D9Driver::setShaderVariable(bool vertexShader, const char* name, const f32* floats, s32 count)
{
    // The current material's renderer answers only if it is a CD3D9MaterialRenderer; any other
    // kind, or none, gives false.
    auto* renderer = dynamic_cast<CD3D9MaterialRenderer*>(rendererOfType(material.type));
    return renderer && renderer->setShaderVariable(vertexShader, name, floats, count);
}

bool CD3D9Driver::setVertexShaderConstant(const char* name, const f32* floats, s32 count)
{
    return setShaderVariable(true, name, floats, count);
}

bool CD3D9Driver::setPixelShaderConstant(const char* name, const f32* floats, s32 count)
{
    return setShaderVariable(false, name, floats, count);
}

// The new type goes after both the registered renderers and the built-in types: with 20 entries
// and 24 built-in types it is 24, with 30 entries 30.
s32 CD3D9Driver::registerShaderRenderer(CMaterialRenderer* renderer)
{
    const u32 count = getMaterialRendererCount();
    return addMaterialRenderer(s32(count > u32(BuiltInMaterialTypeCount) ? count : BuiltInMaterialTypeCount),
                               renderer);
}

// Without a device no renderer is built and -1 is returned; the local reference is dropped on both
// paths, and the returned type is the caller's only handle.
s32 CD3D9Driver::addShaderMaterial(const char* vertexProgram, const char* pixelProgram, IShaderCallback* callback,
                                   s32 baseMaterial, s32 userData)
{
    if (!device)
        return -1;
    auto* renderer = new CD3D9ShaderRenderer(device, this, callback, rendererOfType(baseMaterial), userData);
    const s32 type = renderer->init(vertexProgram, pixelProgram) ? registerShaderRenderer(renderer) : -1;
    renderer->drop();
    return type;
}

// Same flow as addShaderMaterial, with entry names and compile targets passed to init.
s32 CD3D9Driver::addHighLevelShaderMaterial(const char* vertexProgram, const char* vertexEntryName, s32 vertexTarget,
                                            const char* pixelProgram, const char* pixelEntryName, s32 pixelTarget,
                                            IShaderCallback* callback, s32 baseMaterial, s32 userData)
{
    if (!device)
        return -1;
    auto* renderer = new CD3D9HLSLRenderer(device, this, callback, rendererOfType(baseMaterial), userData);
    const s32 type = renderer->init(vertexProgram, vertexEntryName, vertexTarget, pixelProgram, pixelEntryName,
                                    pixelTarget)
                         ? registerShaderRenderer(renderer)
                         : -1;
    renderer->drop();
    return type;
}
