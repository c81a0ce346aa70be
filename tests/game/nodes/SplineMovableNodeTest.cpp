// The spline mover on its scene's scheduler: the start delay, the start time (fixed or drawn from
// the MT generator), the children's place and turn along the spline, the end of a pass, and what
// scene files keep.
#include "game/nodes/SplineMovableNode.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/SceneNode.h"
#include "tests/game/nodes/GameNodeTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
// A child that remembers the states put on it.
class StateChild : public BaseNode
{
public:
    using BaseNode::BaseNode;
    // Every state name set on this child, in call order, so a test can compare the whole sequence,
    // such as {"MoveBegin", "MoveEnd"}.
    std::vector<std::string> states;

    // Records the name first and then forwards to BaseNode, so the child keeps its normal state
    // handling while the test watches it.
    void setState(NameId name, StateFallback fallback, NameId reportedName) override
    {
        states.push_back(name.getName().c_str());
        BaseNode::setState(name, fallback, reportedName);
    }
};

// Builds a mover directly under the scene root with one recording child; the default three points
// give a bent curve, so a wrong t shows up as a wrong place.
struct SplineMoverScene : ScheduledScene
{
    GSplineMovableNode* mover;
    StateChild* child;

    explicit SplineMoverScene(std::initializer_list<Vector2> points = {{0, 0}, {100, 40}, {60, 120}})
    {
        mover = new GSplineMovableNode(ContentRef(), scene.get(), nullptr);
        // Each drop releases the creating reference and the parent keeps the node, so the raw
        // pointers stay usable while the tree holds them.
        mover->drop();
        child = new StateChild(ContentRef(), mover, nullptr);
        child->drop();
        // A start of (-1, -1) marks a child the mover has not placed yet, and z 5 lets a test see
        // the mover set z to 0.
        child->setPosition(Vector3(-1, -1, 5));
        for (const Vector2& point : points)
            mover->getSpline().addPoint(point);
    }

    // Starting goes through the "Start" property row rather than a method, so every test exercises
    // that row's handling.
    void start() { mover->setPropertyByName("Start", makeBoolValue(true)); }

    // Queries a copy, so asking for a point leaves the mover's own spline untouched.
    Vector2 at(f32 t)
    {
        Spline2D copy = mover->getSpline();
        return copy.getPointAt(t);
    }

    Vector2 childAt() const { return Vector2(child->getPosition().x, child->getPosition().y); }
};

void expectNear(const Vector2& actual, const Vector2& expected)
{
    // Positions come from float spline math, so each axis is checked within 1e-4.
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}
} // namespace

TEST(SplineMovableNodeTest, StartedMovePlacesTheChildrenByTheElapsedFraction)
{
    SplineMoverScene s;
    s.mover->setMovingTime(1000);
    s.start();
    EXPECT_EQ(s.mover->getScheduler(), s.scheduler.get());
    EXPECT_TRUE(getBoolValue(s.mover->getPropertyByName("Start").get()));
    EXPECT_EQ(s.child->states, std::vector<std::string>{"MoveBegin"});
    // Each tick places by the elapsed time before adding the tick: the first update places at t 0
    // and makes elapsed 30, and the second places at 30 / 1000 = 0.03 and makes elapsed 60.
    s.scheduler->update(30);
    expectNear(s.childAt(), s.at(0.0f));
    // The mover sets z to 0, replacing the child's starting 5.
    EXPECT_FLOAT_EQ(s.child->getPosition().z, 0.0f);
    s.scheduler->update(30);
    expectNear(s.childAt(), s.at(0.03f));

    // Paused freezes the move without leaving the scheduler.
    s.mover->setPaused(true);
    // A paused tick neither places nor counts, so elapsed stays at the 60 from the two earlier
    // ticks.
    s.scheduler->update(30);
    expectNear(s.childAt(), s.at(0.03f));
    EXPECT_EQ(s.mover->getElapsed(), 60);
    EXPECT_EQ(s.mover->getScheduler(), s.scheduler.get());

    // "Start" false ends the move at once.
    s.mover->setPropertyByName("Start", makeBoolValue(false));
    // Both the scheduler link and "MoveEnd" change inside the property call, before any tick.
    EXPECT_EQ(s.mover->getScheduler(), nullptr);
    EXPECT_EQ(s.child->states.back(), "MoveEnd");
    s.scheduler->update(30);
    // One more tick and the scheduler holds no entries at all.
    EXPECT_EQ(s.scheduler->getEntryCount(), 0u);
}

