// The frames the OpenGL and the Direct3D 9 drivers both draw, so that their pictures can be compared:
// the OpenGL display tests write them as references, the Direct3D tests under Wine draw them again and
// compare. Each is drawn through the driver interface alone, into a 64 x 48 frame cleared to black.
// A reference file is the frame's pixels as 32-bit ARGB words, top row first.
#pragma once

#include "engine/image/SoftwareImage.h"
#include "engine/io/ContentRef.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureHolder.h"
#include "engine/video/VertexTypes.h"
#include "engine/video/VideoDriver.h"

#include <cstdio>
#include <string>
#include <vector>

namespace referenceframes
{
constexpr s32 kWidth = 64;
constexpr s32 kHeight = 48;

class Holder : public ITextureHolder
{
public:
    ITexture* getTexture() const override { return texture; }
    ITexture* texture = nullptr;
};

// The frames' textures, made by the driver under test; dropped with this.
struct Textures
{
    explicit Textures(IVideoDriver* driver)
    {
        driver->setTextureCreationFlag(TCF_create_mip_maps, false);
        // Columns and rows of distinct colours, with an alpha ramp.
        columns.texture = make(driver, ColorFormat::A8R8G8B8,
                               [](u32 x, u32 y) { return Color(0x40 + 12 * y, 16 * x, 16 * y, 0x30 + 12 * x); });
        // Red and blue, exact in five bits.
        lowColour.texture = make(driver, ColorFormat::A1R5G5B5,
                                 [](u32 x, u32 y) { return Color((x / 4 + y / 4) % 2 ? 0xFFFF0000u : 0xFF0000FFu); });
        // A smooth ramp with its mip levels, for minification.
        driver->setTextureCreationFlag(TCF_create_mip_maps, true);
        smooth.texture = make(driver, ColorFormat::A8R8G8B8, [](u32 x, u32 y) { return Color(255, 4 * x, 4 * y, 128); },
                              64);
        driver->setTextureCreationFlag(TCF_create_mip_maps, false);
        target.texture = driver->addRenderTargetTexture(Dimension2D<u32>(16, 16), ColorFormat::A8R8G8B8);
    }
    ~Textures()
    {
        for (Holder* holder : {&columns, &lowColour, &smooth, &target})
            if (holder->texture)
                holder->texture->drop();
    }
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    template <typename Pixel>
    static ITexture* make(IVideoDriver* driver, ColorFormat format, Pixel pixel, u32 size = 16)
    {
        CSoftwareImage* image = new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(size, size));
        for (u32 y = 0; y < size; ++y)
            for (u32 x = 0; x < size; ++x)
                image->setPixel(x, y, pixel(x, y));
        CSoftwareImage* converted = format == ColorFormat::A8R8G8B8 ? image : new CSoftwareImage(ContentRef(), format, image);
        ITexture* texture = driver->addTexture(converted);
        if (converted != image)
            converted->drop();
        image->drop();
        return texture;
    }

    Holder columns;
    Holder lowColour;
    Holder smooth;
    // A 16 x 16 render target, drawn into by its frame.
    Holder target;
};

inline Material material(s32 type, Holder* texture = nullptr, bool bilinear = false)
{
    Material m;
    m.type = type;
    m.lighting = false;
    m.zBuffer = 0;
    m.zWriteEnable = false;
    m.backfaceCulling = false;
    // One layer even when untextured: a used layer without a texture unbinds its stage.
    m.usedLayerCount = 1;
    m.layers[0].texture = texture;
    m.layers[0].bilinearFilter = bilinear;
    return m;
}

// One quad through the quad batch, texture coordinates 0..1.
inline void quad(IVideoDriver* driver, const Material& m, f32 l, f32 t, f32 r, f32 b, Color color)
{
    QuadBatch* batch = driver->get2DRenderer();
    batch->begin();
    const Vector2 corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    batch->addQuad(m, corners, uv, 0.0f, color);
    batch->end();
}

inline StandardVertex vertex(f32 x, f32 y, Color color)
{
    return StandardVertex{Vector3(x, y, 0), color, Vector2(0, 0)};
}

