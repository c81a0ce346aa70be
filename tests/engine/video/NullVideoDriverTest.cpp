/*
 * Tests the null video driver, which keeps driver state and bookkeeping without a graphics device.
 * makeNullDriver goes through CNullVideoDriver::create, which registers the built-in material
 * renderers. Most other tests use a RecordingDriver, whose draws, images and shader texts show
 * what the driver's helpers passed on. The tests cover start-up state, the renderer registry,
 * texture format and creation flag rules, the viewport on resize, per-frame primitive counts,
 * colour keys, lights, and shader loading. CLogCapture collects log lines so messages can be
 * matched.
 */
#include "RecordingDriver.h"

#include "engine/core/Logger.h"
#include "engine/io/FileSystem.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/video/GeometryBuffer.h"
#include "engine/video/MaterialRenderer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A renderer that reports when it is destroyed.
class CountedRenderer : public CMaterialRenderer
{
public:
    // Increments the caller's counter on destruction, so a test can count how many renderers were
    // finally released.
    explicit CountedRenderer(int* destroyed) : destroyed(destroyed) {}
    ~CountedRenderer() override { ++*destroyed; }
    int* destroyed;
};

// The cast assumes create builds a CNullVideoDriver. Width, height and 32 colour bits feed the
// screen size and colour depth checked later.
RefPtr<CNullVideoDriver> makeNullDriver(s32 width = 800, s32 height = 600)
{
    CApplicationParams params;
    params.width = width;
    params.height = height;
    params.colorBits = 32;
    return RefPtr<CNullVideoDriver>(
        static_cast<CNullVideoDriver*>(CNullVideoDriver::create(params, nullptr)));
}
} // namespace

TEST(NullVideoDriver, StartsWithTheDocumentedState)
{
    CLogCapture log;
    RefPtr<CNullVideoDriver> driver = makeNullDriver(640, 480);
    EXPECT_TRUE(log.contains("INF: Using renderer: Null Device"));
    EXPECT_EQ(driver->getDriverType(), VDT_null);
    EXPECT_EQ(driver->getScreenSize(), Dimension2D<s32>(640, 480));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), Dimension2D<s32>(640, 480));
    EXPECT_EQ(driver->getColorDepth(), 32);
    EXPECT_EQ(driver->getColorFormat(), ColorFormat::R5G6B5);
    EXPECT_EQ(driver->getViewPort(), Recti(0, 0, 640, 480));
    // The scissor rectangle starts with left and top past right and bottom, 1,1 to 0,0, and
    // scissoring is off.
    EXPECT_EQ(driver->getScissorRect(), Recti(1, 1, 0, 0));
    EXPECT_FALSE(driver->isScissorEnabled());
    EXPECT_TRUE(driver->isTransformChanged());
    for (s32 state = 0; state < TransformationStateCount; ++state)
        EXPECT_TRUE(driver->getTransform(state).isIdentity());
    EXPECT_TRUE(driver->getTextureCreationFlag(TCF_create_mip_maps));
    // None of the 16-bit, 32-bit or no-alpha flags is set at start; only mipmap creation is on.
    EXPECT_FALSE(
        driver->getTextureCreationFlag(TCF_always_16_bit | TCF_always_32_bit | TCF_no_alpha_channel));
    EXPECT_EQ(driver->getFPS(), 60);
    EXPECT_EQ(driver->getMaximalPrimitiveCount(), 0xFFFFFFFFu);
    EXPECT_EQ(driver->getGPUProgrammingServices(), nullptr);
    EXPECT_STREQ(driver->getVendorInfo().c_str(), "Not available on this driver.");
    EXPECT_FALSE(driver->queryFeature(VF_render_to_texture));
    // Each call that would make a texture, screenshot or render target gives null or false.
    EXPECT_EQ(driver->createDeviceDependentTexture(nullptr), nullptr);
    EXPECT_EQ(driver->addTexture(Dimension2D<u32>(4, 4), ColorFormat::A8R8G8B8), nullptr);
    EXPECT_EQ(driver->addRenderTargetTexture(Dimension2D<u32>(4, 4), ColorFormat::A8R8G8B8), nullptr);
    EXPECT_EQ(driver->createScreenShot(), nullptr);
    EXPECT_FALSE(driver->setRenderTarget(0, true, true, Color(0u)));
    EXPECT_FALSE(driver->setRenderTarget(1, true, true, Color(0u)));
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(driver->getExposedVideoData().data[i], nullptr);
}

