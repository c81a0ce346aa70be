// A progress bar drawn from two images, an empty one and a filled one, each on a sprite of its
// own; the sprites split the bar at the value's point so that together they form one picture. A
// child "SlidingArea" gives the insets of the part the value runs over.
#pragma once

#include "engine/nodes/BaseProgressBarNode.h"
#include "game/nodes/GameTypeIds.h"

class CAtlasTexture;
class SpriteNode;

class GTwoSpritesProgressBarNode : public BaseProgressBarNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_TWO_SPRITES_PROGRESS_BAR_NODE;

    // Makes the two sprites, its first children, kept out of scene files and copies.
    GTwoSpritesProgressBarNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GTwoSpritesProgressBarNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // Measures the SlidingArea's insets, chooses the crop axis and redraws.
    void postLoad() override;
    void copyFrom(const BaseNode* other) override;
    void updateVisual() override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // The sprites draw under the template content and the other children, clipped or not.
    void collectRenderables(Array<RenderEntry>& list) override;
    void render(IVideoDriver* driver, u32 pass) override;

    CAtlasTexture* getEmptyTexture() const;
    void setEmptyTexture(CAtlasTexture* texture);
    CAtlasTexture* getFilledTexture() const;
    void setFilledTexture(CAtlasTexture* texture);
    SpriteNode* getEmptySprite() const { return emptySprite; }
    SpriteNode* getFilledSprite() const { return filledSprite; }

private:
    void collectContent(Array<RenderEntry>& list);

    SpriteNode* emptySprite = nullptr;  // one reference; the children hold another
    SpriteNode* filledSprite = nullptr; // one reference; the children hold another
    f32 bottomInset = 0.0f;
    f32 leftInset = 0.0f;
    f32 verticalScale = 1.0f;
    f32 horizontalScale = 1.0f;
};
