// A null driver that records what reaches it, for checking batching, node drawing and the null
// driver's own forwarding; and small fakes it works with. With makeTextures set it makes fake
// textures from images, so that nodes drawing atlas frames and glyphs have something to draw.
#pragma once

#include "engine/core/Timer.h"
#include "engine/image/SoftwareImage.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/Texture.h"

#include <cstring>
#include <string>
#include <vector>

// Holds one drawVertexPrimitiveList call, with copies of its data and the driver state at that
// moment.
struct RecordedDraw
{
    std::vector<StandardVertex> vertices; // copied only for standard vertices
    std::vector<u16> indices;             // vertex-count-independent copy of the index list, when 16-bit
    // This flag tells a null index pointer apart from a 32-bit list; both leave indices empty.
    bool hadIndices = false;
    u32 vertexCount = 0;
    u32 primitiveCount = 0;
    s32 vertexType = 0;
    s32 indexType = 0;
    s32 primitiveType = 0;
    Material material; // the material set last before the draw
    // The driver's state at the draw.
    Matrix4 world;
    // The scissor is read from the driver at every draw, whether or not it is enabled.
    Recti scissor;
    bool scissorOn = false;
};

// Holds the position and source of each draw2DImage call that takes a source rectangle; the other
// arguments are not kept.
struct RecordedImage
{
    Position2D<s32> position;
    Recti source;
};

class RecordingDriver : public CNullVideoDriver
{
public:
    // The default limit of 0xFFFFFFFF keeps geometry from ever being refused for its size; a test
    // passes a small value to reach that path.
    explicit RecordingDriver(u32 maxPrimitives = 0xFFFFFFFFu, const CApplicationParams& params = {})
        : CNullVideoDriver(params, nullptr), maximalPrimitives(maxPrimitives)
    {
    }

    // Counts every call, including repeats of the same material, and keeps the material so that
    // later draws are stamped with it.
    void setMaterial(const Material& material) override
    {
        ++materialSets;
        current = material;
    }

    // The null driver keeps no transforms.
    void setTransform(s32 state, const Matrix4& matrix) override
    {
        // Only the world matrix is kept, for the draw records; every other transform state is
        // ignored.
        if (state == TS_world)
            world = matrix;
    }

    // Counts each call and returns false without changing any state.
    bool set2DRenderMode() override
    {
        ++renderModeSwitches;
        return false;
    }

    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                 u32 primitiveCount, s32 vertexType, s32 indexType,
                                 s32 primitiveType) override
    {
        // Forwards to the base driver first, then stores a record of the call.
        CNullVideoDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType,
                                                  indexType, primitiveType);
        RecordedDraw draw;
        draw.vertexCount = vertexCount;
        draw.primitiveCount = primitiveCount;
        draw.vertexType = vertexType;
        draw.indexType = indexType;
        draw.primitiveType = primitiveType;
        draw.material = current;
        draw.world = world;
        draw.scissor = getScissorRect();
        draw.scissorOn = isScissorEnabled();
        // Vertices are copied only for VT_standard, so two-coordinate draws leave the list empty.
        if (vertexType == VT_standard && vertices)
        {
            const auto* v = static_cast<const StandardVertex*>(vertices);
            draw.vertices.assign(v, v + vertexCount);
        }
        draw.hadIndices = indices != nullptr;
        if (indices && indexType == IT_16bit)
        {
            const auto* i = static_cast<const u16*>(indices);
            // The number of indices comes from the primitive type and count, not from vertexCount.
            draw.indices.assign(i, i + getPrimitiveVertexCount(primitiveType, primitiveCount));
        }
        draws.push_back(draw);
    }

    using CNullVideoDriver::draw2DImage;
    // This override only records the call; the base's other draw2DImage overloads stay visible
    // through the using declaration.
    void draw2DImage(ITexture*, const Position2D<s32>& position, const Recti& source, const Recti*, Color,
                     bool) override
    {
        images.push_back({position, source});
    }

    u32 getMaximalPrimitiveCount() const override { return maximalPrimitives; }

    // Keeps planes 0 to 3 and returns false for any higher index. Setting a plane also switches it
    // on or off.
    bool setClipPlane(u32 index, const ClipPlane& plane, bool enable) override
    {
        if (index >= 4)
            return false;
        clipPlanes[index] = plane;
        enableClipPlane(index, enable);
        return true;
    }

    void enableClipPlane(u32 index, bool enable) override
    {
        if (index < 4)
            clipEnabled[index] = enable;
    }

    // The body follows FakeTexture, which it needs to be complete.
    ITexture* createDeviceDependentTexture(CSoftwareImage* image) override;

    s32 addHighLevelShaderMaterial(const char* vertexProgram, const char*, s32, const char* pixelProgram,
                                   const char*, s32, IShaderCallback*, s32, s32) override
    {
        vertexText = vertexProgram ? vertexProgram : "<none>";
        pixelText = pixelProgram ? pixelProgram : "<none>";
        return 77;
    }

    s32 addShaderMaterial(const char* vertexProgram, const char* pixelProgram, IShaderCallback*, s32,
                          s32) override
    {
        vertexText = vertexProgram ? vertexProgram : "<none>";
        pixelText = pixelProgram ? pixelProgram : "<none>";
        return 78;
    }

    // The draws and images lists are kept in call order; tests clear them between phases.
    std::vector<RecordedDraw> draws;
    std::vector<RecordedImage> images;
    Material current;
    Matrix4 world;
    ClipPlane clipPlanes[4];
    bool clipEnabled[4] = {false, false, false, false};
    bool makeTextures = false;
    u32 materialSets = 0;
    u32 renderModeSwitches = 0;
    u32 maximalPrimitives;
    std::string vertexText;
    std::string pixelText;
};

