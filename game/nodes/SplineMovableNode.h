// A spline node that carries its children along its own spline: over MovingTime milliseconds every
// child stands at the spline's point for the elapsed fraction of that time, optionally turned along
// the spline's direction; then the move ends or starts again. Moves start and stop only through
// "Start", and the children are told with the states "MoveBegin" and "MoveEnd".
#pragma once

#include "engine/core/ScheduledObject.h"
#include "game/nodes/SplineNode.h"

class GSplineMovableNode : public GSplineNode, public CScheduledObject
{
public:
    static constexpr s32 TypeId = GAME_TYPE_SPLINE_MOVABLE_NODE;

    GSplineMovableNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GSplineMovableNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // A running move is not copied.
    void copyFrom(const BaseNode* other) override;
    // "Paused" and "Start" are run-time state and stay out of scene files.
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Waits out the start delay, then places the children for the elapsed time; false once the
    // node belongs to no scene.
    bool onTimer(u32 elapsedMs) override;

    // Starts from TimeShift (a random time when negative); does nothing visible outside a scene.
    void beginMove(bool withDelay);
    void endMove();
    void setStart(bool start);
    bool isMoving() const { return moving; }

    bool getAlignByTangent() const { return alignByTangent; }
    void setAlignByTangent(bool value) { alignByTangent = value; }
    bool isLooped() const { return looped; }
    void setLooped(bool value) { looped = value; }
    bool isPaused() const { return paused; }
    void setPaused(bool value) { paused = value; }
    s32 getTimeShift() const { return timeShiftMs; }
    void setTimeShift(s32 value) { timeShiftMs = value; }
    s32 getStartDelay() const { return startDelayMs; }
    void setStartDelay(s32 value) { startDelayMs = value; }
    s32 getMovingTime() const { return movingTimeMs; }
    void setMovingTime(s32 value) { movingTimeMs = value; }
    s32 getElapsed() const { return elapsedMs; }
    s32 getDelayLeft() const { return delayLeftMs; }

    // Degrees in [0, 360) of a direction, 0 to the right and 90 down on screen.
    static f32 directionAngle(const Vector2& direction);

private:
    bool moving = false;
    bool alignByTangent = false;
    bool looped = false;
    bool paused = false;
    s32 elapsedMs = 0;
    s32 delayLeftMs = 0;
    s32 timeShiftMs = 0;
    s32 startDelayMs = 0;
    s32 movingTimeMs = 3000;
};