TEST(NullVideoDriver, CreateRegistersTheBuiltInTypes)
{
    RefPtr<CNullVideoDriver> driver = makeNullDriver();
    // The 29 built-in renderers fill indices 0 to 28, each named by getBuiltInMaterialTypeName.
    ASSERT_EQ(driver->getMaterialRendererCount(), 29u);
    for (s32 type = 0; type < BuiltInMaterialTypeCount; ++type)
    {
        EXPECT_NE(driver->getMaterialRenderer(u32(type)), nullptr);
        EXPECT_STREQ(driver->getMaterialRendererName(u32(type)), getBuiltInMaterialTypeName(type));
    }
    // The factory gave up its own references: the registry holds the only one.
    EXPECT_EQ(driver->getMaterialRenderer(24)->getRefCount(), 1);
    // Index 29 equals the count, so both the renderer and the name are null.
    EXPECT_EQ(driver->getMaterialRenderer(29), nullptr);
    EXPECT_EQ(driver->getMaterialRendererName(29), nullptr);
}

TEST(NullVideoDriver, RendererRegistrySlotsAndNames)
{
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    int destroyed = 0;

    // A null renderer is refused with -1, and nothing is added.
    EXPECT_EQ(driver->addMaterialRenderer(3, nullptr), -1);
    EXPECT_EQ(driver->getMaterialRendererCount(), 0u);

    // Entries below the index become placeholders; the entry takes its built-in name.
    RefPtr<CountedRenderer> first(new CountedRenderer(&destroyed));
    // Adding at index 5 to an empty registry fills indices 0 to 4 first, so the count becomes 6.
    EXPECT_EQ(driver->addMaterialRenderer(5, first.get()), 5);
    ASSERT_EQ(driver->getMaterialRendererCount(), 6u);
    for (u32 i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(driver->getMaterialRendererName(i), "null");
        EXPECT_EQ(driver->getMaterialRenderer(i), nullptr);
    }
    // Index 5 is a built-in slot, so it is named by its built-in type.
    EXPECT_STREQ(driver->getMaterialRendererName(5), "lightmap_m4");
    // The count of 2 is one reference from the local RefPtr and one from the registry.
    EXPECT_EQ(first->getRefCount(), 2);

    // Replacing an entry releases the renderer it held.
    CountedRenderer* second = new CountedRenderer(&destroyed);
    // addAndDrop takes over the caller's creation reference. The replaced entry gives back its
    // reference, which leaves first at 1.
    EXPECT_EQ(driver->addAndDropMaterialRenderer(5, second), 5);
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(driver->getMaterialRenderer(5), second);

    // Beyond the built-in range: the given name, else empty.
    CountedRenderer* custom = new CountedRenderer(&destroyed);
    // Slot 30 gets an empty name, and slot 29 in between becomes a null placeholder.
    EXPECT_EQ(driver->addAndDropMaterialRenderer(30, custom), 30);
    EXPECT_STREQ(driver->getMaterialRendererName(30), "");
    EXPECT_STREQ(driver->getMaterialRendererName(29), "null");
    // custom now sits in two slots. addMaterialRenderer, unlike addAndDrop, takes another
    // reference of its own.
    driver->addMaterialRenderer(31, custom, "glow");
    EXPECT_STREQ(driver->getMaterialRendererName(31), "glow");

    // Only entries from 29 up, and below the count, can be renamed.
    driver->setMaterialRendererName(5, "renamed");
    EXPECT_STREQ(driver->getMaterialRendererName(5), "lightmap_m4");
    driver->setMaterialRendererName(28, "renamed");
    driver->setMaterialRendererName(29, "renamed");
    EXPECT_STREQ(driver->getMaterialRendererName(29), "renamed");
    driver->setMaterialRendererName(32, "renamed");
    EXPECT_EQ(driver->getMaterialRendererCount(), 32u);

    // A negative index is refused.
    EXPECT_EQ(driver->addMaterialRenderer(-1, custom), -1);

    // Both registry references to custom are released, so custom is destroyed along with second.
    driver->deleteMaterialRenderers();
    EXPECT_EQ(driver->getMaterialRendererCount(), 0u);
    EXPECT_EQ(destroyed, 2); // second and custom; first is still held here
}

