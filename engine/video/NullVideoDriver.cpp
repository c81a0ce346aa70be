/*
 * Implements a video driver that draws nothing but keeps the bookkeeping other code reads back:
 * the material renderer registry, dynamic lights, fog settings, texture creation flags, the
 * viewport and screen size, and primitive counts. Indexed and buffer drawing funnels into
 * drawVertexPrimitiveList, which only adds to the frame's primitive count; beginScene resets that
 * count and endScene hands it to the FrameCounter with the timer's real time. Shader material
 * creation reads program files into zero-terminated text and passes it to the text forms, which
 * log and return -1. Colour keying rewrites locked A1R5G5B5 or A8R8G8B8 texture memory.
 */
#include "engine/video/NullVideoDriver.h"

#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/ContentRef.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"
#include "engine/video/GeometryBuffer.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/Texture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// A whole file as zero-terminated text; empty for an absent or empty file.
std::vector<char> readProgramText(IReadFile* file)
{
    std::vector<char> text;
    if (!file)
        return text;
    const s32 size = file->getSize();
    if (size <= 0)
        return text;
    // One byte more than the file, for the terminator.
    text.resize(size_t(size) + 1);
    const s32 got = file->read(text.data(), size);
    // A failed or empty read gives an empty vector, which textOrNull turns into null.
    if (got <= 0)
    {
        text.clear();
        return text;
    }
    // Shrinks to what was actually read, so a short read still ends in a terminator right after
    // the data: size 100 and got 60 leave 61 bytes with text[60] zero.
    text.resize(size_t(got) + 1);
    text[size_t(got)] = 0;
    return text;
}

const char* textOrNull(const std::vector<char>& text)
{
    // An empty vector stands for no program, so the callers pass null instead of an empty string.
    return text.empty() ? nullptr : text.data();
}

void logWithName(const char* message, const StringW& name, s32 level)
{
    StringW line(message);
    line.append(name);
    CLogger::getInstance()->log(line, level);
}

u16 keyTo16Bit(Color key)
{
    // Packs the key as A1R5G5B5 from the top five bits of each channel, with the alpha bit set:
    // red 0xFF, green 0x80 and blue 0x00 give 0x8000 | 0x7C00 | 0x200 = 0xFE00.
    return u16(0x8000 | ((key.getRed() >> 3) << 10) | ((key.getGreen() >> 3) << 5) | (key.getBlue() >> 3));
}
} // namespace

IVideoDriver* CNullVideoDriver::create(const CApplicationParams& params, IFileSystem* fileSystem)
{
    CNullVideoDriver* driver = new CNullVideoDriver(params, fileSystem);
    // Every built-in type gets a placeholder renderer, so lookups of built-in types find one; the
    // drop after registering balances the creation reference, leaving the registry's grab.
    for (s32 i = 0; i < BuiltInMaterialTypeCount; ++i)
        driver->addAndDropMaterialRenderer(i, new CMaterialRenderer());
    return driver;
}

// A non-positive width or height becomes 0; the driver starts with a timer of its own until
// setTimer replaces it.
CNullVideoDriver::CNullVideoDriver(const CApplicationParams& params, IFileSystem* files)
    : fileSystem(files), quadBatch(nullptr),
      screenSize(params.width > 0 ? params.width : 0, params.height > 0 ? params.height : 0),
      colorDepth(s32(params.colorBits)), timer(new CTimer())
{
    // Grabbed here and dropped in the destructor; it is what shader program files are opened
    // through by name.
    if (fileSystem)
        fileSystem->grab();
    // The viewport starts as the whole screen, which onResize checks to decide whether it follows
    // a new size.
    viewPort = Recti(0, 0, screenSize.width, screenSize.height);
    // Every feature starts enabled, although queryFeature reports none as supported.
    for (bool& enabled : featureEnabled)
        enabled = true;
    quadBatch = new QuadBatch(this);
    logRendererName();
}

CNullVideoDriver::~CNullVideoDriver()
{
    if (fileSystem)
        fileSystem->drop();
    if (quadBatch)
        quadBatch->drop();
    // Drops the registry's reference on each renderer before the lights are cleared.
    deleteMaterialRenderers();
    lights.clear();
}

void CNullVideoDriver::setTimer(CTimer* newTimer)
{
    timer = RefPtr<CTimer>::shared(newTimer);
}