// A texture over a plain pixel block.
class FakeTexture : public ITexture
{
public:
    // Rows are width times bytes per pixel plus rowPadding, so 16 texels of A8R8G8B8 with 8 bytes
    // of padding give a pitch of 72. The pixel block starts zeroed.
    FakeTexture(ColorFormat textureFormat, u32 width, u32 height, u32 rowPadding = 0)
        : format(textureFormat), size(width, height),
          pitch(width * getBytesPerPixelFromFormat(textureFormat) + rowPadding),
          pixels(size_t(pitch) * height)
    {
    }
    // A texture of the image's size that keeps the image, as a driver does until dropImage.
    explicit FakeTexture(CSoftwareImage* source)
        : FakeTexture(source->getFormat(), source->getWidth(), source->getHeight())
    {
        // The texture takes its own reference to the image; dropImage or the destructor releases
        // it.
        image = source;
        image->grab();
    }
    ~FakeTexture() override { dropImage(); }

    void* lock(bool readOnly) override
    {
        // Every lock is counted, and writing locks are counted again on their own. With failLock
        // set, lock still counts but returns null.
        ++locks;
        if (!readOnly)
            ++writeLocks;
        return failLock ? nullptr : pixels.data();
    }
    void unlock() override { ++unlocks; }
    const Dimension2D<u32>& getOriginalSize() const override { return size; }
    const Dimension2D<u32>& getSize() const override { return size; }
    s32 getDriverType() const override { return VDT_null; }
    ColorFormat getColorFormat() const override { return format; }
    u32 getPitch() const override { return pitch; }
    bool hasMipMaps() const override { return false; }
    void regenerateMipMapLevels() override {}
    bool isRenderTarget() const override { return false; }
    CSoftwareImage* getImage() const override { return image; }
    void dropImage() override
    {
        if (image)
            image->drop();
        // Clearing the pointer makes a second call do nothing, such as the destructor's call after
        // an explicit drop.
        image = nullptr;
    }
    bool isFrameBufferObject() const override { return false; }
    void bindRTT() override {}
    void unbindRTT() override {}

    template <class T> T& texel(u32 x, u32 y)
    {
        // The texel at (x,y) is at byte y*pitch + x*sizeof(T), so T must match the format's pixel
        // size, and x and y must lie within size.
        return *reinterpret_cast<T*>(pixels.data() + size_t(y) * pitch + size_t(x) * sizeof(T));
    }

    ColorFormat format;
    Dimension2D<u32> size;
    u32 pitch;
    std::vector<u8> pixels;
    CSoftwareImage* image = nullptr; // one reference
    bool failLock = false;
    u32 locks = 0;
    u32 writeLocks = 0;
    u32 unlocks = 0;
};

inline ITexture* RecordingDriver::createDeviceDependentTexture(CSoftwareImage* image)
{
    // Fake textures are made only when makeTextures is set and there is an image; in every other
    // case the base driver decides.
    if (!makeTextures || !image)
        return CNullVideoDriver::createDeviceDependentTexture(image);
    return new FakeTexture(image);
}

// A clock the test moves by hand, in whole milliseconds.
class ManualClock : public IClockSource
{
public:
    bool queryFrequency(s64& frequency) override
    {
        // A frequency of 1000 makes one counter step a millisecond, so the tick count and the
        // counter share the same units.
        frequency = 1000;
        return true;
    }
    bool readCounter(s64& count) override
    {
        count = now;
        return true;
    }
    // The tick count is now cut to 32 bits.
    u32 getTickCount() override { return u32(now); }

    s64 now = 0;
};
