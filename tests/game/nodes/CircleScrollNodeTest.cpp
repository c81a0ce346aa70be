// The circle scroll node: the ring's layout and wrap-around, stepped turning, hostile angles that
// once looped for ever, and the accelerated motion on its scene's scheduler.
#include "game/nodes/CircleScrollNode.h"

#include "engine/core/Scheduler.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/SceneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
RefPtr<GCircleScrollNode> ring(u32 items)
{
    RefPtr<GCircleScrollNode> node(new GCircleScrollNode(ContentRef(), nullptr, nullptr));
    for (u32 i = 0; i < items; ++i)
    {
        BaseNode* item = new BaseNode(ContentRef(), node.get(), nullptr);
        item->setName(NameId(("Item" + std::to_string(i)).c_str()));
        item->setPivotPoint(Vector2(30.0f, 40.0f));
        item->setVisible(false);
        item->drop();
    }
    node->postLoad();
    return node;
}

// The angles of the children in child order.
std::vector<f32> angles(const GCircleScrollNode& node)
{
    std::vector<f32> result;
    for (BaseNode* child : node.getChildren())
        result.push_back(child->getRotation().z);
    return result;
}

// A ring of items in a scene with a scheduler, which runs its motion.
struct ScheduledRing
{
    explicit ScheduledRing(u32 items)
        : scene(new SceneNode(ContentRef(), nullptr, nullptr)), scheduler(new CScheduler())
    {
        scene->setScheduler(scheduler.get());
        scene->setSceneLinks(nullptr, scene.get());
        node = new GCircleScrollNode(ContentRef(), scene.get(), nullptr);
        node->drop();
        for (u32 i = 0; i < items; ++i)
        {
            BaseNode* item = new BaseNode(ContentRef(), node, nullptr);
            item->drop();
        }
        node->postLoad();
    }

    RefPtr<SceneNode> scene;
    RefPtr<CScheduler> scheduler;
    GCircleScrollNode* node = nullptr; // held by the scene
};
} // namespace

TEST(CircleScrollNodeTest, LayoutPutsTheLastItemInFrontAndTurningWrapsOneItemAtATime)
{
    RefPtr<GCircleScrollNode> node = ring(5);
    EXPECT_EQ(angles(*node), (std::vector<f32>{0, 24, 48, 72, -24}));
    EXPECT_EQ(node->getItem(0)->getName(), NameId("Item4"));
    EXPECT_FLOAT_EQ(node->getRadius(), 50.0f);
    EXPECT_TRUE(node->getChildren()[2]->isVisible());
    EXPECT_NEAR(node->getChildren()[3]->getPosition().z, 0.3f, 1e-6f);

    // +19 brings the front item to exactly -5: the test is strict, nothing wraps.
    node->rotateBy(19.0f);
    EXPECT_EQ(angles(*node), (std::vector<f32>{19, 43, 67, 91, -5}));
    EXPECT_EQ(node->getItem(0)->getName(), NameId("Item4"));
    // One degree more: the last item, at 92, comes round to the front at -28.
    node->rotateBy(1.0f);
    EXPECT_EQ(angles(*node), (std::vector<f32>{20, 44, 68, -28, -4}));
    EXPECT_EQ(node->getItem(0)->getName(), NameId("Item3"));
    EXPECT_FLOAT_EQ(node->getTotalRotation(), 20.0f);
}

TEST(CircleScrollNodeTest, TurnsGoInStepsOfHalfAnItem)
{
    struct Case
    {
        f32 angle;
        f32 total;
    };
    // 30 is 12 + 12 + 6; 24 is 12 + 12 and a last step of 0; a single step is at most one item.
    for (const Case& c : {Case{30.0f, 30.0f}, Case{24.0f, 24.0f}, Case{-30.0f, -30.0f}})
    {
        RefPtr<GCircleScrollNode> node = ring(5);
        node->rotateBy(c.angle);
        EXPECT_FLOAT_EQ(node->getTotalRotation(), c.total) << c.angle;
    }
    RefPtr<GCircleScrollNode> node = ring(5);
    node->rotateStep(50.0f);
    EXPECT_FLOAT_EQ(node->getTotalRotation(), 24.0f);

    // Fewer than two items: nothing turns.
    RefPtr<GCircleScrollNode> single = ring(1);
    single->rotateBy(30.0f);
    EXPECT_FLOAT_EQ(single->getTotalRotation(), 0.0f);
    EXPECT_FLOAT_EQ(single->getChildren()[0]->getRotation().z, 0.0f);
}

