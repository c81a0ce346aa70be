// The character node: direction sectors, the depth key, walking a path at the level's speed factor
// (factors that would stop or reverse the walk count as 1), and walks found on the level's grid.
#include "game/world/CharacterNode.h"
#include "engine/core/Scheduler.h"
#include "game/shell/LevelConfig.h"
#include "tests/game/support/LevelHarness.h"
#include "tests/game/world/BuildingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Counts the walk notifications.
class CountingCharacter : public GCharacterNode
{
public:
    using GCharacterNode::GCharacterNode;
    // Each counter goes up by one for each walk notification.
    void onWalkStarted() override { ++started; }
    void onWalkFinished() override { ++finished; }
    s32 started = 0;
    s32 finished = 0;
};

Array<Vector2> points(std::initializer_list<Vector2> list)
{
    Array<Vector2> out;
    for (const Vector2& p : list)
        out.append(p);
    return out;
}

struct CharacterWorld
{
    BuildingWorld world;
    RefPtr<GLevelConfig> config{new GLevelConfig()};
    // No parent or scene manager; setLevelScene links it to the level so the configuration's speed
    // factor applies.
    RefPtr<CountingCharacter> character{new CountingCharacter(ContentRef(), nullptr, nullptr)};

    CharacterWorld()
    {
        world.level->setLevelConfig(config.get());
        character->setLevelScene(world.level.get());
    }
};
} // namespace

