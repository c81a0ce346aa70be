// The driver that draws nothing: used for driver type 0 (headless runs and tests) and the base of
// every real driver, which calls it for the bookkeeping it keeps here: screen state, matrices,
// scissor, fog, lights, texture-creation flags, the material-renderer registry, the frame
// counter and the 2D quad batch.
#pragma once

#include "engine/core/ApplicationParams.h"
#include "engine/core/Array.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Timer.h"
#include "engine/video/FrameCounter.h"
#include "engine/video/GPUProgrammingServices.h"
#include "engine/video/VideoDriver.h"

#include <vector>

// Declares a driver class that implements both the video-driver interface and the GPU-programming
// interface on one object, and keeps all device-independent state in protected fields that
// subclasses read and change directly. Instances come only from create or from a subclass, because
// the constructor and destructor are protected. The caller of create receives one reference. Scene
// work runs between beginScene and endScene, and the clock endScene reads is held through a RefPtr
// that setTimer can replace. Material renderers are kept in an array of name and renderer entries,
// with each entry holding one reference to its renderer.
class IFileSystem;

// The class implements both interfaces on one object, so code that holds only an IVideoDriver can
// reach the programming services through getGPUProgrammingServices.
class CNullVideoDriver : public IVideoDriver, public IGPUProgrammingServices
{
public:
    // A null driver with the 29 built-in types registered to placeholder renderers; one reference
    // for the caller.
    static IVideoDriver* create(const CApplicationParams& params, IFileSystem* fileSystem);

