// The material and render-list entry of nodes that draw their own untextured geometry.
#include "game/nodes/FlatGeometry.h"

Material makeVertexColorMaterial()
{
    Material material;
    material.type = MT_trans_vertex_alpha;
    material.usedLayerCount = 1;
    material.layers[0].texture = nullptr;
    material.lighting = false;
    material.gouraudShading = false;
    // With no depth test and no depth writes, draw order alone decides which geometry covers
    // which.
    material.zBuffer = 0;
    material.zWriteEnable = false;
    return material;
}

void collectEntryAndChildren(BaseNode* node, Array<RenderEntry>& list)
{
    if (!node->isVisible())
        return;
    // Refreshed first so the absolute colour and transform read next are current.
    node->refreshIfDirty();
    if (node->getAbsoluteColor().getAlpha() != 0)
        list.append(RenderEntry{node, 0, node->getAbsoluteTransform()[14]});
    for (BaseNode* child : node->getChildren())
        child->collectRenderables(list);
}
