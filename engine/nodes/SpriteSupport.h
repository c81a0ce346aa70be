// What the nodes that draw atlas frames and glyph pages share: their material, the page a frame
// draws from, holding the frame, and entering the render list keyed by the page.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Types.h"
#include "engine/scene/RenderEntry.h"

class BaseNode;
class CAtlasTexture;
class CImageTexture;
struct Material;

// Colour-modulated sprite material: one layer with bilinear filtering and the given wrap mode;
// lighting, Gouraud shading, depth writing and testing, back-face culling and additive blending off.
void initSpriteMaterial(Material& material, u8 wrapMode);

// The frame's page when it has a driver texture, else null.
CImageTexture* drawablePage(const CAtlasTexture* frame);

// Keeps a reference to frame in slot, releasing the one held before (the same frame may come again).
void holdFrame(CAtlasTexture*& slot, CAtlasTexture* frame);

// The collection of a visible node that draws from page: the node when page is not null and its
// tint is not transparent, then its children.
void collectFrameNode(BaseNode* node, CImageTexture* page, Array<RenderEntry>& list);
