/*
 * Turns engine requests into the plain numbers, vertex arrays and records that both Direct3D
 * drivers send to their devices. It covers the depth-stencil choice (through predicates the caller
 * supplies), render-state pair lists for fog and points, pixel- or clip-space quads for rectangles
 * and images, a 2D projection, primitive numbers, light records, feature answers from a capability
 * summary and a world-space clip plane. No function keeps state: results go out through return
 * values or caller-provided arrays. The one allocation, imageFromRows' image, passes to the
 * caller. State lists keep a fixed order, with pointStates before a point draw and pointEndStates
 * after it.
 */
#include "engine/video/d3d/D3DCommon.h"

#include "engine/core/Logger.h"
#include "engine/core/Vector3.h"
#include "engine/image/SoftwareImage.h"
#include "engine/video/Light.h"
#include "engine/video/VertexTypes.h"
#include "engine/video/d3d/D3DFormats.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace d3d
{
namespace
{
// Depth-stencil format numbers the two runtimes share, declared in the order chooseDepthStencil
// tries them.
constexpr u32 kD24S8 = 75, kD24X4S4 = 79, kD15S1 = 73, kD32 = 71, kD24X8 = 77, kD16 = 80;
}

void logAdapter(const char* description, const char* driver, u32 versionHigh, u32 versionLow)
{
    char line[1200];
    // Each version word carries two 16-bit parts, high half first: versionHigh 0x00060014 prints
    // as 6.20, ahead of versionLow's two parts. snprintf cuts an overlong description at the
    // buffer size.
    std::snprintf(line, sizeof line, "%s %s %d.%d.%d.%d", description, driver, int(versionHigh >> 16),
                  int(versionHigh & 0xFFFF), int(versionLow >> 16), int(versionLow & 0xFFFF));
    CLogger::getInstance()->log(line, 1);
}

bool chooseDepthStencil(bool& stencil, const std::function<bool(u32)>& accepts,
                        const std::function<bool(u32)>& matches, u32* format)
{
    CLogger* logger = CLogger::getInstance();
    if (stencil)
    {
        // When D24S8 is accepted but does not match the display format, the format is set to D24S8
        // and then stencil is cleared. The !stencil block below therefore runs and overwrites it
        // with a depth-only format, and a failure there returns false even though D24S8 was
        // accepted.
        if (accepts(kD24S8))
        {
            *format = kD24S8;
            if (!matches(kD24S8))
            {
                logger->log("Depth-stencil format is not compatible with display format, disabling stencil buffer.", 2);
                stencil = false;
            }
        }
        else if (accepts(kD24X4S4))
            *format = kD24X4S4;
        else if (accepts(kD15S1))
            *format = kD15S1;
        else
        {
            logger->log("Device does not support stencilbuffer, disabling stencil buffer.", 2);
            stencil = false;
        }
    }
    // Entered both when no stencil was asked for and when the block above gave it up; in the
    // second case the caller's flag now reads false.
    if (!stencil)
    {
        if (accepts(kD32))
            *format = kD32;
        else if (accepts(kD24X8))
            *format = kD24X8;
        else if (accepts(kD16))
            *format = kD16;
        else
        {
            logger->log("Device does not support required depth buffer.", 2);
            return false;
        }
    }
    return true;
}

StateList fogStates(u32 color, bool linear, f32 start, f32 end, f32 density, bool perPixel, bool range)
{
    enum : u32
    {
        FOGCOLOR = 34,
        FOGTABLEMODE = 35,
        FOGSTART = 36,
        FOGEND = 37,
        FOGDENSITY = 38,
        RANGEFOGENABLE = 48,
        FOGVERTEXMODE = 140,
        FOG_EXP = 1,
        FOG_LINEAR = 3,
    };
    // Per-pixel and vertex fog use different mode states, so perPixel picks which state number
    // carries the mode; linear vertex fog, for example, sends {FOGVERTEXMODE, FOG_LINEAR}.
    StateList states{{FOGCOLOR, color}, {perPixel ? FOGTABLEMODE : FOGVERTEXMODE, linear ? FOG_LINEAR : FOG_EXP}};
    if (linear)
    {
        // The state value slot is a u32, so floats travel as their raw bits; linear fog sends only
        // start and end, exponential fog only the density.
        states.push_back({FOGSTART, floatBits(start)});
        states.push_back({FOGEND, floatBits(end)});
    }
    else
        states.push_back({FOGDENSITY, floatBits(density)});
    // Range fog is only set for vertex fog; with per-pixel fog that state is left as it was.
    if (!perPixel)
        states.push_back({RANGEFOGENABLE, range ? 1u : 0u});
    return states;
}

StateList pointStates(bool sprites, f32 size)
{
    constexpr u32 kPointSize = 154;
    StateList states;
    // The sprite state comes before the scale states here, and pointEndStates clears them in the
    // opposite order.
    if (sprites)
        states.push_back({RS_POINTSPRITEENABLE, 1});
    // Scale factors A and B are zero, C is one and the minimum size is zero; the size itself comes
    // from the caller as float bits.
    states.insert(states.end(), {{RS_POINTSCALEENABLE, 1},
                                 {kPointSize, floatBits(size)},
                                 {RS_POINTSCALE_C, floatBits(1.0f)},
                                 {RS_POINTSIZE_MIN, floatBits(0.0f)},
                                 {RS_POINTSCALE_A, floatBits(0.0f)},
                                 {RS_POINTSCALE_B, floatBits(0.0f)}});
    return states;
}

StateList pointEndStates(bool sprites)
{
    StateList states{{RS_POINTSCALEENABLE, 0}};
    if (sprites)
        states.push_back({RS_POINTSPRITEENABLE, 0});
    return states;
}

bool rectangleCorners(const Recti& rect, const Recti* clip, Color upperLeft, Color upperRight, Color lowerLeft,
                      Color lowerRight, StandardVertex corners[4])
{
    // With a clip the area is intersected and then collapsed rather than refused: top and left are
    // pulled back to bottom and right, so a rectangle outside the clip becomes a zero-size quad
    // and the result is still true. Example: rect (10,10)-(50,50) with clip (20,0)-(30,100) gives
    // (20,10)-(30,50).
    Recti area = rect;
    if (clip)
    {
        area.right = std::min(area.right, clip->right);
        area.bottom = std::min(area.bottom, clip->bottom);
        area.left = std::max(area.left, clip->left);
        area.top = std::max(area.top, clip->top);
        area.top = std::min(area.top, area.bottom);
        area.left = std::min(area.left, area.right);
    }
    else if (area.right < area.left || area.bottom < area.top)
        return false;
    const f32 left = f32(area.left), top = f32(area.top), right = f32(area.right), bottom = f32(area.bottom);
    // The quad is untextured, so every texture coordinate is zero and z is 0.
    corners[0] = {Vector3(left, top, 0), upperLeft, Vector2(0, 0)};
    corners[1] = {Vector3(right, top, 0), upperRight, Vector2(0, 0)};
    corners[2] = {Vector3(right, bottom, 0), lowerRight, Vector2(0, 0)};
    corners[3] = {Vector3(left, bottom, 0), lowerLeft, Vector2(0, 0)};
    return true;
}

Recti viewPortOnScreen(const Recti& area, const Dimension2D<s32>& screen)
{
    // Same clamp-and-collapse as rectangleCorners, against (0,0)-(width,height):
    // (-10,-10)-(900,700) on 800x600 gives (0,0)-(800,600). An area starting at x 900 ends with
    // left and right both 800, an empty viewport rather than an error.
    Recti clipped = area;
    clipped.right = std::min(clipped.right, screen.width);
    clipped.bottom = std::min(clipped.bottom, screen.height);
    clipped.left = std::max(clipped.left, 0);
    clipped.top = std::max(clipped.top, 0);
    clipped.top = std::min(clipped.top, clipped.bottom);
    clipped.left = std::min(clipped.left, clipped.right);
    return clipped;
}

Matrix4 projection2D(s32 width, s32 height)
{
    // Non-positive sizes count as 1, so the divisions below stay finite.
    const f32 w = f32(width > 0 ? width : 1);
    const f32 h = f32(height > 0 ? height : 1);
    Matrix4 projection;
    // The negative height flips y, so y grows downward as pixel rows do.
    projection.buildProjectionMatrixOrtho(w, -h, -10000.0f, 10000.0f);
    // Pixel centres on texel centres: the projection moves by half a pixel.
    projection[12] = -1.0f - 1.0f / w;
    projection[13] = 1.0f + 1.0f / h;
    // Drops the depth translation, leaving z only scaled.
    projection[14] = 0.0f;
    return projection;
}

u32 primitiveNumber(s32 primitiveType)
{
    // Line loops get the line-strip number 3, and lineLoopClosing supplies the segment a strip
    // lacks; any unlisted type gives 1.
    switch (primitiveType)
    {
    case PT_line_strip:
    case PT_line_loop:
        return 3;
    case PT_lines:
        return 2;
    case PT_triangle_strip:
        return 5;
    case PT_triangle_fan:
        return 6;
    case PT_triangles:
        return 4;
    default:
        return 1;
    }
}

void lineLoopClosing(const void* indices, bool indices32, u32 primitiveCount, u32 closing[2])
{
    // Without indices the closing segment joins vertex numbers primitiveCount - 1 and 0. With
    // indices the same two positions are read from the index array at 32 or 16 bits. Entry
    // primitiveCount - 1 is always read, so primitiveCount must be at least 1.
    closing[0] = primitiveCount - 1;
    closing[1] = 0;
    if (indices && indices32)
    {
        const u32* list = static_cast<const u32*>(indices);
        closing[0] = list[primitiveCount - 1];
        closing[1] = list[0];
    }
    else if (indices)
    {
        const u16* list = static_cast<const u16*>(indices);
        closing[0] = list[primitiveCount - 1];
        closing[1] = list[0];
    }
}

namespace
{
// Moves the target's edges inside `bounds`, the source following; false when nothing is left.
bool clipImage(s64& left, s64& top, s64& width, s64& height, s64& sourceX, s64& sourceY, const Recti& bounds)
{
    // Each side is clipped in turn, and a cut on the left or top advances the source offset by the
    // same amount so the visible part still maps one to one. Example: left -5, width 20,
    // bounds.left 0 gives cut 5, width 15, sourceX + 5, left 0.
    if (left < bounds.left)
    {
        const s64 cut = bounds.left - left;
        width -= cut;
        sourceX += cut;
        left = bounds.left;
    }
    if (left + width > bounds.right)
        width = bounds.right - left;
    if (top < bounds.top)
    {
        const s64 cut = bounds.top - top;
        height -= cut;
        sourceY += cut;
        top = bounds.top;
    }
    if (top + height > bounds.bottom)
        height = bounds.bottom - top;
    // Width or height ends at zero or below when the target lies wholly outside the bounds, and
    // that is reported as false.
    return width >= 1 && height >= 1;
}
} // namespace

bool imageQuad(const Position2D<s32>& position, const Recti& source, const Recti* clip,
               const Dimension2D<s32>& target, f32 halfWidth, f32 halfHeight, const Vector2& span, Color color,
               NormalsVertex corners[4])
{
    // Inverted sources and non-positive half sizes are refused before anything is divided by them.
    if (source.right < source.left || source.bottom < source.top || halfWidth <= 0.0f || halfHeight <= 0.0f)
        return false;
    // Working in s64 keeps position plus width from overflowing s32 while clipping.
    s64 left = position.x, top = position.y;
    s64 width = s64(source.right) - source.left, height = s64(source.bottom) - source.top;
    s64 sourceX = source.left, sourceY = source.top;
    // The user clip goes first and the target bounds second, so the result lies inside both.
    if (clip && !clipImage(left, top, width, height, sourceX, sourceY, *clip))
        return false;
    if (!clipImage(left, top, width, height, sourceX, sourceY, Recti(0, 0, target.width, target.height)))
        return false;
    // Adding 0.5 samples texel centres, and dividing by span turns pixel offsets into texture
    // coordinates: sourceX 0 with span.x 256 gives u 0.5/256.
    const f32 uLeft = (f32(sourceX) + 0.5f) / span.x;
    const f32 vTop = (f32(sourceY) + 0.5f) / span.y;
    const f32 uRight = (f32(sourceX) + 0.5f + f32(width)) / span.x;
    const f32 vBottom = (f32(sourceY) + 0.5f + f32(height)) / span.y;
    const f32 fullHeight = f32(target.height);
    // Pixel x maps to clip space around halfWidth: with halfWidth 400, x 0 gives -1 and x 800
    // gives 1. clipY flips y through the full height: height 600, halfHeight 300, y 0 gives 1.
    auto clipX = [&](s64 x) { return (f32(x) - halfWidth) / halfWidth; };
    auto clipY = [&](s64 y) { return (fullHeight - halfHeight - f32(y)) / halfHeight; };
    const Vector3 normal(0, 0, 0);
    corners[0] = {Vector3(clipX(left), clipY(top), 0), color, Vector2(uLeft, vTop), normal};
    corners[1] = {Vector3(clipX(left + width), clipY(top), 0), color, Vector2(uRight, vTop), normal};
    corners[2] = {Vector3(clipX(left + width), clipY(top + height), 0), color, Vector2(uRight, vBottom), normal};
    corners[3] = {Vector3(clipX(left), clipY(top + height), 0), color, Vector2(uLeft, vBottom), normal};
    return true;
}

void scaledImageQuad(const Recti& destination, const Recti& source, const Dimension2D<s32>& target,
                     const Vector2& span, const Color colors[4], NormalsVertex corners[4], bool inPixels)
{
    // Unlike imageQuad, no half-texel offset is added.
    const f32 uLeft = f32(source.left) / span.x, uRight = f32(source.right) / span.x;
    const f32 vTop = f32(source.top) / span.y, vBottom = f32(source.bottom) / span.y;
    // 2/width maps pixels onto -1..1. With width 800, destination.left 0 gives -1 and right 800
    // gives 1. A non-positive target size gives scale 0, which puts every corner at x -1 and y 1
    // instead of dividing by zero.
    const f32 xScale = target.width > 0 ? 2.0f / f32(target.width) : 0.0f;
    const f32 yScale = target.height > 0 ? 2.0f / f32(target.height) : 0.0f;
    f32 left = f32(destination.left) * xScale - 1.0f, right = f32(destination.right) * xScale - 1.0f;
    f32 top = 1.0f - f32(destination.top) * yScale, bottom = 1.0f - f32(destination.bottom) * yScale;
    // inPixels throws away the clip-space values and uses raw pixel coordinates, which the 2D
    // projection then maps.
    if (inPixels)
    {
        left = f32(destination.left);
        right = f32(destination.right);
        top = f32(destination.top);
        bottom = f32(destination.bottom);
    }
    const Vector3 normal(0, 0, 0);
    corners[0] = {Vector3(left, top, 0), colors[0], Vector2(uLeft, vTop), normal};
    // colors arrive upper-left, lower-left, lower-right, upper-right, so indices 3 and 1 are
    // swapped into corner order here.
    corners[1] = {Vector3(right, top, 0), colors[3], Vector2(uRight, vTop), normal};
    corners[2] = {Vector3(right, bottom, 0), colors[2], Vector2(uRight, vBottom), normal};
    corners[3] = {Vector3(left, bottom, 0), colors[1], Vector2(uLeft, vBottom), normal};
}

CSoftwareImage* imageFromRows(const u8* bits, s32 pitch, u32 width, u32 height, bool opaque)
{
    auto* image = new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(width, height));
    // The new image's pitch can differ from the source pitch, so each row is addressed separately
    // on both sides; y * pitch is computed in s64.
    for (u32 y = 0; y < height; ++y)
    {
        const u32* row = reinterpret_cast<const u32*>(bits + s64(y) * pitch);
        u32* out = reinterpret_cast<u32*>(image->getData() + y * image->getPitch());
        for (u32 x = 0; x < width; ++x)
            out[x] = opaque ? row[x] | 0xFF000000u : row[x];
    }
    return image;
}

