// The Direct3D 8 driver's creation, frame and reset, on Wine's runtime behind the proxies.
#include "D3D8TestRuntime.h"

#include "engine/core/Logger.h"
#include "engine/video/Light.h"
#include "engine/video/d3d/D3D8Driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using d3d8test::runtime;

namespace
{
// Each test starts from a cleared runtime, and TearDown drops any driver the test left before
// clearing the Direct3D 8 switches and scripts again, so nothing carries into the next test.
class D3D8DriverTest : public ::testing::Test
{
protected:
    void SetUp() override { d3d8test::reset(); }
    void TearDown() override
    {
        release();
        d3d8test::reset();
    }

    // Keeps the created driver in the fixture so TearDown can drop it even when an assertion ends
    // the test early; the pointer is null when creation fails.
    CD3D8Driver* create(const CApplicationParams& params)
    {
        driver = static_cast<CD3D8Driver*>(CD3D8Driver::create(params, nullptr));
        return driver;
    }
    // Nulling after the drop makes a second call, from the test and then from TearDown, do
    // nothing.
    void release()
    {
        if (driver)
            driver->drop();
        driver = nullptr;
    }

    // Matches whole words only, through CallLog::find: "SetRenderState 161" finds "SetRenderState
    // 161 1" but not "SetRenderState 1610 1".
    std::vector<std::string> calls(const char* name) const { return runtime().log.find(name); }

    // Scripts a device that reads the scanline and reports the blank after `misses` reads
    // (never when negative).
    void scriptScanline(int misses)
    {
        // The raster hook captures `this` so its reads count into the fixture's rasterReads, which
        // each case must set back to zero.
        runtime().scriptDevice = [this, misses](IDirect3DDevice8Proxy& device)
        {
            device.onGetDeviceCaps = [&device](D3DCAPS8* caps)
            {
                const HRESULT hr = device.forwardGetDeviceCaps(caps);
                // Adds D3DCAPS_READ_SCANLINE on top of whatever Wine reports, so the driver sees a
                // device whose scanline it can read.
                caps->Caps |= D3DCAPS_READ_SCANLINE;
                return hr;
            };
            device.onGetRasterStatus = [this, misses](D3DRASTER_STATUS* status)
            {
                ++rasterReads;
                // With misses = 3, reads 1 to 3 report no blank and read 4 reports it, so the wait
                // ends after 4 reads; with misses = -1 the blank never comes.
                status->InVBlank = misses >= 0 && rasterReads > misses;
                status->ScanLine = 0;
                return D3D_OK;
            };
        };
    }