    // presentWindow and presentSourceRect default to nullptr, so a caller that passes only the
    // clear flags and the color uses the defaults for both.
    bool beginScene(bool clearBackBuffer, bool clearZBuffer, Color color, void* presentWindow = nullptr,
                    const Recti* presentSourceRect = nullptr) override;
    bool endScene() override;
    bool queryFeature(s32 feature) const override;
    void enableFeature(s32 feature, bool enabled) override;
    bool set3DRenderMode() override;
    bool set2DRenderMode() override;
    void setTransform(s32 state, const Matrix4& matrix) override;
    // The matrix is returned by reference, so a caller that keeps the reference sees later
    // setTransform calls for the same state.
    const Matrix4& getTransform(s32 state) const override;
    void setMaterial(const Material& material) override;
    ITexture* addTexture(CSoftwareImage* image) override;
    ITexture* addTexture(const Dimension2D<u32>& size, ColorFormat format) override;
    ITexture* addRenderTargetTexture(const Dimension2D<u32>& size, ColorFormat format) override;
    void makeColorKeyTexture(ITexture* texture, const Position2D<s32>& keyTexel) override;
    void makeColorKeyTexture(ITexture* texture, Color key) override;
    bool setRenderTarget(s32 target, bool clearBackBuffer, bool clearZBuffer, Color color) override;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, Color color) override;
    void setViewPort(const Recti& area) override;
    // The reference points at the viewPort member, so it follows later setViewPort or resize
    // changes instead of keeping a snapshot.
    const Recti& getViewPort() const override { return viewPort; }
    ITexture* createDeviceDependentTexture(CSoftwareImage* image) override;
    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                 u32 primitiveCount, s32 vertexType, s32 indexType,
                                 s32 primitiveType) override;
    void drawIndexedTriangleList(const TangentsVertex* vertices, u32 vertexCount, const u16* indices,
                                 u32 triangleCount) override;
    void drawIndexedTriangleList(const TwoTCoordsVertex* vertices, u32 vertexCount, const u16* indices,
                                 u32 triangleCount) override;
    void drawIndexedTriangleList(const NormalsVertex* vertices, u32 vertexCount, const u16* indices,
                                 u32 triangleCount) override;
    void drawIndexedTriangleFan(const TwoTCoordsVertex* vertices, u32 vertexCount, const u16* indices,
                                u32 triangleCount) override;
    void drawIndexedTriangleFan(const NormalsVertex* vertices, u32 vertexCount, const u16* indices,
                                u32 triangleCount) override;
    void draw2DImageScaled(ITexture* texture, const Recti& destination, const Recti& source,
                           const Recti* clip, const Color* colors, bool useAlphaChannel) override;
    void draw2DImageBatch(ITexture* texture, const Position2D<s32>& position, const Array<Recti>& sourceRects,
                          const Array<s32>& indices, s32 kerningWidth, const Recti* clip, Color color,
                          bool useAlphaChannel) override;
    void draw2DImage(ITexture* texture, const Position2D<s32>& position, const Recti& source,
                     const Recti* clip, Color color, bool useAlphaChannel) override;
    void draw2DImage(ITexture* texture, const Position2D<s32>& position) override;
    void draw2DRectangle(const Recti& rect, Color upperLeft, Color upperRight, Color lowerLeft,
                         Color lowerRight, const Recti* clip) override;
    void draw2DRectangle(Color color, const Recti& rect, const Recti* clip) override;
    void draw2DLine(const Position2D<s32>& start, const Position2D<s32>& end, Color color) override;
    void drawPixel(u32 x, u32 y, Color color) override;
    void draw2DPolygon(const Position2D<s32>& centre, f32 radius, Color color, s32 vertexCount) override;
    void drawStencilShadowVolume(const Vector3* triangles, s32 vertexCount, bool zFail) override;
    void drawStencilShadow(bool clearStencilBuffer, Color leftUp, Color rightUp, Color leftDown,
                           Color rightDown) override;
    void drawGeometryBuffer(const GeometryBuffer* buffer) override;
    void setFog(Color color, bool linearFog, f32 start, f32 end, f32 density, bool pixelFog,
                bool rangeFog) override;
    const Dimension2D<s32>& getScreenSize() const override { return screenSize; }
    s32 getColorDepth() const override { return colorDepth; }
    ColorFormat getColorFormat() const override;
    // The body returns screenSize, the same value as getScreenSize, whichever render target was
    // last set with setRenderTarget.
    const Dimension2D<s32>& getCurrentRenderTargetSize() const override { return screenSize; }
    s32 getFPS() const override;
    // The mode defaults to 0 when a caller asks without naming one.
    u32 getPrimitiveCountDrawn(u32 mode = 0) const override;
    void deleteAllDynamicLights() override;
    s32 addDynamicLight(const Light& light) override;
    u32 getMaximalDynamicLightAmount() const override;
    // The count is simply the size of the lights array, so it counts every added light, whether or
    // not it is turned on.
    u32 getDynamicLightCount() const override { return lights.getSize(); }
    void turnLightOn(s32 index, bool on) override;
    const Light* getDynamicLight(u32 index) const override;
    const wchar* getName() const override;
    u32 getMaximalPrimitiveCount() const override;
    // The largest image any driver is given (CSoftwareImage::MaxDimension).
    u32 getMaximalTextureSize() const override;
    void setTextureCreationFlag(u32 flags, bool enabled) override;
    bool getTextureCreationFlag(u32 flags) const override;
    CSoftwareImage* createImageFromData(ColorFormat format, const Dimension2D<u32>& size, void* data,
                                        bool ownForeignMemory, bool deleteMemory) override;
    void onResize(const Dimension2D<s32>& size) override;
    s32 addMaterialRenderer(s32 index, CMaterialRenderer* renderer, const char* name = nullptr) override;
    CMaterialRenderer* getMaterialRenderer(u32 index) const override;
    // After create this is at least 29, because every built-in type is registered before the
    // caller gets the driver.
    u32 getMaterialRendererCount() const override { return materialRenderers.getSize(); }
    const char* getMaterialRendererName(u32 index) const override;
    void setMaterialRendererName(s32 index, const char* name) override;
    const ExposedVideoData& getExposedVideoData() const override { return exposedData; }
    s32 getDriverType() const override;
    IGPUProgrammingServices* getGPUProgrammingServices() override;
    // The stored pointer is returned as is, and no reference is added for the caller.
    QuadBatch* get2DRenderer() override { return quadBatch; }
    void clearZBuffer() override;
    CSoftwareImage* createScreenShot() override;
    // The body is empty, so a screenshot request does nothing in this driver.
    void requestScreenShot() override {}
    bool setClipPlane(u32 index, const ClipPlane& plane, bool enable) override;
    void enableClipPlane(u32 index, bool enable) override;
    // The rectangle is stored without any check, and it has no effect on scissorEnabled, which
    // only enableScissor changes.
    void setScissorRect(const Recti& rect) override { scissorRect = rect; }
    const Recti& getScissorRect() const override { return scissorRect; }
    void enableScissor(bool enable) override { scissorEnabled = enable; }
    bool isScissorEnabled() const override { return scissorEnabled; }
    void setAmbientLight(const ColorF& color) override;
    String getVendorInfo() const override;
    // The getter reads textureMemory directly, which starts at 0.
    u32 getTextureMemoryUsed() const override { return textureMemory; }
    ColorFormat getTextureFormat(ColorFormat format) const override;
    void draw2DImageRow(ITexture* texture, const Position2D<s32>& position, const Array<Recti>& sourceRects,
                        const Array<s32>& indices, const Recti* clip, Color color,
                        bool useAlphaChannel) override;
    bool wasDeviceReset() const override;

    // IGPUProgrammingServices: the null driver makes no shader materials; the file forms read the
    // program texts and hand them to the driver's own text forms.
    s32 addHighLevelShaderMaterial(const char* vertexProgram, const char* vertexEntryName, s32 vertexTarget,
                                   const char* pixelProgram, const char* pixelEntryName, s32 pixelTarget,
                                   IShaderCallback* callback, s32 baseMaterial, s32 userData) override;
    s32 addHighLevelShaderMaterialFromFiles(IReadFile* vertexProgram, const char* vertexEntryName,
                                            s32 vertexTarget, IReadFile* pixelProgram,
                                            const char* pixelEntryName, s32 pixelTarget,
                                            IShaderCallback* callback, s32 baseMaterial,
                                            s32 userData) override;
    s32 addHighLevelShaderMaterialFromFiles(const StringW& vertexFileName, const char* vertexEntryName,
                                            s32 vertexTarget, const StringW& pixelFileName,
                                            const char* pixelEntryName, s32 pixelTarget,
                                            IShaderCallback* callback, s32 baseMaterial,
                                            s32 userData) override;
    s32 addShaderMaterial(const char* vertexProgram, const char* pixelProgram, IShaderCallback* callback,
                          s32 baseMaterial, s32 userData) override;
    s32 addShaderMaterialFromFiles(const StringW& vertexFileName, const StringW& pixelFileName,
                                   IShaderCallback* callback, s32 baseMaterial, s32 userData) override;
    s32 addShaderMaterialFromFiles(IReadFile* vertexProgram, IReadFile* pixelProgram,
                                   IShaderCallback* callback, s32 baseMaterial, s32 userData) override;

    // true when count is within getMaximalPrimitiveCount; otherwise logs and refuses the draw.
    bool checkPrimitiveCount(u32 count) const;
    // addMaterialRenderer without a name, then the caller's reference is released.
    s32 addAndDropMaterialRenderer(s32 index, CMaterialRenderer* renderer);
    void deleteMaterialRenderers();
    void logRendererName() const;

    // The clock endScene reads; by default a timer of the driver's own on the system clock. The
    // application hands over its own timer.
    void setTimer(CTimer* timer);
    // get returns the raw pointer held by the RefPtr and adds no reference, so the caller must not
    // release it.
    CTimer* getTimer() const { return timer.get(); }

    // Reads the transformChanged flag, which starts true, so it reports a change before any
    // setTransform call.
    bool isTransformChanged() const { return transformChanged; }
    const FrameCounter& getFrameCounter() const { return frameCounter; }
    u32 getPrimitivesThisFrame() const { return primitivesThisFrame; }