bool CNullVideoDriver::beginScene(bool, bool, Color, void*, const Recti*)
{
    // Reset per frame: drawVertexPrimitiveList adds to it and endScene hands the sum to the frame
    // counter.
    primitivesThisFrame = 0;
    return true;
}

bool CNullVideoDriver::endScene()
{
    frameCounter.registerFrame(timer ? timer->getRealTime() : 0, primitivesThisFrame);
    return true;
}

bool CNullVideoDriver::queryFeature(s32) const
{
    return false;
}

void CNullVideoDriver::enableFeature(s32 feature, bool enabled)
{
    // Out-of-range feature ids are ignored.
    if (feature >= 0 && feature < VideoFeatureCount)
        featureEnabled[feature] = enabled;
}

bool CNullVideoDriver::set3DRenderMode()
{
    return false;
}

bool CNullVideoDriver::set2DRenderMode()
{
    return false;
}

void CNullVideoDriver::setTransform(s32, const Matrix4&) {}

const Matrix4& CNullVideoDriver::getTransform(s32 state) const
{
    // Out-of-range states return the identity rather than reading outside transforms.
    if (state < 0 || state >= TransformationStateCount)
        return Matrix4::identity();
    return transforms[state];
}

void CNullVideoDriver::setMaterial(const Material&) {}

ITexture* CNullVideoDriver::addTexture(CSoftwareImage* image)
{
    // A null image gives a null texture; otherwise the result is whatever
    // createDeviceDependentTexture gives, which is null here.
    if (!image)
        return nullptr;
    return createDeviceDependentTexture(image);
}

ITexture* CNullVideoDriver::addTexture(const Dimension2D<u32>& size, ColorFormat format)
{
    // A blank software image of the size and format is created to make the texture from, and the
    // local reference is dropped afterwards.
    CSoftwareImage* image = new CSoftwareImage(ContentRef(), format, size);
    ITexture* texture = createDeviceDependentTexture(image);
    image->drop();
    return texture;
}

ITexture* CNullVideoDriver::addRenderTargetTexture(const Dimension2D<u32>&, ColorFormat)
{
    return nullptr;
}

void CNullVideoDriver::makeColorKeyTexture(ITexture* texture, Color key)
{
    if (!texture)
        return;
    const ColorFormat format = texture->getColorFormat();
    // Only these two formats can hold a key in an alpha bit or channel; any other is logged and
    // left unchanged.
    if (format != ColorFormat::A1R5G5B5 && format != ColorFormat::A8R8G8B8)
    {
        CLogger::getInstance()->log("Error: Unsupported texture color format for making color key channel.",
                                    3);
        return;
    }
    u8* pixels = static_cast<u8*>(texture->lock());
    if (!pixels)
    {
        CLogger::getInstance()->log("Could not lock texture for making color key channel.", 3);
        return;
    }
    const Dimension2D<u32>& size = texture->getSize();
    const u32 pitch = texture->getPitch();
    if (format == ColorFormat::A8R8G8B8)
    {
        // Alpha is forced opaque on both sides before comparing, so texels match on colour alone;
        // matching texels become 0, transparent black, and all others become opaque.
        const u32 opaqueKey = key.color | 0xFF000000u;
        for (u32 y = 0; y < size.height; ++y)
        {
            // Rows are addressed by pitch, which can exceed width times the texel size.
            u32* row = reinterpret_cast<u32*>(pixels + size_t(y) * pitch);
            for (u32 x = 0; x < size.width; ++x)
            {
                const u32 t = row[x] | 0xFF000000u;
                row[x] = t == opaqueKey ? 0 : t;
            }
        }
    }
    else
    {
        const u16 opaqueKey = keyTo16Bit(key);
        for (u32 y = 0; y < size.height; ++y)
        {
            u16* row = reinterpret_cast<u16*>(pixels + size_t(y) * pitch);
            for (u32 x = 0; x < size.width; ++x)
            {
                // Setting bit 15 compares the colour bits only: with key 0xFE00, texel 0x7E00 also
                // matches and becomes 0.
                const u16 t = u16(row[x] | 0x8000);
                row[x] = t == opaqueKey ? 0 : t;
            }
        }
    }
    texture->unlock();
}