    CD3D8Driver* driver = nullptr;
    int rasterReads = 0;
    // Captures the logger's output; tests print it on failure and look for the driver's messages
    // in it.
    CLogCapture logged;
};

TEST_F(D3D8DriverTest, RealDeviceIsCreatedAndDrawsFrames)
{
    ASSERT_NE(create(d3d8test::windowedParams()), nullptr) << logged.getText();
    EXPECT_EQ(std::u16string(driver->getName()), u"Direct3D 8.1");
    EXPECT_EQ(driver->getDriverType(), 1);
    // The base's answer, whatever the back buffer is.
    EXPECT_EQ(driver->getColorFormat(), ColorFormat::R5G6B5);
    // Each creation call is made exactly once, and its arguments are logged as CallLog formats
    // them, with pointers shown as "ptr".
    EXPECT_EQ(calls("Direct3DCreate8"), std::vector<std::string>{"Direct3DCreate8 120"});
    EXPECT_EQ(calls("GetAdapterIdentifier"), std::vector<std::string>{"GetAdapterIdentifier 0 2 ptr"});
    EXPECT_EQ(calls("SetVertexShader"), std::vector<std::string>{"SetVertexShader 322"});
    // The anisotropy limit on each of the four stages.
    for (int stage = 0; stage < 4; ++stage)
        EXPECT_EQ(calls(("SetTextureStageState " + std::to_string(stage) + " 21").c_str()).size(), 1u) << stage;
    EXPECT_EQ(driver->getExposedVideoData().data[1], nullptr);
    EXPECT_EQ(driver->getExposedVideoData().data[3], driver->getDevice());
    EXPECT_TRUE(driver->queryFeature(VF_render_to_texture));
    EXPECT_FALSE(driver->queryFeature(VF_high_level_shaders));
    EXPECT_TRUE(logged.contains("Using renderer: Direct3D 8.1"));

    // Two frames give two Present calls, one per endScene.
    for (int frame = 0; frame < 2; ++frame)
    {
        EXPECT_TRUE(driver->beginScene(true, true, Color(0xFF102030)));
        EXPECT_TRUE(driver->endScene());
    }
    EXPECT_EQ(calls("Present").size(), 2u);
}

TEST_F(D3D8DriverTest, MissingRuntimeGivesNoDriver)
{
    // Each case switches off one step of loading the runtime and names the message the driver must
    // log for it.
    struct Case
    {
        bool hideLibrary, hideEntry, createReturnsNull;
        const char* message;
    };
    const Case cases[] = {
        {true, false, false, "Error, could not load d3d8.dll."},
        {false, true, false, "Error, could not get proc adress of Direct3DCreate8."},
        {false, false, true, "Error initializing D3D."},
    };
    for (const Case& c : cases)
    {
        // The runtime and the captured log are cleared per case, so one case's switches and
        // messages cannot satisfy the next.
        d3d8test::reset();
        logged.clear();
        runtime().hideLibrary = c.hideLibrary;
        runtime().hideEntry = c.hideEntry;
        runtime().createReturnsNull = c.createReturnsNull;
        // Called directly rather than through create(), since no driver is expected and there is
        // nothing for TearDown to drop.
        EXPECT_EQ(CD3D8Driver::create(d3d8test::windowedParams(), nullptr), nullptr);
        EXPECT_TRUE(logged.contains(c.message)) << c.message;
    }
}

TEST_F(D3D8DriverTest, AntialiasingCounts)
{
    struct Case
    {
        u8 antiAlias;
        size_t asked; // CheckDeviceMultiSampleType calls
        bool warned;
        D3DMULTISAMPLE_TYPE taken;
    };
    // Wine takes 4 samples in a window and refuses 2.
    const Case cases[] = {{1, 0, false, D3DMULTISAMPLE_NONE},
                          {2, 1, true, D3DMULTISAMPLE_NONE},
                          {40, 13, false, D3DMULTISAMPLE_4_SAMPLES}};
    // For antiAlias 40 the request is capped at 16 and Wine refuses 16 down to 5 but takes 4,
    // which makes 13 calls. For 2, one call is refused and the warning is logged. For 1, nothing
    // is asked.
    for (const Case& c : cases)
    {
        d3d8test::reset();
        logged.clear();
        CApplicationParams params = d3d8test::windowedParams();
        params.antiAlias = c.antiAlias;
        ASSERT_NE(create(params), nullptr) << logged.getText();
        std::vector<std::string> asked = calls("CheckDeviceMultiSampleType");
        EXPECT_EQ(asked.size(), c.asked) << int(c.antiAlias);
        if (!asked.empty())
        {
            // The last argument of the first call is the sample count asked for, capped at 16; for
            // 40 the line ends in " 16".
            EXPECT_EQ(asked.front().substr(asked.front().rfind(' ')), " " + std::to_string(std::min<int>(c.antiAlias, 16)));
        }
        EXPECT_EQ(logged.contains("Anti aliasing disabled because hardware/driver lacks necessary caps."), c.warned);
        EXPECT_EQ(runtime().lastPresentParams.MultiSampleType, c.taken);
        // Multisampling is turned on as a render state only when a type was taken.
        EXPECT_EQ(calls("SetRenderState 161").size(), c.taken != D3DMULTISAMPLE_NONE ? 1u : 0u);
        // Dropped inside the loop because the next create() overwrites the fixture's pointer.
        release();
    }

    // None accepted: tried down to 2, never 1.
    d3d8test::reset();
    logged.clear();
    runtime().scriptD3D = [](IDirect3D8Proxy& d3d)
    { d3d.onCheckDeviceMultiSampleType = [](UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE) { return D3DERR_NOTAVAILABLE; }; };
    CApplicationParams params = d3d8test::windowedParams();
    params.antiAlias = 40;
    ASSERT_NE(create(params), nullptr);
    std::vector<std::string> asked = calls("CheckDeviceMultiSampleType");
    // If every type is refused, the driver tries 16 down to 2, which is 15 calls.
    ASSERT_EQ(asked.size(), 15u);
    EXPECT_EQ(asked.back().substr(asked.back().rfind(' ')), " 2");
    EXPECT_EQ(runtime().lastPresentParams.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_TRUE(logged.contains("Anti aliasing disabled because hardware/driver lacks necessary caps."));
}

TEST_F(D3D8DriverTest, BehaviourFlagsFallBackAndAFailedCreationLogsTwice)
{
    // With n refusals the driver makes n + 1 CreateDevice calls, one per behaviour flag in the
    // order hardware, mixed, software. After 3 refusals all three are spent, so there is no driver
    // and the failure message appears twice.
    for (int refused = 0; refused <= 3; ++refused)
    {
        d3d8test::reset();
        logged.clear();
        runtime().refusedCreations = refused;
        // Not asserted, since the case with 3 refusals must fail.
        create(d3d8test::windowedParams());
        std::vector<std::string> tried = calls("CreateDevice");
        ASSERT_EQ(tried.size(), size_t(refused < 3 ? refused + 1 : 3)) << refused;
        static const DWORD flags[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING};
        for (size_t i = 0; i < tried.size(); ++i)
            EXPECT_EQ(tried[i], "CreateDevice 0 1 ptr " + std::to_string(flags[i]) + " ptr ptr");
        EXPECT_EQ(driver != nullptr, refused < 3);
        EXPECT_EQ(d3dtest::countOf(logged.getText(), "Was not able to create Direct3D8 device."),
                  size_t(refused < 3 ? 0 : 2));
        release();
    }
}

TEST_F(D3D8DriverTest, PresentParametersFollowTheCreationParameters)
{
    CApplicationParams params = d3d8test::windowedParams();
    params.fullScreen = true;
    params.colorBits = 16;
    params.vsync = true;
    ASSERT_NE(create(params), nullptr);
    const D3DPRESENT_PARAMETERS& p = runtime().lastPresentParams;
    EXPECT_FALSE(p.Windowed);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(p.BackBufferWidth, UINT(d3dtest::kWidth));
    EXPECT_EQ(p.hDeviceWindow, d3dtest::window());
    EXPECT_EQ(p.FullScreen_PresentationInterval, UINT(D3DPRESENT_INTERVAL_ONE));
    // In full screen the presentation interval does the syncing, so the driver itself does not
    // wait for the blank.
    EXPECT_FALSE(driver->waitsForVerticalBlank());
    release();

    d3d8test::reset();
    params = d3d8test::windowedParams();
    params.vsync = true;
    ASSERT_NE(create(params), nullptr);
    EXPECT_TRUE(runtime().lastPresentParams.Windowed);
    EXPECT_EQ(runtime().lastPresentParams.FullScreen_PresentationInterval, 0u);
    EXPECT_EQ(runtime().lastPresentParams.hDeviceWindow, d3dtest::window());
    // A windowed device presents with interval 0, so the driver waits for the blank itself.
    EXPECT_TRUE(driver->waitsForVerticalBlank());
}

TEST_F(D3D8DriverTest, WindowedVerticalSyncWaitsForTheBlankWithinOneRefresh)
{
    struct Case
    {
        bool fullScreen;
        bool readsScanline;
        int misses; // reads before the blank; negative: never
        int expectedReads;
    };
    const Case cases[] = {
        {false, true, 3, 4},   // waits for the blank
        {true, true, 3, 0},    // full screen relies on the presentation interval
        {false, false, 3, 0},  // no scanline to read (Wine's own answer)
        {false, true, -1, -1}, // never reported: bounded
    };
    for (const Case& c : cases)
    {
        d3d8test::reset();
        rasterReads = 0;
        // Without the script the device keeps Wine's own caps, which per the case table offer no
        // scanline to read.
        if (c.readsScanline)
            scriptScanline(c.misses);
        CApplicationParams params = d3d8test::windowedParams();
        params.fullScreen = c.fullScreen;
        params.vsync = true;
        ASSERT_NE(create(params), nullptr);
        ASSERT_TRUE(driver->beginScene(true, true, Color(0)));
        // Only endScene is timed, since that is where the wait for the blank happens.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(driver->endScene());
        const auto spent = std::chrono::steady_clock::now() - start;
        if (c.expectedReads >= 0)
            EXPECT_EQ(rasterReads, c.expectedReads) << c.fullScreen << c.readsScanline;
        else
        {
            // When the blank never comes, the wait must be bounded in time: more than one read,
            // and still under 200 ms.
            EXPECT_GT(rasterReads, 1);
            EXPECT_LT(spent, std::chrono::milliseconds(200));
        }
        release();
    }
}

TEST_F(D3D8DriverTest, ScissorIsFourClipPlanes)
{
    std::vector<std::vector<float>> planes;
    // Records each plane as its index followed by its four coefficients, then forwards the call so
    // the device really holds the planes.
    runtime().scriptDevice = [&planes](IDirect3DDevice8Proxy& device)
    {
        device.onSetClipPlane = [&planes, &device](DWORD index, const float* p)
        {
            planes.push_back({float(index), p[0], p[1], p[2], p[3]});
            return device.forwardSetClipPlane(index, p);
        };
    };
    ASSERT_NE(create(d3d8test::windowedParams()), nullptr);
    ASSERT_GE(driver->getCaps().MaxUserClipPlanes, 4u);
    DWORD mask = 0;

    // Before any rectangle: the empty one at the origin, which keeps nothing.
    driver->enableScissor(true);
    ASSERT_EQ(planes.size(), 4u);
    const std::vector<std::vector<float>> empty = {
        {0, 0, 1, 0, 0}, {1, -1, 0, 0, 0}, {2, 0, -1, 0, 0}, {3, 1, 0, 0, 0}};
    for (size_t i = 0; i < 4; ++i)
        for (size_t k = 0; k < 5; ++k)
            EXPECT_FLOAT_EQ(planes[i][k], empty[i][k]) << i << ' ' << k;
    driver->getDevice()->GetRenderState(D3DRS_CLIPPLANEENABLE, &mask);
    // Bits 0 to 3 enable the four planes the driver set.
    EXPECT_EQ(mask, 0xFu);

    // A rectangle set while enabled waits for the next enable.
    planes.clear();
    driver->setScissorRect(Recti(4, 8, 20, 30));
    // Setting a rectangle while the scissor is enabled sends no planes, yet the rectangle can be
    // read back at once.
    EXPECT_TRUE(planes.empty());
    EXPECT_EQ(driver->getScissorRect(), Recti(4, 8, 20, 30));
    driver->enableScissor(true);
    const std::vector<std::vector<float>> rect = {
        {0, 0, 1, 0, -8}, {1, -1, 0, 0, 20}, {2, 0, -1, 0, 30}, {3, 1, 0, 0, -4}};
    ASSERT_EQ(planes.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        for (size_t k = 0; k < 5; ++k)
            EXPECT_FLOAT_EQ(planes[i][k], rect[i][k]) << i << ' ' << k;

    driver->enableScissor(false);
    driver->getDevice()->GetRenderState(D3DRS_CLIPPLANEENABLE, &mask);
    EXPECT_EQ(mask, 0u);
}

TEST_F(D3D8DriverTest, ResetSendsTheDeviceStatesAgain)
{
    ASSERT_NE(create(d3d8test::windowedParams()), nullptr);
    driver->setAmbientLight(ColorF(1.0f, 0.5f, 0.5f, 0.5f));
    // Cleared so that only the calls made by the reset are counted.
    runtime().log.clear();
    // Resizing to the size the device already has still resets the device, as the logged message
    // shows.
    driver->onResize(Dimension2D<s32>(d3dtest::kWidth, d3dtest::kHeight));
    EXPECT_TRUE(logged.contains("Resetting D3D8 device."));
    EXPECT_EQ(calls("Reset").size(), 1u);
    EXPECT_EQ(calls("SetVertexShader"), std::vector<std::string>{"SetVertexShader 322"});
    EXPECT_EQ(calls("SetRenderState 139").size(), 1u); // the ambient light
    EXPECT_FALSE(driver->isDeviceLost());
    EXPECT_TRUE(driver->beginScene(true, true, Color(0)));
    EXPECT_TRUE(driver->endScene());

    // A Reset that reports a lost device leaves the driver marked as lost; any other failure gives
    // the plain failure message.
    runtime().device->onReset = [](D3DPRESENT_PARAMETERS*) { return D3DERR_DEVICELOST; };
    EXPECT_FALSE(driver->resetDevice());
    EXPECT_TRUE(driver->isDeviceLost());
    EXPECT_TRUE(logged.contains("Resetting failed due to device lost."));
    runtime().device->onReset = [](D3DPRESENT_PARAMETERS*) { return D3DERR_INVALIDCALL; };
    EXPECT_FALSE(driver->resetDevice());
    EXPECT_TRUE(logged.contains("Resetting failed."));
    runtime().device->onReset = nullptr;
}
} // namespace

namespace
{
TEST_F(D3D8DriverTest, LightsGoToTheDeviceAsItsOwnRecords)
{
    ASSERT_NE(create(d3d8test::windowedParams()), nullptr);
    Light light;
    light.type = 1; // spot
    light.diffuseColor = ColorF(0.5f, 0.25f, 1.0f, 1.0f);
    light.innerCone = 10.0f;
    light.radius = 50.0f;
    // The first light added gets index 0 and is enabled as device light 0.
    EXPECT_EQ(driver->addDynamicLight(light), 0);
    D3DLIGHT8 stored{};
    ASSERT_HRESULT_SUCCEEDED(driver->getDevice()->GetLight(0, &stored));
    EXPECT_EQ(stored.Type, D3DLIGHT_SPOT);
    EXPECT_FLOAT_EQ(stored.Diffuse.g, 0.25f);
    EXPECT_FLOAT_EQ(stored.Range, 50.0f);
    // Theta is twice the inner cone, in radians: 10 gives 20 degrees, times 0.0174532925, which is
    // about 0.349.
    EXPECT_NEAR(stored.Theta, 20.0f * 0.0174532925f, 1e-5f);
    EXPECT_EQ(calls("LightEnable"), std::vector<std::string>{"LightEnable 0 1"});

    light.type = 3; // no such device light
    // A type with no matching device light is refused with -1.
    EXPECT_EQ(driver->addDynamicLight(light), -1);
    driver->deleteAllDynamicLights();
    // Deleting all lights disables device light 0, so the last LightEnable call switches it off.
    EXPECT_EQ(calls("LightEnable").back(), "LightEnable 0 0");
}
} // namespace
