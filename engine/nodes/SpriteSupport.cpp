/*
 * Helpers used by atlas-frame and glyph-page nodes. drawablePage returns a page only when it has a
 * driver texture, and collectFrameNode uses that page pointer as the key of the node's render
 * entry. holdFrame swaps a counted reference.
 */
#include "engine/nodes/SpriteSupport.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ImageTexture.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"

void initSpriteMaterial(Material& material, u8 wrapMode)
{
    material.type = MT_sprite_color_modulate;
    material.usedLayerCount = 1;
    material.layers[0].wrapMode = wrapMode;
    material.layers[0].bilinearFilter = true;
    material.lighting = false;
    material.gouraudShading = false;
    material.zWriteEnable = false;
    material.backfaceCulling = false;
    material.zBuffer = 0;
    material.additiveBlending = false;
}

CImageTexture* drawablePage(const CAtlasTexture* frame)
{
    CImageTexture* page = frame ? frame->getImageTexture() : nullptr;
    return page && page->getTexture() ? page : nullptr;
}

void holdFrame(CAtlasTexture*& slot, CAtlasTexture* frame)
{
    // Grabbing before dropping matters when frame is already in slot: dropping first could release
    // the last reference before it is grabbed again.
    if (frame)
        frame->grab();
    if (slot)
        slot->drop();
    slot = frame;
}

void collectFrameNode(BaseNode* node, CImageTexture* page, Array<RenderEntry>& list)
{
    if (!node->isVisible())
        return;
    // Refreshed before the colour and transform are read, so the entry is built from current
    // values; the third field is element 14 of the absolute transform.
    node->refreshIfDirty();
    if (page && node->getAbsoluteColor().getAlpha() != 0)
        list.append(RenderEntry{node, reinterpret_cast<uintptr_t>(page), node->getAbsoluteTransform()[14]});
    // Children are collected even when the node itself adds no entry because page is null or the
    // tint alpha is zero.
    for (BaseNode* child : node->getChildren())
        child->collectRenderables(list);
}