bool clientAreaOnDesktop(void* window, const Dimension2D<s32>& screenSize, u32 desktopWidth, u32 desktopHeight,
                         s32 area[4])
{
    POINT origin{0, 0};
    // ClientToScreen turns the client origin into desktop coordinates, and each edge is then
    // clamped to the desktop, with s64 sums kept from overflow. Example: origin (-100, 50), an
    // 800x600 client and a 1920x1080 desktop give (0, 50, 700, 650).
    ClientToScreen(static_cast<HWND>(window), &origin);
    area[0] = std::max<s32>(origin.x, 0);
    area[1] = std::max<s32>(origin.y, 0);
    area[2] = s32(std::min<s64>(s64(origin.x) + screenSize.width, desktopWidth));
    area[3] = s32(std::min<s64>(s64(origin.y) + screenSize.height, desktopHeight));
    return area[2] > area[0] && area[3] > area[1];
}

bool toLightRecord(const Light& light, f32 maxDistance, LightRecord* record)
{
    // Only point, spot and directional lights exist on the device.
    if (light.type < 0 || light.type > 2)
        return false;
    auto copy = [](const ColorF& c, f32* out)
    {
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
    };
    *record = LightRecord{};
    // Engine types 0..2 shift up by one to the runtime numbering.
    record->type = u32(light.type) + 1;
    copy(light.diffuseColor, record->diffuse);
    copy(light.specularColor, record->specular);
    copy(light.ambientColor, record->ambient);
    const Vector3 p = light.position, d = light.direction;
    record->position[0] = p.x;
    record->position[1] = p.y;
    record->position[2] = p.z;
    record->direction[0] = d.x;
    record->direction[1] = d.y;
    record->direction[2] = d.z;
    // The device range is the light's radius, capped at maxDistance.
    record->range = std::min(light.radius, maxDistance);
    record->falloff = light.falloff;
    record->attenuation0 = light.constantAttenuation;
    record->attenuation1 = light.linearAttenuation;
    record->attenuation2 = light.quadraticAttenuation;
    // The cones are half angles in degrees; the device takes full angles in radians.
    record->theta = light.innerCone * 2.0f * 0.01745329238474369f;
    record->phi = light.outerCone * 2.0f * 0.01745329238474369f;
    return true;
}

