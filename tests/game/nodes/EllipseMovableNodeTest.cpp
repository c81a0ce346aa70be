// The ellipse mover on its scene's scheduler: the turning angle, the children's common place, the
// start angle drawn from the loaded range, and leaving the scheduler.
#include "game/nodes/EllipseMovableNode.h"

#include "engine/core/Scheduler.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/SceneNode.h"
#include "tests/game/nodes/GameNodeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The mover sits under the scene's root with two plain children; each new node goes to its parent
// and the creating reference is dropped.
struct MoverScene : ScheduledScene
{
    GEllipseMovableNode* mover;
    BaseNode* first;
    BaseNode* second;

    MoverScene()
    {
        mover = new GEllipseMovableNode(ContentRef(), scene.get(), nullptr);
        mover->drop();
        first = new BaseNode(ContentRef(), mover, nullptr);
        first->drop();
        second = new BaseNode(ContentRef(), mover, nullptr);
        second->drop();
        // Only the second child has a z, which shows that the mover leaves z alone.
        second->setPosition(Vector3(0, 0, 7));
    }

    // Collecting renderables is the render pass that starts the mover on the scene's scheduler.
    void render()
    {
        Array<RenderEntry> list;
        scene->collectRenderables(list);
    }

    // Advances in 30 ms updates: 300 gives ten updates, 60 gives two.
    void run(u32 ms)
    {
        for (u32 t = 0; t < ms; t += 30)
            scheduler->update(30);
    }
};
} // namespace

TEST(EllipseMovableNodeTest, DefaultsTurnTenDegreesASecond)
{
    MoverScene s;
    s.run(300);
    EXPECT_EQ(s.mover->getScheduler(), nullptr); // not started before a render pass reaches it
    s.render();
    EXPECT_EQ(s.mover->getScheduler(), s.scheduler.get());
    // 25 updates of 40 ms make one second, which at the default 10 degrees a second gives an angle
    // of 10. With the default ellipse size 100, the children go to 100 cos 10° = 98.48 and 100 sin
    // 10° = 17.36.
    for (u32 i = 0; i < 25; ++i)
        s.scheduler->update(40);
    EXPECT_NEAR(s.mover->getAngle(), 10.0f, 1e-3f);
    EXPECT_NEAR(s.first->getPosition().x, 98.48f, 0.01f);
    EXPECT_NEAR(s.first->getPosition().y, 17.36f, 0.01f);
    EXPECT_NEAR(s.second->getPosition().x, 98.48f, 0.01f);
    EXPECT_FLOAT_EQ(s.second->getPosition().z, 7.0f);
}

