// The Direct3D 9 driver's creation, capabilities and reset, on Wine's runtime behind the proxies.
#include "D3D9TestRuntime.h"

#include "engine/core/Logger.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "engine/video/d3d/D3D9Texture.h"
#include "engine/video/d3d/D3DFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using d3dtest::runtime;

namespace
{
// Fixture over a fresh scripted runtime per test; a driver made through create() is dropped by
// TearDown, so a test that drops it early must set driver to null.
class D3D9DriverTest : public ::testing::Test
{
protected:
    // The runtime reset clears the call log, hooks and failure switches a previous test left.
    void SetUp() override { d3dtest::reset(); }
    void TearDown() override
    {
        // The driver goes first, then the runtime it used is reset.
        if (driver)
            driver->drop();
        d3dtest::reset();
    }

    // The result is stored even when null, so TearDown's check covers a failed creation.
    CD3D9Driver* create(const CApplicationParams& params)
    {
        driver = static_cast<CD3D9Driver*>(CD3D9Driver::create(params, nullptr));
        return driver;
    }

    // Every logged call under that name; the log records each call as its name and arguments, with
    // pointers written as ptr or null.
    std::vector<std::string> calls(const char* name) const { return runtime().log.find(name); }

    CD3D9Driver* driver = nullptr;
    CLogCapture logged;
};

TEST_F(D3D9DriverTest, RealDeviceIsCreatedClearedAndReadBack)
{
    ASSERT_NE(create(d3dtest::windowedParams()), nullptr) << logged.getText();
    EXPECT_EQ(std::u16string(driver->getName()), u"Direct3D 9.0");
    EXPECT_EQ(driver->getDriverType(), 2);
    EXPECT_EQ(driver->getColorFormat(), ColorFormat::A8R8G8B8);
    // The largest texture size is the caps' MaxTextureWidth.
    EXPECT_EQ(driver->getMaximalTextureSize(), driver->getCaps().MaxTextureWidth);
    // Direct3DCreate9 is called exactly once.
    EXPECT_EQ(calls("Direct3DCreate9"), std::vector<std::string>{"Direct3DCreate9 32"});
    // Slot 3 of the exposed video data holds the device pointer.
    EXPECT_EQ(driver->getExposedVideoData().data[3], driver->getDevice());
    EXPECT_TRUE(logged.contains("Using renderer: Direct3D 9.0"));

    IDirect3DDevice9* device = driver->getDevice();
    // Cleared on the device directly, not through the driver.
    ASSERT_HRESULT_SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 10, 200, 30), 1.0f, 0));
    UINT width = 0, height = 0;
    // readBackBuffer also reports the back buffer's width and height.
    std::vector<u32> pixels = d3dtest::readBackBuffer(device, &width, &height);
    ASSERT_EQ(width, UINT(d3dtest::kWidth));
    ASSERT_EQ(height, UINT(d3dtest::kHeight));
    ASSERT_EQ(pixels.size(), size_t(width * height));
    // ARGB(255, 10, 200, 30) packs as 0xFF0AC81E (10 = 0x0A, 200 = 0xC8, 30 = 0x1E); the mask
    // drops the alpha byte, which the back buffer need not keep.
    EXPECT_EQ(pixels[(height / 2) * width + width / 2] & 0xFFFFFF, 0x0AC81Eu);
}

TEST_F(D3D9DriverTest, MissingRuntimeGivesNoDriver)
{
    struct Case
    {
        // One failure switch per case, each set alone, with the message it must log.
        bool hideLibrary, hideEntry, createReturnsNull;
        const char* message;
    };
    const Case cases[] = {
        {true, false, false, "Error, could not load d3d9.dll."},
        {false, true, false, "Error, could not get proc adress of Direct3DCreate9."},
        {false, false, true, "Error initializing D3D."},
    };
    for (const Case& c : cases)
    {
        // Each case starts on a clean runtime and log, so one case's switch or message cannot leak
        // into the next.
        d3dtest::reset();
        logged.clear();
        runtime().hideLibrary = c.hideLibrary;
        runtime().hideEntry = c.hideEntry;
        runtime().createReturnsNull = c.createReturnsNull;
        // Called without create(), so nothing is stored for TearDown; every case must give null.
        EXPECT_EQ(CD3D9Driver::create(d3dtest::windowedParams(), nullptr), nullptr);
        EXPECT_TRUE(logged.contains(c.message)) << c.message;
    }
}