void CNullVideoDriver::makeColorKeyTexture(ITexture* texture, const Position2D<s32>& keyTexel)
{
    if (!texture)
        return;
    const ColorFormat format = texture->getColorFormat();
    if (format != ColorFormat::A1R5G5B5 && format != ColorFormat::A8R8G8B8)
    {
        CLogger::getInstance()->log("Error: Unsupported texture color format for making color key channel.",
                                    3);
        return;
    }
    // The key texel is read from the locked pixels: it must lie inside the texture.
    const Dimension2D<u32>& size = texture->getSize();
    if (keyTexel.x < 0 || keyTexel.y < 0 || u32(keyTexel.x) >= size.width || u32(keyTexel.y) >= size.height)
    {
        CLogger::getInstance()->log("Color key position lies outside the texture.", 3);
        return;
    }
    const u8* pixels = static_cast<const u8*>(texture->lock(true));
    if (!pixels)
    {
        CLogger::getInstance()->log("Could not lock texture for making color key channel.", 3);
        return;
    }
    // Row start by pitch; the column offset below is 4 or 2 bytes per texel by format, read with
    // memcpy rather than a typed pointer.
    const u8* texel = pixels + size_t(keyTexel.y) * texture->getPitch();
    Color key;
    if (format == ColorFormat::A8R8G8B8)
    {
        u32 value;
        std::memcpy(&value, texel + size_t(keyTexel.x) * 4, 4);
        key = Color(value);
    }
    else
    {
        u16 value;
        std::memcpy(&value, texel + size_t(keyTexel.x) * 2, 2);
        // Back to 8-bit channels whose top five bits are the texel's, so the colour form keys on it.
        key = Color(255, ((value >> 10) & 0x1F) << 3, ((value >> 5) & 0x1F) << 3, (value & 0x1F) << 3);
    }
    // Unlocked before the colour form locks the texture again to rewrite it.
    texture->unlock();
    makeColorKeyTexture(texture, key);
}

bool CNullVideoDriver::setRenderTarget(s32 target, bool clearBackBuffer, bool clearZBuffer, Color color)
{
    // Any target other than 0 is refused; 0 forwards to the texture form with no texture, which
    // also returns false here.
    if (target != 0)
        return false;
    return setRenderTarget(static_cast<ITexture*>(nullptr), clearBackBuffer, clearZBuffer, color);
}

bool CNullVideoDriver::setRenderTarget(ITexture*, bool, bool, Color)
{
    return false;
}

void CNullVideoDriver::setViewPort(const Recti&) {}

ITexture* CNullVideoDriver::createDeviceDependentTexture(CSoftwareImage*)
{
    return nullptr;
}

void CNullVideoDriver::drawVertexPrimitiveList(const void*, u32, const void*, u32 primitiveCount, s32, s32,
                                               s32)
{
    // The only effect of drawing in this driver is this frame's primitive count.
    primitivesThisFrame += primitiveCount;
}

void CNullVideoDriver::drawIndexedTriangleList(const TangentsVertex* vertices, u32 vertexCount,
                                               const u16* indices, u32 triangleCount)
{
    drawVertexPrimitiveList(vertices, vertexCount, indices, triangleCount, VT_tangents, IT_16bit,
                            PT_triangles);
}

void CNullVideoDriver::drawIndexedTriangleList(const TwoTCoordsVertex* vertices, u32 vertexCount,
                                               const u16* indices, u32 triangleCount)
{
    drawVertexPrimitiveList(vertices, vertexCount, indices, triangleCount, VT_2tcoords, IT_16bit,
                            PT_triangles);
}

void CNullVideoDriver::drawIndexedTriangleList(const NormalsVertex* vertices, u32 vertexCount,
                                               const u16* indices, u32 triangleCount)
{
    drawVertexPrimitiveList(vertices, vertexCount, indices, triangleCount, VT_normals, IT_16bit,
                            PT_triangles);
}

void CNullVideoDriver::drawIndexedTriangleFan(const TwoTCoordsVertex* vertices, u32 vertexCount,
                                              const u16* indices, u32 triangleCount)
{
    drawVertexPrimitiveList(vertices, vertexCount, indices, triangleCount, VT_2tcoords, IT_16bit,
                            PT_triangle_fan);
}

void CNullVideoDriver::drawIndexedTriangleFan(const NormalsVertex* vertices, u32 vertexCount,
                                              const u16* indices, u32 triangleCount)
{
    drawVertexPrimitiveList(vertices, vertexCount, indices, triangleCount, VT_normals, IT_16bit,
                            PT_triangle_fan);
}