TEST(SplineMovableNodeTest, StartDelayIsWaitedOutBeforeTheFirstPlace)
{
    SplineMoverScene s;
    s.mover->setStartDelay(100);
    s.mover->setMovingTime(1000);
    s.start();
    // The delay falls by each 30 ms tick, 100, 70, 40, 10; even the tick that runs it out from 10
    // leaves the child at its start, and the 20 ms left over is not carried into the move, since
    // the fifth tick places at t 0.
    for (s32 left : {100, 70, 40, 10})
    {
        EXPECT_EQ(s.mover->getDelayLeft(), left);
        s.scheduler->update(30);
        expectNear(s.childAt(), Vector2(-1, -1));
    }
    s.scheduler->update(30);
    expectNear(s.childAt(), s.at(0.0f));
}

TEST(SplineMovableNodeTest, StartTimeFromTimeShiftOrTheGenerator)
{
    SplineMoverScene fixed;
    fixed.mover->setTimeShift(1500);
    fixed.start();
    fixed.scheduler->update(30);
    // With the default moving time, a shift of 1500 makes the first tick place at t 0.5.
    expectNear(fixed.childAt(), fixed.at(0.5f));

    // A negative shift draws the start from the MT generator, again at every looped restart.
    CRandom* random = CServiceRegistry::getInstance()->getRandom();
    ASSERT_TRUE(random);
    // Seeding the shared generator and a private one alike lets the test predict every draw the
    // mover makes.
    random->seed(4242);
    CRandom reference;
    reference.seed(4242);
    // One draw scaled by 2^-32 into [0, 1), narrowed to f32 and multiplied by 1000: a draw of 2^31
    // gives 0.5 and a start of 500 ms.
    auto nextStart = [&] { return s32(1000.0 * f64(f32(f64(reference.nextMT()) * 0x1p-32))); };

    SplineMoverScene s;
    s.mover->setMovingTime(1000);
    s.mover->setTimeShift(-1);
    s.mover->setLooped(true);
    s.start();
    // The first draw happens inside start, so elapsed already holds it before any tick.
    const s32 first = nextStart();
    EXPECT_EQ(s.mover->getElapsed(), first);
    // Calling onTimer directly with 1000 ms places at the drawn start and then carries elapsed
    // past the 1000 ms moving time; true keeps the mover scheduled.
    EXPECT_TRUE(s.mover->onTimer(1000));
    expectNear(s.childAt(), s.at(f32(first) / 1000.0f));
    // This tick shows the last point, draws a new start and adds its own 30 ms to it; a looped
    // restart sends another "MoveBegin" and never "MoveEnd".
    EXPECT_TRUE(s.mover->onTimer(30)); // the end of the pass, then a new start
    expectNear(s.childAt(), s.at(1.0f));
    EXPECT_EQ(s.mover->getElapsed(), nextStart() + 30);
    EXPECT_EQ(s.child->states, (std::vector<std::string>{"MoveBegin", "MoveBegin"}));
    EXPECT_EQ(s.mover->getScheduler(), s.scheduler.get());
}

