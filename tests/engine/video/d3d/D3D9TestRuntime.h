// The Direct3D 9 runtime as the driver tests see it: Wine's real one behind the recording proxies,
// with the program's one device window and switches that hide the library or its entry point.
#pragma once

#include "CallLog.h"
#include "D3D9Proxy.h"
#include "TestWindow.h"

#include "engine/core/ApplicationParams.h"

#include <functional>
#include <string>
#include <vector>

namespace d3dtest
{
struct Runtime
{
    CallLog log;
    // Scripted answers, installed on each new proxy (a test sets them before creating a driver).
    std::function<void(IDirect3D9Proxy&)> scriptD3D;
    std::function<void(IDirect3DDevice9Proxy&)> scriptDevice;
    bool hideLibrary = false;
    bool hideEntry = false;
    bool createReturnsNull = false;
    // Hides "d3dx9_30.dll", the shader helper library.
    bool hideD3DX = false;
    // The proxies of the last driver created; null before.
    IDirect3D9Proxy* d3d = nullptr;
    IDirect3DDevice9Proxy* device = nullptr;
    // The arguments the driver passed to its last CreateDevice, as it passed them.
    D3DPRESENT_PARAMETERS lastPresentParams{};
    DWORD lastBehaviour = 0;
};

// The device's back buffer, row by row, as A8R8G8B8 / X8R8G8B8 values; empty when it cannot be read.
// The program-wide runtime: its switches are reset by reset().
Runtime& runtime();
std::vector<u32> readBackBuffer(IDirect3DDevice9* device, UINT* width = nullptr, UINT* height = nullptr);
} // namespace d3dtest