void CNullVideoDriver::draw2DImageScaled(ITexture*, const Recti&, const Recti&, const Recti*, const Color*,
                                         bool)
{
}

void CNullVideoDriver::draw2DImageBatch(ITexture* texture, const Position2D<s32>& position,
                                        const Array<Recti>& sourceRects, const Array<s32>& indices,
                                        s32 kerningWidth, const Recti* clip, Color color,
                                        bool useAlphaChannel)
{
    Position2D<s32> target = position;
    for (u32 i = 0; i < indices.getSize(); ++i)
    {
        const s32 index = indices[i];
        // An index without a source rectangle draws nothing rather than reading past the list.
        if (index < 0 || u32(index) >= sourceRects.getSize())
            continue;
        const Recti& source = sourceRects[u32(index)];
        draw2DImage(texture, target, source, clip, color, useAlphaChannel);
        // The pen advances by the source width plus kerningWidth, and skipped indices do not
        // advance it: widths 10 and 12 with kerning 2 place the images at x and x + 12.
        target.x += source.getWidth() + kerningWidth;
    }
}

void CNullVideoDriver::draw2DImage(ITexture*, const Position2D<s32>&, const Recti&, const Recti*, Color, bool)
{
}

void CNullVideoDriver::draw2DImage(ITexture* texture, const Position2D<s32>& position)
{
    if (!texture)
        return;
    const Dimension2D<u32>& size = texture->getOriginalSize();
    // The source rectangle spans the texture's original size, drawn white without the alpha
    // channel.
    draw2DImage(texture, position, Recti(0, 0, s32(size.width), s32(size.height)), nullptr, Color(0xFFFFFFFF),
                false);
}

void CNullVideoDriver::draw2DRectangle(const Recti&, Color, Color, Color, Color, const Recti*) {}

void CNullVideoDriver::draw2DRectangle(Color color, const Recti& rect, const Recti* clip)
{
    draw2DRectangle(rect, color, color, color, color, clip);
}

void CNullVideoDriver::draw2DLine(const Position2D<s32>&, const Position2D<s32>&, Color) {}

void CNullVideoDriver::drawPixel(u32, u32, Color) {}

void CNullVideoDriver::draw2DPolygon(const Position2D<s32>& centre, f32 radius, Color color, s32 vertexCount)
{
    if (vertexCount < 3)
        return;
    const u32 n = u32(vertexCount);
    // One extra vertex repeats the first, closing the line strip; the scratch vector is reused
    // between calls.
    polygonVertices.resize(n + 1);
    const f32 twoPi = 6.2831855f;
    for (u32 i = 0; i < n; ++i)
    {
        // x uses sin and y uses cos: with n 4, radius 10 and centre (0, 0), the points are (0,
        // 10), (10, 0), (0, -10) and (-10, 0).
        const f32 angle = twoPi * f32(i) / f32(n);
        StandardVertex& v = polygonVertices[i];
        v.pos =
            Vector3(f32(centre.x) + radius * std::sin(angle), f32(centre.y) + radius * std::cos(angle), 0.0f);
        v.color = color;
        v.tcoords = Vector2(0.0f, 0.0f);
    }
    polygonVertices[n] = polygonVertices[0];
    set2DRenderMode();
    // n segments from n + 1 vertices, with no index list.
    drawVertexPrimitiveList(polygonVertices.data(), n + 1, nullptr, n, VT_standard, IT_16bit, PT_line_strip);
}

void CNullVideoDriver::drawStencilShadowVolume(const Vector3*, s32, bool) {}

void CNullVideoDriver::drawStencilShadow(bool, Color, Color, Color, Color) {}

void CNullVideoDriver::drawGeometryBuffer(const GeometryBuffer* buffer)
{
    if (!buffer)
        return;
    // The primitive count comes from the buffer's primitiveCount field, which append leaves
    // unchanged.
    drawVertexPrimitiveList(buffer->getVertices(), buffer->getVertexCount(), buffer->getIndices(),
                            buffer->primitiveCount, buffer->getVertexType(), IT_16bit, buffer->primitiveType);
}

void CNullVideoDriver::setFog(Color color, bool linear, f32 start, f32 end, f32 density, bool perPixel,
                              bool range)
{
    fogColor = color;
    linearFog = linear;
    fogStart = start;
    fogEnd = end;
    fogDensity = density;
    pixelFog = perPixel;
    rangeFog = range;
}

