// The tutorial hole's moves: which curve and length each pair of rectangles takes, the corners on
// the way, and the exact end.
#include "game/nodes/NineGridHoleNode.h"
#include "game/objectives/HoleAnimator.h"

#include "engine/core/Scheduler.h"
#include "engine/scene/SceneNode.h"

#include <gtest/gtest.h>

namespace
{
// Builds a scene that owns a scheduler and one hole node. The hole pointer is borrowed: `drop()`
// releases the creation reference, so the scene's child list keeps the hole alive.
struct HoleScene
{
    RefPtr<SceneNode> scene{new SceneNode(ContentRef(), nullptr, nullptr)};
    RefPtr<CScheduler> scheduler{new CScheduler()};
    GNineGridHoleNode* hole;

    HoleScene()
    {
        scene->setScheduler(scheduler.get());
        hole = new GNineGridHoleNode(ContentRef(), scene.get(), nullptr);
        hole->drop();
        scene->setSceneLinks(nullptr, scene.get());
    }
    // Removing the children releases the hole before the scene goes.
    ~HoleScene() { scene->removeAllChildren(); }
};

// `EXPECT_FLOAT_EQ` allows a few ULPs, so eased values computed the same way compare equal; `what`
// names the failing case.
void expectCorner(const Vector2& actual, const Vector2& expected, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
}
} // namespace

TEST(HoleAnimatorTest, EachMoveTakesItsLengthAndCurveAndEndsExactlyOnTheTarget)
{
    // `center` and `size` are in the hole's local space; `durationMs` and `curve` are what the
    // animator must choose for a move from the 100 by 100 start.
    struct Case
    {
        const char* name;
        Vector2 center;
        Vector2 size;
        s32 durationMs;
        u32 curve;
    };
    // From the rectangle (0, 0) .. (100, 100).
    const Case cases[] = {
        {"the same rectangle", Vector2(50, 50), Vector2(100, 100), 600, 5},
        {"closing in", Vector2(50, 50), Vector2(40, 20), 600, 5},
        {"opening up", Vector2(50, 50), Vector2(300, 200), 200, 4},
        {"sideways", Vector2(150, 50), Vector2(100, 100), 550, 6},
        {"overlapping, smaller", Vector2(100, 100), Vector2(60, 60), 550, 6},
    };
    for (const Case& c : cases)
    {
        // A fresh scene per case, so no scheduler time or running move carries over.
        HoleScene world;
        // Local corners: the node's position is taken off and its pivot added.
        world.hole->setPosition(Vector3(10, 20, 0));
        RefPtr<GHoleAnimator> animator(new GHoleAnimator(world.hole, Vector2()));
        EXPECT_FALSE(world.hole->isVisible());
        // The centre (60, 70) minus the position (10, 20) gives (50, 50) locally, so a 100 by 100
        // hole spans (0, 0) to (100, 100).
        animator->setTarget(Vector2(60, 70), Vector2(100, 100), false);
        expectCorner(world.hole->getHoleTopLeft(), Vector2(0, 0), c.name);
        expectCorner(world.hole->getHoleBottomRight(), Vector2(100, 100), c.name);
        EXPECT_FALSE(world.hole->isVisible()) << "an immediate move leaves the visibility";

        animator->setTarget(c.center + Vector2(10, 20), c.size, true);
        EXPECT_TRUE(world.hole->isVisible()) << c.name;
        EXPECT_EQ(animator->getDurationMs(), c.durationMs) << c.name;
        EXPECT_EQ(animator->getCurve(), getEasingFunction(c.curve)) << c.name;

        // For "closing in", 50 minus half of (40, 20) gives (30, 40), and the bottom right is (70,
        // 60).
        const Vector2 targetTopLeft = c.center - c.size / 2.0f;
        const Vector2 targetBottomRight = targetTopLeft + c.size;
        world.scheduler->update(90);
        // With 90 ms of a 600 ms move, t is 0.15.
        const f32 t = 90.0f / f32(c.durationMs);
        const EasingFunction curve = getEasingFunction(c.curve);
        // The curve takes a start and a change, so the top left, starting at 0, changes by the
        // target itself.
        expectCorner(world.hole->getHoleTopLeft(), Vector2(curve(t, 0, targetTopLeft.x), curve(t, 0, targetTopLeft.y)),
                     c.name);
        expectCorner(world.hole->getHoleBottomRight(),
                     Vector2(curve(t, 100, targetBottomRight.x - 100), curve(t, 100, targetBottomRight.y - 100)), c.name);

        // A step past the end lands on the target exactly and leaves the scheduler.
        world.scheduler->update(5000);
        expectCorner(world.hole->getHoleTopLeft(), targetTopLeft, c.name);
        expectCorner(world.hole->getHoleBottomRight(), targetBottomRight, c.name);
        EXPECT_EQ(animator->getScheduler(), nullptr) << c.name;
    }
}