TEST_F(D3D9DriverTest, AntialiasingIsTriedFromSixteenDown)
{
    CApplicationParams params = d3dtest::windowedParams();
    // 40 is above the 16 the search starts from.
    params.antiAlias = 40;
    ASSERT_NE(create(params), nullptr);
    // Wine offers 4 samples only: 16 .. 4 are asked, 4 is taken.
    std::vector<std::string> asked = calls("CheckDeviceMultiSampleType");
    // 16 down to 4 inclusive is 13 queries: the search stops at the first sample count the runtime
    // accepts.
    ASSERT_EQ(asked.size(), 13u);
    // Each query line carries the sample count followed by the quality pointer.
    EXPECT_NE(asked.front().find(" 16 ptr"), std::string::npos) << asked.front();
    EXPECT_NE(asked.back().find(" 4 ptr"), std::string::npos) << asked.back();
    EXPECT_EQ(runtime().lastPresentParams.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    // Dropped here and nulled, so TearDown does not drop it a second time.
    driver->drop();
    driver = nullptr;

    d3dtest::reset();
    // Installed after the reset and before creation, so the Direct3D object the driver makes
    // refuses every sample count.
    runtime().scriptD3D = [](IDirect3D9Proxy& d3d)
    { d3d.onCheckDeviceMultiSampleType = [](UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE, DWORD*) { return D3DERR_NOTAVAILABLE; }; };
    ASSERT_NE(create(params), nullptr);
    // With every count refused, 16 down to 1 are all asked: 16 queries.
    EXPECT_EQ(calls("CheckDeviceMultiSampleType").size(), 16u);
    EXPECT_EQ(runtime().lastPresentParams.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_TRUE(logged.contains("Anti aliasing disabled because hardware/driver lacks necessary caps."));
}

TEST_F(D3D9DriverTest, PresentParametersFollowTheCreationParameters)
{
    CApplicationParams params = d3dtest::windowedParams();
    params.fullScreen = true;
    params.colorBits = 24;
    params.vsync = true;
    ASSERT_NE(create(params), nullptr);
    const D3DPRESENT_PARAMETERS& p = runtime().lastPresentParams;
    // Asking for 24 colour bits gives an R5G6B5 back buffer.
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_FALSE(p.Windowed);
    EXPECT_EQ(p.BackBufferWidth, UINT(d3dtest::kWidth));
    // Full screen: not windowed and no device window in the parameters; vsync gives a presentation
    // interval of one.
    EXPECT_EQ(p.hDeviceWindow, nullptr);
    EXPECT_EQ(p.PresentationInterval, UINT(D3DPRESENT_INTERVAL_ONE));
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.BackBufferCount, 1u);
    // Without a stencil request the deepest depth format is asked first.
    std::vector<std::string> formats = calls("CheckDeviceFormat 0 1 23 2");
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats.front(), "CheckDeviceFormat 0 1 23 2 1 71");
}

