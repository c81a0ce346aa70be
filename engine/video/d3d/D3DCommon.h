// Steps the Direct3D 8 and 9 drivers take alike, free of either runtime's header: each driver
// passes its own calls in.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Dimension2D.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Rect.h"
#include "engine/video/VertexTypes.h"
#include "engine/core/Types.h"
#include "engine/video/VideoDriver.h"

#include <functional>

class CSoftwareImage;
#include <vector>

namespace d3d
{
// The adapter identifier's log line: description, driver and the four version parts.
void logAdapter(const char* description, const char* driver, u32 versionHigh, u32 versionLow);

// The depth-stencil format for the back buffer: with a stencil buffer D24S8 (whose match with the
// display format is checked), D24X4S4 or D15S1; else, or when none fits, D32, D24X8 or D16.
// `stencil` is cleared (logged) when the stencil buffer has to go. False (logged) when no depth
// format is accepted.
bool chooseDepthStencil(bool& stencil, const std::function<bool(u32)>& accepts,
                        const std::function<bool(u32)>& matches, u32* format);

// A render state and its value, as both runtimes number them.
struct RenderState
{
    u32 state;
    u32 value;
};
using StateList = std::vector<RenderState>;

// The fog's render states in the order they are sent.
StateList fogStates(u32 color, bool linear, f32 start, f32 end, f32 density, bool perPixel, bool range);

// The states around a point list: the point size from the material, no scaling by distance, and
// with sprites their texture over each point; the end states switch scaling and sprites off again.
StateList pointStates(bool sprites, f32 size);
StateList pointEndStates(bool sprites);
// Their numbers, as both runtimes have them.
enum : u32
{
    RS_POINTSIZE_MIN = 155,
    RS_POINTSPRITEENABLE = 156,
    RS_POINTSCALEENABLE = 157,
    RS_POINTSCALE_A = 158,
    RS_POINTSCALE_B = 159,
    RS_POINTSCALE_C = 160,
};

// An untextured rectangle's corners (upper-left, upper-right, lower-right, lower-left) in target
// pixels, cut to `clip` when given; false when there is nothing to draw.
bool rectangleCorners(const Recti& rect, const Recti* clip, Color upperLeft, Color upperRight, Color lowerLeft,
                      Color lowerRight, StandardVertex corners[4]);
// A viewport kept on a screen of this size (possibly empty).
Recti viewPortOnScreen(const Recti& area, const Dimension2D<s32>& screen);

// The quad batch's 2D projection for a target of this size: pixel centres on texel centres.
Matrix4 projection2D(s32 width, s32 height);

// The runtimes' primitive number (point list 1 .. triangle fan 6) for a primitive type; a line
// loop draws as a strip.
u32 primitiveNumber(s32 primitiveType);

// The two vertices of a line loop's closing segment: its last and first, through the indices
// (16- or 32-bit) when there are some.
void lineLoopClosing(const void* indices, bool indices32, u32 primitiveCount, u32 closing[2]);

// The four corners (clip space, 2D) of an image drawn one to one at `position`, clipped to `clip`
// (when given) and to the target; false when nothing is left. `halfWidth`/`halfHeight`: the
// target's half size the driver measures positions from; `span`: the texture's textureSpan.
bool imageQuad(const Position2D<s32>& position, const Recti& source, const Recti* clip,
               const Dimension2D<s32>& target, f32 halfWidth, f32 halfHeight, const Vector2& span, Color color,
               NormalsVertex corners[4]);
// The four corners of an image scaled into `destination`; colours given as upper-left, lower-left,
// lower-right, upper-right. Positions in clip space for identity transforms, or in pixels (inPixels)
// for the material 2D mode's projection. `span`: the texture's textureSpan.
void scaledImageQuad(const Recti& destination, const Recti& source, const Dimension2D<s32>& target,
                     const Vector2& span, const Color colors[4], NormalsVertex corners[4], bool inPixels = false);

// A 32-bit image from locked rows of A8R8G8B8/X8R8G8B8 pixels; opaque sets every alpha. The
// caller owns it.
CSoftwareImage* imageFromRows(const u8* bits, s32 pitch, u32 width, u32 height, bool opaque);

// The part of the window's client area (screenSize large) that lies on a desktop of the given
// size, as left, top, right, bottom; false when none does.
bool clientAreaOnDesktop(void* window, const Dimension2D<s32>& screenSize, u32 desktopWidth, u32 desktopHeight,
                         s32 area[4]);

// A device light as both runtimes lay it out (their light records are this, field for field).
struct LightRecord
{
    u32 type; // 1 point, 2 spot, 3 directional
    f32 diffuse[4], specular[4], ambient[4];
    f32 position[3], direction[3];
    f32 range, falloff, attenuation0, attenuation1, attenuation2, theta, phi;
};
// The device light for one of the engine's; false for a type the device has no light of.
bool toLightRecord(const Light& light, f32 maxDistance, LightRecord* record);

// What the features both drivers answer alike need of the device's capability record.
struct FeatureCaps
{
    bool hardwareTransform;
    bool mipMaps;
    bool squareOnly;
    bool powerOfTwoOnly;
    bool colorMask;
    u32 vertexShaderVersion; // the runtimes' version tokens
    u32 pixelShaderVersion;
};
// Multitexturing, bilinear filtering, transform and lighting, mip maps, shader versions, texture
// shapes and the colour mask; false for any other feature.
bool capsFeature(s32 feature, const FeatureCaps& caps);

// A user clip plane moved into world space, as the device takes it: a, b, c, d.
void worldClipPlane(const Matrix4& world, const ClipPlane& plane, f32 coefficients[4]);
} // namespace d3d
