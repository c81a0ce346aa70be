// PathFinderGrid: the open list is a binary heap of node ids; each id remembers its heap position,
// so improving an open entry finds it at once.
#include "game/world/PathFinderGrid.h"

#include <cstdlib>

// Width and height are multiplied in 64 bits so the product can't wrap before the kMaxCells test.
// A refused size leaves the grid unallocated, because free has already run.
void PathFinderGrid::allocate(s32 newWidth, s32 newHeight)
{
    free();
    if (newWidth <= 0 || newHeight <= 0 || s64(newWidth) * s64(newHeight) > kMaxCells)
        return;
    width = newWidth;
    height = newHeight;
    const size_t cells = size_t(width) * size_t(height);
    costs.assign(cells, 0);
    listState.assign(cells, kUnseen);
    parentX.assign(cells, 0);
    parentY.assign(cells, 0);
    gScore.assign(cells, 0.0f);
    cellId.assign(cells, 0);
    // Node arrays get two slots more than there are cells, because heap[0] holds the open count
    // and positions and ids start at 1.
    heap.assign(cells + 2, 0);
    nodeX.assign(cells + 2, 0);
    nodeY.assign(cells + 2, 0);
    fScore.assign(cells + 2, 0.0f);
    hScore.assign(cells + 2, 0.0f);
    heapPosition.assign(cells + 2, 0);
}

void PathFinderGrid::free()
{
    // There is nothing to release when the grid was never allocated; width and height are then
    // still 0.
    if (costs.empty())
        return;
    width = 0;
    height = 0;
    // Swapping with an empty vector releases the capacity, which clear would keep.
    for (auto* cells : {&parentX, &parentY, &cellId, &heap, &nodeX, &nodeY})
        std::vector<s32>().swap(*cells);
    std::vector<u8>().swap(costs);
    std::vector<u8>().swap(listState);
    std::vector<f32>().swap(gScore);
    std::vector<f32>().swap(fScore);
    std::vector<f32>().swap(hScore);
    std::vector<u32>().swap(heapPosition);
}

void PathFinderGrid::fillCosts(u8 value)
{
    costs.assign(costs.size(), value);
}

void PathFinderGrid::setCost(s32 x, s32 y, u8 value)
{
    if (x >= 0 && y >= 0 && x < width && y < height)
        costs[cellIndex(x, y)] = value;
}

u8 PathFinderGrid::getCost(s32 x, s32 y) const
{
    if (x >= 0 && y >= 0 && x < width && y < height)
        return costs[cellIndex(x, y)];
    return kBlocked;
}

// A new entry moves above a parent of equal score; an improved one only above a worse parent.
void PathFinderGrid::siftUp(u32 position, bool movesOnEqual)
{
    const s32 id = heap[position];
    const f32 score = fScore[size_t(id)];
    while (position > 1)
    {
        const u32 up = position / 2;
        const f32 parentScore = fScore[size_t(heap[up])];
        if (movesOnEqual ? !(parentScore >= score) : !(parentScore > score))
            break;
        place(position, heap[up]);
        position = up;
    }
    place(position, id);
}

// On equal scores the child moves up.
void PathFinderGrid::siftDown(u32 position)
{
    const u32 count = u32(heap[0]);
    for (;;)
    {
        u32 v = position;
        const u32 left = 2 * position;
        if (left <= count && fScore[size_t(heap[left])] <= fScore[size_t(heap[v])])
            v = left;
        if (left + 1 <= count && fScore[size_t(heap[left + 1])] <= fScore[size_t(heap[v])])
            v = left + 1;
        if (v == position)
            return;
        const s32 moved = heap[position];
        place(position, heap[v]);
        place(v, moved);
        position = v;
    }
}