ColorFormat CNullVideoDriver::getColorFormat() const
{
    return ColorFormat::R5G6B5;
}

s32 CNullVideoDriver::getFPS() const
{
    return s32(frameCounter.getFramesPerSecond());
}

u32 CNullVideoDriver::getPrimitiveCountDrawn(u32 mode) const
{
    // Mode 0 is the last frame, 1 the per-second rate of the last window, any other value the
    // running total.
    if (mode == 0)
        return frameCounter.getPrimitivesLastFrame();
    if (mode == 1)
        return frameCounter.getPrimitivesPerSecond();
    return frameCounter.getPrimitivesTotal();
}

void CNullVideoDriver::deleteAllDynamicLights()
{
    lights.clear();
}

s32 CNullVideoDriver::addDynamicLight(const Light& light)
{
    lights.append(light);
    // Lights are stored without limit, even though the reported maximal amount is 0.
    return s32(lights.getSize()) - 1;
}

u32 CNullVideoDriver::getMaximalDynamicLightAmount() const
{
    // No lights are applied; added lights are still stored and can be read back.
    return 0;
}

void CNullVideoDriver::turnLightOn(s32, bool) {}

const Light* CNullVideoDriver::getDynamicLight(u32 index) const
{
    if (index >= lights.getSize())
        return nullptr;
    return &lights[index];
}

const wchar* CNullVideoDriver::getName() const
{
    return u"Null Device";
}

u32 CNullVideoDriver::getMaximalTextureSize() const
{
    return CSoftwareImage::MaxDimension;
}

u32 CNullVideoDriver::getMaximalPrimitiveCount() const
{
    // No primitive limit, so checkPrimitiveCount accepts every count.
    return 0xFFFFFFFFu;
}

void CNullVideoDriver::setTextureCreationFlag(u32 flags, bool enabled)
{
    // 16-bit and 32-bit textures exclude each other.
    if (enabled && (flags == TCF_always_16_bit || flags == TCF_always_32_bit))
        textureCreationFlags &= ~u32(TCF_always_16_bit | TCF_always_32_bit);
    // Enabling 16-bit while 32-bit is set leaves only 16-bit; a combined value that includes
    // either flag clears neither.
    if (enabled)
        textureCreationFlags |= flags;
    else
        textureCreationFlags &= ~flags;
}

bool CNullVideoDriver::getTextureCreationFlag(u32 flags) const
{
    // True when any of the bits in flags is set.
    return (textureCreationFlags & flags) != 0;
}

CSoftwareImage* CNullVideoDriver::createImageFromData(ColorFormat format, const Dimension2D<u32>& size,
                                                      void* data, bool ownForeignMemory, bool deleteMemory)
{
    return new CSoftwareImage(ContentRef(), format, size, data, ownForeignMemory, deleteMemory);
}

void CNullVideoDriver::onResize(const Dimension2D<s32>& size)
{
    // The viewport follows the new size only while it still covers the whole old screen; a smaller
    // viewport stays as it is.
    if (viewPort.getWidth() == screenSize.width && viewPort.getHeight() == screenSize.height)
        viewPort = Recti(0, 0, size.width, size.height);
    screenSize = size;
    transformChanged = true;
}

s32 CNullVideoDriver::addMaterialRenderer(s32 index, CMaterialRenderer* renderer, const char* name)
{
    if (!renderer || index < 0)
        return -1;

    // With no name and an index at or above the built-in count, the entry name stays empty.
    String entryName;
    if (name)
        entryName = name;
    else if (index < BuiltInMaterialTypeCount)
        entryName = getBuiltInMaterialTypeName(index);

    // The registry grows to reach index, filling any gap with placeholder entries named null.
    while (materialRenderers.getSize() < u32(index) + 1)
    {
        MaterialRendererEntry placeholder;
        placeholder.name = "null";
        materialRenderers.append(placeholder);
    }

    MaterialRendererEntry& entry = materialRenderers[u32(index)];
    entry.name = entryName;
    // Grabbed before the old renderer is dropped, so re-adding the same renderer at its own index
    // does not free it.
    renderer->grab();
    if (entry.renderer)
        entry.renderer->drop();
    entry.renderer = renderer;
    return index;
}

CMaterialRenderer* CNullVideoDriver::getMaterialRenderer(u32 index) const
{
    if (index >= materialRenderers.getSize())
        return nullptr;
    return materialRenderers[index].renderer;
}