// The table gives these rules. Without flags, formats 7 and -1 give A8R8G8B8. No-alpha gives
// R5G6B5 with 16-bit or for formats 0 and 1, and R8G8B8 for format 4. Always-32-bit wins over
// no-alpha and gives A8R8G8B8, except that format 3 stays R8G8B8. Always-16-bit gives R5G6B5 for
// format 3 and A4R4G4B4 for formats 4 and 1.
TEST(NullVideoDriver, TextureFormatChoice)
{
    struct Case
    {
        u32 flags;
        s32 format;
        ColorFormat expected;
    };
    const Case cases[] = {
        {0, 0, ColorFormat::A1R5G5B5},
        {0, 3, ColorFormat::R8G8B8},
        {0, 4, ColorFormat::A8R8G8B8},
        {0, 7, ColorFormat::A8R8G8B8},
        {0, -1, ColorFormat::A8R8G8B8},
        {TCF_no_alpha_channel | TCF_always_16_bit, 4, ColorFormat::R5G6B5},
        {TCF_no_alpha_channel, 4, ColorFormat::R8G8B8},
        {TCF_no_alpha_channel, 0, ColorFormat::R5G6B5},
        {TCF_no_alpha_channel, 1, ColorFormat::R5G6B5},
        {TCF_no_alpha_channel | TCF_always_32_bit, 1, ColorFormat::A8R8G8B8},
        {TCF_always_32_bit, 3, ColorFormat::R8G8B8},
        {TCF_always_32_bit, 0, ColorFormat::A8R8G8B8},
        {TCF_always_32_bit, 2, ColorFormat::A8R8G8B8},
        {TCF_always_16_bit, 3, ColorFormat::R5G6B5},
        {TCF_always_16_bit, 4, ColorFormat::A4R4G4B4},
        {TCF_always_16_bit, 1, ColorFormat::A4R4G4B4},
    };
    for (const Case& c : cases)
    {
        RefPtr<RecordingDriver> driver(new RecordingDriver());
        // The default mipmap flag is switched off, so only the case's own bits are set.
        driver->setTextureCreationFlag(TCF_create_mip_maps, false);
        // Set bit by bit: setting 1 or 2 alone clears the other.
        for (u32 bit = 1; bit <= 16; bit <<= 1)
            if (c.flags & bit)
                driver->setTextureCreationFlag(bit, true);
        // Raw integers, including 7 and -1, are cast to ColorFormat to reach formats outside the
        // named ones.
        EXPECT_EQ(driver->getTextureFormat(ColorFormat(c.format)), c.expected)
            << "flags " << c.flags << " format " << c.format;
    }
}

TEST(NullVideoDriver, SixteenAndThirtyTwoBitFlagsExcludeEachOther)
{
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    driver->setTextureCreationFlag(TCF_always_16_bit, true);
    driver->setTextureCreationFlag(TCF_always_32_bit, true);
    // Setting 32-bit after 16-bit clears 16-bit.
    EXPECT_FALSE(driver->getTextureCreationFlag(TCF_always_16_bit));
    EXPECT_TRUE(driver->getTextureCreationFlag(TCF_always_32_bit));

    // Other bits leave the pair alone, and so does a combined request.
    driver->setTextureCreationFlag(TCF_create_mip_maps, true);
    EXPECT_TRUE(driver->getTextureCreationFlag(TCF_always_32_bit));
    // This leaves both flags set at once, a state that single-bit calls cannot reach.
    driver->setTextureCreationFlag(TCF_always_16_bit | TCF_drop_image, true);
    EXPECT_TRUE(driver->getTextureCreationFlag(TCF_always_16_bit));
    EXPECT_TRUE(driver->getTextureCreationFlag(TCF_always_32_bit));

    // Clearing both bits in one call clears each of them, and drop_image stays set.
    driver->setTextureCreationFlag(TCF_always_16_bit | TCF_always_32_bit, false);
    EXPECT_FALSE(driver->getTextureCreationFlag(TCF_always_16_bit | TCF_always_32_bit));
    EXPECT_TRUE(driver->getTextureCreationFlag(TCF_drop_image));
}