bool capsFeature(s32 feature, const FeatureCaps& caps)
{
    // Versions compare as whole tokens: the high word marks vertex (0xFFFE) or pixel (0xFFFF)
    // shaders, the major version sits in bits 8-15 and the minor in 0-7. Vertex shader 2.0 thus
    // needs at least 0xFFFE0200, and any higher version passes.
    auto vs = [&caps](u32 major, u32 minor) { return caps.vertexShaderVersion >= (0xFFFE0000u | (major << 8) | minor); };
    auto ps = [&caps](u32 major, u32 minor) { return caps.pixelShaderVersion >= (0xFFFF0000u | (major << 8) | minor); };
    switch (feature)
    {
    // Multitexturing and bilinear filtering are reported without looking at the caps.
    case VF_multitexture:
    case VF_bilinear_filter:
        return true;
    case VF_hardware_transform_and_lighting:
        return caps.hardwareTransform;
    case VF_mip_map:
        return caps.mipMaps;
    case VF_vertex_shader_1_1:
        return vs(1, 1);
    case VF_vertex_shader_2_0:
        return vs(2, 0);
    case VF_vertex_shader_3_0:
        return vs(3, 0);
    case VF_pixel_shader_1_1:
        return ps(1, 1);
    case VF_pixel_shader_1_2:
        return ps(1, 2);
    case VF_pixel_shader_1_3:
        return ps(1, 3);
    case VF_pixel_shader_1_4:
        return ps(1, 4);
    case VF_pixel_shader_2_0:
        return ps(2, 0);
    case VF_pixel_shader_3_0:
        return ps(3, 0);
    case VF_texture_non_square:
        return !caps.squareOnly;
    case VF_texture_non_power_of_two:
        return !caps.powerOfTwoOnly;
    case VF_color_mask:
        return caps.colorMask;
    default:
        return false;
    }
}