TEST(SplineMovableNodeTest, ChildrenTurnAlongTheTangent)
{
    struct Case
    {
        Vector2 end;
        f32 rotation;
    };
    // On a two-point spline the tangent runs toward the end point: the end (100, 0) turns the
    // child to 90 and (0, 100) to 180, each the direction angle plus 90, while the x rotation
    // stays as set.
    for (const Case& c : {Case{{100, 0}, 90.0f}, Case{{0, 100}, 180.0f}})
    {
        SplineMoverScene s({{0, 0}, c.end});
        s.child->setRotation(Vector3(3, 4, 0));
        s.mover->setAlignByTangent(true);
        s.start();
        s.scheduler->update(30);
        EXPECT_FLOAT_EQ(s.child->getRotation().z, c.rotation);
        EXPECT_FLOAT_EQ(s.child->getRotation().x, 3.0f);
    }
    struct Direction
    {
        Vector2 v;
        f32 angle;
    };
    // Angles run counterclockwise from +x within [0, 360), so (0, -1) gives 270 rather than -90,
    // and the zero vector gives 90.
    const Direction directions[] = {{{1, 0}, 0},    {{0, 1}, 90},    {{-1, 0}, 180},
                                    {{0, -1}, 270}, {{0, 0}, 90},    {{1, 1}, 45},
                                    {{-1, 1}, 135}, {{-1, -1}, 225}, {{1, -1}, 315}};
    for (const Direction& d : directions)
        EXPECT_NEAR(GSplineMovableNode::directionAngle(d.v), d.angle, 1e-3f) << d.v.x << " " << d.v.y;
}

TEST(SplineMovableNodeTest, APassEndsWithMoveEndAndTheLastPoint)
{
    SplineMoverScene s;
    s.mover->setMovingTime(60);
    s.start();
    // With 60 ms the second tick places at t 0.5 and brings elapsed to 60, yet the mover stays
    // scheduled; only the third tick shows the last point, sends "MoveEnd" and leaves.
    s.scheduler->update(30);
    s.scheduler->update(30);
    EXPECT_EQ(s.mover->getScheduler(), s.scheduler.get());
    s.scheduler->update(30);
    expectNear(s.childAt(), s.at(1.0f));
    EXPECT_EQ(s.child->states, (std::vector<std::string>{"MoveBegin", "MoveEnd"}));
    EXPECT_FALSE(s.mover->isMoving());
    EXPECT_EQ(s.scheduler->getEntryCount(), 0u);
}

TEST(SplineMovableNodeTest, MovingTimeOfNoLengthShowsTheEndOncePerTick)
{
    // t would divide by zero: the pass shows its last point and ends, or starts again once a tick.
    for (s32 time : {0, -5})
    {
        SCOPED_TRACE(time);
        SplineMoverScene once;
        once.mover->setMovingTime(time);
        once.start();
        // With zero or negative time the first tick shows the last point and ends the pass.
        once.scheduler->update(30);
        expectNear(once.childAt(), once.at(1.0f));
        EXPECT_EQ(once.child->states.back(), "MoveEnd");
        EXPECT_FALSE(once.mover->isMoving());

        SplineMoverScene looped;
        looped.mover->setMovingTime(time);
        looped.mover->setLooped(true);
        looped.start();
        // Looped, every tick shows the last point and starts a new pass, and the mover keeps
        // moving.
        for (u32 i = 0; i < 3; ++i)
            looped.scheduler->update(30);
        expectNear(looped.childAt(), looped.at(1.0f));
        EXPECT_EQ(looped.child->states.size(), 4u); // the start and one restart per tick
        EXPECT_TRUE(looped.mover->isMoving());
    }
    // Times at the int limits neither overflow nor stall the clock.
    SplineMoverScene huge;
    huge.mover->setMovingTime(INT_MAX);
    // INT_MAX - 10 plus a 30 ms tick passes INT_MAX; the second tick must end the pass instead of
    // wrapping elapsed to a negative value.
    huge.mover->setTimeShift(INT_MAX - 10);
    huge.start();
    huge.scheduler->update(30);
    huge.scheduler->update(30);
    expectNear(huge.childAt(), huge.at(1.0f));
    EXPECT_EQ(huge.child->states.back(), "MoveEnd");
}

