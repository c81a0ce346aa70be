// The Direct3D 9 driver's own CPU time per frame for 1k, 10k and 50k 32 x 32 sprites from one
// 256 x 256 atlas, drawn through the quad batch as the game draws them, in a 1280 x 720 window.
// The device is Wine's behind the call-recording proxy; for the timed frames the proxy answers every
// per-frame call itself and forwards nothing, so the time is the driver's and the batch's alone.
// One recorded frame per count gives the calls a frame makes. Wine's own frame time (every call
// forwarded) follows, for information only: it measures Wine and Mesa, not the driver.
// A plain timing loop (no MinGW build of Google Benchmark): run it under Wine and Xvfb, e.g.
//   WINEPREFIX=$PWD/build-win/wineprefix xvfb-run -a -s "-screen 0 1280x1024x24"
//     /usr/lib/wine/wine64 build-win/bench/sprites_d3d9.exe  (one command line)
#include "CallLog.h"
#include "D3D9Proxy.h"

#include "engine/core/ApplicationParams.h"
#include "engine/core/Random.h"
#include "engine/image/SoftwareImage.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureHolder.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "engine/video/d3d/RuntimeLoader.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// Sprite positions are drawn so that a whole 32-pixel sprite stays inside this window.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kAtlas = 256;
constexpr int kSprite = 32;
// The number of sprite cells in the atlas: (256 / 32) × (256 / 32) = 8 × 8 = 64.
constexpr int kFrames = (kAtlas / kSprite) * (kAtlas / kSprite);

// Shared by both proxies; main reads it for one recorded frame per sprite count.
CallLog callLog;
// Set only when a device is created through the hook; main treats null as no usable device and
// switches the device's per-frame handlers through it.
IDirect3DDevice9Proxy* deviceProxy = nullptr;
using CreateFunction = IDirect3D9*(WINAPI*)(UINT);
CreateFunction realCreate = nullptr;

// Stands in for Direct3DCreate9: gets the runtime's object through the saved entry point and wraps
// it, so that device creation comes back through the handler below.
IDirect3D9* WINAPI createThroughProxy(UINT)
{
    // The version the driver passed is ignored; the runtime is asked for the one this build was
    // compiled with.
    IDirect3D9* real = realCreate(D3D_SDK_VERSION);
    if (!real)
        return nullptr;
    auto* proxy = new IDirect3D9Proxy(real, &callLog);
    // Creates the real device first and wraps it only on success; on failure result is left
    // untouched and the runtime's error goes back to the driver.
    proxy->onCreateDevice = [proxy](UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour,
                                    D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** result)
    {
        IDirect3DDevice9* device = nullptr;
        HRESULT hr = proxy->forwardCreateDevice(adapter, type, focus, behaviour, params, &device);
        if (SUCCEEDED(hr))
            *result = deviceProxy = new IDirect3DDevice9Proxy(device, &callLog);
        return hr;
    };
    return proxy;
}

// Installed as the driver's runtime lookup: entry points resolve as usual, except that a found
// Direct3DCreate9 is saved and replaced by createThroughProxy.
d3d::LookupResult lookup(const char* module, const char* entry, void** address)
{
    d3d::LookupResult found = d3d::systemRuntimeLookup(module, entry, address);
    if (found == d3d::LookupResult::Found && std::string(entry) == "Direct3DCreate9")
    {
        realCreate = reinterpret_cast<CreateFunction>(*address);
        *address = reinterpret_cast<void*>(&createThroughProxy);
    }
    return found;
}

// The per-frame calls answered without the runtime.
void answerFrameCalls(IDirect3DDevice9Proxy& d)
{
    // Each handler reports success without touching the device, so the timed frames cost only the
    // driver and the batch.
    d.onClear = [](DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) { return D3D_OK; };
    d.onBeginScene = [] { return D3D_OK; };
    d.onEndScene = [] { return D3D_OK; };
    d.onPresent = [](const RECT*, const RECT*, HWND, const RGNDATA*) { return D3D_OK; };
    d.onDrawIndexedPrimitiveUP = [](D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*, UINT)
    { return D3D_OK; };
    d.onDrawPrimitiveUP = [](D3DPRIMITIVETYPE, UINT, const void*, UINT) { return D3D_OK; };
    d.onSetRenderState = [](D3DRENDERSTATETYPE, DWORD) { return D3D_OK; };
    d.onSetTextureStageState = [](DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) { return D3D_OK; };
    d.onSetSamplerState = [](DWORD, D3DSAMPLERSTATETYPE, DWORD) { return D3D_OK; };
    d.onSetTransform = [](D3DTRANSFORMSTATETYPE, const D3DMATRIX*) { return D3D_OK; };
    d.onSetTexture = [](DWORD, IDirect3DBaseTexture9*) { return D3D_OK; };
    d.onSetFVF = [](DWORD) { return D3D_OK; };
    d.onSetVertexDeclaration = [](IDirect3DVertexDeclaration9*) { return D3D_OK; };
    d.onSetMaterial = [](const D3DMATERIAL9*) { return D3D_OK; };
}

