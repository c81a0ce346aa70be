// Selecting on the kit's own level 1: a click on a building place selects it once its press look has
// ended, and the selected building shows the "Selector" ring of its template, as a busy one does.
#include "tests/game/objectives/KitLevelOne.h"

#include "engine/core/Event.h"

#include <gtest/gtest.h>

namespace
{
// A left click in the middle of the building, as the input reaches it.
void clickOn(GBuildingNode* building)
{
    Vector2 middle(building->getBounds().x / 2, building->getBounds().y / 2);
    building->getAbsoluteTransform().transformVect2D(middle);
    RefPtr<CEvent> down(new CMouseLeftDownEvent(s32(middle.x), s32(middle.y), 0));
    RefPtr<CEvent> up(new CMouseLeftUpEvent(s32(middle.x), s32(middle.y), 0));
    building->onEvent(down.get());
    building->onEvent(up.get());
}
} // namespace

TEST(Level1SelectionTest, AClickedPlaceIsSelectedAfterItsPressAndShowsItsRing)
{
    KitLevelOne run;
    ASSERT_TRUE(run.ready());
    GBuildingNode* place = run.places[0];
    GBuildingNode* other = run.places[1];
    BaseNode* ring = place->getSelector();
    ASSERT_NE(ring, nullptr);
    ASSERT_TRUE(ring->getChildren().isEmpty());
    EXPECT_FALSE(ring->isVisible());

    clickOn(place);
    ASSERT_TRUE(place->isClickPending());
    run.stage.game->getOverlaySceneManager()->flushEvents();
    // The press look still runs: nothing is selected yet.
    EXPECT_EQ(run.level->getSelectedBuilding(), nullptr);
    run.runUntil([&] { return run.level->getSelectedBuilding() == place; }, 2000);
    EXPECT_EQ(run.level->getSelectedBuilding(), place);
    EXPECT_TRUE(place->isFocused());
    runGameFor(run.stage, 400);
    EXPECT_TRUE(ring->isVisible());

    // Another place selected: the first ring goes, the new one shows.
    clickOn(other);
    run.runUntil([&] { return run.level->getSelectedBuilding() == other; }, 2000);
    EXPECT_EQ(run.level->getSelectedBuilding(), other);
    EXPECT_FALSE(place->isFocused());
    EXPECT_TRUE(other->isFocused());
    runGameFor(run.stage, 400);
    EXPECT_FALSE(ring->isVisible());
    EXPECT_TRUE(other->getSelector() && other->getSelector()->isVisible());

    // A new binding of the selected building keeps its ring.
    other->setTemplateName(NameId("BuildingPlace"));
    other->setTemplateName(NameId());
    other->setTemplateName(NameId("BuildingPlace"));
    runGameFor(run.stage, 400);
    EXPECT_TRUE(other->getSelector() && other->getSelector()->isVisible());

    // Busy with a service, the building shows its focus on the ring alone.
    other->setFocused(false);
    runGameFor(run.stage, 400);
    EXPECT_FALSE(other->getSelector()->isVisible());
    other->setActionState(BuildingAction_Servicing, nullptr);
    other->setFocused(true);
    runGameFor(run.stage, 400);
    EXPECT_TRUE(other->getSelector()->isVisible());
    other->setActionState(BuildingAction_Idle, nullptr);
}
