// Integer or float sizes and positions, the parts rectangles are built from.
#pragma once

#include "engine/core/Types.h"

// A width and height, both 0 by default; == holds when both members match and != when either
// differs.
template <class T> struct Dimension2D
{
    T width = 0;
    T height = 0;

    constexpr Dimension2D() = default;
    constexpr Dimension2D(T w, T h) : width(w), height(h) {}

    bool operator==(const Dimension2D& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Dimension2D& o) const { return width != o.width || height != o.height; }
};

// A point with the same rules as Dimension2D: x and y start at 0 and are compared member by
// member.
template <class T> struct Position2D
{
    T x = 0;
    T y = 0;

    constexpr Position2D() = default;
    constexpr Position2D(T nx, T ny) : x(nx), y(ny) {}

    bool operator==(const Position2D& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Position2D& o) const { return x != o.x || y != o.y; }
};