const char* CNullVideoDriver::getMaterialRendererName(u32 index) const
{
    if (index >= materialRenderers.getSize())
        return nullptr;
    return materialRenderers[index].name.c_str();
}

void CNullVideoDriver::setMaterialRendererName(s32 index, const char* name)
{
    // The built-in names stay fixed.
    if (index < BuiltInMaterialTypeCount || u32(index) >= materialRenderers.getSize() || !name)
        return;
    materialRenderers[u32(index)].name = name;
}

s32 CNullVideoDriver::getDriverType() const
{
    return VDT_null;
}

IGPUProgrammingServices* CNullVideoDriver::getGPUProgrammingServices()
{
    return nullptr;
}

void CNullVideoDriver::clearZBuffer() {}

CSoftwareImage* CNullVideoDriver::createScreenShot()
{
    return nullptr;
}

bool CNullVideoDriver::setClipPlane(u32, const ClipPlane&, bool)
{
    return false;
}

void CNullVideoDriver::enableClipPlane(u32, bool) {}

void CNullVideoDriver::setAmbientLight(const ColorF&) {}

String CNullVideoDriver::getVendorInfo() const
{
    return String("Not available on this driver.");
}

ColorFormat CNullVideoDriver::getTextureFormat(ColorFormat format) const
{
    // Maps the requested format by its numeric value: without an alpha channel, 0 and 1 become 2
    // and 4 becomes 3. Then 0 to 2 give A8R8G8B8 under always-32-bit, else themselves; 3 gives
    // R5G6B5 or R8G8B8 and 4 gives A4R4G4B4 or A8R8G8B8 by the 16-bit flag; values outside 0 to 4
    // give A8R8G8B8.
    s32 f = s32(format);
    if (getTextureCreationFlag(TCF_no_alpha_channel))
    {
        if (f == 0 || f == 1)
            f = 2;
        else if (f == 4)
            f = 3;
    }
    if (f < 0 || f > 4)
        return ColorFormat::A8R8G8B8;
    if (f <= 2)
        return getTextureCreationFlag(TCF_always_32_bit) ? ColorFormat::A8R8G8B8 : ColorFormat(f);
    if (f == 3)
        return getTextureCreationFlag(TCF_always_16_bit) ? ColorFormat::R5G6B5 : ColorFormat::R8G8B8;
    return getTextureCreationFlag(TCF_always_16_bit) ? ColorFormat::A4R4G4B4 : ColorFormat::A8R8G8B8;
}

void CNullVideoDriver::draw2DImageRow(ITexture*, const Position2D<s32>&, const Array<Recti>&,
                                      const Array<s32>&, const Recti*, Color, bool)
{
}

bool CNullVideoDriver::wasDeviceReset() const
{
    return false;
}

s32 CNullVideoDriver::addHighLevelShaderMaterial(const char*, const char*, s32, const char*, const char*, s32,
                                                 IShaderCallback*, s32, s32)
{
    CLogger::getInstance()->log("High level shader materials not available (yet) in this driver, sorry", 1);
    return -1;
}

s32 CNullVideoDriver::addHighLevelShaderMaterialFromFiles(IReadFile* vertexProgram,
                                                          const char* vertexEntryName, s32 vertexTarget,
                                                          IReadFile* pixelProgram, const char* pixelEntryName,
                                                          s32 pixelTarget, IShaderCallback* callback,
                                                          s32 baseMaterial, s32 userData)
{
    const std::vector<char> vertexText = readProgramText(vertexProgram);
    // When one file serves both programs it is rewound, so the pixel text is also read from its
    // start.
    if (pixelProgram && pixelProgram == vertexProgram)
        pixelProgram->seek(0);
    const std::vector<char> pixelText = readProgramText(pixelProgram);
    // Absent or unreadable programs reach the text form as null.
    return addHighLevelShaderMaterial(textOrNull(vertexText), vertexEntryName, vertexTarget,
                                      textOrNull(pixelText), pixelEntryName, pixelTarget, callback,
                                      baseMaterial, userData);
}