TEST(SplineMovableNodeTest, WithoutASceneNothingStartsAndADetachedMoverLeaves)
{
    RefPtr<GSplineMovableNode> loose(new GSplineMovableNode(ContentRef(), nullptr, nullptr));
    // With no scene there is no scheduler, so "Start" is refused and reads back false.
    loose->setPropertyByName("Start", makeBoolValue(true));
    EXPECT_FALSE(getBoolValue(loose->getPropertyByName("Start").get()));
    EXPECT_EQ(loose->getScheduler(), nullptr);

    SplineMoverScene s;
    s.start();
    NodeWeakPtr<BaseNode> watch(s.mover);
    // An extra reference held across removeChild, so that after its release only the scheduler's
    // hold can keep the mover alive.
    RefPtr<BaseNode> keep = RefPtr<BaseNode>::shared(s.mover);
    s.scene->removeChild(s.mover);
    keep = nullptr;
    EXPECT_TRUE(watch); // the scheduler still holds it
    // Over these two ticks the detached mover drops out of the scheduler and, with no other
    // holder, is destroyed, which the weak pointer sees.
    s.scheduler->update(30);
    s.scheduler->update(30);
    EXPECT_FALSE(watch);
    EXPECT_EQ(s.scheduler->getEntryCount(), 0u);
}

TEST(SplineMovableNodeTest, SceneFilesKeepTheSettingsButNotTheRunningState)
{
    SplineMoverScene s;
    s.mover->setAlignByTangent(true);
    s.mover->setLooped(true);
    s.mover->setPaused(true);
    s.mover->setTimeShift(-1);
    s.mover->setStartDelay(250);
    s.mover->setMovingTime(800);
    // Started, paused and delayed, to show that running state does not reach the saved set.
    s.start();
    RefPtr<CPropertySet> saved(new CPropertySet());
    s.mover->saveProperties(saved.get());
    EXPECT_TRUE(getBoolValue(saved->get("AlignByTangent").get()));
    EXPECT_TRUE(getBoolValue(saved->get("Looped").get()));
    EXPECT_EQ(getIntValue(saved->get("TimeShift").get()), -1);
    EXPECT_EQ(getIntValue(saved->get("StartDelay").get()), 250);
    EXPECT_EQ(getIntValue(saved->get("MovingTime").get()), 800);
    // Paused and Start are running state and are not written, while the points go out as
    // "Vertices".
    EXPECT_LT(saved->indexOf("Paused"), 0);
    EXPECT_LT(saved->indexOf("Start"), 0);
    EXPECT_GE(saved->indexOf("Vertices"), 0);

    RefPtr<GSplineMovableNode> loaded(new GSplineMovableNode(ContentRef(), nullptr, nullptr));
    loaded->loadProperties(saved.get());
    EXPECT_TRUE(loaded->getAlignByTangent());
    EXPECT_TRUE(loaded->isLooped());
    // Paused is not in the saved set, so the loaded node keeps its default of false.
    EXPECT_FALSE(loaded->isPaused());
    EXPECT_EQ(loaded->getStartDelay(), 250);
    EXPECT_EQ(loaded->getSpline().getPointCount(), 3u);

    // A negative delay is not written; a copy takes the settings, not the running move.
    s.mover->setStartDelay(-4);
    RefPtr<CPropertySet> again(new CPropertySet());
    s.mover->saveProperties(again.get());
    EXPECT_LT(again->indexOf("StartDelay"), 0);
    RefPtr<BaseNode> copy(s.mover->clone(nullptr, nullptr));
    auto* cloned = nodeCast<GSplineMovableNode>(copy.get());
    ASSERT_TRUE(cloned);
    // clone copies the paused flag but not the running move.
    EXPECT_TRUE(cloned->isPaused());
    EXPECT_EQ(cloned->getMovingTime(), 800);
    EXPECT_FALSE(cloned->isMoving());
    EXPECT_EQ(cloned->getSpline().getPointCount(), 3u);
    s.mover->setPropertyByName("Start", makeIntValue(1)); // not a bool: ends the move
    EXPECT_FALSE(s.mover->isMoving());
}
