// One frame of an atlas texture drawn as a single quad: at its natural size, stretched over the node
// (optionally tiling a whole-page image), resizing the node, or cropped to it, per axis; mirrored,
// offset by a pivot, modulated or added. Transparent pixels take no hits.
#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatch.h"

class CAtlasTexture;
class CImageTexture;

class SpriteNode : public BaseNode
{
public:
    static constexpr s32 TypeId = 3;

    SpriteNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~SpriteNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    void collectRenderables(Array<RenderEntry>& list) override;
    void render(IVideoDriver* driver, u32 pass) override;
    // The alpha of the frame's pixel under the point, found through the drawn quad's own mapping.
    bool hitTest(const Vector2& point) override;
    void updateAbsoluteTransform() override;
    void updateAbsoluteColor() override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Keeps a reference; none keeps the previous quad and material texture.
    void setAtlasTexture(CAtlasTexture* atlas);
    CAtlasTexture* getAtlasTexture() const { return atlasTexture; }
    // 0 natural size, 1 stretch to the node, 2 resize the node to the frame, 3 crop to the node.
    void setImageStretchX(s32 mode);
    void setImageStretchY(s32 mode);
    s32 getImageStretchX() const { return ImageStretchX; }
    s32 getImageStretchY() const { return ImageStretchY; }
    void setFlipX(bool value);
    void setFlipY(bool value);
    bool getFlipX() const { return FlipX; }
    bool getFlipY() const { return FlipY; }
    void setImagePivotPoint(const Vector2& value);
    const Vector2& getImagePivotPoint() const { return ImagePivotPoint; }
    // 0 repeat, 1 clamp, 2 clamp to edge, 3 clamp to border, 4 mirror; others are ignored.
    void setWrapType(s32 value);
    s32 getWrapType() const { return material.layers[0].wrapMode; }
    // 0 modulate, 1 add; others become 0.
    void setBlendType(s32 value);
    s32 getBlendType() const { return BlendType; }
    void setAdditiveBlending(bool value) { material.additiveBlending = value; }
    bool getAdditiveBlending() const { return material.additiveBlending; }
    // Set by a batching parent: the quad then joins the quad batch instead of drawing alone.
    void setBatched(bool value) { batched = value; }
    bool isBatched() const { return batched; }

    const Material& getMaterial() const { return material; }
    // Screen-space corners, top-left, top-right, bottom-right, bottom-left.
    const QuadRecord& getQuad() const { return quad; }
    // Rebuilds the quad from the frame, the stretch modes, flips, pivot and the absolute transform.
    void buildQuad();

protected:
    CAtlasTexture* atlasTexture = nullptr; // one reference
    Material material;
    s32 BlendType = 0;
    QuadRecord quad;
    Vector2 ImagePivotPoint;
    s32 ImageStretchX = 2;
    s32 ImageStretchY = 2;
    bool FlipX = false;
    bool FlipY = false;
    bool batched = false;

private:
    // The quad before the absolute transform and the texture coordinates of its left, top, right
    // and bottom edges, for the hit test.
    Rectf localQuad;
    Rectf localUV;
};