TEST(NullVideoDriver, ResizeFollowsAFullScreenViewport)
{
    RefPtr<CNullVideoDriver> driver = makeNullDriver(800, 600);
    // The 800 by 600 viewport covered the whole screen, so it follows the new 1024 by 768 size.
    driver->onResize(Dimension2D<s32>(1024, 768));
    EXPECT_EQ(driver->getViewPort(), Recti(0, 0, 1024, 768));
    EXPECT_EQ(driver->getScreenSize(), Dimension2D<s32>(1024, 768));
}

namespace
{
// Exposes the viewport field, which the null driver's setViewPort leaves alone.
class ViewportDriver : public RecordingDriver
{
public:
    void setViewPort(const Recti& area) override { viewPort = area; }
};
} // namespace

// A viewport is judged by its size alone. The first case's offset of 50,40 does not stop it from
// becoming 0,0,1024,768, while the smaller second viewport is kept.
TEST(NullVideoDriver, ResizeKeepsAPartialViewport)
{
    struct Case
    {
        Recti viewport;
        Recti expected;
    };
    const Case cases[] = {
        {Recti(50, 40, 850, 640), Recti(0, 0, 1024, 768)}, // full size, offset
        {Recti(0, 0, 400, 300), Recti(0, 0, 400, 300)},    // partial: kept
    };
    for (const Case& c : cases)
    {
        RefPtr<ViewportDriver> driver(new ViewportDriver());
        driver->setViewPort(c.viewport);
        driver->onResize(Dimension2D<s32>(1024, 768));
        EXPECT_EQ(driver->getViewPort(), c.expected);
    }
}

TEST(NullVideoDriver, FramesCountPrimitivesOnTheDriversClock)
{
    // The timer reads this hand-set clock, so frame times are exact.
    ManualClock clock;
    RefPtr<CTimer> timer(new CTimer(&clock));
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    driver->setTimer(timer.get());

    clock.now = 2000;
    EXPECT_TRUE(driver->beginScene(true, true, Color(0u)));
    // 5 primitives from this draw plus 3 from the buffer; the null buffer adds none, giving 8.
    driver->drawVertexPrimitiveList(nullptr, 0, nullptr, 5, VT_standard, IT_16bit, PT_triangles);
    RefPtr<GeometryBuffer> geometry(new GeometryBuffer());
    geometry->primitiveCount = 3;
    driver->drawGeometryBuffer(geometry.get());
    driver->drawGeometryBuffer(nullptr);
    EXPECT_EQ(driver->getPrimitivesThisFrame(), 8u);
    EXPECT_TRUE(driver->endScene());
    // After endScene, getPrimitiveCountDrawn(0) gives the count of the frame just ended.
    EXPECT_EQ(driver->getPrimitiveCountDrawn(0), 8u);
    EXPECT_EQ(driver->getFPS(), 1); // ceil(1000 / 2000)

    clock.now = 2500;
    driver->beginScene(false, false, Color(0u));
    // beginScene resets the per-frame count to 0.
    EXPECT_EQ(driver->getPrimitivesThisFrame(), 0u);
    driver->drawVertexPrimitiveList(nullptr, 0, nullptr, 4, VT_standard, IT_16bit, PT_triangles);
    driver->endScene();
    EXPECT_EQ(driver->getPrimitiveCountDrawn(0), 4u);
    // With argument 7 the result is 12, the sum 8 + 4 of both frames.
    EXPECT_EQ(driver->getPrimitiveCountDrawn(7), 12u);
}

