// One item of a render list: a node that draws itself, the texture it draws with (so that nodes of
// equal depth and equal texture end up next to each other) and its absolute depth.
#pragma once

#include "engine/core/Types.h"

#include <cstdint>

class BaseNode;

struct RenderEntry
{
    BaseNode* node = nullptr; // no reference held
    uintptr_t batchKey = 0;   // the texture the node draws with, or 0
    f32 depth = 0.0f;         // element 14 of the node's absolute transform

    // Ascending depth, then batch key as an unsigned number; later entries draw on top.
    bool operator<(const RenderEntry& other) const
    {
        if (depth < other.depth)
            return true;
        if (other.depth < depth)
            return false;
        return batchKey < other.batchKey;
    }
};
