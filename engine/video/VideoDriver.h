// The one drawing interface of the engine. Every node draws through it, content processors make
// textures through it and the application owns one driver at a time. The operations keep this
// order in every driver.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Dimension2D.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Rect.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3.h"
#include "engine/image/ColorFormat.h"
#include "engine/video/Light.h"
#include "engine/video/Material.h"
#include "engine/video/VertexTypes.h"

class CMaterialRenderer;
class CSoftwareImage;
class GeometryBuffer;
class IGPUProgrammingServices;
class ITexture;
class QuadBatch;

// Driver type codes, the values of the "VideoDriver" setting.
enum VideoDriverType : s32
{
    VDT_null = 0,
    VDT_direct3d8 = 1,
    VDT_direct3d9 = 2,
    VDT_opengl = 3,
};

// Feature ids of queryFeature and enableFeature.
enum VideoFeature : s32
{
    VF_render_to_texture = 0,
    VF_hardware_transform_and_lighting = 1,
    VF_multitexture = 2,
    VF_bilinear_filter = 3,
    VF_mip_map = 4,
    VF_mip_map_auto_update = 5,
    VF_stencil_buffer = 6,
    VF_vertex_shader_1_1 = 7,
    VF_vertex_shader_2_0 = 8,
    VF_vertex_shader_3_0 = 9,
    VF_pixel_shader_1_1 = 10,
    VF_pixel_shader_1_2 = 11,
    VF_pixel_shader_1_3 = 12,
    VF_pixel_shader_1_4 = 13,
    VF_pixel_shader_2_0 = 14,
    VF_pixel_shader_3_0 = 15,
    VF_arb_vertex_program = 16,
    VF_arb_fragment_program = 17,
    VF_arb_shading_language = 18,
    VF_high_level_shaders = 19,
    VF_texture_non_square = 20,
    VF_texture_non_power_of_two = 21,
    VF_frame_buffer_object = 22,
    VF_vertex_buffer_object = 23,
    VF_alpha_to_coverage = 24,
    VF_color_mask = 25,
};
constexpr s32 VideoFeatureCount = 26;

// Bits of the texture-creation flags.
enum TextureCreationFlag : u32
{
    TCF_always_16_bit = 1,
    TCF_always_32_bit = 2,
    TCF_create_mip_maps = 4,
    TCF_no_alpha_channel = 8,
    TCF_drop_image = 16, // the texture keeps no copy of its image once uploaded
};

// Transformation states of setTransform and getTransform.
enum TransformationState : s32
{
    TS_view = 0,
    TS_world = 1,
    TS_projection = 2,
    TS_texture_0 = 3,
    TS_texture_1 = 4,
    TS_texture_2 = 5,
    TS_texture_3 = 6,
};
constexpr s32 TransformationStateCount = 7;

// Platform handles of the device (the OpenGL driver puts its context in data[1], its window in data[2]).
struct ExposedVideoData
{
    void* data[5] = {};
};

// A user clip plane a*x + b*y + c*z + d = 0.
struct ClipPlane
{
    f32 a = 0.0f;
    f32 b = 0.0f;
    f32 c = 0.0f;
    f32 d = 0.0f;
};

