/*
 * Moves the corners of a nine-grid hole node to a target rectangle, either at once or over several
 * scheduler ticks. setTarget converts a centre and size into corner positions. For an animated
 * move, startMove builds one easing track per corner and registers with the scene's scheduler.
 * onTimer then advances both tracks on each tick until the time runs out, and finally snaps the
 * corners to the stored target.
 */
#include "game/objectives/HoleAnimator.h"

#include "engine/core/Scheduler.h"
#include "game/nodes/NineGridHoleNode.h"

namespace
{
// Inclusive on every side.
bool contains(const Vector2& outerTopLeft, const Vector2& outerBottomRight, const Vector2& innerTopLeft,
              const Vector2& innerBottomRight)
{
    return innerTopLeft.x >= outerTopLeft.x && innerTopLeft.y >= outerTopLeft.y &&
           innerBottomRight.x <= outerBottomRight.x && innerBottomRight.y <= outerBottomRight.y;
}

constexpr u32 kCubicIn = 4;
constexpr u32 kCubicOut = 5;
constexpr u32 kCubicInOut = 6;
} // namespace

// Evaluates the curve separately on x and y, each from begin across change. The last computed
// value is cached, so a track with no curve keeps returning whatever it last produced.
const Vector2& GHoleAnimator::CornerTrack::at(f32 t)
{
    if (curve)
        value = Vector2(curve(t, begin.x, change.x), curve(t, begin.y, change.y));
    return value;
}

// The hole is held through a shared reference and starts hidden until a target or setVisible shows
// it.
GHoleAnimator::GHoleAnimator(GNineGridHoleNode* holeNode, const Vector2& moveOffset)
    : hole(RefPtr<GNineGridHoleNode>::shared(holeNode)), offset(moveOffset)
{
    if (hole)
        hole->setVisible(false);
}

GHoleAnimator::~GHoleAnimator()
{
    if (hole)
        hole->setVisible(false);
    // Leaving the scheduler here stops onTimer from being called on a destroyed animator.
    setScheduler(nullptr);
}

void GHoleAnimator::setVisible(bool visible)
{
    if (!hole)
        return;
    hole->setVisible(visible);
    if (!visible)
    {
        // Zeroing both corners closes the hole, so showing it again does not bring back the old
        // rectangle.
        hole->setHoleBottomRight(Vector2());
        hole->setHoleTopLeft(Vector2());
    }
}

void GHoleAnimator::setTarget(const Vector2& center, const Vector2& size, bool animated)
{
    targetSize = size;
    targetCenter = center;
    if (!hole)
        return;
    // In the hole's own space, ignoring its rotation and scale.
    const Vector3& position = hole->getPosition();
    // Example: centre (300,200), size (100,50), hole position (250,150), pivot (0,0) gives topLeft
    // (0,25) and bottomRight (100,75).
    const Vector2 topLeft = targetCenter - targetSize / 2.0f - Vector2(position.x, position.y) + hole->getPivotPoint();
    const Vector2 bottomRight = topLeft + targetSize;
    if (!animated)
    {
        hole->setHoleTopLeft(topLeft);
        hole->setHoleBottomRight(bottomRight);
        return;
    }
    // The move starts from wherever the corners are now, which may be partway through an earlier
    // move.
    startMove(hole->getHoleTopLeft(), hole->getHoleBottomRight(), topLeft, bottomRight);
}

void GHoleAnimator::startMove(Vector2 fromTopLeft, Vector2 fromBottomRight, Vector2 toTopLeft, Vector2 toBottomRight)
{
    // Without a scene scheduler nothing is set up, and the corners stay where they are.
    if (!hole || !hole->getScene())
        return;
    CScheduler* scheduler = hole->getScene()->getSceneScheduler();
    if (!scheduler)
        return;
    setScheduler(scheduler);

    fromTopLeft += offset;
    fromBottomRight += offset;
    toTopLeft += offset;
    toBottomRight += offset;
    targetTopLeft = toTopLeft;
    targetBottomRight = toBottomRight;

    hole->setHoleBottomRight(fromBottomRight);
    hole->setHoleTopLeft(fromTopLeft);
    hole->setVisible(true);

    u32 curve = kCubicInOut;
    durationMs = 550;
    // Equal rectangles pass this first test, so they take the 600 ms closing-in branch.
    if (contains(fromTopLeft, fromBottomRight, toTopLeft, toBottomRight))
    {
        curve = kCubicOut; // closing in
        durationMs = 600;
    }
    else if (contains(toTopLeft, toBottomRight, fromTopLeft, fromBottomRight))
    {
        curve = kCubicIn; // opening up
        durationMs = 200;
    }
    remainingMs = durationMs;

    topLeftTrack.begin = fromTopLeft;
    topLeftTrack.change = toTopLeft - fromTopLeft;
    topLeftTrack.curve = getEasingFunction(curve);
    bottomRightTrack.begin = fromBottomRight;
    bottomRightTrack.change = toBottomRight - fromBottomRight;
    bottomRightTrack.curve = getEasingFunction(curve);
}

bool GHoleAnimator::onTimer(u32 elapsedMs)
{
    if (!hole)
        return false;
    // Example: a 550 ms move with 110 ms elapsed leaves 440 ms, so t = 0.2.
    remainingMs -= s32(elapsedMs);
    if (remainingMs <= 0)
    {
        // The last tick snaps to the stored targets rather than to the curve value, so the move
        // always ends exactly on them.
        hole->setHoleTopLeft(targetTopLeft);
        hole->setHoleBottomRight(targetBottomRight);
        return false;
    }
    const f32 t = f32(durationMs - remainingMs) / f32(durationMs);
    hole->setHoleTopLeft(topLeftTrack.at(t));
    hole->setHoleBottomRight(bottomRightTrack.at(t));
    return true;
}
