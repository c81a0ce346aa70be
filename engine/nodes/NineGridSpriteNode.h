// An atlas frame stretched over the node as a three-by-three grid: the corners keep their pixel
// size, the edges stretch in one direction and the centre in both. Panels and windows of any size
// are drawn from one small image this way.
#pragma once

#include "engine/core/Vector2.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatch.h"

class CAtlasTexture;
class CImageTexture;

class NineGridSpriteNode : public BaseNode
{
public:
    static constexpr s32 TypeId = 4;

    NineGridSpriteNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~NineGridSpriteNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    void collectRenderables(Array<RenderEntry>& list) override;
    void render(IVideoDriver* driver, u32 pass) override;
    // Inside the bounds; no pixel test.
    bool hitTest(const Vector2& point) override;
    void updateAbsoluteTransform() override;
    void updateAbsoluteColor() override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Keeps a reference; none keeps the previous patches.
    void setAtlasTexture(CAtlasTexture* atlas);
    CAtlasTexture* getAtlasTexture() const { return atlasTexture; }
    // Left border width and top border height in pixels of the untrimmed image.
    void setTopLeftDelta(const Vector2& value);
    const Vector2& getTopLeftDelta() const { return TopLeftDelta; }
    void setBottomRightDelta(const Vector2& value);
    const Vector2& getBottomRightDelta() const { return BottomRightDelta; }
    void setAdditiveBlending(bool value) { material.additiveBlending = value; }
    bool getAdditiveBlending() const { return material.additiveBlending; }
    // The "Reset" property: does nothing and reads back false.
    void reset(bool) {}
    bool getReset() const { return false; }

    const Material& getMaterial() const { return material; }
    // The nine screen-space quads in row order, built on the next draw after a change.
    const QuadRecord* getPatches() const { return patches; }
    bool arePatchesDirty() const { return patchesDirty; }
    void buildPatches();

    // Called with the grid points (outer top-left, inner top-left, inner bottom-right, outer
    // bottom-right) in node space before the quads are placed; a subclass may move them.
    virtual void adjustGrid(Vector2 points[4]);

protected:
    CAtlasTexture* atlasTexture = nullptr; // one reference
    Material material;
    QuadRecord patches[9];
    Vector2 TopLeftDelta{10.0f, 10.0f};
    Vector2 BottomRightDelta{10.0f, 10.0f};
    bool patchesDirty = true;
};
