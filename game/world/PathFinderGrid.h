// A* search over the walk grid's cells (x the column, y the row): eight neighbours, a step into a
// cell costs its cost byte + 1 (x 1.4 diagonally), 255 blocks, and the search stops as soon as the
// goal is discovered. All storage is made once by allocate; a search allocates only its result.
#pragma once

#include "engine/core/List.h"
#include "engine/core/Types.h"

#include <vector>

struct PathCell
{
    s32 x = 0;
    s32 y = 0;
};

class PathFinderGrid
{
public:
    static constexpr u8 kBlocked = 255;
    // Grids past this many cells are refused (left unallocated), as the walk grid refuses them.
    static constexpr s64 kMaxCells = s64(1) << 20;

    // Frees any previous storage and makes a width x height grid, every cost 0 (passable).
    void allocate(s32 width, s32 height);
    void free();
    bool isAllocated() const { return !costs.empty(); }
    s32 getWidth() const { return width; }
    s32 getHeight() const { return height; }

    void fillCosts(u8 value);
    // Ignored outside the grid or before allocation.
    void setCost(s32 x, s32 y, u8 value);
    // kBlocked outside the grid.
    u8 getCost(s32 x, s32 y) const;

    // The cells from the goal back to the start, both included; out is emptied first. False for no
    // storage, an end outside the grid, equal ends, a blocked goal or start, or no way through.
    bool search(s32 x0, s32 y0, s32 x1, s32 y1, List<PathCell>& out);

private:
    enum : u8
    {
        kUnseen = 0,
        kOpen = 11,
        kClosed = 12,
    };

    size_t cellIndex(s32 x, s32 y) const { return size_t(y) * size_t(width) + size_t(x); }
    void siftUp(u32 position, bool movesOnEqual);
    void siftDown(u32 position);
    void place(u32 position, s32 id)
    {
        heap[position] = id;
        heapPosition[size_t(id)] = position;
    }

    s32 width = 0;
    s32 height = 0;
    // Per cell, row by row: cost byte, list state, parent cell, cost from the start, node id.
    std::vector<u8> costs;
    std::vector<u8> listState;
    std::vector<s32> parentX;
    std::vector<s32> parentY;
    std::vector<f32> gScore;
    std::vector<s32> cellId;
    // Per node id: cell, scores, place in the heap (position 1 is the top).
    std::vector<s32> heap;
    std::vector<s32> nodeX;
    std::vector<s32> nodeY;
    std::vector<f32> fScore;
    std::vector<f32> hScore;
    std::vector<u32> heapPosition;
};