// Clears the same fourteen handlers that answerFrameCalls sets, so that the same frame reaches
// Wine for the second timing.
void forwardFrameCalls(IDirect3DDevice9Proxy& d)
{
    d.onClear = nullptr;
    d.onBeginScene = nullptr;
    d.onEndScene = nullptr;
    d.onPresent = nullptr;
    d.onDrawIndexedPrimitiveUP = nullptr;
    d.onDrawPrimitiveUP = nullptr;
    d.onSetRenderState = nullptr;
    d.onSetTextureStageState = nullptr;
    d.onSetSamplerState = nullptr;
    d.onSetTransform = nullptr;
    d.onSetTexture = nullptr;
    d.onSetFVF = nullptr;
    d.onSetVertexDeclaration = nullptr;
    d.onSetMaterial = nullptr;
}

// Lets the atlas texture sit in a material layer; it never drops the texture, which main releases
// itself after the loop.
class Holder : public ITextureHolder
{
public:
    explicit Holder(ITexture* texture) : texture(texture) {}
    ITexture* getTexture() const override { return texture; }
    ITexture* texture;
};

struct Quad
{
    Vector2 corners[4];
    Vector2 uv[4];
};

std::vector<Quad> placeSprites(int count)
{
    CRandom random;
    std::vector<Quad> quads(static_cast<size_t>(count));
    const f32 texel = 1.0f / f32(kAtlas);
    for (Quad& q : quads)
    {
        // For cell 10: column 10 % 8 = 2 and row 10 / 8 = 1, so u0 = 64 / 256 = 0.25, v0 = 32 /
        // 256 = 0.125, u1 = 0.375 and v1 = 0.25.
        const int frame = random.nextIntInRange(0, kFrames - 1);
        const f32 u0 = f32(frame % (kAtlas / kSprite) * kSprite) * texel;
        const f32 v0 = f32(frame / (kAtlas / kSprite) * kSprite) * texel;
        const f32 u1 = u0 + kSprite * texel, v1 = v0 + kSprite * texel;
        // Left in 0..1248 and top in 0..688, so the sprite's far edges stay within 1280 × 720.
        const f32 l = f32(random.nextIntInRange(0, kWidth - kSprite));
        const f32 t = f32(random.nextIntInRange(0, kHeight - kSprite));
        // Corners and texture coordinates run in the same order, top-left, top-right,
        // bottom-right, bottom-left, so each corner gets the matching corner of its cell.
        q = Quad{{{l, t}, {l + kSprite, t}, {l + kSprite, t + kSprite}, {l, t + kSprite}},
                 {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}};
    }
    return quads;
}

// One frame as the game draws sprites: every quad with the same material, depth 0 and white
// colour, between the batch's begin and end inside one scene.
void drawFrame(CD3D9Driver* driver, const Material& material, const std::vector<Quad>& quads)
{
    driver->beginScene(true, false, Color(0xFF000000));
    QuadBatch* batch = driver->get2DRenderer();
    batch->begin();
    for (const Quad& q : quads)
        batch->addQuad(material, q.corners, q.uv, 0.0f, Color(0xFFFFFFFF));
    batch->end();
    driver->endScene();
}

