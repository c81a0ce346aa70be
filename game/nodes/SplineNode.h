// A node holding a smooth path through control points given in its own coordinates ("Vertices").
// It draws nothing: roads of the walk grid, spline movers and other game code read its spline.
#pragma once

#include "engine/scene/BaseNode.h"
#include "game/nodes/GameTypeIds.h"
#include "game/nodes/Spline2D.h"

class GSplineNode : public BaseNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_SPLINE_NODE;

    GSplineNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GSplineNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // The node's own entry when its absolute alpha is not 0 (it draws nothing), then the children.
    void collectRenderables(Array<RenderEntry>& list) override;
    void render(IVideoDriver* driver, u32 pass) override;
    void postLoad() override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // With true, the points become a small closed loop (an editor's starting shape).
    void resetVertices(bool reset);
    bool getResetVertices() const { return false; }
    void adjustToVertices(bool) {}
    bool getAdjustToVertices() const { return false; }

    Spline2D& getSpline() { return spline; }
    const Spline2D& getSpline() const { return spline; }
    f32 getRoundingFactor() const { return roundingFactor; }
    void setRoundingFactor(f32 value);
    bool isVisibleInGame() const { return visibleInGame; }
    bool getShowVertices() const { return showVertices; }
    bool getAutoAdjust() const { return autoAdjust; }

    // "x;y,x;y": whole numbers, rounded half up and held to the int range.
    static String formatVertices(const Spline2D& spline);
    // Pieces split at ","; an empty piece is (0, 0), and so is a coordinate that is not finite.
    static void parseVertices(const String& text, Spline2D& spline);

private:
    bool visibleInGame = false;
    bool showVertices = false;
    bool autoAdjust = true;
    f32 roundingFactor = 1.0f;
    Spline2D spline;
};
