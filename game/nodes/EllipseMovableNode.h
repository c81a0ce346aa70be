// A node that keeps its children circling on an ellipse around its own origin at a constant
// angular speed, from a random start angle within a configured range. It starts turning the first
// time a render pass of its scene reaches it.
#pragma once

#include "engine/core/ScheduledObject.h"
#include "engine/scene/BaseNode.h"
#include "game/nodes/GameTypeIds.h"

class GEllipseMovableNode : public BaseNode, public CScheduledObject
{
public:
    static constexpr s32 TypeId = GAME_TYPE_ELLIPSE_MOVABLE_NODE;

    GEllipseMovableNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GEllipseMovableNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // Joins the scene's scheduler the first time a render pass collects the node.
    void collectRenderables(Array<RenderEntry>& list) override;
    void copyFrom(const BaseNode* other) override;
    // Initial angles are written only inside 1 to 360 and in order.
    void saveProperties(CPropertySet* properties) const override;
    // Draws the start angle from the loaded range.
    void loadProperties(const CPropertySet* properties) override;

    // Turns by the elapsed time and places the children; false once the node belongs to no scene.
    bool onTimer(u32 elapsedMs) override;
    // Draws a whole start angle from the range, ends clamped into 0 to 360 and put in order.
    void drawStartAngle();

    f32 getAngle() const { return angleDegrees; }
    void setAngle(f32 value) { angleDegrees = value; }
    s32 getEllipseSizeX() const { return ellipseSizeX; }
    void setEllipseSizeX(s32 value) { ellipseSizeX = value; }
    s32 getEllipseSizeY() const { return ellipseSizeY; }
    void setEllipseSizeY(s32 value) { ellipseSizeY = value; }
    s32 getAngularVelocity() const { return angularVelocity; }
    void setAngularVelocity(s32 value) { angularVelocity = value; }
    s32 getInitialAngleMin() const { return initialAngleMin; }
    void setInitialAngleMin(s32 value) { initialAngleMin = value; }
    s32 getInitialAngleMax() const { return initialAngleMax; }
    void setInitialAngleMax(s32 value) { initialAngleMax = value; }

private:
    f32 angleDegrees = 0.0f;
    s32 ellipseSizeX = 100;
    s32 ellipseSizeY = 100;
    s32 angularVelocity = 10;
    s32 initialAngleMin = 0;
    s32 initialAngleMax = 0;
};