protected:
    // The constructor is protected, so outside code cannot construct the class directly and goes
    // through create.
    CNullVideoDriver(const CApplicationParams& params, IFileSystem* fileSystem);
    ~CNullVideoDriver() override;

    // Pairs a renderer with its name so that getMaterialRendererName and setMaterialRendererName
    // can work by index.
    struct MaterialRendererEntry
    {
        String name;
        CMaterialRenderer* renderer = nullptr; // one reference held
    };

    // Holds the dynamic lights, and getDynamicLight and turnLightOn address them by their position
    // in this array.
    Array<Light> lights;
    Array<MaterialRendererEntry> materialRenderers;
    IFileSystem* fileSystem;
    // A raw pointer that get2DRenderer hands out unchanged.
    QuadBatch* quadBatch;
    // Holds one matrix for each transformation state, so a valid state index is below
    // TransformationStateCount.
    Matrix4 transforms[TransformationStateCount];
    bool transformChanged = true;
    Recti viewPort;
    Dimension2D<s32> screenSize; // signed: layout code subtracts from it
    s32 colorDepth;
    // Starts as {1, 1, 0, 0} with scissorEnabled false, so a fresh driver reports scissoring off
    // until enableScissor(true).
    Recti scissorRect{1, 1, 0, 0};
    bool scissorEnabled = false;
    FrameCounter frameCounter;
    u32 primitivesThisFrame = 0;
    // A set of flag bits that setTextureCreationFlag turns on and off. It starts with only
    // TCF_create_mip_maps enabled.
    u32 textureCreationFlags = TCF_create_mip_maps;
    // These seven fog fields match setFog's seven parameters one for one, and they hold these
    // defaults until setFog is first called: linear fog from 50 to 100, a density of 0.01, and
    // pixel and range fog off.
    Color fogColor{0x00FFFFFF};
    bool linearFog = true;
    f32 fogStart = 50.0f;
    f32 fogEnd = 100.0f;
    f32 fogDensity = 0.01f;
    bool pixelFog = false;
    bool rangeFog = false;
    ExposedVideoData exposedData;
    // Holds one flag for each feature. The array has no initializer here, so its starting values
    // are whatever the constructor sets.
    bool featureEnabled[VideoFeatureCount];
    u32 textureMemory = 0;
    // The driver holds the timer through a RefPtr, so a timer handed over by setTimer stays alive
    // as long as the driver keeps it.
    RefPtr<CTimer> timer;
    // Reused by every draw2DPolygon.
    std::vector<StandardVertex> polygonVertices;
};