void worldClipPlane(const Matrix4& world, const ClipPlane& plane, f32 coefficients[4])
{
    // The point on the plane and its normal move through the world matrix (the normal by the
    // inverse transpose, left unnormalised).
    Vector3 point(plane.a * -plane.d, plane.b * -plane.d, plane.c * -plane.d);
    // The point (a, b, c) * -d lies on the plane when the normal has unit length; transformVector
    // moves it through the world matrix.
    world.transformVector(point);
    Matrix4 inverse;
    // A singular world matrix leaves an all-zero inverse, so the normal and all four coefficients
    // come out zero.
    if (!world.getInverse(inverse))
        for (u32 i = 0; i < 16; ++i)
            inverse[i] = 0.0f;
    const f32* m = inverse.pointer();
    const Vector3 normal(m[0] * plane.a + m[1] * plane.b + m[2] * plane.c, m[4] * plane.a + m[5] * plane.b + m[6] * plane.c,
                         m[8] * plane.a + m[9] * plane.b + m[10] * plane.c);
    coefficients[0] = normal.x;
    coefficients[1] = normal.y;
    coefficients[2] = normal.z;
    // d is recomputed as -(n · p), so the moved point satisfies the new plane equation.
    coefficients[3] = -(normal.x * point.x + normal.y * point.y + normal.z * point.z);
}
} // namespace d3d