TEST(CircleScrollNodeTest, HostileAnglesFromADamagedProfileEndAndLeaveTheRingWhole)
{
    const f32 huge = 3.0e38f;
    for (f32 angle : {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                      -std::numeric_limits<f32>::infinity()})
    {
        RefPtr<GCircleScrollNode> node = ring(5);
        node->rotateBy(angle);
        EXPECT_EQ(angles(*node), (std::vector<f32>{0, 24, 48, 72, -24}));
        EXPECT_FLOAT_EQ(node->getTotalRotation(), 0.0f);
    }
    // Whole turns of the ring (5 x 24 degrees) are dropped: a huge angle ends at once in a valid ring.
    RefPtr<GCircleScrollNode> node = ring(5);
    node->rotateBy(huge);
    EXPECT_LT(std::fabs(node->getTotalRotation()), 120.0f);
    std::vector<f32> sorted = angles(*node);
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_NEAR(sorted[i] - sorted[i - 1], 24.0f, 1e-2f);
    // Two turns and a bit turn like the bit.
    RefPtr<GCircleScrollNode> plain = ring(5);
    RefPtr<GCircleScrollNode> wound = ring(5);
    plain->rotateBy(10.0f);
    wound->rotateBy(250.0f);
    EXPECT_EQ(angles(*plain), angles(*wound));

    // An item angle of 0 (or below) cannot be stepped through: the ring stays.
    RefPtr<GCircleScrollNode> flat = ring(3);
    flat->setBaseAngle(0.0f);
    flat->rotateBy(90.0f);
    EXPECT_FLOAT_EQ(flat->getTotalRotation(), 0.0f);
    flat->setBaseAngle(-10.0f);
    flat->rotateBy(90.0f);
    EXPECT_FLOAT_EQ(flat->getTotalRotation(), 0.0f);
}

TEST(CircleScrollNodeTest, MotionSpeedsUpToTheMaximumAndBrakesToAStop)
{
    ScheduledRing ring(5);
    GCircleScrollNode* node = ring.node;

    node->rotateForward();
    EXPECT_EQ(node->getHook()->getScheduler(), ring.scheduler.get());
    EXPECT_TRUE(node->isRotating());
    EXPECT_FLOAT_EQ(node->getVelocity(), 1.0f);
    // 1 degree per second gaining 10 each second: the maximum of 10 after 0.9 s.
    for (int i = 0; i < 40; ++i)
        node->update(30);
    EXPECT_FLOAT_EQ(node->getVelocity(), 10.0f);
    const f32 turned = node->getTotalRotation();
    EXPECT_GT(turned, 5.0f);

    node->stopRotation();
    EXPECT_EQ(node->getRotationState(), GCircleScrollNode::BrakingForward);
    EXPECT_FALSE(node->isRotating());
    u32 elapsed = 0;
    while (node->getRotationState() != GCircleScrollNode::Idle && elapsed < 5000)
    {
        node->update(30);
        elapsed += 30;
    }
    // 10 at 15 per second squared: about two thirds of a second, then standing, not reversed.
    EXPECT_NEAR(f32(elapsed), 690.0f, 30.0f);
    EXPECT_FLOAT_EQ(node->getVelocity(), 0.0f);
    EXPECT_GT(node->getTotalRotation(), turned);
    const f32 stopped = node->getTotalRotation();
    node->update(30);
    EXPECT_FLOAT_EQ(node->getTotalRotation(), stopped);

    // Braking is only for a running rotation.
    node->stopRotation();
    EXPECT_EQ(node->getRotationState(), GCircleScrollNode::Idle);
    node->rotateBackward();
    node->update(1000);
    EXPECT_FLOAT_EQ(node->getVelocity(), -10.0f);
    EXPECT_LT(node->getTotalRotation(), stopped);
}

