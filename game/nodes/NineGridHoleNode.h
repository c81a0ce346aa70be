// A nine-grid sprite whose centre patch is pinned to a rectangle of its own, the hole, while the
// border patches stretch from the node's edges to the hole's: with a dark border and a clear
// centre it darkens everything except the hole (the tutorial's pointer to a control).
#pragma once

#include "engine/nodes/NineGridSpriteNode.h"
#include "game/nodes/GameTypeIds.h"

class GNineGridHoleNode : public NineGridSpriteNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_NINE_GRID_HOLE_NODE;

    GNineGridHoleNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GNineGridHoleNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    // Always rebuilds the patches at the next draw.
    void loadProperties(const CPropertySet* properties) override;
    // The inner grid points become the hole's corners.
    void adjustGrid(Vector2 points[4]) override;

    // In node space; the same corner again rebuilds nothing.
    void setHoleTopLeft(const Vector2& corner);
    void setHoleBottomRight(const Vector2& corner);
    const Vector2& getHoleTopLeft() const { return HoleTopLeft; }
    const Vector2& getHoleBottomRight() const { return HoleBottomRight; }

private:
    Vector2 HoleTopLeft;
    Vector2 HoleBottomRight;
};
