// An arriving scene is told where the pointer already is.
#include "SceneTestSupport.h"
#include "engine/app/NullApplication.h"
#include "engine/core/ApplicationParams.h"
#include "engine/scene/CursorControl.h"

#include <gtest/gtest.h>

namespace
{
// Cursor control whose position is only what the test stores in it; the other calls do nothing,
// report visible, or return the empty positions list.
class FixedCursor : public ICursorControl
{
public:
    void setVisible(bool) override {}
    bool isVisible() const override { return true; }
    void setPosition(const Position2D<s32>& at) override { position = at; }
    Position2D<s32> getPosition() const override { return position; }
    void updatePosition() override {}
    Array<Position2D<s32>> getPositions() const override { return positions; }
    const Array<Position2D<s32>>& getPositionsRef() const override { return positions; }
    void setCursorImage(const CSoftwareImage*, s32, s32) override {}

    Position2D<s32> position{0, 0};
    Array<Position2D<s32>> positions;
};

// Hands out the cursor control it was built with, or null, so one test covers an application with
// and without a cursor.
class CursorApplication : public CNullApplication
{
public:
    explicit CursorApplication(ICursorControl* control)
        : CNullApplication(CApplicationParams()), cursor(control)
    {
    }
    ICursorControl* getCursorControl() const override { return cursor; }
    ICursorControl* cursor;
};

// Records the mouse moves that reach it.
class MoveScene : public SceneNode
{
public:
    MoveScene() : SceneNode(ContentRef(), nullptr, nullptr) {}
    bool onEvent(CEvent* event) override
    {
        // eventCast gives null for any other event; passing every event on keeps the scene node's
        // own handling.
        if (auto* move = eventCast<CMouseMoveEvent>(event))
            moves.push_back({move->x, move->y});
        return SceneNode::onEvent(event);
    }
    std::vector<std::pair<s32, s32>> moves;
};
} // namespace

TEST(SceneArrival, TheArrivingSceneGetsAMouseMoveAtTheCursor)
{
    // Without a cursor control the scene must get no move; with one, exactly one move at the
    // stored 123, 45.
    for (bool withCursor : {false, true})
    {
        // The global instance is swapped for the test and restored afterwards, so later tests see
        // the application they had.
        CApplication* previous = CApplication::getInstance();
        RefPtr<FixedCursor> cursor(new FixedCursor());
        cursor->position = {123, 45};
        auto* application = new CursorApplication(withCursor ? cursor.get() : nullptr);
        CApplication::setInstance(application);
        {
            // The inner scope releases manager, scheduler and scene before the application they
            // ran under is deleted.
            RefPtr<SceneManager> manager(new SceneManager(ContentRef(), nullptr, nullptr));
            RefPtr<CScheduler> scheduler(new CScheduler());
            manager->setScheduler(scheduler.get());
            RefPtr<MoveScene> scene(new MoveScene());
            ASSERT_TRUE(manager->replaceScenes(scene.get()));
            // Moves are checked only after the manager's queued events are flushed.
            manager->flushEvents();
            if (withCursor)
                EXPECT_EQ(scene->moves, (std::vector<std::pair<s32, s32>>{{123, 45}}));
            else
                EXPECT_TRUE(scene->moves.empty());
            manager->setScheduler(nullptr);
        }
        delete application;
        CApplication::setInstance(previous);
    }
}