// Each indexed helper passes on its own vertex type and a triangle list or fan, always with 16-bit
// indices. The buffer draw passes the buffer's primitive type.
TEST(NullVideoDriver, IndexedFormsAndGeometryForwardTheirTypes)
{
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    NormalsVertex normals[3] = {};
    TwoTCoordsVertex two[3] = {};
    TangentsVertex tangents[3] = {};
    const u16 indices[3] = {0, 1, 2};
    driver->drawIndexedTriangleList(tangents, 3, indices, 1);
    driver->drawIndexedTriangleList(two, 3, indices, 1);
    driver->drawIndexedTriangleList(normals, 3, indices, 1);
    driver->drawIndexedTriangleFan(two, 3, indices, 1);
    driver->drawIndexedTriangleFan(normals, 3, indices, 1);
    RefPtr<GeometryBuffer> geometry(new GeometryBuffer());
    geometry->primitiveType = PT_lines;
    geometry->setVertexCount(2);
    geometry->setIndexCount(2);
    geometry->primitiveCount = 1;
    driver->drawGeometryBuffer(geometry.get());

    const s32 expected[][2] = {{VT_tangents, PT_triangles},   {VT_2tcoords, PT_triangles},
                               {VT_normals, PT_triangles},    {VT_2tcoords, PT_triangle_fan},
                               {VT_normals, PT_triangle_fan}, {VT_standard, PT_lines}};
    ASSERT_EQ(driver->draws.size(), 6u);
    for (u32 i = 0; i < 6; ++i)
    {
        EXPECT_EQ(driver->draws[i].vertexType, expected[i][0]) << i;
        EXPECT_EQ(driver->draws[i].primitiveType, expected[i][1]) << i;
        EXPECT_EQ(driver->draws[i].indexType, IT_16bit) << i;
    }
    // The vertex count is the buffer's count of 2.
    EXPECT_EQ(driver->draws[5].vertexCount, 2u);
}

TEST(NullVideoDriver, PolygonOutline)
{
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    // A side count of 2 draws nothing.
    driver->draw2DPolygon(Position2D<s32>(100, 50), 10.0f, Color(0xFF00FF00), 2);
    EXPECT_TRUE(driver->draws.empty());

    // Four sides give 4 line segments over 5 vertices, with the last vertex repeating the first to
    // close the outline. They are drawn without indices after one render mode switch.
    driver->draw2DPolygon(Position2D<s32>(100, 50), 10.0f, Color(0xFF00FF00), 4);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->renderModeSwitches, 1u);
    const RecordedDraw& draw = driver->draws[0];
    EXPECT_EQ(draw.primitiveType, PT_line_strip);
    EXPECT_EQ(draw.primitiveCount, 4u);
    EXPECT_EQ(draw.vertexCount, 5u);
    EXPECT_FALSE(draw.hadIndices);
    // Points start at the centre plus the radius in y and turn 90 degrees each step.
    const Vector2 expected[5] = {{100, 60}, {110, 50}, {100, 40}, {90, 50}, {100, 60}};
    for (u32 i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(draw.vertices[i].pos.x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(draw.vertices[i].pos.y, expected[i].y, 1e-4) << i;
        EXPECT_EQ(draw.vertices[i].pos.z, 0.0f);
        EXPECT_EQ(draw.vertices[i].color.color, 0xFF00FF00u);
    }
    EXPECT_EQ(draw.vertices[0].pos.x, 100.0f); // exactly the centre's x, at +radius in y
}

TEST(NullVideoDriver, ImageBatchAdvancesBySourceWidthAndKerning)
{
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    FakeTexture texture(ColorFormat::A8R8G8B8, 64, 64);
    const Array<Recti> sources = {Recti(0, 0, 8, 10), Recti(8, 0, 20, 10)};

    // An empty index list draws nothing.
    driver->draw2DImageBatch(&texture, Position2D<s32>(5, 7), sources, Array<s32>(), 2, nullptr, Color(0u),
                             true);
    EXPECT_TRUE(driver->images.empty());

    // An index with no rectangle is skipped instead of read past the list.
    const Array<s32> indices = {1, 0, 5, -1, 1};
    // Indices 5 and -1 have no rectangle. The drawn order is 1, 0, 1, and skipped entries do not
    // advance the position.
    driver->draw2DImageBatch(&texture, Position2D<s32>(5, 7), sources, indices, 2, nullptr, Color(0u), true);
    ASSERT_EQ(driver->images.size(), 3u);
    EXPECT_EQ(driver->images[0].position, Position2D<s32>(5, 7));
    EXPECT_EQ(driver->images[0].source, Recti(8, 0, 20, 10));
    EXPECT_EQ(driver->images[1].position, Position2D<s32>(19, 7)); // 5 + 12 + 2
    EXPECT_EQ(driver->images[2].position, Position2D<s32>(29, 7)); // 19 + 8 + 2

    driver->images.clear();
    // A null texture draws nothing.
    driver->draw2DImage(nullptr, Position2D<s32>(1, 1));
    EXPECT_TRUE(driver->images.empty());
    driver->draw2DImage(&texture, Position2D<s32>(3, 4));
    ASSERT_EQ(driver->images.size(), 1u);
    // Without a source rectangle, the whole 64 by 64 texture is used.
    EXPECT_EQ(driver->images[0].source, Recti(0, 0, 64, 64));
}