TEST_F(D3D9DriverTest, StencilFallsBackToD24X4S4WithoutAMatchTest)
{
    CApplicationParams params = d3dtest::windowedParams();
    params.stencilBuffer = true;
    // Every depth-stencil query is refused except D24X4S4; all other format queries still reach
    // the runtime, so the back-buffer checks pass.
    runtime().scriptD3D = [](IDirect3D9Proxy& d3d)
    {
        // The proxy is captured by reference so the handler can forward through it.
        d3d.onCheckDeviceFormat = [&d3d](UINT a, D3DDEVTYPE t, D3DFORMAT f, DWORD u, D3DRESOURCETYPE r, D3DFORMAT c)
        {
            if (u == D3DUSAGE_DEPTHSTENCIL)
                return c == D3DFMT_D24X4S4 ? D3D_OK : D3DERR_NOTAVAILABLE;
            return d3d.forwardCheckDeviceFormat(a, t, f, u, r, c);
        };
    };
    ASSERT_NE(create(params), nullptr);
    EXPECT_EQ(runtime().lastPresentParams.AutoDepthStencilFormat, D3DFMT_D24X4S4);
    // The driver takes D24X4S4 without asking CheckDepthStencilMatch.
    EXPECT_TRUE(calls("CheckDepthStencilMatch").empty());
    EXPECT_TRUE(driver->hasStencilBuffer());
    EXPECT_TRUE(driver->queryFeature(VF_stencil_buffer));
}

