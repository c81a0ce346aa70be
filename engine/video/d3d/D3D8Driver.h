// The video driver on the Direct3D 8 runtime (driver type 1), loaded by name at run time.
#pragma once

#include "engine/core/Color.h"
#include "engine/video/Material.h"
#include "engine/video/MaterialRendererServices.h"
#include "engine/video/NullVideoDriver.h"

#include <windows.h>

#include <d3d8.h>

#include <vector>

class CD3D8Texture;
namespace d3d
{
struct StateCommand;
}

class CD3D8Driver : public CNullVideoDriver, public IMaterialRendererServices
{
public:
    // The driver with its device, or null (the failure logged) so that the caller can try another.
    static IVideoDriver* create(const CApplicationParams& params, IFileSystem* fileSystem);

    bool queryFeature(s32 feature) const override;
    void setTextureCreationFlag(u32 flags, bool enabled) override;
    const wchar* getName() const override;
    s32 getDriverType() const override { return VDT_direct3d8; }
    u32 getMaximalDynamicLightAmount() const override { return caps.MaxActiveLights; }
    u32 getMaximalPrimitiveCount() const override { return caps.MaxPrimitiveCount; }
    u32 getMaximalTextureSize() const override { return caps.MaxTextureWidth; }
    const Dimension2D<s32>& getCurrentRenderTargetSize() const override;
    void onResize(const Dimension2D<s32>& size) override;
    // Shader materials from assembly text: the new material type, or -1 (logged) when a program fails.
    s32 addShaderMaterial(const char* vertexProgram, const char* pixelProgram, IShaderCallback* callback,
                          s32 baseMaterial, s32 userData) override;
    ITexture* createDeviceDependentTexture(CSoftwareImage* image) override;
    // A render target in the back buffer's format (the format asked for is not used).
    ITexture* addRenderTargetTexture(const Dimension2D<u32>& size, ColorFormat format) override;
    using CNullVideoDriver::setRenderTarget;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, Color color) override;

    // IMaterialRendererServices. Constants by name need a high-level shader: refused here.
    void setBasicRenderStates(const Material& material, const Material& lastMaterial,
                              bool resetAllRenderStates) override;
    void setVertexShaderConstant(const f32* data, s32 startRegister, s32 registerCount) override;
    bool setVertexShaderConstant(const char* name, const f32* floats, s32 count) override;
    void setPixelShaderConstant(const f32* data, s32 startRegister, s32 registerCount) override;
    bool setPixelShaderConstant(const char* name, const f32* floats, s32 count) override;
    IVideoDriver* getVideoDriver() override { return this; }

    bool beginScene(bool clearBackBuffer, bool clearZBuffer, Color color, void* window = nullptr,
                    const Recti* sourceRect = nullptr) override;
    bool endScene() override;
    void clearZBuffer() override;
    bool set3DRenderMode() override;
    bool set2DRenderMode() override;
    using CNullVideoDriver::draw2DImage;
    // One to one, positions measured from the target's integer half size.
    void draw2DImage(ITexture* texture, const Position2D<s32>& position, const Recti& source, const Recti* clip,
                     Color color, bool useAlphaChannel) override;
    // With the current material's states; the clip rectangle and the alpha-channel flag are not used.
    void draw2DImageScaled(ITexture* texture, const Recti& destination, const Recti& source, const Recti* clip,
                           const Color* colors, bool useAlphaChannel) override;
    using CNullVideoDriver::draw2DRectangle;
    // Untextured, with the current material's 2D states; cut to the clip rectangle when given.
    void draw2DRectangle(const Recti& rect, Color upperLeft, Color upperRight, Color lowerLeft, Color lowerRight,
                         const Recti* clip) override;
    void draw2DLine(const Position2D<s32>& start, const Position2D<s32>& end, Color color) override;
    void drawPixel(u32 x, u32 y, Color color) override;
    // Kept on the screen; an empty one is logged and not sent.
    void setViewPort(const Recti& area) override;
    // Counted into the stencil buffer, front and back, by the depth-pass or the depth-fail method;
    // nothing without a stencil buffer.
    void drawStencilShadowVolume(const Vector3* triangles, s32 vertexCount, bool zFail) override;
    // Shades the whole viewport where the volumes counted, then clears the stencil when asked.
    void drawStencilShadow(bool clearStencilBuffer, Color leftUp, Color rightUp, Color leftDown,
                           Color rightDown) override;
    // One line list through the 3D states.
    void draw3DLine(const Vector3& start, const Vector3& end, Color color);
    void requestScreenShot() override { screenShotRequested = true; }
    // The frame kept by requestScreenShot when there is one, else the window's visible part of the
    // front buffer; the caller owns it. Null on failure.
    CSoftwareImage* createScreenShot() override;
    // The fixed states of the immediate image draws, apart from the current material.
    void setRenderStates2D(bool alpha, bool texture, bool alphaChannel);
    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 s32 vertexType, s32 indexType, s32 primitiveType) override;
    void setTransform(s32 state, const Matrix4& matrix) override;
    void setMaterial(const Material& material) override;
    void setFog(Color color, bool linearFog, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog) override;
    void setAmbientLight(const ColorF& color) override;
    s32 addDynamicLight(const Light& light) override;
    void deleteAllDynamicLights() override;
    void turnLightOn(s32 index, bool on) override;
    bool setClipPlane(u32 index, const ClipPlane& plane, bool enable) override;
    void enableClipPlane(u32 index, bool enable) override;
    // No scissor test on this runtime: the rectangle becomes four user clip planes while enabled.
    void setScissorRect(const Recti& rect) override;
    void enableScissor(bool enable) override;

    // The 3D transformations once per change of mode, and the current material; false when its
    // renderer refuses the draw.
    bool setRenderStates3D();
    // Sends a list of the states both Direct3D drivers share; sampler settings as stage states.
    void replayStates(const std::vector<d3d::StateCommand>& states);
    // Always sent: a shader material leaves its own vertex shader set on the device.
    void setVertexType(s32 vertexType);
    bool resetDevice();
    // False (logged) for a texture of another driver.
    bool setActiveTexture(u32 stage, ITexture* texture);
    // Render-target textures register themselves: their default-pool textures must be released
    // before a reset and remade after it.
    void addRenderTarget(CD3D8Texture* texture);
    void removeRenderTarget(CD3D8Texture* texture);

    IDirect3DDevice8* getDevice() const { return device; }
    const D3DCAPS8& getCaps() const { return caps; }
    const D3DPRESENT_PARAMETERS& getPresentParameters() const { return presentParams; }
    bool isDeviceLost() const { return deviceLost; }
    bool hasStencilBuffer() const { return stencilBuffer; }
    bool waitsForVerticalBlank() const { return windowedVSync; }