TEST(EllipseMovableNodeTest, AngleWrapsBothWaysAndStaysBounded)
{
    const f32 inf = std::numeric_limits<f32>::infinity();
    struct Case
    {
        f32 start;
        s32 velocity;
        f32 expected;
    };
    // Each 30 ms tick turns velocity x 0.03 degrees: -30 takes 0 to -0.9, which wraps to 359.1,
    // and 10 takes 359.9 to 360.2, which wraps to 0.2. The angle stays within 0 to 360, and both
    // ends are allowed.
    const Case cases[] = {
        {0, -30, 359.1f},                        // 30 ms backwards from 0
        {359.9f, 10, 0.2f},                      // past a full turn
        {720, 0, 360},                           // 360 itself stays
        {3.0e9f, 10, std::fmod(3.0e9f, 360.0f)}, // too large for steps of 360
        {-3.0e9f, 0, 360.0f + std::fmod(-3.0e9f, 360.0f)},
        {inf, 10, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        MoverScene s;
        s.mover->setAngle(c.start);
        s.mover->setAngularVelocity(c.velocity);
        // onTimer returns true in every case, so the mover stays scheduled.
        EXPECT_TRUE(s.mover->onTimer(30));
        EXPECT_NEAR(s.mover->getAngle(), c.expected, 1e-3f);
        EXPECT_TRUE(s.mover->getAngle() >= 0 && s.mover->getAngle() <= 360);
    }
}

TEST(EllipseMovableNodeTest, LoadingDrawsTheStartAngleFromTheRange)
{
    struct Case
    {
        s32 low, high;
        f32 lowest, highest;
    };
    // Reversed ends are swapped, and each end is clamped to 0 through 360, so 400 to 500 leaves
    // exactly 360.
    const Case cases[] = {
        {90, 90, 90, 90},
        {120, 30, 30, 120},                    // put in order
        {-2147483647 - 1, 2147483647, 0, 360}, // ends clamped into a turn
        {400, 500, 360, 360},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.low);
        MoverScene s;
        RefPtr<CPropertySet> values(new CPropertySet());
        values->setInt("InitialAngleMin", c.low);
        values->setInt("InitialAngleMax", c.high);
        s.mover->loadProperties(values.get());
        EXPECT_GE(s.mover->getAngle(), c.lowest);
        EXPECT_LE(s.mover->getAngle(), c.highest);
    }
    // 90 / 90: the children go below the origin on the first update.
    MoverScene s;
    RefPtr<CPropertySet> values(new CPropertySet());
    values->setInt("InitialAngleMin", 90);
    values->setInt("InitialAngleMax", 90);
    values->setInt("AngularVelocity", 0);
    s.mover->loadProperties(values.get());
    s.mover->onTimer(30);
    EXPECT_NEAR(s.first->getPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(s.first->getPosition().y, 100.0f, 1e-3f);
}

TEST(EllipseMovableNodeTest, InitialAnglesAreWrittenOnlyInsideATurnAndInOrder)
{
    struct Case
    {
        s32 low, high;
        bool lowWritten, highWritten;
    };
    // By these cases, 0 and values past 360 are not written, and when the minimum exceeds the
    // maximum neither bound is, so 400..20 and 30..20 write nothing.
    const Case cases[] = {{10, 20, true, true},
                          {0, 20, false, true},
                          {400, 20, false, false},
                          {30, 20, false, false},
                          {10, 361, true, false}};
    for (const Case& c : cases)
    {
        RefPtr<GEllipseMovableNode> node(new GEllipseMovableNode(ContentRef(), nullptr, nullptr));
        node->setInitialAngleMin(c.low);
        node->setInitialAngleMax(c.high);
        // EllipseSizeX at 0 differs from its default of 100 and is saved; EllipseSizeY, left at
        // its default, is not.
        node->setEllipseSizeX(0);
        RefPtr<CPropertySet> saved(new CPropertySet());
        node->saveProperties(saved.get());
        EXPECT_EQ(saved->indexOf("InitialAngleMin") >= 0, c.lowWritten) << c.low << " " << c.high;
        EXPECT_EQ(saved->indexOf("InitialAngleMax") >= 0, c.highWritten) << c.low << " " << c.high;
        EXPECT_EQ(getIntValue(saved->get("EllipseSizeX").get()), 0);
        EXPECT_LT(saved->indexOf("EllipseSizeY"), 0);
    }
    // A clone takes over the current angle and the angular velocity.
    RefPtr<GEllipseMovableNode> node(new GEllipseMovableNode(ContentRef(), nullptr, nullptr));
    node->setAngle(33);
    node->setAngularVelocity(-5);
    RefPtr<BaseNode> copy(node->clone(nullptr, nullptr));
    auto* cloned = nodeCast<GEllipseMovableNode>(copy.get());
    ASSERT_TRUE(cloned);
    EXPECT_FLOAT_EQ(cloned->getAngle(), 33);
    EXPECT_EQ(cloned->getAngularVelocity(), -5);
}

TEST(EllipseMovableNodeTest, ADetachedMoverLeavesTheSchedulerAndAnUnreachedOneNeverStarts)
{
    MoverScene s;
    s.render();
    ASSERT_EQ(s.mover->getScheduler(), s.scheduler.get());
    NodeWeakPtr<BaseNode> watch(s.mover);
    // An extra reference keeps the mover alive through removeChild; releasing it leaves the
    // scheduler's entry as the last holder.
    RefPtr<BaseNode> keep = RefPtr<BaseNode>::shared(s.mover);
    s.scene->removeChild(s.mover);
    keep = nullptr;
    EXPECT_TRUE(watch); // the scheduler still holds it
    // After two updates the mover is destroyed and the scheduler has no entries left.
    s.run(60);
    EXPECT_FALSE(watch);
    EXPECT_EQ(s.scheduler->getEntryCount(), 0u);

    // Under an invisible parent no render pass reaches it.
    MoverScene hidden;
    BaseNode* group = new BaseNode(ContentRef(), hidden.scene.get(), nullptr);
    group->drop();
    group->setVisible(false);
    hidden.mover->setParent(group);
    hidden.render();
    EXPECT_EQ(hidden.mover->getScheduler(), nullptr);
    // Its own Visible flag does not matter.
    MoverScene invisible;
    invisible.mover->setVisible(false);
    invisible.render();
    EXPECT_EQ(invisible.mover->getScheduler(), invisible.scheduler.get());
}