bool PathFinderGrid::search(s32 x0, s32 y0, s32 x1, s32 y1, List<PathCell>& out)
{
    out.clear();
    if (costs.empty())
        return false;
    if (x0 < 0 || x0 >= width || x1 < 0 || x1 >= width || y0 < 0 || y0 >= height || y1 < 0 || y1 >= height)
        return false;
    if (x0 == x1 && y0 == y1)
        return false;
    if (costs[cellIndex(x1, y1)] == kBlocked || costs[cellIndex(x0, y0)] == kBlocked)
        return false;

    // Only the list states are reset; a cell's gScore, parent and id are written when the cell is
    // discovered, before anything reads them.
    listState.assign(listState.size(), kUnseen);
    gScore[cellIndex(x0, y0)] = 0.0f;
    // heap[0] holds the open count.
    s32 nextId = 0;
    nodeX[1] = x0;
    nodeY[1] = y0;
    // The start takes id 1 at the top, and its f score is never compared since it is the only
    // entry.
    place(1, 1);
    heap[0] = 1;
    const size_t goal = cellIndex(x1, y1);

    while (heap[0] != 0)
    {
        const s32 id = heap[1];
        const s32 cx = nodeX[size_t(id)];
        const s32 cy = nodeY[size_t(id)];
        const size_t current = cellIndex(cx, cy);
        listState[current] = kClosed;
        // The last entry fills the top before sifting down. With a single entry it replaces
        // itself, the count drops to 0 and siftDown stops at once.
        place(1, heap[size_t(heap[0])]);
        --heap[0];
        siftDown(1);
        const f32 currentG = gScore[current];

        // The 3 x 3 block includes the current cell, which is skipped as closed. A diagonal step
        // is taken whatever the two cells beside it hold.
        for (s32 y = cy - 1; y <= cy + 1; ++y)
        {
            if (y < 0 || y >= height)
                continue;
            for (s32 x = cx - 1; x <= cx + 1; ++x)
            {
                if (x < 0 || x >= width)
                    continue;
                const size_t cell = cellIndex(x, y);
                const u8 state = listState[cell];
                const u8 cost = costs[cell];
                if (state == kClosed || cost == kBlocked)
                    continue;
                // For example, cost byte 3 gives a straight step of 4 and a diagonal step of 5.6.
                f32 step = f32(cost) + 1.0f;
                if (x != cx && y != cy)
                    step *= 1.4f;
                const f32 newG = currentG + step;
                if (state == kUnseen)
                {
                    const s32 newId = ++nextId;
                    const u32 position = u32(heap[0]) + 1;
                    nodeX[size_t(newId)] = x;
                    nodeY[size_t(newId)] = y;
                    cellId[cell] = newId;
                    gScore[cell] = newG;
                    // The heuristic is the Manhattan distance to the goal, kept per node so an
                    // improvement only recomputes f.
                    hScore[size_t(newId)] = f32(std::abs(x - x1) + std::abs(y - y1));
                    fScore[size_t(newId)] = newG + hScore[size_t(newId)];
                    parentX[cell] = cx;
                    parentY[cell] = cy;
                    place(position, newId);
                    siftUp(position, true);
                    ++heap[0];
                    listState[cell] = kOpen;
                }
                else if (gScore[cell] > newG)
                {
                    parentX[cell] = cx;
                    parentY[cell] = cy;
                    gScore[cell] = newG;
                    const s32 openId = cellId[cell];
                    fScore[size_t(openId)] = newG + hScore[size_t(openId)];
                    // heapPosition finds the open entry at once, and a lower f can only move it
                    // towards the top.
                    siftUp(heapPosition[size_t(openId)], false);
                }
            }
        }

        // The search ends as soon as the goal is discovered, without popping it, so the path
        // follows the parent the goal has at that moment.
        if (listState[goal] == kOpen)
        {
            s32 x = x1;
            s32 y = y1;
            // A path visits each cell once at most.
            for (size_t guard = costs.size(); guard > 0 && (x != x0 || y != y0); --guard)
            {
                out.pushBack(PathCell{x, y});
                const size_t cell = cellIndex(x, y);
                x = parentX[cell];
                y = parentY[cell];
            }
            // The start is added after the loop because its own parent is never set.
            out.pushBack(PathCell{x0, y0});
            return true;
        }
    }
    return false;
}
