// Axis-aligned box of float corners.
#pragma once

#include "engine/core/Vector3.h"

struct Box3
{
    Vector3 minEdge;
    Vector3 maxEdge;

    constexpr Box3() = default;
    constexpr Box3(const Vector3& mn, const Vector3& mx) : minEdge(mn), maxEdge(mx) {}

    // Widens each axis on its own, just enough to hold the point. For example, box (0,0,0)-(1,1,1)
    // plus point (2,-1,0.5) gives (0,-1,0)-(2,1,1).
    void addInternalPoint(f32 x, f32 y, f32 z)
    {
        if (x > maxEdge.x)
            maxEdge.x = x;
        if (y > maxEdge.y)
            maxEdge.y = y;
        if (z > maxEdge.z)
            maxEdge.z = z;
        if (x < minEdge.x)
            minEdge.x = x;
        if (y < minEdge.y)
            minEdge.y = y;
        if (z < minEdge.z)
            minEdge.z = z;
    }
    void addInternalPoint(const Vector3& p) { addInternalPoint(p.x, p.y, p.z); }

    // Exact float comparison of both corners.
    bool operator==(const Box3& o) const { return minEdge == o.minEdge && maxEdge == o.maxEdge; }
};
