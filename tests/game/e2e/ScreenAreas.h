// Boxes of the game screen in end-to-end screenshots, and what the tests count in them. The
// game's 1024 x 768 units stand in the middle of a wider window, at the window's height.
#pragma once

#include "GameRun.h"

#include <cstdint>
#include <cstdlib>

// A box of the game screen: from left and top up to, not including, right and bottom.
struct ScreenBox
{
    int left, top, right, bottom;
};

// The screenshot's column of the game screen's left edge.
inline int gameScreenLeft(const Screenshot& shot)
{
    return (shot.width - 1024) / 2;
}

// How many of the box's pixels wanted takes, given red, green and blue.
template <typename Wanted> size_t countIn(const Screenshot& shot, const ScreenBox& box, Wanted wanted)
{
    const int offset = gameScreenLeft(shot);
    size_t count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
        {
            const uint32_t c = shot.pixel(offset + x, y);
            count += wanted(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)) ? 1 : 0;
        }
    return count;
}

// Two pixels alike: each of red, green and blue within 8.
inline bool pixelsAlike(uint32_t p, uint32_t q)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 8)
            return false;
    return true;
}

// The share of the box's pixels that two screenshots show alike.
inline double sameShare(const Screenshot& a, const Screenshot& b, const ScreenBox& box)
{
    const int offset = gameScreenLeft(a);
    size_t same = 0, all = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x, ++all)
            same += pixelsAlike(a.pixel(offset + x, y), b.pixel(offset + x, y)) ? 1 : 0;
    return all ? double(same) / double(all) : 0.0;
}
