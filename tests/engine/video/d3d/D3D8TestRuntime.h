// The Direct3D 8 runtime as the driver tests see it: Wine's real one behind the recording proxies,
// on the program's one device window, with switches that hide the library or its entry point.
#pragma once

#include "CallLog.h"
#include "D3D8Lookup.h"
#include "D3D8Proxy.h"
#include "TestWindow.h"

#include "engine/core/ApplicationParams.h"
#include "engine/core/Logger.h"
#include "engine/video/d3d/D3D8Driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace d3d8test
{
struct Runtime
{
    CallLog log;
    // Scripted answers, installed on each new proxy (a test sets them before creating a driver).
    std::function<void(IDirect3D8Proxy&)> scriptD3D;
    std::function<void(IDirect3DDevice8Proxy&)> scriptDevice;
    bool hideLibrary = false;
    bool hideEntry = false;
    bool createReturnsNull = false;
    // How many CreateDevice calls fail before the real runtime is asked.
    int refusedCreations = 0;
    IDirect3D8Proxy* d3d = nullptr;
    IDirect3DDevice8Proxy* device = nullptr;
    // The arguments of the driver's last CreateDevice, as it passed them.
    D3DPRESENT_PARAMETERS lastPresentParams{};
    DWORD lastBehaviour = 0;
};

Runtime& runtime();
// The device's back buffer, row by row, as X8R8G8B8 values; empty when it cannot be read.
std::vector<u32> readBackBuffer(IDirect3DDevice8* device);
// Creation parameters for a windowed 32-bit device of driver type 1 on the tests' window.
CApplicationParams windowedParams();

// A windowed driver on a fresh runtime record for each test, dropped and the record cleared after
// it; fixtures that add to it call these first in SetUp and last in TearDown.
class DriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        reset();
        driver = static_cast<CD3D8Driver*>(CD3D8Driver::create(windowedParams(), nullptr));
        ASSERT_NE(driver, nullptr) << logged.getText();
    }
    void TearDown() override
    {
        if (driver)
            driver->drop();
        driver = nullptr;
        reset();
    }

    CD3D8Driver* driver = nullptr;
    CLogCapture logged;
};
} // namespace d3d8test