class IVideoDriver : public CRefCounted
{
public:
    // The two trailing arguments are kept for drivers that present into another window; ignored here.
    virtual bool beginScene(bool clearBackBuffer, bool clearZBuffer, Color color,
                            void* presentWindow = nullptr, const Recti* presentSourceRect = nullptr) = 0;
    virtual bool endScene() = 0;
    virtual bool queryFeature(s32 feature) const = 0;
    virtual void enableFeature(s32 feature, bool enabled) = 0;
    virtual bool set3DRenderMode() = 0;
    virtual bool set2DRenderMode() = 0;
    virtual void setTransform(s32 state, const Matrix4& matrix) = 0;
    virtual const Matrix4& getTransform(s32 state) const = 0;
    virtual void setMaterial(const Material& material) = 0;
    // Each call makes a new texture with one reference for the caller; null without one.
    virtual ITexture* addTexture(CSoftwareImage* image) = 0;
    virtual ITexture* addTexture(const Dimension2D<u32>& size, ColorFormat format) = 0;
    virtual ITexture* addRenderTargetTexture(const Dimension2D<u32>& size, ColorFormat format) = 0;
    // Texels of the key colour become transparent, all others opaque.
    virtual void makeColorKeyTexture(ITexture* texture, const Position2D<s32>& keyTexel) = 0;
    virtual void makeColorKeyTexture(ITexture* texture, Color key) = 0;
    virtual bool setRenderTarget(s32 target, bool clearBackBuffer, bool clearZBuffer, Color color) = 0;
    virtual bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, Color color) = 0;
    virtual void setViewPort(const Recti& area) = 0;
    virtual const Recti& getViewPort() const = 0;
    virtual ITexture* createDeviceDependentTexture(CSoftwareImage* image) = 0;
    virtual void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                         u32 primitiveCount, s32 vertexType, s32 indexType,
                                         s32 primitiveType) = 0;
    virtual void drawIndexedTriangleList(const TangentsVertex* vertices, u32 vertexCount, const u16* indices,
                                         u32 triangleCount) = 0;
    virtual void drawIndexedTriangleList(const TwoTCoordsVertex* vertices, u32 vertexCount,
                                         const u16* indices, u32 triangleCount) = 0;
    virtual void drawIndexedTriangleList(const NormalsVertex* vertices, u32 vertexCount, const u16* indices,
                                         u32 triangleCount) = 0;
    virtual void drawIndexedTriangleFan(const TwoTCoordsVertex* vertices, u32 vertexCount, const u16* indices,
                                        u32 triangleCount) = 0;
    virtual void drawIndexedTriangleFan(const NormalsVertex* vertices, u32 vertexCount, const u16* indices,
                                        u32 triangleCount) = 0;
    // colors: upper-left, lower-left, lower-right, upper-right, or null for white.
    virtual void draw2DImageScaled(ITexture* texture, const Recti& destination, const Recti& source,
                                   const Recti* clip, const Color* colors, bool useAlphaChannel) = 0;
    virtual void draw2DImageBatch(ITexture* texture, const Position2D<s32>& position,
                                  const Array<Recti>& sourceRects, const Array<s32>& indices,
                                  s32 kerningWidth, const Recti* clip, Color color, bool useAlphaChannel) = 0;
    virtual void draw2DImage(ITexture* texture, const Position2D<s32>& position, const Recti& source,
                             const Recti* clip, Color color, bool useAlphaChannel) = 0;
    virtual void draw2DImage(ITexture* texture, const Position2D<s32>& position) = 0;
    virtual void draw2DRectangle(const Recti& rect, Color upperLeft, Color upperRight, Color lowerLeft,
                                 Color lowerRight, const Recti* clip) = 0;
    virtual void draw2DRectangle(Color color, const Recti& rect, const Recti* clip) = 0;
    virtual void draw2DLine(const Position2D<s32>& start, const Position2D<s32>& end, Color color) = 0;
    virtual void drawPixel(u32 x, u32 y, Color color) = 0;
    // The outline of a regular polygon around centre in screen coordinates; fewer than 3 corners draw
    // nothing.
    virtual void draw2DPolygon(const Position2D<s32>& centre, f32 radius, Color color, s32 vertexCount) = 0;
    virtual void drawStencilShadowVolume(const Vector3* triangles, s32 vertexCount, bool zFail) = 0;
    virtual void drawStencilShadow(bool clearStencilBuffer, Color leftUp, Color rightUp, Color leftDown,
                                   Color rightDown) = 0;
    // The caller sets the material and the world transform first.
    virtual void drawGeometryBuffer(const GeometryBuffer* buffer) = 0;
    virtual void setFog(Color color, bool linearFog, f32 start, f32 end, f32 density, bool pixelFog,
                        bool rangeFog) = 0;
    virtual const Dimension2D<s32>& getScreenSize() const = 0;
    virtual s32 getColorDepth() const = 0;
    virtual ColorFormat getColorFormat() const = 0;
    virtual const Dimension2D<s32>& getCurrentRenderTargetSize() const = 0;
    virtual s32 getFPS() const = 0;
    // mode 0 the last frame, 1 the per-second average, anything else the total.
    virtual u32 getPrimitiveCountDrawn(u32 mode = 0) const = 0;
    virtual void deleteAllDynamicLights() = 0;
    virtual s32 addDynamicLight(const Light& light) = 0;
    virtual u32 getMaximalDynamicLightAmount() const = 0;
    virtual u32 getDynamicLightCount() const = 0;
    virtual void turnLightOn(s32 index, bool on) = 0;
    virtual const Light* getDynamicLight(u32 index) const = 0;
    virtual const wchar* getName() const = 0;
    virtual u32 getMaximalPrimitiveCount() const = 0;
    // The largest texture width or height the device takes.
    virtual u32 getMaximalTextureSize() const = 0;
    virtual void setTextureCreationFlag(u32 flags, bool enabled) = 0;
    virtual bool getTextureCreationFlag(u32 flags) const = 0;
    virtual CSoftwareImage* createImageFromData(ColorFormat format, const Dimension2D<u32>& size, void* data,
                                                bool ownForeignMemory, bool deleteMemory) = 0;
    virtual void onResize(const Dimension2D<s32>& size) = 0;
    // Registers renderer at index (one reference taken); the index, or -1 for a null renderer.
    virtual s32 addMaterialRenderer(s32 index, CMaterialRenderer* renderer, const char* name = nullptr) = 0;
    virtual CMaterialRenderer* getMaterialRenderer(u32 index) const = 0;
    virtual u32 getMaterialRendererCount() const = 0;
    virtual const char* getMaterialRendererName(u32 index) const = 0;
    virtual void setMaterialRendererName(s32 index, const char* name) = 0;
    virtual const ExposedVideoData& getExposedVideoData() const = 0;
    virtual s32 getDriverType() const = 0;
    virtual IGPUProgrammingServices* getGPUProgrammingServices() = 0;
    // The same batch for the driver's whole life.
    virtual QuadBatch* get2DRenderer() = 0;
    virtual void clearZBuffer() = 0;
    // A new image of the screen, or null; the caller holds the reference.
    virtual CSoftwareImage* createScreenShot() = 0;
    // Asks the next endScene to keep the finished frame for createScreenShot before presenting it
    // (what was presented cannot always be read back).
    virtual void requestScreenShot() = 0;
    virtual bool setClipPlane(u32 index, const ClipPlane& plane, bool enable) = 0;
    virtual void enableClipPlane(u32 index, bool enable) = 0;
    virtual void setScissorRect(const Recti& rect) = 0;
    virtual const Recti& getScissorRect() const = 0;
    virtual void enableScissor(bool enable) = 0;
    virtual bool isScissorEnabled() const = 0;
    virtual void setAmbientLight(const ColorF& color) = 0;
    virtual String getVendorInfo() const = 0;
    virtual u32 getTextureMemoryUsed() const = 0;
    // The colour format a new texture gets for an image of format.
    virtual ColorFormat getTextureFormat(ColorFormat format) const = 0;
    virtual void draw2DImageRow(ITexture* texture, const Position2D<s32>& position,
                                const Array<Recti>& sourceRects, const Array<s32>& indices, const Recti* clip,
                                Color color, bool useAlphaChannel) = 0;
    virtual bool wasDeviceReset() const = 0;
};