inline void list(IVideoDriver* driver, const std::vector<StandardVertex>& vertices, s32 primitive, u32 count)
{
    driver->setMaterial(material(MT_trans_vertex_alpha));
    driver->set2DRenderMode();
    driver->drawVertexPrimitiveList(vertices.data(), u32(vertices.size()), nullptr, count, VT_standard, IT_16bit,
                                    primitive);
}

struct Frame
{
    const char* name;
    // Slanted edges are rasterised differently: pixels next to a change of colour are not compared.
    bool maskEdges;
    void (*draw)(IVideoDriver* driver, Textures& textures);
    // Lines, points and scaled images sit on pixel boundaries or filter differently by design: a
    // pixel matches when a pixel of the other frame within one step of it does.
    bool positional = false;
};

inline const std::vector<Frame>& frames()
{
    static const std::vector<Frame> all = {
        {"triangle_list", true,
         [](IVideoDriver* d, Textures&)
         {
             list(d,
                  {vertex(4, 4, Color(0xFFE02020)), vertex(40, 6, Color(0xFFE02020)), vertex(8, 40, Color(0xFFE02020)),
                   vertex(30, 44, Color(0xFF20E040)), vertex(60, 20, Color(0xFF20E040)),
                   vertex(58, 46, Color(0xFF20E040))},
                  PT_triangles, 2);
         }},
        {"fan_and_strip", true,
         [](IVideoDriver* d, Textures&)
         {
             list(d,
                  {vertex(20, 20, Color(0xFF3060F0)), vertex(4, 4, Color(0xFF3060F0)), vertex(36, 4, Color(0xFF3060F0)),
                   vertex(36, 36, Color(0xFF3060F0))},
                  PT_triangle_fan, 2);
             list(d,
                  {vertex(40, 30, Color(0xFFF0C020)), vertex(40, 46, Color(0xFFF0C020)),
                   vertex(50, 28, Color(0xFFF0C020)), vertex(62, 44, Color(0xFFF0C020))},
                  PT_triangle_strip, 2);
         }},
        {"textured_one_to_one", false,
         [](IVideoDriver* d, Textures& t)
         {
             quad(d, material(MT_solid, &t.columns), 4, 4, 20, 20, Color(0xFFFFFFFF));
             quad(d, material(MT_solid, &t.columns, true), 24, 4, 40, 20, Color(0xFFFFFFFF));
             quad(d, material(MT_solid, &t.lowColour), 44, 4, 60, 20, Color(0xFFFFFFFF));
         }},
        {"alpha_blending", false,
         [](IVideoDriver* d, Textures& t)
         {
             quad(d, material(MT_trans_vertex_alpha), 4, 4, 36, 28, Color(0xFFE00000));
             quad(d, material(MT_trans_vertex_alpha), 20, 12, 52, 40, Color(0x8000E000));
             quad(d, material(MT_trans_alphach, &t.columns), 40, 24, 56, 40, Color(0xFFFFFFFF));
             quad(d, material(MT_trans_alphach_ref, &t.columns), 4, 30, 20, 46, Color(0xFFFFFFFF));
         }},
        {"sprite_materials", false,
         [](IVideoDriver* d, Textures& t)
         {
             quad(d, material(MT_trans_vertex_alpha), 0, 0, 64, 48, Color(0xFF404040));
             quad(d, material(MT_sprite_color_modulate, &t.columns), 4, 4, 20, 20, Color(0xFFC08040));
             quad(d, material(MT_sprite_color_add, &t.columns), 24, 4, 40, 20, Color(0xFF204060));
             quad(d, material(MT_sprite_color_modulate, &t.columns), 44, 4, 60, 20, Color(0x80FFFFFF));
         }},
        {"minified_trilinear", false,
         [](IVideoDriver* d, Textures& t)
         {
             Material minified = material(MT_solid, &t.smooth, true);
             minified.layers[0].trilinearFilter = true;
             quad(d, minified, 28, 4, 44, 20, Color(0xFFFFFFFF));
         }},
        {"scissor", false,
         [](IVideoDriver* d, Textures&)
         {
             d->setScissorRect(Recti(10, 8, 40, 30));
             d->enableScissor(true);
             quad(d, material(MT_trans_vertex_alpha), 0, 0, 64, 48, Color(0xFFD0D0D0));
             d->enableScissor(false);
             quad(d, material(MT_trans_vertex_alpha), 44, 34, 60, 44, Color(0xFF8040C0));
         }},
        {"render_target", false,
         [](IVideoDriver* d, Textures& t)
         {
             // A red top row and a green left column on blue, so that a turned or mirrored target
             // shows; then the target upright through the quad batch and as an image.
             if (!t.target.texture || !d->setRenderTarget(t.target.texture, true, true, Color(0xFF2040C0)))
                 return;
             quad(d, material(MT_trans_vertex_alpha), 0, 0, 16, 4, Color(0xFFE02020));
             quad(d, material(MT_trans_vertex_alpha), 0, 4, 4, 16, Color(0xFF20E040));
             d->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, Color(0));
             quad(d, material(MT_solid, &t.target), 4, 4, 20, 20, Color(0xFFFFFFFF));
             d->draw2DImage(t.target.texture, Position2D<s32>(28, 4));
             quad(d, material(MT_solid, &t.target), 44, 24, 60, 40, Color(0xFFFFFFFF));
         }},
        {"two_texture_sprite", false,
         [](IVideoDriver* d, Textures& t)
         {
             // Type 26 as the game's two-texture sprites draw it: a fan of two-coordinate vertices,
             // the second layer over a quarter of its texture (so that a stage reading the first
             // coordinates shows). Colour and alpha are both layers' times the vertex colour's.
             Material m = material(MT_sprite_2t_alpha_modulate_color_modulate, &t.columns);
             m.usedLayerCount = 2;
             m.layers[1].texture = &t.lowColour;
             m.layers[1].bilinearFilter = false;
             quad(d, material(MT_trans_vertex_alpha), 0, 0, 64, 48, Color(0xFF406080));
             auto fan = [&](f32 l, f32 top, Color c)
             {
                 const Standard2TVertex v[4] = {{Vector3(l, top, 0), c, Vector2(0, 0), Vector2(0, 0)},
                                                {Vector3(l + 16, top, 0), c, Vector2(1, 0), Vector2(0.5f, 0)},
                                                {Vector3(l + 16, top + 16, 0), c, Vector2(1, 1), Vector2(0.5f, 0.5f)},
                                                {Vector3(l, top + 16, 0), c, Vector2(0, 1), Vector2(0, 0.5f)}};
                 d->setMaterial(m);
                 d->drawVertexPrimitiveList(v, 4, nullptr, 2, VT_standard_2t, IT_16bit, PT_triangle_fan);
             };
             fan(4, 4, Color(0xFFFFFFFF));
             fan(24, 4, Color(0xC0FF8040));
         }},
        {"clip_plane", false,
         [](IVideoDriver* d, Textures&)
         {
             // Keeps x <= 40, then y <= 32 as well; off again for the last quad.
             d->setClipPlane(0, ClipPlane{-1, 0, 0, 40}, true);
             quad(d, material(MT_trans_vertex_alpha), 0, 0, 64, 24, Color(0xFFE0A020));
             d->setClipPlane(1, ClipPlane{0, -1, 0, 32}, true);
             quad(d, material(MT_trans_vertex_alpha), 8, 24, 56, 40, Color(0xFF20A0E0));
             d->enableClipPlane(0, false);
             d->enableClipPlane(1, false);
             quad(d, material(MT_trans_vertex_alpha), 48, 40, 60, 46, Color(0xFFC0C0C0));
         }},
        {"lines_and_points", false,
         [](IVideoDriver* d, Textures&)
         {
             d->draw2DLine(Position2D<s32>(4, 4), Position2D<s32>(40, 4), Color(0xFFE02020));
             d->draw2DLine(Position2D<s32>(4, 8), Position2D<s32>(4, 30), Color(0xFF20E040));
             d->draw2DLine(Position2D<s32>(10, 10), Position2D<s32>(30, 30), Color(0xFF4080F0));
             for (u32 i = 0; i < 5; ++i)
                 d->drawPixel(44 + 3 * i, 6, Color(0xFFF0F020));
         },
         true},
        {"scaled_images", false,
         [](IVideoDriver* d, Textures& t)
         {
             // The insides of a blue and a red checker square of the five-bit texture, scaled up: one
             // colour each whatever the filter.
             d->draw2DImageScaled(t.lowColour.texture, Recti(36, 16, 52, 32), Recti(1, 1, 3, 3), nullptr, nullptr,
                                  false);
             d->draw2DImageScaled(t.lowColour.texture, Recti(12, 34, 28, 46), Recti(5, 1, 7, 3), nullptr, nullptr,
                                  false);
         },
         true},
    };
    return all;
}

