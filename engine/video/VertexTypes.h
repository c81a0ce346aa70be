// Vertex layouts, primitive types and index types that the drivers draw.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

// The vertex type argument of drawVertexPrimitiveList.
enum VertexType : s32
{
    VT_standard = 0,
    VT_standard_2t = 1,
    VT_normals = 2,
    VT_2tcoords = 3,
    VT_tangents = 4,
};

// n is the primitive count; getPrimitiveVertexCount gives the vertices each type draws.
enum PrimitiveType : s32
{
    PT_points = 0,
    PT_line_strip = 1,
    PT_line_loop = 2,
    PT_lines = 3,
    PT_triangle_strip = 4,
    PT_triangle_fan = 5,
    PT_triangles = 6,
    PT_quad_strip = 7,
    PT_quads = 8,
    PT_polygon = 9,
    PT_point_sprites = 10,
};

enum IndexType : s32
{
    IT_16bit = 0,
    IT_32bit = 1,
};

// Every vertex starts with its position and its ARGB colour.
struct StandardVertex
{
    Vector3 pos;
    Color color;
    Vector2 tcoords;
};

struct Standard2TVertex
{
    Vector3 pos;
    Color color;
    Vector2 tcoords;
    Vector2 tcoords2;
};

struct NormalsVertex
{
    Vector3 pos;
    Color color;
    Vector2 tcoords;
    Vector3 normal;
};

struct TwoTCoordsVertex
{
    Vector3 pos;
    Color color;
    Vector2 tcoords;
    Vector3 normal;
    Vector2 tcoords2;
};

struct TangentsVertex
{
    Vector3 pos;
    Color color;
    Vector2 tcoords;
    Vector3 normal;
    Vector3 tangent;
    Vector3 binormal;
};

// The drivers upload these layouts as they are.
static_assert(sizeof(StandardVertex) == 24);
static_assert(sizeof(Standard2TVertex) == 32);
static_assert(sizeof(NormalsVertex) == 36);
static_assert(sizeof(TwoTCoordsVertex) == 44);
static_assert(sizeof(TangentsVertex) == 60);

// Bytes of one vertex of the type; 0 for an unknown type.
constexpr u32 getVertexSize(s32 vertexType)
{
    switch (vertexType)
    {
    case VT_standard:
        return sizeof(StandardVertex);
    case VT_standard_2t:
        return sizeof(Standard2TVertex);
    case VT_normals:
        return sizeof(NormalsVertex);
    case VT_2tcoords:
        return sizeof(TwoTCoordsVertex);
    case VT_tangents:
        return sizeof(TangentsVertex);
    }
    return 0;
}

// Vertices (or indices) that n primitives of the type consume; 0 for an unknown type.
constexpr u64 getPrimitiveVertexCount(s32 primitiveType, u32 n)
{
    switch (primitiveType)
    {
    case PT_points:
    case PT_line_loop:
    case PT_polygon:
    case PT_point_sprites:
        return n;
    case PT_line_strip:
        return u64(n) + 1;
    case PT_lines:
        return u64(n) * 2;
    case PT_triangle_strip:
    case PT_triangle_fan:
        return u64(n) + 2;
    case PT_triangles:
        return u64(n) * 3;
    case PT_quad_strip:
        return u64(n) * 2 + 2;
    case PT_quads:
        return u64(n) * 4;
    }
    return 0;
}