TEST_F(D3D9DriverTest, CreateDeviceFallsFromHardwareToMixedToSoftware)
{
    CApplicationParams params = d3dtest::windowedParams();
    params.preserveFpuPrecision = true;
    runtime().scriptD3D = [](IDirect3D9Proxy& d3d)
    {
        // The original handler is copied before it is replaced, so the accepted attempt still
        // reaches the runtime.
        auto forward = d3d.onCreateDevice;
        d3d.onCreateDevice = [forward](UINT a, D3DDEVTYPE t, HWND w, DWORD b, D3DPRESENT_PARAMETERS* p,
                                       IDirect3DDevice9** out)
        { return (b & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? forward(a, t, w, b, p, out) : D3DERR_NOTAVAILABLE; };
    };
    ASSERT_NE(create(params), nullptr);
    // Three attempts in this order; only the last flag value includes software vertex processing,
    // so the first two are refused by the script.
    EXPECT_EQ(calls("CreateDevice"),
              (std::vector<std::string>{"CreateDevice 0 1 ptr 66 ptr ptr", "CreateDevice 0 1 ptr 130 ptr ptr",
                                        "CreateDevice 0 1 ptr 34 ptr ptr"}));
    driver->drop();
    driver = nullptr;

    // Second part: every creation attempt is refused.
    d3dtest::reset();
    logged.clear();
    runtime().scriptD3D = [](IDirect3D9Proxy& d3d)
    { d3d.onCreateDevice = [](UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice9**) { return D3DERR_NOTAVAILABLE; }; };
    EXPECT_EQ(CD3D9Driver::create(d3dtest::windowedParams(), nullptr), nullptr);
    // Both messages are expected, differing only in the capitals of the device name.
    EXPECT_TRUE(logged.contains("Was not able to create Direct3D9 device."));
    EXPECT_TRUE(logged.contains("Was not able to create DIRECT3D9 device."));
}

TEST_F(D3D9DriverTest, FeaturesAnswerFromTheCaps)
{
    runtime().scriptDevice = [](IDirect3DDevice9Proxy& device)
    {
        // The runtime's caps pass through and are then edited: mip maps removed, textures limited
        // to powers of two, pixel shader version set to 1.4.
        device.onGetDeviceCaps = [&device](D3DCAPS9* caps)
        {
            HRESULT hr = device.forwardGetDeviceCaps(caps);
            caps->TextureCaps = (caps->TextureCaps & ~DWORD(D3DPTEXTURECAPS_MIPMAP)) | D3DPTEXTURECAPS_POW2;
            caps->PixelShaderVersion = D3DPS_VERSION(1, 4);
            return hr;
        };
    };
    ASSERT_NE(create(d3dtest::windowedParams()), nullptr);
    EXPECT_FALSE(driver->queryFeature(VF_mip_map));
    EXPECT_FALSE(driver->queryFeature(VF_texture_non_power_of_two));
    EXPECT_TRUE(driver->queryFeature(VF_texture_non_square));
    EXPECT_TRUE(driver->queryFeature(VF_pixel_shader_1_4));
    EXPECT_FALSE(driver->queryFeature(VF_pixel_shader_2_0));
    EXPECT_FALSE(driver->queryFeature(VF_frame_buffer_object));
    // -1 and VideoFeatureCount lie outside the feature range and answer false.
    EXPECT_FALSE(driver->queryFeature(-1));
    EXPECT_FALSE(driver->queryFeature(VideoFeatureCount));
    driver->enableFeature(VF_multitexture, false);
    // A feature switched off answers false from then on.
    EXPECT_FALSE(driver->queryFeature(VF_multitexture));
    driver->setTextureCreationFlag(TCF_create_mip_maps, true);
    // Mip-map creation stays off on a device whose caps lack mip maps, even when asked for.
    EXPECT_FALSE(driver->getTextureCreationFlag(TCF_create_mip_maps));
    // Wine's adapter: an NVIDIA vendor id, whose alpha-to-coverage format is asked for.
    EXPECT_EQ(driver->getVendorInfo(), String("NVIDIA Corporation"));
    // The alpha-to-coverage format is asked exactly once.
    EXPECT_EQ(calls("CheckDeviceFormat 0 1 22 0 1 1129272385").size(), 1u);
}

TEST_F(D3D9DriverTest, StencilIsDroppedWhenTheDeviceCannotServeIt)
{
    struct Case
    {
        bool refuseMatch;
        DWORD stencilCaps;
        const char* message;
    };
    const Case cases[] = {
        {true, ~DWORD(0), "Depth-stencil format is not compatible with display format, disabling stencil buffer."},
        {false, D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_INCRSAT,
         "Device not able to use stencil buffer, disabling stencil buffer."},
    };
    for (const Case& c : cases)
    {
        d3dtest::reset();
        logged.clear();
        // c is captured by reference; it names an element of cases, which lives until the test
        // ends.
        runtime().scriptD3D = [&c](IDirect3D9Proxy& d3d)
        {
            if (c.refuseMatch)
                d3d.onCheckDepthStencilMatch = [](UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT)
                { return D3DERR_NOTAVAILABLE; };
        };
        runtime().scriptDevice = [&c](IDirect3DDevice9Proxy& device)
        {
            device.onGetDeviceCaps = [&device, &c](D3DCAPS9* caps)
            {
                HRESULT hr = device.forwardGetDeviceCaps(caps);
                // The runtime's stencil caps are cut down to the case's mask.
                caps->StencilCaps &= c.stencilCaps;
                return hr;
            };
        };
        CApplicationParams params = d3dtest::windowedParams();
        params.stencilBuffer = true;
        // Creation still succeeds, only without a stencil buffer.
        ASSERT_NE(create(params), nullptr) << c.message;
        EXPECT_TRUE(logged.contains(c.message)) << c.message;
        EXPECT_FALSE(driver->hasStencilBuffer());
        EXPECT_FALSE(driver->queryFeature(VF_stencil_buffer));
        // Dropped and nulled per case, before the next case resets the runtime.
        driver->drop();
        driver = nullptr;
    }
}

TEST_F(D3D9DriverTest, VendorComesFromTheAdapterIdentifier)
{
    struct Case
    {
        DWORD vendor;
        const char* name;
        bool alphaToCoverage;
    };
    // 0x1234 is 4660 in decimal, the number the unknown-vendor text shows.
    const Case cases[] = {
        {0x1002, "ATI Technologies Inc.", true},
        {0x8086, "Intel Corporation", false},
        {0x1234, "Unknown VendorId: 4660", false},
    };
    for (const Case& c : cases)
    {
        d3dtest::reset();
        logged.clear();
        runtime().scriptD3D = [&c](IDirect3D9Proxy& d3d)
        {
            // Every identifier field is zeroed, then a fixed description, driver name, version and
            // the case's vendor are set.
            d3d.onGetAdapterIdentifier = [&c](UINT, DWORD, D3DADAPTER_IDENTIFIER9* id)
            {
                *id = D3DADAPTER_IDENTIFIER9{};
                std::strcpy(id->Description, "Board");
                std::strcpy(id->Driver, "board.dll");
                // The version parts 6 << 16 | 14 and 10 << 16 | 9 are logged as 6.14.10.9.
                id->DriverVersion.HighPart = (6 << 16) | 14;
                id->DriverVersion.LowPart = (10 << 16) | 9;
                id->VendorId = c.vendor;
                return D3D_OK;
            };
        };
        ASSERT_NE(create(d3dtest::windowedParams()), nullptr);
        EXPECT_EQ(driver->getVendorInfo(), String(c.name));
        // ATI gets alpha to coverage; Intel and the unknown vendor do not.
        EXPECT_EQ(driver->hasAlphaToCoverage(), c.alphaToCoverage);
        EXPECT_TRUE(logged.contains("Board board.dll 6.14.10.9"));
        // Only an NVIDIA board is asked for its alpha-to-coverage format.
        EXPECT_TRUE(calls("CheckDeviceFormat 0 1 22 0 1 1129272385").empty());
        driver->drop();
        driver = nullptr;
    }
}

TEST(D3DFormatsTest, MapsEngineCodesAndRuntimeFormats)
{
    // Engine code 1 gives A4R4G4B4 and 10 gives A32B32G32R32F; 11 and -1 lie outside and give
    // D3DFMT_UNKNOWN.
    EXPECT_EQ(d3d::toD3DFormat(1), u32(D3DFMT_A4R4G4B4));
    EXPECT_EQ(d3d::toD3DFormat(10), u32(D3DFMT_A32B32G32R32F));
    EXPECT_EQ(d3d::toD3DFormat(11), u32(D3DFMT_UNKNOWN));
    EXPECT_EQ(d3d::toD3DFormat(-1), u32(D3DFMT_UNKNOWN));
    // Back to engine codes: X1R5G5B5 gives 0, X8R8G8B8 and A8B8G8R8 both give 4, G32R32F gives 9,
    // and D24S8 gives 0.
    EXPECT_EQ(d3d::fromD3DFormat(D3DFMT_X1R5G5B5), 0);
    EXPECT_EQ(d3d::fromD3DFormat(D3DFMT_X8R8G8B8), 4);
    EXPECT_EQ(d3d::fromD3DFormat(D3DFMT_A8B8G8R8), 4);
    EXPECT_EQ(d3d::fromD3DFormat(D3DFMT_G32R32F), 9);
    EXPECT_EQ(d3d::fromD3DFormat(D3DFMT_D24S8), 0);
}

TEST_F(D3D9DriverTest, ResetReportsEachFailureAndRecoversALostDevice)
{
    ASSERT_NE(create(d3dtest::windowedParams()), nullptr);
    // Reset answers queued in order: each reset takes the next one, and once the queue is empty
    // the call goes to the runtime.
    std::vector<HRESULT> answers = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, E_FAIL};
    // answers is captured by reference and outlives every reset below.
    runtime().device->onReset = [&answers](D3DPRESENT_PARAMETERS* p)
    {
        if (answers.empty())
            return runtime().device->forwardReset(p);
        HRESULT next = answers.front();
        answers.erase(answers.begin());
        return next;
    };
    EXPECT_FALSE(driver->resetDevice());
    // A device-lost answer leaves the driver in its lost state.
    EXPECT_TRUE(driver->isDeviceLost());
    EXPECT_TRUE(logged.contains("Resetting failed due to device lost."));
    EXPECT_FALSE(driver->resetDevice());
    EXPECT_TRUE(logged.contains("Resetting failed due to not reset."));
    EXPECT_FALSE(driver->resetDevice());
    // E_FAIL has no named reason; the expected text ends in a line break.
    EXPECT_TRUE(logged.contains("Resetting failed due to unknown reason: \r\n"));
    // The queue is empty, so this reset reaches the runtime and succeeds.
    EXPECT_TRUE(driver->resetDevice());
    EXPECT_FALSE(driver->isDeviceLost());
    EXPECT_TRUE(driver->wasDeviceReset());
    // Three failed resets and one forwarded: four Reset calls.
    EXPECT_EQ(calls("Reset").size(), 4u);
}

