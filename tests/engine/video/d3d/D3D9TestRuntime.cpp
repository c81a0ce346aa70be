/*
 * Hooks the Direct3D 9 runtime for the tests. A global test environment replaces the engine's
 * runtime lookup with one that can hide the d3d9 library, its entry point or the shader helper
 * library. It hands d3d8 lookups to their own test lookup and wraps Direct3DCreate9 so the driver
 * receives logging proxies. A shared Runtime singleton holds the flags, the call log, the last
 * creation arguments and optional scripts that tests use to change proxy behaviour, and reset()
 * clears it all before each driver is created. The rest are helpers: one shared window, windowed
 * parameters, back buffer read-back and substring counting.
 */
#include "D3D9TestRuntime.h"

#include "D3D8Lookup.h"

#include "engine/video/d3d/RuntimeLoader.h"

#include <gtest/gtest.h>

namespace d3dtest
{
namespace
{
using CreateFunction = IDirect3D9*(WINAPI*)(UINT);
// Set by lookup just before it hands out createThroughProxy, so it is never null when
// createThroughProxy runs.
CreateFunction realCreate = nullptr;

IDirect3D9* WINAPI createThroughProxy(UINT sdkVersion)
{
    Runtime& r = runtime();
    r.log.call("Direct3DCreate9").arg(sdkVersion);
    if (r.createReturnsNull)
        return nullptr;
    // The real runtime is asked with the version of the headers the test was built with.
    IDirect3D9* real = realCreate(D3D_SDK_VERSION);
    if (!real)
        return nullptr;
    auto* proxy = new IDirect3D9Proxy(real, &r.log);
    // Every device created through this proxy passes through here: the driver's request is
    // recorded first, then rewritten.
    proxy->onCreateDevice = [proxy](UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour,
                                    D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** result) -> HRESULT
    {
        Runtime& rt = runtime();
        rt.lastPresentParams = *params;
        rt.lastBehaviour = behaviour;
        // Wine's runtime gets arguments it accepts: the driver's own choices were logged above and
        // kept in lastPresentParams.
        D3DPRESENT_PARAMETERS accepted = *params;
        accepted.Windowed = TRUE;
        accepted.hDeviceWindow = window();
        accepted.BackBufferFormat = D3DFMT_UNKNOWN;
        // A full-screen request is drawn into the test window instead, at kWidth by kHeight.
        accepted.BackBufferWidth = params->Windowed ? params->BackBufferWidth : kWidth;
        accepted.BackBufferHeight = params->Windowed ? params->BackBufferHeight : kHeight;
        accepted.FullScreen_RefreshRateInHz = 0;
        // Multisampling other than none or four samples is dropped to none, with quality 0 to
        // match.
        if (accepted.MultiSampleType != D3DMULTISAMPLE_NONE && accepted.MultiSampleType != D3DMULTISAMPLE_4_SAMPLES)
        {
            accepted.MultiSampleType = D3DMULTISAMPLE_NONE;
            accepted.MultiSampleQuality = 0;
        }
        // Depth formats other than D24S8 and D16 are replaced by D24S8.
        if (accepted.AutoDepthStencilFormat != D3DFMT_D24S8 && accepted.AutoDepthStencilFormat != D3DFMT_D16)
            accepted.AutoDepthStencilFormat = D3DFMT_D24S8;
        IDirect3DDevice9* real = nullptr;
        // Vertex processing is forced to software by clearing the mixed and hardware flags and
        // setting the software one. A null focus window is replaced by the test window.
        HRESULT hr = proxy->forwardCreateDevice(adapter, type, focus ? focus : window(),
                                                (behaviour & ~DWORD(D3DCREATE_MIXED_VERTEXPROCESSING |
                                                                    D3DCREATE_HARDWARE_VERTEXPROCESSING)) |
                                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                                &accepted, &real);
        if (FAILED(hr))
            return hr;
        auto* device = new IDirect3DDevice9Proxy(real, &rt.log);
        rt.device = device;
        // The script runs after rt.device is set and before the driver receives the device, so a
        // test can change the proxy's behaviour first.
        if (rt.scriptDevice)
            rt.scriptDevice(*device);
        *result = device;
        return hr;
    };
    r.d3d = proxy;
    if (r.scriptD3D)
        r.scriptD3D(*proxy);
    return proxy;
}

d3d::LookupResult lookup(const char* module, const char* entry, void** address)
{
    Runtime& r = runtime();
    std::string name(module);
    // Checks run in this order: a hidden helper library, then d3d8 to its own lookup, then for
    // d3d9 a hidden library before a hidden entry. Each miss clears *address, and anything else
    // goes to the system lookup.
    if (name == "d3dx9_30.dll" && r.hideD3DX)
        return *address = nullptr, d3d::LookupResult::NoLibrary;
    if (name == "d3d8.dll")
        return d3d8test::lookup(module, entry, address);
    if (name == "d3d9.dll")
    {
        if (r.hideLibrary)
            return *address = nullptr, d3d::LookupResult::NoLibrary;
        if (r.hideEntry)
            return *address = nullptr, d3d::LookupResult::NoEntry;
        if (std::string(entry) == "Direct3DCreate9")
        {
            void* real = nullptr;
            d3d::LookupResult found = d3d::systemRuntimeLookup(module, entry, &real);
            if (found != d3d::LookupResult::Found)
                return found;
            realCreate = reinterpret_cast<CreateFunction>(real);
            *address = reinterpret_cast<void*>(&createThroughProxy);
            return found;
        }
    }
    return d3d::systemRuntimeLookup(module, entry, address);
}

// Installs the proxy lookup for the whole program.
class Environment : public ::testing::Environment
{
public:
    void SetUp() override { d3d::setRuntimeLookup(&lookup); }
    void TearDown() override { d3d::setRuntimeLookup(nullptr); }
};

// Registered during static initialisation, before any test runs; Google Test takes ownership of
// the environment object.
const ::testing::Environment* const installed = ::testing::AddGlobalTestEnvironment(new Environment);
} // namespace

Runtime& runtime()
{
    static Runtime instance;
    return instance;
}

void reset()
{
    Runtime& r = runtime();
    r.log.clear();
    // Recording is switched back on, since a test may have turned it off.
    r.log.recording = true;
    r.scriptD3D = nullptr;
    r.scriptDevice = nullptr;
    r.hideLibrary = r.hideEntry = r.createReturnsNull = r.hideD3DX = false;
    r.d3d = nullptr;
    r.device = nullptr;
    r.lastPresentParams = D3DPRESENT_PARAMETERS{};
    r.lastBehaviour = 0;
    // Installed again: the shader helper functions found or missed before are forgotten.
    d3d::setRuntimeLookup(&lookup);
}

void hideShaderHelper(bool hide)
{
    runtime().hideD3DX = hide;
    // The helper functions found or missed before are forgotten.
    d3d::setRuntimeLookup(&lookup);
}

HWND window()
{
    // The class and window are made on the first call and reused by every test. The window is
    // kWidth by kHeight to match the back buffer.
    static HWND handle = []
    {
        WNDCLASSA type{};
        type.lpfnWndProc = DefWindowProcA;
        type.hInstance = GetModuleHandleA(nullptr);
        type.lpszClassName = "d3d9test";
        RegisterClassA(&type);
        HWND made = CreateWindowA("d3d9test", "d3d9test", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                  nullptr, type.hInstance, nullptr);
        return made;
    }();
    return handle;
}

CApplicationParams windowedParams()
{
    CApplicationParams params;
    params.driverType = 2;
    params.width = kWidth;
    params.height = kHeight;
    params.colorBits = 32;
    params.externalWindow = window();
    return params;
}

std::vector<u32> readBackBuffer(IDirect3DDevice9* device, UINT* width, UINT* height)
{
    std::vector<u32> pixels;
    IDirect3DSurface9* back = nullptr;
    // The back buffer is copied into a system-memory surface before locking. Any failed step gives
    // an empty vector and leaves width and height unwritten.
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return pixels;
    D3DSURFACE_DESC desc{};
    IDirect3DSurface9* copy = nullptr;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(back->GetDesc(&desc)) &&
        SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(back, copy)) && SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        for (UINT y = 0; y < desc.Height; ++y)
        {
            // Rows are stepped by Pitch, which may exceed Width*4, and each row's Width 32-bit
            // pixels are appended.
            const u32* row = reinterpret_cast<const u32*>(static_cast<const u8*>(locked.pBits) + y * locked.Pitch);
            pixels.insert(pixels.end(), row, row + desc.Width);
        }
        copy->UnlockRect();
        if (width)
            *width = desc.Width;
        if (height)
            *height = desc.Height;
    }
    if (copy)
        copy->Release();
    back->Release();
    return pixels;
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Matches never overlap because each search resumes past the previous match: "aa" in "aaaa"
    // counts 2.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
} // namespace d3dtest
