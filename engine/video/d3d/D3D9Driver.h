// The video driver on the Direct3D 9 runtime (driver type 2), loaded by name at run time.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/String.h"
#include "engine/video/Material.h"
#include "engine/video/MaterialRendererServices.h"
#include "engine/video/NullVideoDriver.h"

#include <windows.h>

#include <d3d9.h>

#include <vector>

class CD3D9Texture;
namespace d3d
{
struct StateCommand;
}

class CD3D9Driver : public CNullVideoDriver, public IMaterialRendererServices
{
public:
    // The driver with its device, or null (the failure logged) so that the caller can try another.
    static IVideoDriver* create(const CApplicationParams& params, IFileSystem* fileSystem);

    bool queryFeature(s32 feature) const override;
    void setTextureCreationFlag(u32 flags, bool enabled) override;
    const wchar* getName() const override;
    s32 getDriverType() const override { return VDT_direct3d9; }
    String getVendorInfo() const override { return vendorName; }
    ColorFormat getColorFormat() const override { return ColorFormat(colorFormat); }
    u32 getMaximalDynamicLightAmount() const override { return caps.MaxActiveLights; }
    u32 getMaximalPrimitiveCount() const override { return caps.MaxPrimitiveCount; }
    u32 getMaximalTextureSize() const override { return caps.MaxTextureWidth; }
    const Dimension2D<s32>& getCurrentRenderTargetSize() const override;
    ITexture* createDeviceDependentTexture(CSoftwareImage* image) override;
    ITexture* addRenderTargetTexture(const Dimension2D<u32>& size, ColorFormat format) override;
    void onResize(const Dimension2D<s32>& size) override;
    bool wasDeviceReset() const override { return driverWasReset; }

    // Shader materials: the new material type, or -1 (logged) when a program fails.
    s32 addShaderMaterial(const char* vertexProgram, const char* pixelProgram, IShaderCallback* callback,
                          s32 baseMaterial, s32 userData) override;
    s32 addHighLevelShaderMaterial(const char* vertexProgram, const char* vertexEntryName, s32 vertexTarget,
                                   const char* pixelProgram, const char* pixelEntryName, s32 pixelTarget,
                                   IShaderCallback* callback, s32 baseMaterial, s32 userData) override;

    // IMaterialRendererServices.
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
    void setTransform(s32 state, const Matrix4& matrix) override;
    void setMaterial(const Material& material) override;
    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 s32 vertexType, s32 indexType, s32 primitiveType) override;
    using CNullVideoDriver::draw2DImage;
    using CNullVideoDriver::draw2DRectangle;
    void draw2DImage(ITexture* texture, const Position2D<s32>& position, const Recti& source, const Recti* clip,
                     Color color, bool useAlphaChannel) override;
    void draw2DImageScaled(ITexture* texture, const Recti& destination, const Recti& source, const Recti* clip,
                           const Color* colors, bool useAlphaChannel) override;
    void draw2DRectangle(const Recti& rect, Color upperLeft, Color upperRight, Color lowerLeft, Color lowerRight,
                         const Recti* clip) override;
    void draw2DLine(const Position2D<s32>& start, const Position2D<s32>& end, Color color) override;
    void drawPixel(u32 x, u32 y, Color color) override;
    void setViewPort(const Recti& area) override;
    void setFog(Color color, bool linearFog, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog) override;
    void setAmbientLight(const ColorF& color) override;
    s32 addDynamicLight(const Light& light) override;
    void deleteAllDynamicLights() override;
    void turnLightOn(s32 index, bool on) override;
    bool setClipPlane(u32 index, const ClipPlane& plane, bool enable) override;
    void enableClipPlane(u32 index, bool enable) override;
    void setScissorRect(const Recti& rect) override;
    void enableScissor(bool enable) override;
    void requestScreenShot() override { screenShotRequested = true; }
    // The frame kept by requestScreenShot when there is one, else the window's visible part of the
    // front buffer (never larger than the screen size); the caller owns it. Null on failure.
    CSoftwareImage* createScreenShot() override;
    // One line in 3D with the current material and transformations.
    void draw3DLine(const Vector3& start, const Vector3& end, Color color);
    void drawStencilShadowVolume(const Vector3* triangles, s32 vertexCount, bool zFail) override;
    void drawStencilShadow(bool clearStencilBuffer, Color leftUp, Color rightUp, Color leftDown,
                           Color rightDown) override;
    void setRenderStatesStencilShadow(bool zFail);
    void setRenderStatesStencilFill(bool alpha);
    using CNullVideoDriver::setRenderTarget;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, Color color) override;

    // The fixed states of the immediate image draws, apart from the current material.
    void setRenderStates2D(bool alpha, bool texture, bool alphaChannel);
    // The 3D states and the current material; false when the renderer refuses the draw.
    bool setRenderStates3D();
    // False (logged) for a texture of another driver.
    bool setActiveTexture(u32 stage, ITexture* texture);
    void setVertexType(s32 vertexType);
    // Sends a list of the states both Direct3D drivers share.
    void replayStates(const std::vector<d3d::StateCommand>& states);

    bool resetDevice();
    D3DFORMAT getD3DColorFormat() const { return d3dColorFormat; }
    IDirect3DDevice9* getDevice() const { return device; }
    const D3DCAPS9& getCaps() const { return caps; }
    const D3DPRESENT_PARAMETERS& getPresentParameters() const { return presentParams; }
    bool isDeviceLost() const { return deviceLost; }
    bool hasStencilBuffer() const { return stencilBuffer; }
    bool hasAlphaToCoverage() const { return alphaToCoverage; }
    u16 getVendorId() const { return vendorId; }
    u8 getAntiAlias() const { return antiAlias; }

    // Render-target textures register themselves: their default-pool textures must be released
    // before a reset and remade after it.
    void addRenderTarget(CD3D9Texture* texture);
    void removeRenderTarget(CD3D9Texture* texture);