// A new or reset device starts in 3D: the transformations and the default material's states are sent
// after the vertex format.
TEST_F(D3D9DriverTest, CreationAndResetSendTheThreeDimensionalStates)
{
    ASSERT_NE(create(d3dtest::windowedParams()), nullptr);
    // Checks the order of the logged calls that put the device into 3D.
    auto expectThreeDimensions = []
    {
        const std::vector<std::string>& lines = runtime().log.lines;
        // Index of the first log line equal to text, or lines.size() when there is none.
        auto first = [&lines](const std::string& text)
        { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
        const auto fvf = first("SetFVF 322");
        const auto view = first("SetTransform 2 ptr");
        const auto projection = first("SetTransform 3 ptr");
        const auto material = first("SetMaterial ptr");
        // With the material present and fvf < view < projection < material, every one of the four
        // calls is present too.
        ASSERT_LT(material, std::ptrdiff_t(lines.size()));
        EXPECT_LT(fvf, view);
        EXPECT_LT(view, projection);
        EXPECT_LT(projection, material);
        // The world transform is sent as well.
        EXPECT_NE(first("SetTransform 256 ptr"), std::ptrdiff_t(lines.size()));
        EXPECT_NE(first("SetTextureStageState 0 1 4"), std::ptrdiff_t(lines.size())); // the solid type's stage 0
    };
    expectThreeDimensions();
    // Cleared so the second check sees only what the reset sends.
    runtime().log.clear();
    ASSERT_TRUE(driver->resetDevice());
    expectThreeDimensions();
}

TEST_F(D3D9DriverTest, ResetAndResizeSucceedWithRenderTargetsAlive)
{
    ASSERT_NE(create(d3dtest::windowedParams()), nullptr);
    // One target in the back-buffer format, the other A8R8G8B8; both stay alive through the
    // resets.
    ITexture* target = driver->addRenderTargetTexture(Dimension2D<u32>(32, 32), ColorFormat(d3d::RTF_back_buffer));
    ITexture* bound = driver->addRenderTargetTexture(Dimension2D<u32>(16, 16), ColorFormat::A8R8G8B8);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(bound, nullptr);
    auto* boundTexture = static_cast<CD3D9Texture*>(bound);
    // The texture and the target surface are set on the device directly, not through the driver,
    // before the reset.
    ASSERT_HRESULT_SUCCEEDED(driver->getDevice()->SetTexture(0, boundTexture->getD3DTexture()));
    ASSERT_HRESULT_SUCCEEDED(
        driver->getDevice()->SetRenderTarget(0, static_cast<CD3D9Texture*>(target)->getTargetSurface()));

    // The reset must succeed with both targets alive and in use.
    EXPECT_TRUE(driver->resetDevice()) << logged.getText();
    // The resize resets the device again, so the log is checked for failures after it.
    driver->onResize(Dimension2D<s32>(32, 24));
    EXPECT_FALSE(logged.contains("Resetting failed")) << logged.getText();
    // The new back-buffer width follows the resize.
    EXPECT_EQ(driver->getPresentParameters().BackBufferWidth, 32u);
    EXPECT_EQ(driver->getScreenSize(), Dimension2D<s32>(32, 24));

    // Remade empty, and usable.
    ASSERT_NE(boundTexture->getD3DTexture(), nullptr);
    ASSERT_NE(boundTexture->getTargetSurface(), nullptr);
    IDirect3DDevice9* device = driver->getDevice();
    // Filled through its surface, then read back through a lock: 0xFF010203.
    ASSERT_HRESULT_SUCCEEDED(device->ColorFill(boundTexture->getTargetSurface(), nullptr, D3DCOLOR_ARGB(255, 1, 2, 3)));
    const u32* pixels = static_cast<const u32*>(bound->lock(true));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 0xFF010203u);
    bound->unlock();
    // Neither target is in a fixture list, so both are dropped here, and a reset without them must
    // succeed too.
    target->drop();
    bound->drop();
    EXPECT_TRUE(driver->resetDevice());
}
} // namespace
