// Rectangles as an upper-left and a lower-right corner, over integers or floats.
#pragma once

#include "engine/core/Dimension2D.h"
#include "engine/core/Types.h"

template <class T> struct Rect
{
    T left = 0;
    T top = 0;
    T right = 0;
    T bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(T l, T t, T r, T b) : left(l), top(t), right(r), bottom(b) {}
    constexpr Rect(const Position2D<T>& position, const Dimension2D<T>& size)
        : left(position.x), top(position.y), right(position.x + size.width), bottom(position.y + size.height)
    {
    }

    T getWidth() const { return right - left; }
    T getHeight() const { return bottom - top; }

    bool operator==(const Rect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

using Recti = Rect<s32>;
using Rectf = Rect<f32>;

// Strict on every side: rectangles that only touch do not overlap.
inline bool rectsOverlap(const Rectf& a, const Rectf& b)
{
    return b.top < a.bottom && b.bottom > a.top && b.left < a.right && b.right > a.left;
}