protected:
    CD3D9Driver(const CApplicationParams& params, IFileSystem* fileSystem);
    ~CD3D9Driver() override;

private:
    bool initDevice(const CApplicationParams& params);
    bool selectDepthStencilFormat();
    void selectVertexTypeZero();
    bool createVertexDeclarations();
    // The back buffer as an opaque A8R8G8B8 image, or null.
    CSoftwareImage* readBackBuffer();
    CSoftwareImage* readFrontBuffer();
    CMaterialRenderer* rendererOfType(s32 type) const;
    // Registers a shader renderer after every existing entry and the built-in types; its type.
    s32 registerShaderRenderer(CMaterialRenderer* renderer);
    // A variable by name of the current material's program, through its renderer.
    bool setShaderVariable(bool vertexShader, const char* name, const f32* floats, s32 count);
    // Hands the current material to its renderer when it or the reset flag changed.
    void applyMaterial();
    // Unbinds stage 0 for the untextured 2D primitives, then the 2D mode.
    bool beginUntextured2D();
    void sendStoredFog();
    void releaseDefaultPool();
    void restoreDefaultPool();

    s32 renderMode = 0;
    Material material;
    Material lastMaterial;
    bool resetRenderStates = true;
    bool stencilBuffer;
    ITexture* currentTexture[4] = {};
    HMODULE library = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* savedBackBuffer = nullptr;
    Dimension2D<s32> renderTargetSize{0, 0};
    Dimension2D<s32> creationSize{0, 0};
    HWND presentWindow = nullptr;
    RECT presentSourceRect{};
    bool hasPresentSourceRect = false;
    // Set while the device holds the immediate image draws' states rather than the material's:
    // the quad batch's 2D mode must then send its projection and material again.
    bool immediate2D = false;
    bool screenShotRequested = false;
    CSoftwareImage* capturedFrame = nullptr; // one reference held
    // Vertex types 2 to 4: their records keep the colour before the normal, which no FVF allows.
    IDirect3DVertexDeclaration9* vertexDeclarations[3] = {};
    D3DCAPS9 caps{};
    D3DPRESENT_PARAMETERS presentParams{};
    s32 lastVertexType = -1;
    u32 maxTextureUnits = 0;
    u32 maxUserClipPlanes = 0;
    f32 maxLightDistance;
    s32 lastSetLight = -1;
    s32 colorFormat = 4;
    D3DFORMAT d3dColorFormat = D3DFMT_A8R8G8B8;
    bool deviceLost = false;
    bool fullScreen;
    bool driverWasReset = true;
    u8 antiAlias = 0;
    ColorF ambientLight{0.0f, 0.0f, 0.0f, 0.0f};
    String vendorName;
    u16 vendorId = 0;
    bool alphaToCoverage = false;
    std::vector<CD3D9Texture*> renderTargets;
};
