// The video driver on OpenGL 1.x with extensions (fixed function, client-side vertex arrays),
// drawing into a context the platform layer makes for its window. The null driver below it keeps
// the bookkeeping; this class keeps OpenGL's state in step with the engine's.
//
// Files: OpenGLDriver.cpp (start-up, frames, screenshots, render targets), OpenGLDriverStates.cpp
// (render modes, materials, transforms, lights, clipping), OpenGLDriverDraw.cpp (drawing).
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/video/MaterialRendererServices.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/opengl/OpenGLExtensionHandler.h"

#include <vector>

class IGLContext;
class COpenGLTexture;

// "OpenGL " and the version text up to the first blank from its eighth character on, so that only
// the version number remains ("2.1.2 NVIDIA ..." gives "OpenGL 2.1.2").
StringW makeOpenGLDriverName(const char* versionText);

class COpenGLDriver : public CNullVideoDriver, public IMaterialRendererServices
{
public:
    // A driver drawing with context, which must be current; null (after the failure's log line)
    // when it cannot start. One reference for the caller.
    static COpenGLDriver* create(const CApplicationParams& params, IFileSystem* fileSystem,
                                 IGLContext* context);

    bool beginScene(bool clearBackBuffer, bool clearZBuffer, Color color, void* presentWindow = nullptr,
                    const Recti* presentSourceRect = nullptr) override;
    // Swaps the buffers; a requested screenshot is read from the back buffer just before.
    bool endScene() override;
    bool queryFeature(s32 feature) const override;
    bool set3DRenderMode() override;
    bool set2DRenderMode() override;
    void setTransform(s32 state, const Matrix4& matrix) override;
    void setMaterial(const Material& material) override;
    ITexture* addRenderTargetTexture(const Dimension2D<u32>& size, ColorFormat format) override;
    bool setRenderTarget(s32 target, bool clearBackBuffer, bool clearZBuffer, Color color) override;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, Color color) override;
    void setViewPort(const Recti& area) override;
    ITexture* createDeviceDependentTexture(CSoftwareImage* image) override;
    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                 u32 primitiveCount, s32 vertexType, s32 indexType,
                                 s32 primitiveType) override;
    void draw2DImageScaled(ITexture* texture, const Recti& destination, const Recti& source,
                           const Recti* clip, const Color* colors, bool useAlphaChannel) override;
    void draw2DImage(ITexture* texture, const Position2D<s32>& position, const Recti& source,
                     const Recti* clip, Color color, bool useAlphaChannel) override;
    using CNullVideoDriver::draw2DImage;
    void draw2DRectangle(const Recti& rect, Color upperLeft, Color upperRight, Color lowerLeft,
                         Color lowerRight, const Recti* clip) override;
    void draw2DRectangle(Color color, const Recti& rect, const Recti* clip) override;
    void draw2DLine(const Position2D<s32>& start, const Position2D<s32>& end, Color color) override;
    void drawPixel(u32 x, u32 y, Color color) override;
    void drawStencilShadowVolume(const Vector3* triangles, s32 vertexCount, bool zFail) override;
    void drawStencilShadow(bool clearStencilBuffer, Color leftUp, Color rightUp, Color leftDown,
                           Color rightDown) override;
    void setFog(Color color, bool linearFog, f32 start, f32 end, f32 density, bool pixelFog,
                bool rangeFog) override;
    ColorFormat getColorFormat() const override { return backBufferFormat; }
    const Dimension2D<s32>& getCurrentRenderTargetSize() const override;
    void deleteAllDynamicLights() override;
    s32 addDynamicLight(const Light& light) override;
    u32 getMaximalDynamicLightAmount() const override { return extensions.maxLights; }
    void turnLightOn(s32 index, bool on) override;
    const wchar* getName() const override { return name.c_str(); }
    u32 getMaximalPrimitiveCount() const override { return 65535; }
    u32 getMaximalTextureSize() const override
    {
        return extensions.maxTextureSize > 0 ? u32(extensions.maxTextureSize) : 1u;
    }
    void onResize(const Dimension2D<s32>& size) override;
    s32 getDriverType() const override { return VDT_opengl; }
    IGPUProgrammingServices* getGPUProgrammingServices() override { return this; }
    void clearZBuffer() override;
    // Inside a frame the back buffer as drawn so far; after a frame whose screenshot was
    // requested, that frame.
    CSoftwareImage* createScreenShot() override;
    void requestScreenShot() override { screenShotRequested = true; }
    bool setClipPlane(u32 index, const ClipPlane& plane, bool enable) override;
    void enableClipPlane(u32 index, bool enable) override;
    void setScissorRect(const Recti& rect) override;
    void enableScissor(bool enable) override;
    void setAmbientLight(const ColorF& color) override;
    String getVendorInfo() const override { return vendor; }
    void draw2DImageRow(ITexture* texture, const Position2D<s32>& position, const Array<Recti>& sourceRects,
                        const Array<s32>& indices, const Recti* clip, Color color,
                        bool useAlphaChannel) override;

    // Shader materials: the new material type, or -1 when the programs did not compile.
    s32 addHighLevelShaderMaterial(const char* vertexProgram, const char* vertexEntryName, s32 vertexTarget,
                                   const char* pixelProgram, const char* pixelEntryName, s32 pixelTarget,
                                   IShaderCallback* callback, s32 baseMaterial, s32 userData) override;
    s32 addShaderMaterial(const char* vertexProgram, const char* pixelProgram, IShaderCallback* callback,
                          s32 baseMaterial, s32 userData) override;

    // IMaterialRendererServices.
    void setBasicRenderStates(const Material& material, const Material& lastMaterial,
                              bool resetAllRenderStates) override;
    void setVertexShaderConstant(const f32* data, s32 startRegister, s32 registerCount) override;
    bool setVertexShaderConstant(const char* name, const f32* floats, s32 count) override;
    void setPixelShaderConstant(const f32* data, s32 startRegister, s32 registerCount) override;
    bool setPixelShaderConstant(const char* name, const f32* floats, s32 count) override;
    IVideoDriver* getVideoDriver() override { return this; }

    // For the driver's textures and renderers.
    const COpenGLExtensionHandler& getExtensions() const { return extensions; }
    // The driver texture of a layer; null at and beyond the used layers or without a texture.
    static ITexture* getLayerTexture(const Material& material, u32 layer);
    // Texture stages that can be bound: one without multitexturing.
    u32 getTextureUnitCount() const;
    // Switches an extension off as if the context lacked it (tests take the paths Mesa skips).
    void disableExtension(OpenGLExtension extension) { extensions.setAvailable(extension, false); }
    IGLContext* getContext() const { return context.get(); }
    u8 getSampleCount() const { return sampleCount; }
    // False (with its log line) for a stage beyond the units or a texture of another driver.
    bool setActiveTexture(u32 stage, ITexture* texture);
    void disableTextures(u32 fromStage = 0);
    // Binds a texture name on stage 0 for an upload or read-back; restoreStage0 puts back the
    // texture the stage record holds, so that the next draw samples what it expects.
    void bindForTextureWork(GLuint textureName);
    void restoreStage0();
    // A texture being destroyed leaves the stage records and the render target.
    void forgetTexture(const ITexture* texture);
    void addTextureMemory(u32 bytes) { textureMemory += bytes; }
    void removeTextureMemory(u32 bytes) { textureMemory -= bytes < textureMemory ? bytes : textureMemory; }
    // v' = 1 - v: render targets are stored bottom row first.
    const Matrix4& getTextureFlipMatrix() const { return textureFlipMatrix; }
    s32 getRenderMode() const { return renderMode; }

