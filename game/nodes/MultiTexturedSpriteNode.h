// A node that draws one quad carrying two atlas images: a main image placed and stretched like a
// sprite, and a secondary image (a pattern or light map) laid over the same quad, combined by the
// driver's two-texture sprite material that "BlendType" selects. The corners are computed in
// screen space whenever the node's transform changes, so the draw needs no world transform.
#pragma once

#include "engine/core/Rect.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"
#include "engine/video/VertexTypes.h"
#include "game/nodes/GameTypeIds.h"

class CAtlasTexture;

class GMultiTexturedSpriteNode : public BaseNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_MULTI_TEXTURED_SPRITE_NODE;
    static constexpr u32 MainImage = 0;
    static constexpr u32 SecondaryImage = 1;

    GMultiTexturedSpriteNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GMultiTexturedSpriteNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    void collectRenderables(Array<RenderEntry>& list) override;
    void render(IVideoDriver* driver, u32 pass) override;
    // The quad clipped to clip (screen pixels) by four user clip planes; null draws it unclipped.
    void renderClipped(IVideoDriver* driver, const Recti* clip);
    bool hitTest(const Vector2& point) override;
    void updateAbsoluteTransform() override;
    void updateAbsoluteColor() override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    s32 getBlendType() const { return blendType; }
    // 0, 1 or 2; anything else becomes 0.
    void setBlendType(s32 value);
    s32 getMainImageStretchX() const { return s32((stretchModes >> 12) & 15u); }
    void setMainImageStretchX(s32 value);
    s32 getMainImageStretchY() const { return s32((stretchModes >> 8) & 15u); }
    void setMainImageStretchY(s32 value);
    s32 getMainImageWrapType() const { return material.layers[0].wrapMode; }
    // Values outside 0..4 are ignored.
    void setMainImageWrapType(s32 value);
    s32 getSecondaryImageWrapType() const { return material.layers[1].wrapMode; }
    void setSecondaryImageWrapType(s32 value);
    // The flips only show at the next rebuild of the quad.
    bool getMainImageFlipX() const { return images[0].flipX; }
    void setMainImageFlipX(bool value) { images[0].flipX = value; }
    bool getMainImageFlipY() const { return images[0].flipY; }
    void setMainImageFlipY(bool value) { images[0].flipY = value; }
    bool getSecondaryImageFlipX() const { return images[1].flipX; }
    void setSecondaryImageFlipX(bool value) { images[1].flipX = value; }
    bool getSecondaryImageFlipY() const { return images[1].flipY; }
    void setSecondaryImageFlipY(bool value) { images[1].flipY = value; }
    CAtlasTexture* getMainTexture() const { return images[0].texture; }
    void setMainTexture(CAtlasTexture* value) { setImageTexture(MainImage, value); }
    CAtlasTexture* getSecondaryTexture() const { return images[1].texture; }
    void setSecondaryTexture(CAtlasTexture* value) { setImageTexture(SecondaryImage, value); }
    // Keeps the texture in the slot; null empties the slot's material layer and leaves the quad.
    void setImageTexture(u32 slot, CAtlasTexture* value);

    // Rebuilds the quad when both images are drawable; otherwise it keeps its last geometry.
    void updateQuad();

    const Material& getMaterial() const { return material; }
    const Standard2TVertex* getQuad() const { return quad; }

private:
    struct ImageSlot
    {
        CAtlasTexture* texture = nullptr; // one reference held
        bool flipX = false;
        bool flipY = false;
    };

    static bool isDrawable(const CAtlasTexture* texture);
    static s32 typeForBlend(s32 blend);

    s32 blendType = 0;
    u32 stretchModes = 0;
    ImageSlot images[2];
    Material material;
    Standard2TVertex quad[4];
};