TEST(CircleScrollNodeTest, LimitsHoldTurnsAndMotionAndTurnARingOutsideThemIn)
{
    ScheduledRing ring(9);
    GCircleScrollNode* node = ring.node;
    const auto itemAngle = [&] { return node->getChildren()[0]->getRotation().z; };

    // Limits not finite or not in order change nothing.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    for (const auto& [low, high] : {std::pair{nan, 10.0f}, std::pair{-10.0f, nan}, std::pair{10.0f, -10.0f}})
    {
        node->setRotationLimits(low, high);
        EXPECT_FALSE(node->hasRotationLimits());
    }

    // A ring turned beyond the limits is turned in, items and all.
    node->rotateBy(40.0f);
    node->setRotationLimits(-15.0f, 25.0f);
    EXPECT_FLOAT_EQ(node->getTotalRotation(), 25.0f);
    EXPECT_FLOAT_EQ(itemAngle(), 25.0f);
    // Turns and drags stop at a limit, whichever way; within them they are whole.
    node->rotateBy(30.0f);
    EXPECT_FLOAT_EQ(node->getTotalRotation(), 25.0f);
    node->rotateBy(-30.0f);
    EXPECT_FLOAT_EQ(node->getTotalRotation(), -5.0f);
    node->rotateStep(-24.0f);
    EXPECT_FLOAT_EQ(node->getTotalRotation(), -15.0f);
    EXPECT_FLOAT_EQ(itemAngle(), -15.0f);

    // A motion, at full speed or braking, ends at the limit it reaches: no speed is left to carry on.
    struct Motion
    {
        bool forward;
        bool brake;
        f32 limit;
    };
    for (const Motion& m : {Motion{true, false, 25.0f}, Motion{false, false, -15.0f}, Motion{true, true, 25.0f}})
    {
        SCOPED_TRACE(m.forward ? "forward" : "backward");
        if (m.forward)
            node->rotateForward();
        else
            node->rotateBackward();
        // The limit is 40 degrees away: 4.8 of them while speeding up to 10 a second in 0.9 s, 3.3 while
        // braking from there; the brake comes at 37.8.
        for (int i = 0; i < (m.brake ? 140 : 300); ++i)
            node->update(30);
        if (m.brake)
        {
            node->stopRotation();
            for (int i = 0; i < 40; ++i)
                node->update(30);
        }
        EXPECT_EQ(node->getRotationState(), GCircleScrollNode::Idle);
        EXPECT_FLOAT_EQ(node->getVelocity(), 0.0f);
        EXPECT_FLOAT_EQ(node->getTotalRotation(), m.limit);
        EXPECT_FLOAT_EQ(itemAngle(), m.limit);
    }

    // Without limits the ring turns on.
    node->clearRotationLimits();
    node->rotateBy(30.0f);
    EXPECT_FLOAT_EQ(node->getTotalRotation(), 55.0f);
}

TEST(CircleScrollNodeTest, PropertiesAreSavedLoadedAndCopied)
{
    RefPtr<GCircleScrollNode> node = ring(4);
    RefPtr<CPropertySet> loaded(new CPropertySet());
    loaded->setFloat("BaseAngle", 30.0f);
    loaded->setInt("AngleThreshold", 2);
    node->loadProperties(loaded.get());
    EXPECT_FLOAT_EQ(node->getBaseAngle(), 30.0f);
    EXPECT_FLOAT_EQ(node->getAngleThreshold(), 0.0f);
    RefPtr<CPropertySet> saved(new CPropertySet());
    node->saveProperties(saved.get());
    EXPECT_GE(saved->indexOf("AngleThreshold"), 0);

    RefPtr<BaseNode> copy(node->clone(nullptr, nullptr));
    GCircleScrollNode* circle = nodeCast<GCircleScrollNode>(copy.get());
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->getBaseAngle(), 30.0f);
    EXPECT_EQ(circle->getItemCount(), 4u);
    EXPECT_GE(findPropertyIndex(node->getPropertyTable(), String("BaseAngle")), 0);
}