protected:
    COpenGLDriver(const CApplicationParams& params, IFileSystem* fileSystem, IGLContext* context);
    ~COpenGLDriver() override;

private:
    enum RenderMode : s32
    {
        RM_none = 0,
        RM_2d = 1,
        RM_3d = 2,
    };

    struct RequestedLight
    {
        Light light;
        s32 hardwareLight = -1; // GL_LIGHT0 + n, or -1 without one
        bool designatedOn = true;
    };

    struct UserClipPlane
    {
        ClipPlane plane{0.0f, 1.0f, 0.0f, 0.0f};
        bool enabled = false;
    };

    bool initDriver(const CApplicationParams& params);
    void genericDriverInit(bool stencilBuffer);
    void createMaterialRenderers();
    void applyMaterial();
    void resetFixedStatesForModeChange();
    void loadProjection2D();
    void loadModelView();
    void setWrapMode(const Material& material);
    void assignHardwareLight(u32 index);
    void uploadClipPlane(u32 index);
    void clearBuffers(bool clearBackBuffer, bool clearZBuffer, Color color);
    // The immediate image draws' own 2D state (texture states with alpha and alpha channel).
    void setImmediate2DStates(bool alpha, bool texture, bool alphaChannel);
    void enterImmediate2DMode();
    // The shared start of the immediate image draws: their 2D state and texture, and the scissor
    // test for a clip; false when nothing can be drawn. The end puts back the nodes' scissor.
    bool beginImmediateImage(ITexture* texture, bool alpha, bool alphaChannel, const Recti* scissorClip);
    void endImmediateImage(const Recti* scissorClip);
    // One textured quad inside glBegin(GL_QUADS), corner colours (clockwise from the upper left) or
    // none for the current colour.
    static void imageQuad(f32 left, f32 top, f32 right, f32 bottom, const Recti& source,
                          const Dimension2D<u32>& size, const Color* corners);
    // The rectangle clipped by clip (when given) and by the target; false when nothing is left.
    bool clipRectangle(Recti& rect, const Recti* clip) const;
    CSoftwareImage* readBackBuffer();
    // Registers a compiled shader renderer after every built-in type; its material type.
    s32 registerShaderRenderer(CMaterialRenderer* renderer);
    CMaterialRenderer* getRendererOfType(s32 type) const;
    void finishRenderTarget();
    // Loads a stage's texture matrix, with the render-target flip after it while a render target
    // is bound there; loadIdentityTextureMatrices gives every stage the 2D modes' identity.
    void loadStageTextureMatrix(u32 stage, const Matrix4& matrix);
    void loadIdentityTextureMatrices();

    COpenGLExtensionHandler extensions;
    RefPtr<IGLContext> context;
    StringW name;
    String vendor;
    u8 sampleCount;
    ColorFormat backBufferFormat = ColorFormat::R8G8B8;

    s32 renderMode = RM_none;
    // The immediate image draws set blending, texture environment and matrices behind the
    // material record: the next material draw applies every state again.
    bool immediate2D = false;
    Material currentMaterial;
    Material lastMaterial;
    bool resetRenderStates = true;
    ITexture* currentTexture[MaterialMaxTextures] = {};
    // Each stage's texture matrix as last loaded, and whether the flip went after it: a render
    // target bound later, or a texture bound after one, reloads it.
    Matrix4 stageTextureMatrix[MaterialMaxTextures];
    bool stageTextureFlipped[MaterialMaxTextures] = {};
    ITexture* renderTargetTexture = nullptr;
    Dimension2D<s32> renderTargetSize;
    s32 currentTargetType = 0;
    Array<UserClipPlane> clipPlanes;
    Array<RequestedLight> requestedLights;
    std::vector<u8> colorBuffer;
    Matrix4 textureFlipMatrix;

    bool inFrame = false;
    bool screenShotRequested = false;
    CSoftwareImage* capturedFrame = nullptr; // one reference held
};
