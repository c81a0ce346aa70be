// Places the tutorial's darkening hole over the control a hint talks about: at once, or by sliding
// the hole's two corners to the new rectangle with an easing curve on the hole's scene scheduler.
#pragma once

#include "engine/core/Easing.h"
#include "engine/core/RefCounted.h"
#include "engine/core/ScheduledObject.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2.h"

class GNineGridHoleNode;

class GHoleAnimator : public CScheduledObject
{
public:
    // One corner's way from begin to begin + change.
    struct CornerTrack
    {
        Vector2 begin;
        Vector2 change;
        Vector2 value;
        EasingFunction curve = nullptr;

        // Without a curve the value stays.
        const Vector2& at(f32 t);
    };

    // Hides the hole; offset is added to both rectangles of an animated move.
    GHoleAnimator(GNineGridHoleNode* hole, const Vector2& offset);
    // Hides the hole and leaves the scheduler.
    ~GHoleAnimator() override;

    // Hiding also closes the hole; a running move still goes on to its end.
    void setVisible(bool visible);
    // center in the space of the hole's parent; size is width and height.
    void setTarget(const Vector2& center, const Vector2& size, bool animated);
    // Moves the corners; false once the move ended on the target (the scheduler drops it then).
    bool onTimer(u32 elapsedMs) override;

    s32 getDurationMs() const { return durationMs; }
    s32 getRemainingMs() const { return remainingMs; }
    EasingFunction getCurve() const { return topLeftTrack.curve; }

private:
    // From rectangle a to rectangle b, each as top-left and bottom-right.
    void startMove(Vector2 fromTopLeft, Vector2 fromBottomRight, Vector2 toTopLeft, Vector2 toBottomRight);

    RefPtr<GNineGridHoleNode> hole;
    Vector2 offset;
    s32 remainingMs = 0;
    s32 durationMs = 0;
    Vector2 targetSize{100.0f, 100.0f};
    Vector2 targetCenter;
    CornerTrack topLeftTrack;
    CornerTrack bottomRightTrack;
    Vector2 targetTopLeft;
    Vector2 targetBottomRight;
};