TEST(NullVideoDriver, ColorKeyOn32BitTextures)
{
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    FakeTexture texture(ColorFormat::A8R8G8B8, 3, 2, 4);
    texture.texel<u32>(0, 0) = 0x00FF00FF; // the key's colour with another alpha
    texture.texel<u32>(1, 0) = 0x12345678;
    texture.texel<u32>(2, 1) = 0xFFFF00FF;
    texture.texel<u32>(0, 1) = 0x80FF00FE;
    // Texels whose RGB equals the key's become 0 whatever their alpha. Every other texel has its
    // alpha forced to FF and keeps its RGB, so 0x12345678 becomes 0xFF345678.
    driver->makeColorKeyTexture(&texture, Color(0xFFFF00FF));
    EXPECT_EQ(texture.texel<u32>(0, 0), 0u);
    EXPECT_EQ(texture.texel<u32>(1, 0), 0xFF345678u);
    EXPECT_EQ(texture.texel<u32>(2, 1), 0u);
    EXPECT_EQ(texture.texel<u32>(0, 1), 0xFFFF00FEu);
    // The texture is unlocked once, after the whole pass.
    EXPECT_EQ(texture.unlocks, 1u);
}

TEST(NullVideoDriver, ColorKeyOn16BitTextures)
{
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    FakeTexture texture(ColorFormat::A1R5G5B5, 2, 2);
    texture.texel<u16>(0, 0) = 0x7C00; // pure red, alpha bit clear
    texture.texel<u16>(1, 0) = 0x001F;
    texture.texel<u16>(0, 1) = 0xFC00;
    texture.texel<u16>(1, 1) = 0x7C01;
    // The key's low bits are dropped by the 5-bit conversion.
    driver->makeColorKeyTexture(&texture, Color(0xFFFF0707));
    // In five bits the key's RGB is 0x7C00, since 07 shifts to 0. Texels 0x7C00 and 0xFC00 match
    // and become 0 regardless of the alpha bit. The others get 0x8000 set, so 0x001F becomes
    // 0x801F.
    EXPECT_EQ(texture.texel<u16>(0, 0), 0);
    EXPECT_EQ(texture.texel<u16>(1, 0), 0x801F);
    EXPECT_EQ(texture.texel<u16>(0, 1), 0);
    EXPECT_EQ(texture.texel<u16>(1, 1), 0xFC01);
}

TEST(NullVideoDriver, ColorKeyFromATexel)
{
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    FakeTexture wide(ColorFormat::A8R8G8B8, 4, 3, 8);
    wide.texel<u32>(2, 1) = 0x11223344;
    wide.texel<u32>(3, 2) = 0xFF223344;
    wide.texel<u32>(0, 0) = 0xFF000000;
    // The key is taken from texel 2,1, whose RGB is 223344. 0xFF223344 matches by RGB, so both
    // become 0, while 0xFF000000 differs and is kept.
    driver->makeColorKeyTexture(&wide, Position2D<s32>(2, 1));
    EXPECT_EQ(wide.texel<u32>(2, 1), 0u);
    EXPECT_EQ(wide.texel<u32>(3, 2), 0u);
    EXPECT_EQ(wide.texel<u32>(0, 0), 0xFF000000u);

    FakeTexture small(ColorFormat::A1R5G5B5, 2, 1);
    small.texel<u16>(0, 0) = 0x03E0;
    small.texel<u16>(1, 0) = 0x83E0;
    // Key texel 0x83E0 has the same RGB as 0x03E0, so both texels become 0, including the key
    // texel itself.
    driver->makeColorKeyTexture(&small, Position2D<s32>(1, 0));
    EXPECT_EQ(small.texel<u16>(0, 0), 0);
    EXPECT_EQ(small.texel<u16>(1, 0), 0);
}

