// An endless carousel: the direct children stand on a circle about their pivot points, BaseAngle
// degrees apart, and the ring turns by an angle, smoothly with acceleration and braking, or by
// dragging; an item that leaves one end comes back at the other. The level map scrolls its pages
// with it and keeps its total rotation in the player's settings.
#pragma once

#include "engine/core/ScheduledObject.h"
#include "engine/scene/ControlNode.h"
#include "game/nodes/GameTypeIds.h"

#include <vector>

class GCircleScrollNode;

// The ring's per-frame motion on its scene's scheduler; it outlives the node only as a no-op.
class GCircleScrollHook : public CScheduledObject
{
public:
    explicit GCircleScrollHook(GCircleScrollNode* node);
    bool onTimer(u32 elapsedMs) override;
    void detach() { owner = nullptr; }

private:
    GCircleScrollNode* owner; // not a reference
};

class GCircleScrollNode : public ControlNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_CIRCLE_SCROLL_NODE;

    enum RotationState : s32
    {
        Idle = 0,
        RotatingForward = 1,
        RotatingBackward = 2,
        BrakingForward = 3,
        BrakingBackward = 4,
    };

    GCircleScrollNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GCircleScrollNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // Lays the direct children out as the ring.
    void postLoad() override;
    void copyFrom(const BaseNode* other) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // True while a rotation runs (not while braking).
    bool isRotating() const;
    // Start (or restart) turning at 1 degree per second, speeding up to the maximum.
    void rotateForward();
    void rotateBackward();
    // Brakes a running rotation to a stop.
    void stopRotation();
    // Turns the ring in steps of at most half an item. Non-finite angles are ignored, and whole
    // turns of the ring are dropped first: they leave every item where it was.
    void rotateBy(f32 angle);
    // One step, clamped to one item and to the limits, then the wrap of at most one item.
    void rotateStep(f32 delta);
    // Keeps the total rotation within [lowest, highest]: the ring turns no further, a motion that
    // reaches a limit stops there, and a ring outside them is turned in. Limits that are not finite
    // or not in order are ignored.
    void setRotationLimits(f32 lowest, f32 highest);
    void clearRotationLimits() { limited = false; }
    bool hasRotationLimits() const { return limited; }
    // The hook's call: advances the motion by elapsedMs.
    bool update(u32 elapsedMs);

    f32 getBaseAngle() const { return BaseAngle; }
    void setBaseAngle(f32 value);
    f32 getAngleThreshold() const { return AngleThreshold; }
    void setAngleThreshold(f32 value);
    f32 getRadius() const { return radius; }
    f32 getTotalRotation() const { return totalRotation; }
    s32 getRotationState() const { return rotationState; }
    f32 getVelocity() const { return velocity; }
    // The items in ring order (a removed child is null).
    u32 getItemCount() const { return u32(items.size()); }
    BaseNode* getItem(u32 index) const { return index < items.size() ? items[index].get() : nullptr; }
    GCircleScrollHook* getHook() const { return hook; }

private:
    void layoutItems();
    void registerHook();

    f32 BaseAngle = 24.0f;
    f32 AngleThreshold = 5.0f;
    f32 radius = 0.0f;
    f32 totalRotation = 0.0f;
    s32 rotationState = Idle;
    f32 maxSpeed = 10.0f;
    f32 acceleration = 10.0f;
    f32 deceleration = 15.0f;
    f32 velocity = 0.0f;
    f32 angularAcceleration = 0.0f;
    bool limited = false;
    f32 lowestRotation = 0.0f;
    f32 highestRotation = 0.0f;
    // Held weakly: the children own themselves.
    std::vector<NodeWeakPtr<BaseNode>> items;
    GCircleScrollHook* hook; // one reference
};
