// Shared by the game nodes that draw their own untextured geometry as one entry of the render list.
#pragma once

#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"

// Vertex colours with alpha blending: no texture, lighting, shading or depth test.
Material makeVertexColorMaterial();

// Nothing for a hidden node; otherwise the node's own entry (unless its absolute alpha is 0), then
// its children's entries, whether or not it clips them.
void collectEntryAndChildren(BaseNode* node, Array<RenderEntry>& list);