// Eight 45-degree sectors counted counterclockwise from right, with up as negative y: right is 0,
// up 2, left 4 and down 6. Just below right the angle is near 360 degrees and gives sector 8
// rather than 0.
TEST(CharacterNodeTest, DirectionSectors)
{
    struct Case
    {
        Vector2 vector;
        s32 sector;
    };
    // 22.5 degrees in radians, the boundary between sectors 0 and 1.
    const f32 d = 22.5f * 3.14159265f / 180.0f;
    const Case cases[] = {
        {Vector2(1, 0), 0},
        {Vector2(0, -1), 2},
        {Vector2(-1, 1), 5},
        {Vector2(1, 0.001f), 8},
        {Vector2(-1, 0), 4},
        {Vector2(0, 1), 6},
        {Vector2(1, -1), 1},
        {Vector2(-1, -1), 3},
        {Vector2(1, 1), 7},
        // Just either side of 22.5 degrees (up is negative y).
        {Vector2(std::cos(d - 0.001f), -std::sin(d - 0.001f)), 0},
        {Vector2(std::cos(d + 0.001f), -std::sin(d + 0.001f)), 1},
        // And of 337.5 degrees.
        {Vector2(std::cos(d - 0.001f), std::sin(d - 0.001f)), 8},
        {Vector2(std::cos(d + 0.001f), std::sin(d + 0.001f)), 7},
        // atan2 of the zero vector is 0: right.
        {Vector2(0, 0), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(directionSector(c.vector), c.sector) << c.vector.x << ", " << c.vector.y;
}

TEST(CharacterNodeTest, ClassAndDepthKey)
{
    CharacterWorld w;
    CountingCharacter& c = *w.character;
    EXPECT_TRUE(c.isKindOf(GAME_TYPE_CHARACTER_NODE));
    EXPECT_TRUE(c.isKindOf(GAME_TYPE_OBJECT_NODE));
    EXPECT_FALSE(c.isKindOf(GAME_TYPE_WORKER_NODE));
    EXPECT_EQ(c.getTypeName(), StringW(u"GCharacterNode"));
    // The default speed is 350 pixels per second.
    EXPECT_EQ(c.getSpeed(), 350);
    EXPECT_EQ(c.getScheduler(), nullptr) << "the level has no scheduler yet";

    c.setBounds(Vector3(20, 50, 0));
    ASSERT_TRUE(c.followPath(points({{100, 200}, {300, 200}}), false));
    // The depth key matches the start y of 200 plus the bound height of 50, plus 0.01.
    EXPECT_NEAR(c.getPosition().z, 250.01f, 1e-3f);
    EXPECT_EQ(c.started, 1);
    EXPECT_EQ(c.finished, 0);

    // One point: the walk starts and ends at once.
    EXPECT_FALSE(c.followPath(points({{5, 5}}), true));
    EXPECT_EQ(c.started, 2);
    EXPECT_EQ(c.finished, 1);
}

TEST(CharacterNodeTest, HookMovesToTheLevelScheduler)
{
    BuildingWorld world;
    RefPtr<CScheduler> scheduler(new CScheduler());
    world.level->setScheduler(scheduler.get());
    RefPtr<GCharacterNode> c(new GCharacterNode(ContentRef(), nullptr, nullptr));
    c->setLevelScene(world.level.get());
    // The level's scheduler is taken on setLevelScene.
    EXPECT_EQ(c->getScheduler(), scheduler.get());
    c->followPath(points({{0, 0}, {1000, 0}}), false);
    // 30 ms at 350 px per second: 0.35 * 30 = 10.5 px.
    scheduler->update(30);
    EXPECT_NEAR(c->getPosition().x, 10.5f, 1e-3f);
    scheduler->setEnabled(false);
    scheduler->update(30);
    EXPECT_NEAR(c->getPosition().x, 10.5f, 1e-3f) << "a paused level stops its characters";
    world.level->setScheduler(nullptr);
    // Both links are dropped before the scheduler and character go.
    c->setScheduler(nullptr);
}

TEST(CharacterNodeTest, StepsByTheSpeedFactor)
{
    struct Case
    {
        f32 factor;
        f32 covered;
    };
    // The step is 10.5 px times the factor; the factors listed after the first two are treated as
    // 1.
    const Case cases[] = {
        {1.0f, 10.5f},
        {2.0f, 21.0f},
        // These would stop the walk, reverse it or make the position NaN: they walk at 1.
        {0.0f, 10.5f},
        {-1.0f, 10.5f},
        {std::numeric_limits<f32>::quiet_NaN(), 10.5f},
        {std::numeric_limits<f32>::infinity(), 10.5f},
    };
    for (const Case& c : cases)
    {
        CharacterWorld w;
        w.config->settings.workerSpeedFactor = c.factor;
        ASSERT_TRUE(w.character->followPath(points({{0, 0}, {1000, 0}}), false));
        w.character->update(30);
        EXPECT_NEAR(w.character->getPosition().x, c.covered, 1e-3f) << c.factor;
        // A partial step keeps both path points.
        EXPECT_EQ(w.character->getPathCount(), 2u);
    }
}

TEST(CharacterNodeTest, AStepPassesTwoPointsAndFacesTheThirdSegment)
{
    CharacterWorld w;
    CountingCharacter& c = *w.character;
    c.useDefaultMoveAnimations();
    // Segments of 5 and 3 pixels to the right, then down; 9 pixels in one step of 9000/350 ms.
    c.setSpeed(1000);
    ASSERT_TRUE(c.followPath(points({{0, 0}, {5, 0}, {8, 0}, {8, 10}}), false));
    EXPECT_EQ(c.getCurrentSector(), 0);
    EXPECT_EQ(c.getCurrentAnimation(), NameId("MoveRight"));
    c.update(9);
    // 5 + 3 = 8 px use up the first two segments; the remaining 1 px goes down the third, giving
    // (8, 1), sector 6 and the down animation.
    EXPECT_NEAR(c.getPosition().x, 8.0f, 1e-4f);
    EXPECT_NEAR(c.getPosition().y, 1.0f, 1e-4f);
    EXPECT_EQ(c.getCurrentSector(), 6);
    EXPECT_EQ(c.getCurrentAnimation(), NameId("MoveDown"));
    EXPECT_EQ(c.getPathCount(), 2u);

    // A long update ends the walk at (8, 10), empties the path, stands the character and sends one
    // finish.
    c.update(100);
    EXPECT_EQ(c.getPathCount(), 0u);
    EXPECT_NEAR(c.getPosition().y, 10.0f, 1e-4f);
    EXPECT_EQ(c.getCurrentAnimation(), NameId("Stand"));
    EXPECT_EQ(c.finished, 1);
}

TEST(CharacterNodeTest, WalkToFollowsTheGridOrEndsAtOnce)
{
    // Without a walk grid the walk ends where the character stands.
    {
        CharacterWorld w;
        w.character->setPosition(Vector3(7, 7, 0));
        EXPECT_FALSE(w.character->walkTo(Vector2(0, 0), Vector2(100, 0)));
        EXPECT_EQ(w.character->started, 1);
        EXPECT_EQ(w.character->finished, 1);
        EXPECT_EQ(w.character->getPosition().x, 7.0f);
    }
    GameStage stage;
    // The fixture level has a walk grid, so walkTo can find a path.
    RefPtr<GGameLevelScene> level = loadFixtureLevel(stage);
    ASSERT_TRUE(level);
    ASSERT_NE(level->getWalkGrid(), nullptr);
    RefPtr<CountingCharacter> c(new CountingCharacter(ContentRef(), nullptr, nullptr));
    c->setLevelScene(level.get());
    ASSERT_TRUE(c->walkTo(Vector2(16, 48), Vector2(240, 48)));
    EXPECT_EQ(c->started, 1);
    EXPECT_NEAR(c->getPosition().x, 16.0f, 1.0f);
    EXPECT_EQ(c->getCurrentAnimation(), NameId("MoveRight"));
    // 40 updates of 30 ms allow 420 px at 350 px per second, more than the 224 px walk.
    for (s32 i = 0; i < 40 && c->getPathCount() > 0; ++i)
        c->update(30);
    EXPECT_EQ(c->finished, 1);
    EXPECT_NEAR(c->getPosition().x, 240.0f, 1e-3f);
    EXPECT_NEAR(c->getPosition().y, 48.0f, 1e-3f);
}