protected:
    CD3D8Driver(const CApplicationParams& params, IFileSystem* fileSystem);
    ~CD3D8Driver() override;

private:
    bool initDevice(const CApplicationParams& params);
    // No texture on stage 0, vertex type 0 and the 2D mode; false without a device or when the
    // material's renderer refuses.
    bool beginUntextured2D();
    void setRenderStatesStencilShadow(bool zFail);
    void selectVertexTypeZero();
    void sendStoredFog();
    void waitForVerticalBlank();
    // The back buffer as an opaque image, or null.
    CSoftwareImage* readBackBuffer();
    CSoftwareImage* readFrontBuffer();
    // Declaration-only vertex shaders for vertex types 2 to 4, whose colour precedes the normal.
    bool createVertexDeclarations();
    void releaseDefaultPool();
    CMaterialRenderer* rendererOfType(s32 type) const;
    // Hands the current material to its renderer when it or the reset flag changed.
    void applyMaterial();
    void restoreDefaultPool();
    // Binds surface as the frame buffer with the device's current depth-stencil surface.
    bool bindFrameBuffer(IDirect3DSurface8* surface);

    s32 renderMode = 0;
    // Set while the device holds the immediate image draws' states rather than the material's.
    bool immediate2D = false;
    bool screenShotRequested = false;
    CSoftwareImage* capturedFrame = nullptr; // one reference held
    Material material;
    Material lastMaterial;
    bool resetRenderStates = true;
    bool stencilBuffer;
    ITexture* currentTexture[4] = {};
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DCAPS8 caps{};
    D3DPRESENT_PARAMETERS presentParams{};
    bool windowedVSync = false;
    // The display's refresh rate: the longest a wait for the vertical blank may take.
    u32 refreshRate = 0;
    // Its own copy of the last scissor rectangle: the base one starts empty the other way round.
    Recti scissorPlanes{0, 0, 0, 0};
    Dimension2D<s32> renderTargetSize{0, 0};
    HWND presentWindow = nullptr;
    RECT presentSourceRect{};
    bool hasPresentSourceRect = false;
    s32 lastVertexType = -1;
    DWORD vertexDeclarations[3] = {};
    u32 maxTextureUnits = 0;
    u32 maxUserClipPlanes = 0;
    bool deviceLost = false;
    f32 maxLightDistance;
    s32 lastSetLight = -1;
    ColorF ambientLight{0.0f, 0.0f, 0.0f, 0.0f};
    IDirect3DSurface8* savedBackBuffer = nullptr;
    std::vector<CD3D8Texture*> renderTargets;
};
