// The "x;y,x;y" text of a point list (polygon and spline vertices): each ','-separated piece is one
// point read by the vector text rule, so an empty piece is (0, 0), and so is empty text's one piece.
#pragma once

#include "engine/core/String.h"
#include "engine/core/Vector2.h"
#include "engine/property/PropertyData.h"

template <typename F> void forEachListedPoint(const String& text, F&& take)
{
    String piece;
    u32 start = 0;
    for (u32 i = 0; i <= text.length(); ++i)
    {
        if (i < text.length() && text[i] != ',')
            continue;
        piece.assign(text.c_str() + start, s32(i - start));
        start = i + 1;
        take(parseVector2d(piece.c_str()));
    }
}
