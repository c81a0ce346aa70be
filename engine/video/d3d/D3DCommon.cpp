#include "engine/video/d3d/D3DCommon.h"

#include "engine/core/Logger.h"
#include "engine/core/Vector3.h"
#include "engine/video/d3d/D3DFormats.h"

#include <cstdio>

namespace d3d
{
namespace
{
constexpr u32 kD24S8 = 75, kD24X4S4 = 79, kD15S1 = 73, kD32 = 71, kD24X8 = 77, kD16 = 80;
}

void logAdapter(const char* description, const char* driver, u32 versionHigh, u32 versionLow)
{
    char line[1200];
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
    StateList states{{FOGCOLOR, color}, {perPixel ? FOGTABLEMODE : FOGVERTEXMODE, linear ? FOG_LINEAR : FOG_EXP}};
    if (linear)
    {
        states.push_back({FOGSTART, floatBits(start)});
        states.push_back({FOGEND, floatBits(end)});
    }
    else
        states.push_back({FOGDENSITY, floatBits(density)});
    if (!perPixel)
        states.push_back({RANGEFOGENABLE, range ? 1u : 0u});
    return states;
}

void worldClipPlane(const Matrix4& world, const ClipPlane& plane, f32 coefficients[4])
{
    // The point on the plane and its normal move through the world matrix (the normal by the
    // inverse transpose, left unnormalised).
    Vector3 point(plane.a * -plane.d, plane.b * -plane.d, plane.c * -plane.d);
    world.transformVector(point);
    Matrix4 inverse;
    if (!world.getInverse(inverse))
        for (u32 i = 0; i < 16; ++i)
            inverse[i] = 0.0f;
    const f32* m = inverse.pointer();
    const Vector3 normal(m[0] * plane.a + m[1] * plane.b + m[2] * plane.c, m[4] * plane.a + m[5] * plane.b + m[6] * plane.c,
                         m[8] * plane.a + m[9] * plane.b + m[10] * plane.c);
    coefficients[0] = normal.x;
    coefficients[1] = normal.y;
    coefficients[2] = normal.z;
    coefficients[3] = -(normal.x * point.x + normal.y * point.y + normal.z * point.z);
}
} // namespace d3d