TEST(NullVideoDriver, ColorKeyRefusals)
{
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    // Null textures return with no effect.
    driver->makeColorKeyTexture(nullptr, Color(0u));
    driver->makeColorKeyTexture(nullptr, Position2D<s32>(0, 0));

    struct Case
    {
        ColorFormat format;
        Position2D<s32> position;
        bool failLock;
        const char* message;
    };
    const Case cases[] = {
        {ColorFormat::R5G6B5,
         {0, 0},
         false,
         "ERR: Error: Unsupported texture color format for making color key"},
        {ColorFormat::R8G8B8,
         {0, 0},
         false,
         "ERR: Error: Unsupported texture color format for making color key"},
        {ColorFormat::A8R8G8B8, {0, 0}, true, "ERR: Could not lock texture for making color key channel."},
        {ColorFormat::A8R8G8B8, {4, 0}, false, "ERR: Color key position lies outside the texture."},
        {ColorFormat::A8R8G8B8, {0, 3}, false, "ERR: Color key position lies outside the texture."},
        {ColorFormat::A1R5G5B5, {-1, 0}, false, "ERR: Color key position lies outside the texture."},
        {ColorFormat::A1R5G5B5, {0, -2}, false, "ERR: Color key position lies outside the texture."},
    };
    // Each case fills the texels with 0x5A and then expects the bytes unchanged and no write lock.
    // Positions equal to the width of 4 or the height of 3 count as outside, and so do negative
    // ones.
    for (const Case& c : cases)
    {
        FakeTexture texture(c.format, 4, 3);
        std::memset(texture.pixels.data(), 0x5A, texture.pixels.size());
        const std::vector<u8> before = texture.pixels;
        texture.failLock = c.failLock;
        CLogCapture log;
        driver->makeColorKeyTexture(&texture, c.position);
        EXPECT_TRUE(log.contains(c.message)) << c.message << " got " << log.getText();
        EXPECT_EQ(texture.pixels, before);
        EXPECT_EQ(texture.writeLocks, 0u);
    }

    FakeTexture plain(ColorFormat::R5G6B5, 2, 2);
    CLogCapture log;
    driver->makeColorKeyTexture(&plain, Color(0u));
    EXPECT_TRUE(log.contains("Unsupported texture color format"));
    // The colour form refuses the format before locking, so locks stays at 0.
    EXPECT_EQ(plain.locks, 0u);
}

TEST(NullVideoDriver, DynamicLightsAndFog)
{
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    Light light;
    light.type = LT_spot;
    light.radius = 12.0f;
    // addDynamicLight returns the new light's index. The light is stored by value, so changing
    // type afterwards leaves entry 0 a spot light.
    EXPECT_EQ(driver->addDynamicLight(light), 0);
    light.type = LT_directional;
    EXPECT_EQ(driver->addDynamicLight(light), 1);
    EXPECT_EQ(driver->getDynamicLightCount(), 2u);
    ASSERT_NE(driver->getDynamicLight(0), nullptr);
    EXPECT_EQ(driver->getDynamicLight(0)->type, LT_spot);
    EXPECT_EQ(driver->getDynamicLight(1)->radius, 12.0f);
    EXPECT_EQ(driver->getDynamicLight(2), nullptr);
    // The reported maximum is 0, yet lights are still stored.
    EXPECT_EQ(driver->getMaximalDynamicLightAmount(), 0u);
    driver->deleteAllDynamicLights();
    EXPECT_EQ(driver->getDynamicLightCount(), 0u);
    EXPECT_EQ(driver->getDynamicLight(0), nullptr);

    driver->enableFeature(VF_multitexture, false);
    driver->enableFeature(99, false); // ignored
    driver->setScissorRect(Recti(1, 2, 3, 4));
    driver->enableScissor(true);
    EXPECT_EQ(driver->getScissorRect(), Recti(1, 2, 3, 4));
    EXPECT_TRUE(driver->isScissorEnabled());
    // 0xFFFFFFFF passes, since it equals the default maximum.
    EXPECT_TRUE(driver->checkPrimitiveCount(0xFFFFFFFFu));
}