s32 CNullVideoDriver::addHighLevelShaderMaterialFromFiles(const StringW& vertexFileName,
                                                          const char* vertexEntryName, s32 vertexTarget,
                                                          const StringW& pixelFileName,
                                                          const char* pixelEntryName, s32 pixelTarget,
                                                          IShaderCallback* callback, s32 baseMaterial,
                                                          s32 userData)
{
    RefPtr<IReadFile> vertexFile;
    RefPtr<IReadFile> pixelFile;
    // An empty name means no program; a name that cannot be opened, or a missing file system, logs
    // and returns -1 before anything is read.
    if (!vertexFileName.empty())
    {
        vertexFile.reset(fileSystem ? fileSystem->createAndOpenFile(vertexFileName) : nullptr);
        if (!vertexFile)
        {
            logWithName("Could not open vertex shader program file: ", vertexFileName, 2);
            return -1;
        }
    }
    if (!pixelFileName.empty())
    {
        pixelFile.reset(fileSystem ? fileSystem->createAndOpenFile(pixelFileName) : nullptr);
        if (!pixelFile)
        {
            logWithName("Could not open pixel shader program file: ", pixelFileName, 2);
            return -1;
        }
    }
    // The RefPtrs keep both files open until the file form has read them.
    return addHighLevelShaderMaterialFromFiles(vertexFile.get(), vertexEntryName, vertexTarget,
                                               pixelFile.get(), pixelEntryName, pixelTarget, callback,
                                               baseMaterial, userData);
}

s32 CNullVideoDriver::addShaderMaterial(const char*, const char*, IShaderCallback*, s32, s32)
{
    CLogger::getInstance()->log("Shader materials not implemented yet in this driver, sorry.", 1);
    return -1;
}

s32 CNullVideoDriver::addShaderMaterialFromFiles(const StringW& vertexFileName, const StringW& pixelFileName,
                                                 IShaderCallback* callback, s32 baseMaterial, s32 userData)
{
    RefPtr<IReadFile> vertexFile;
    RefPtr<IReadFile> pixelFile;
    if (!vertexFileName.empty())
    {
        vertexFile.reset(fileSystem ? fileSystem->createAndOpenFile(vertexFileName) : nullptr);
        if (!vertexFile)
        {
            logWithName("Could not open vertex shader program file: ", vertexFileName, 2);
            return -1;
        }
    }
    if (!pixelFileName.empty())
    {
        pixelFile.reset(fileSystem ? fileSystem->createAndOpenFile(pixelFileName) : nullptr);
        if (!pixelFile)
        {
            logWithName("Could not open pixel shader program file: ", pixelFileName, 2);
            return -1;
        }
    }
    return addShaderMaterialFromFiles(vertexFile.get(), pixelFile.get(), callback, baseMaterial, userData);
}

s32 CNullVideoDriver::addShaderMaterialFromFiles(IReadFile* vertexProgram, IReadFile* pixelProgram,
                                                 IShaderCallback* callback, s32 baseMaterial, s32 userData)
{
    const std::vector<char> vertexText = readProgramText(vertexProgram);
    if (pixelProgram && pixelProgram == vertexProgram)
        pixelProgram->seek(0);
    const std::vector<char> pixelText = readProgramText(pixelProgram);
    return addShaderMaterial(textOrNull(vertexText), textOrNull(pixelText), callback, baseMaterial, userData);
}

bool CNullVideoDriver::checkPrimitiveCount(u32 count) const
{
    // Counts above the limit are logged at level 3 and refused.
    const u32 maximum = getMaximalPrimitiveCount();
    if (count <= maximum)
        return true;
    char message[128];
    std::snprintf(message, sizeof(message),
                  "Could not draw triangles, too many primitives(%u), maxium is %u.", count, maximum);
    CLogger::getInstance()->log(message, 3);
    return false;
}

s32 CNullVideoDriver::addAndDropMaterialRenderer(s32 index, CMaterialRenderer* renderer)
{
    const s32 result = addMaterialRenderer(index, renderer);
    // The drop releases the caller's reference; a null renderer is not dropped, and
    // addMaterialRenderer returns -1 for it.
    if (renderer)
        renderer->drop();
    return result;
}

void CNullVideoDriver::deleteMaterialRenderers()
{
    // Placeholder entries without a renderer are skipped.
    for (u32 i = 0; i < materialRenderers.getSize(); ++i)
    {
        if (materialRenderers[i].renderer)
            materialRenderers[i].renderer->drop();
    }
    materialRenderers.clear();
}

void CNullVideoDriver::logRendererName() const
{
    StringW line("Using renderer: ");
    line.append(getName());
    CLogger::getInstance()->log(line, 1);
}