// Kernel plus user time of the whole process, so work on any of its threads counts; FILETIME
// counts 100 ns units, hence the factor 1e-7.
double processSeconds()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t)
    { return double((u64(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7; };
    return seconds(kernel) + seconds(user);
}

// Frames for at least `budget` seconds of wall time: the mean CPU and wall time per frame, in µs.
void timeFrames(CD3D9Driver* driver, const Material& material, const std::vector<Quad>& quads, double budget,
                double* cpu, double* wall)
{
    // One untimed frame first, so the timed ones start from a settled state.
    drawFrame(driver, material, quads);
    int frames = 0;
    const double cpuStart = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    // Runs until the budget has passed and at least three frames are done; 1.2 s over 400 frames
    // gives 3,000 µs per frame.
    do
    {
        drawFrame(driver, material, quads);
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (elapsed < budget || frames < 3);
    *cpu = (processSeconds() - cpuStart) * 1e6 / frames;
    *wall = elapsed * 1e6 / frames;
}
} // namespace

int main()
{
    // Must precede driver creation, so that the driver resolves Direct3DCreate9 through the hook
    // and the device ends up behind the proxy.
    d3d::setRuntimeLookup(&lookup);
    WNDCLASSA type{};
    type.lpfnWndProc = DefWindowProcA;
    type.hInstance = GetModuleHandleA(nullptr);
    type.lpszClassName = "sprites_d3d9";
    RegisterClassA(&type);
    HWND window = CreateWindowA("sprites_d3d9", "sprites_d3d9", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                nullptr, type.hInstance, nullptr);
    CApplicationParams params;
    params.driverType = 2;
    params.width = kWidth;
    params.height = kHeight;
    params.colorBits = 32;
    params.externalWindow = window;
    auto* driver = static_cast<CD3D9Driver*>(CD3D9Driver::create(params, nullptr));
    // A null deviceProxy means the device was not created through the hook, so there is nothing to
    // time.
    if (!driver || !deviceProxy)
    {
        std::printf("no Direct3D 9 device (run under Wine and an X server)\n");
        return 1;
    }

    std::vector<u32> atlas(size_t(kAtlas) * kAtlas);
    for (int y = 0; y < kAtlas; ++y)
        for (int x = 0; x < kAtlas; ++x)
        {
            // Cell index as row × 8 + column; cell 9 gets red 9 × 37 % 256 = 77 and green 9 × 91 %
            // 256 = 51, inside a two-texel border of zero texels.
            const int frame = (y / kSprite) * (kAtlas / kSprite) + x / kSprite;
            const bool border = x % kSprite < 2 || y % kSprite < 2;
            atlas[size_t(y) * kAtlas + x] =
                border ? 0u : 0xFF000000u | u32(frame * 37 % 256) << 16 | u32(frame * 91 % 256) << 8 | 0x80u;
        }
    CSoftwareImage* image = new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(kAtlas, kAtlas),
                                               atlas.data(), false, false);
    // Mip maps are turned off before the texture is made; the image is dropped as soon as the
    // texture exists.
    driver->setTextureCreationFlag(TCF_create_mip_maps, false);
    ITexture* texture = driver->createDeviceDependentTexture(image);
    image->drop();
    Holder holder(texture);
    Material material;
    material.type = MT_sprite_color_modulate;
    material.lighting = false;
    material.zBuffer = 0;
    material.usedLayerCount = 1;
    material.layers[0].texture = &holder;
    material.layers[0].bilinearFilter = false;

    std::printf("%-8s %18s %18s %14s %s\n", "sprites", "driver CPU us/frame", "ns/sprite", "Wine us/frame",
                "calls per frame");
    // Each count starts by answering the calls again, since the previous count ended with them
    // forwarded.
    for (int count : {1000, 10000, 50000})
    {
        const std::vector<Quad> quads = placeSprites(count);
        // One recorded frame after one that settles the states.
        answerFrameCalls(*deviceProxy);
        // The settling frame is drawn before recording starts and the log is cleared, so only the
        // second frame's calls are counted.
        drawFrame(driver, material, quads);
        callLog.clear();
        callLog.recording = true;
        drawFrame(driver, material, quads);
        std::map<std::string, int> calls;
        // Calls are tallied by the first word of each log line; std::map keeps them sorted by name
        // for the printout.
        for (const std::string& line : callLog.lines)
            ++calls[line.substr(0, line.find(' '))];
        callLog.recording = false;
        callLog.clear();

        double cpu = 0, wall = 0;
        // The driver's CPU time comes from the answered frames, Wine's figure from the wall time
        // of the forwarded ones.
        timeFrames(driver, material, quads, 1.0, &cpu, &wall);
        forwardFrameCalls(*deviceProxy);
        double wineCpu = 0, wineWall = 0;
        timeFrames(driver, material, quads, 1.0, &wineCpu, &wineWall);

        std::string callText;
        for (const auto& [name, n] : calls)
            callText += name + " " + std::to_string(n) + ", ";
        // ns per sprite is µs per frame × 1000 / count: 500 µs for 10,000 sprites gives 50 ns.
        std::printf("%-8d %18.1f %18.1f %14.1f %s\n", count, cpu, cpu * 1000.0 / count, wineWall, callText.c_str());
    }
    // The texture goes before the driver that made it; holder still points at it but is not used
    // after this.
    texture->drop();
    driver->drop();
    DestroyWindow(window);
    return 0;
}