TEST(NullVideoDriver, PrimitiveCountAboveTheMaximumIsRefused)
{
    // The constructor's 100 becomes the maximum. A count equal to it passes, and one more fails
    // and logs the message.
    RefPtr<RecordingDriver> driver(new RecordingDriver(100));
    CLogCapture log;
    EXPECT_TRUE(driver->checkPrimitiveCount(100));
    EXPECT_FALSE(driver->checkPrimitiveCount(101));
    EXPECT_TRUE(log.contains("ERR: Could not draw triangles, too many primitives(101), maxium is 100."));
}

TEST(NullVideoDriver, ShaderMaterialsAreNotAvailable)
{
    RefPtr<CNullVideoDriver> driver = makeNullDriver();
    CLogCapture log;
    // Both shader forms log a notice and return -1.
    EXPECT_EQ(driver->addShaderMaterial("v", "p", nullptr, 0, 0), -1);
    EXPECT_TRUE(log.contains("INF: Shader materials not implemented yet in this driver, sorry."));
    EXPECT_EQ(driver->addHighLevelShaderMaterial("v", "main", 0, "p", "main", 0, nullptr, 0, 0), -1);
    EXPECT_TRUE(log.contains("INF: High level shader materials not available (yet) in this driver, sorry"));
}

TEST(NullVideoDriver, ShaderFileFormsReadWholeFiles)
{
    RefPtr<RecordingDriver> driver(new RecordingDriver());
    char vertexText[] = "vertex program";
    char pixelText[] = "pixel";
    RefPtr<IReadFile> vertex(new CMemoryReadFile(vertexText, s32(sizeof(vertexText) - 1), "v.vsh", false));
    RefPtr<IReadFile> pixel(new CMemoryReadFile(pixelText, s32(sizeof(pixelText) - 1), "p.psh", false));

    // Each file's whole content reaches the driver as text.
    EXPECT_EQ(driver->addShaderMaterialFromFiles(vertex.get(), pixel.get(), nullptr, 0, 0), 78);
    EXPECT_EQ(driver->vertexText, "vertex program");
    EXPECT_EQ(driver->pixelText, "pixel");

    // The same file for both programs is read again from its start.
    vertex->seek(0);
    // After the vertex read the file is at its end, yet pixelText holds the full text, so the
    // second read starts again at offset 0.
    EXPECT_EQ(driver->addHighLevelShaderMaterialFromFiles(vertex.get(), "main", 0, vertex.get(), "main", 0,
                                                          nullptr, 0, 0),
              77);
    EXPECT_EQ(driver->vertexText, "vertex program");
    EXPECT_EQ(driver->pixelText, "vertex program");

    // Absent and empty files give no text.
    char empty[1] = {0};
    RefPtr<IReadFile> nothing(new CMemoryReadFile(empty, 0, "e.psh", false));
    vertex->seek(0);
    driver->addHighLevelShaderMaterialFromFiles(nullptr, "main", 0, nothing.get(), "main", 0, nullptr, 0, 0);
    EXPECT_EQ(driver->vertexText, "<none>");
    EXPECT_EQ(driver->pixelText, "<none>");
}

TEST(NullVideoDriver, ShaderFilesThatDoNotOpenAreReported)
{
    RefPtr<IFileSystem> files(new CFileSystem());
    CApplicationParams params;
    RefPtr<CNullVideoDriver> driver(
        static_cast<CNullVideoDriver*>(CNullVideoDriver::create(params, files.get())));
    // create takes a reference to the file system. The count is 2 with the test's own, and it
    // drops back to 1 once the driver is reset.
    EXPECT_EQ(files->getRefCount(), 2);

    CLogCapture log;
    EXPECT_EQ(driver->addShaderMaterialFromFiles(StringW("no/such/vertex.vsh"), StringW(), nullptr, 0, 0),
              -1);
    // A file that fails to open logs a warning with its path and makes the call return -1.
    EXPECT_TRUE(log.contains("WRN: Could not open vertex shader program file: no/such/vertex.vsh"));
    EXPECT_EQ(driver->addHighLevelShaderMaterialFromFiles(StringW(), "main", 0, StringW("no/such/pixel.psh"),
                                                          "main", 0, nullptr, 0, 0),
              -1);
    EXPECT_TRUE(log.contains("WRN: Could not open pixel shader program file: no/such/pixel.psh"));

    driver.reset();
    EXPECT_EQ(files->getRefCount(), 1);
}