inline std::string referencePath(const std::string& directory, const Frame& frame)
{
    return directory + "/" + frame.name + ".raw";
}

inline bool writeReference(const std::string& path, const std::vector<u32>& pixels)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(pixels.data(), sizeof(u32), pixels.size(), file) == pixels.size();
    return std::fclose(file) == 0 && written;
}

// Empty when the file is missing or not one whole frame.
inline std::vector<u32> readReference(const std::string& path)
{
    std::vector<u32> pixels(size_t(kWidth) * kHeight);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {};
    const bool whole = std::fread(pixels.data(), sizeof(u32), pixels.size(), file) == pixels.size() &&
                       std::fgetc(file) == EOF;
    std::fclose(file);
    return whole ? pixels : std::vector<u32>{};
}

// The pixels whose colour (alpha aside) differs by more than `tolerance` in a channel, as "x,y" texts;
// with maskEdges, pixels whose reference neighbourhood is not of one colour are skipped.
inline std::vector<std::string> differences(const std::vector<u32>& reference, const std::vector<u32>& drawn,
                                            bool maskEdges, bool positional = false, int tolerance = 2)
{
    auto close = [tolerance](u32 a, u32 b)
    {
        for (int shift : {0, 8, 16})
        {
            const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
            if (d > tolerance || d < -tolerance)
                return false;
        }
        return true;
    };
    std::vector<std::string> found;
    // With positional, each frame's pixel needs a close one within one step in the other frame.
    auto nearby = [&](const std::vector<u32>& in, s32 x, s32 y, u32 colour)
    {
        for (s32 dy = -1; dy <= 1; ++dy)
            for (s32 dx = -1; dx <= 1; ++dx)
            {
                const s32 nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight && close(in[size_t(ny * kWidth + nx)], colour))
                    return true;
            }
        return false;
    };
    for (s32 y = 0; positional && y < kHeight; ++y)
        for (s32 x = 0; x < kWidth; ++x)
        {
            const u32 expected = reference[size_t(y * kWidth + x)];
            const u32 got = drawn[size_t(y * kWidth + x)];
            if (!nearby(drawn, x, y, expected) || !nearby(reference, x, y, got))
            {
                char text[64];
                std::snprintf(text, sizeof text, "%d,%d %06X/%06X", x, y, expected & 0xFFFFFF, got & 0xFFFFFF);
                found.push_back(text);
            }
        }
    for (s32 y = 0; !positional && y < kHeight; ++y)
        for (s32 x = 0; x < kWidth; ++x)
        {
            const u32 expected = reference[size_t(y * kWidth + x)];
            bool edge = false;
            for (s32 dy = -1; maskEdges && dy <= 1; ++dy)
                for (s32 dx = -1; dx <= 1; ++dx)
                {
                    const s32 nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight &&
                        !close(reference[size_t(ny * kWidth + nx)], expected))
                        edge = true;
                }
            if (!edge && !close(expected, drawn[size_t(y * kWidth + x)]))
            {
                char text[64];
                std::snprintf(text, sizeof text, "%d,%d %06X/%06X", x, y, expected & 0xFFFFFF,
                              drawn[size_t(y * kWidth + x)] & 0xFFFFFF);
                found.push_back(text);
            }
        }
    return found;
}
} // namespace referenceframes
