/*
 * Sits between the Direct3D 8 driver and the real runtime for the tests. lookup hands the driver
 * createThroughProxy in place of Direct3DCreate8. That function logs the call, wraps the real
 * object in a recording proxy and hooks device creation, where the driver's own arguments are
 * saved and then replaced by ones the runtime accepts. One Runtime record shared by every test
 * holds the log, the switches, the scripts and the latest proxies, and reset returns it to its
 * defaults between tests. readBackBuffer copies the rendered frame out for pixel checks.
 */
#include "D3D8TestRuntime.h"

#include "TestWindow.h"

#include <string>

namespace d3d8test
{
namespace
{
using CreateFunction = IDirect3D8*(WINAPI*)(UINT);
// Set by lookup before the driver can call createThroughProxy, since that is the only path that
// hands out createThroughProxy.
CreateFunction realCreate = nullptr;

IDirect3D8* WINAPI createThroughProxy(UINT sdkVersion)
{
    Runtime& r = runtime();
    r.log.call("Direct3DCreate8").arg(sdkVersion);
    if (r.createReturnsNull)
        return nullptr;
    // The real runtime always receives the header's SDK version, while the driver's own value is
    // only logged.
    IDirect3D8* real = realCreate(D3D_SDK_VERSION);
    if (!real)
        return nullptr;
    auto* proxy = new IDirect3D8Proxy(real, &r.log);
    proxy->onCreateDevice = [proxy](UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour,
                                    D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** result) -> HRESULT
    {
        Runtime& rt = runtime();
        // The arguments are saved before any refusal, so tests can inspect them even for refused
        // attempts.
        rt.lastPresentParams = *params;
        rt.lastBehaviour = behaviour;
        // With refusedCreations at 2, the first two attempts return D3DERR_NOTAVAILABLE and the
        // third reaches the real runtime.
        if (rt.refusedCreations > 0)
        {
            --rt.refusedCreations;
            return D3DERR_NOTAVAILABLE;
        }
        // Wine's runtime gets a windowed device it accepts; the driver's own choices are kept above.
        D3DDISPLAYMODE mode{};
        proxy->real->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
        D3DPRESENT_PARAMETERS accepted = *params;
        // The copy is forced to a windowed back buffer of the tests' size in the desktop format,
        // with no refresh rate, presentation interval or multisampling.
        accepted.Windowed = TRUE;
        accepted.hDeviceWindow = d3dtest::window();
        accepted.BackBufferFormat = mode.Format;
        accepted.BackBufferWidth = d3dtest::kWidth;
        accepted.BackBufferHeight = d3dtest::kHeight;
        accepted.FullScreen_RefreshRateInHz = 0;
        accepted.FullScreen_PresentationInterval = 0;
        accepted.MultiSampleType = D3DMULTISAMPLE_NONE;
        // Any depth format other than D24S8 or D16 is replaced with D24S8.
        if (accepted.AutoDepthStencilFormat != D3DFMT_D24S8 && accepted.AutoDepthStencilFormat != D3DFMT_D16)
            accepted.AutoDepthStencilFormat = D3DFMT_D24S8;
        IDirect3DDevice8* real = nullptr;
        // A null focus window becomes the test window. The mixed and hardware vertex-processing
        // flags are cleared and software processing is set in their place.
        const HRESULT hr = proxy->forwardCreateDevice(
            adapter, type, focus ? focus : d3dtest::window(),
            (behaviour & ~DWORD(D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING)) |
                D3DCREATE_SOFTWARE_VERTEXPROCESSING,
            &accepted, &real);
        if (FAILED(hr))
            return hr;
        auto* device = new IDirect3DDevice8Proxy(real, &rt.log);
        rt.device = device;
        // The device script runs after the proxy is made and before the driver receives it.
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
} // namespace

d3d::LookupResult lookup(const char* module, const char* entry, void** address)
{
    Runtime& r = runtime();
    // The comma expression nulls the address and returns in one statement; hideLibrary is checked
    // before hideEntry.
    if (r.hideLibrary)
        return *address = nullptr, d3d::LookupResult::NoLibrary;
    if (r.hideEntry)
        return *address = nullptr, d3d::LookupResult::NoEntry;
    // Only Direct3DCreate8 is intercepted; every other entry point is resolved by the system
    // lookup.
    if (std::string(entry) != "Direct3DCreate8")
        return d3d::systemRuntimeLookup(module, entry, address);
    void* real = nullptr;
    const d3d::LookupResult found = d3d::systemRuntimeLookup(module, entry, &real);
    // A failed real lookup is passed through unchanged, and *address is left unset on that path.
    if (found != d3d::LookupResult::Found)
        return found;
    realCreate = reinterpret_cast<CreateFunction>(real);
    *address = reinterpret_cast<void*>(&createThroughProxy);
    return found;
}

Runtime& runtime()
{
    // A function-local static, so every test in the program shares one record.
    static Runtime instance;
    return instance;
}

void reset()
{
    Runtime& r = runtime();
    r.log.clear();
    // Recording is switched back on. The proxy pointers are only cleared here, not released.
    r.log.recording = true;
    r.scriptD3D = nullptr;
    r.scriptDevice = nullptr;
    r.hideLibrary = r.hideEntry = r.createReturnsNull = false;
    r.refusedCreations = 0;
    r.d3d = nullptr;
    r.device = nullptr;
    r.lastPresentParams = D3DPRESENT_PARAMETERS{};
    r.lastBehaviour = 0;
    d3dtest::reset();
}

// Returns an empty vector if any step fails. The back buffer is copied into an image surface and
// the copy is the one locked. Each pixel is read as 32 bits.
std::vector<u32> readBackBuffer(IDirect3DDevice8* device)
{
    std::vector<u32> pixels;
    IDirect3DSurface8* back = nullptr;
    if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return pixels;
    D3DSURFACE_DESC desc{};
    IDirect3DSurface8* copy = nullptr;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(back->GetDesc(&desc)) && SUCCEEDED(device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy)) &&
        SUCCEEDED(device->CopyRects(back, nullptr, 0, copy, nullptr)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        for (UINT y = 0; y < desc.Height; ++y)
        {
            // Rows start Pitch bytes apart, which can exceed Width * 4, so each row's start is
            // computed from the pitch rather than by packing.
            const u32* row = reinterpret_cast<const u32*>(static_cast<const u8*>(locked.pBits) + y * locked.Pitch);
            pixels.insert(pixels.end(), row, row + desc.Width);
        }
        copy->UnlockRect();
    }
    if (copy)
        copy->Release();
    back->Release();
    return pixels;
}

CApplicationParams windowedParams()
{
    CApplicationParams params = d3dtest::windowedParams();
    // Driver type 1 is set on top of the shared windowed parameters.
    params.driverType = 1;
    return params;
}
} // namespace d3d8test