TEST(HoleAnimatorTest, HidingClosesTheHoleButAMoveRunsOnAndAnOffsetShiftsOnlyAnimatedMoves)
{
    HoleScene world;
    RefPtr<GHoleAnimator> animator(new GHoleAnimator(world.hole, Vector2(5, 5)));
    // The immediate move ignores the (5, 5) offset, so the top left stays at (0, 0).
    animator->setTarget(Vector2(50, 50), Vector2(100, 100), false);
    expectCorner(world.hole->getHoleTopLeft(), Vector2(0, 0), "immediate: no offset");

    // The animated move starts from the current rectangle shifted by the offset. The target is
    // also shifted, from (200, 0) to (205, 5).
    animator->setTarget(Vector2(250, 50), Vector2(100, 100), true);
    // The move starts from the shifted rectangle.
    expectCorner(world.hole->getHoleTopLeft(), Vector2(5, 5), "shifted start");
    // Hiding closes the hole to (0, 0) but does not stop the move.
    animator->setVisible(false);
    EXPECT_FALSE(world.hole->isVisible());
    expectCorner(world.hole->getHoleBottomRight(), Vector2(0, 0), "closed");
    world.scheduler->update(300);
    EXPECT_FALSE(world.hole->isVisible());
    EXPECT_GT(world.hole->getHoleTopLeft().x, 5.0f);
    // 600 ms in all, past the 550 ms a sideways move takes.
    world.scheduler->update(300);
    expectCorner(world.hole->getHoleTopLeft(), Vector2(205, 5), "shifted end");
    expectCorner(world.hole->getHoleBottomRight(), Vector2(305, 105), "shifted end");

    // The scheduler keeps a running move alive; once it ends the animator goes and hides the hole.
    animator->setTarget(Vector2(50, 50), Vector2(100, 100), true);
    world.scheduler->update(30);
    EXPECT_TRUE(world.hole->isVisible());
    // The scheduler alone now holds the animator until its move ends.
    animator = nullptr;
    world.scheduler->update(1000);
    EXPECT_FALSE(world.hole->isVisible());
}

TEST(HoleAnimatorTest, AHoleOutsideAnySceneIsPlacedAtOnceOnly)
{
    // With no parent and no scheduler, only immediate placement has an effect.
    RefPtr<GNineGridHoleNode> hole(new GNineGridHoleNode(ContentRef(), nullptr, nullptr));
    RefPtr<GHoleAnimator> animator(new GHoleAnimator(hole.get(), Vector2()));
    animator->setTarget(Vector2(50, 50), Vector2(20, 20), true);
    EXPECT_EQ(animator->getScheduler(), nullptr);
    expectCorner(hole->getHoleTopLeft(), Vector2(0, 0), "no move without a scene");
    animator->setTarget(Vector2(50, 50), Vector2(20, 20), false);
    // A 20 by 20 hole centred at (50, 50) has its top left at (40, 40).
    expectCorner(hole->getHoleTopLeft(), Vector2(40, 40), "placed at once");
}
