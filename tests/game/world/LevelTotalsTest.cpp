// The level's totals and modifiers, and walkability: blocked and freed cells, the locations on a
// route, and income that starts when a building becomes reachable.
#include "game/shell/GameApplication.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/LevelModifierList.h"
#include "game/shell/ObjectsConfig.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/world/GameTask.h"
#include "tests/game/world/BuildingTestSupport.h"
#include "tests/game/world/LevelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Sends the modifier event straight to the level and expects it handled; an unknown type is
// handled as well, though it is not kept.
void postModifier(GGameLevelScene* level, const char* type, f32 value)
{
    RefPtr<CEvent> event(new GLevelModifierEvent(value, NameId(type)));
    EXPECT_TRUE(level->onEvent(event.get()));
}
} // namespace

// The level's modifiers and the end-of-stage ones never compound over recomputations.
TEST(LevelTotalsTest, ModifiersOverAStageEnd)
{
    PlacedLevel placed;
    ASSERT_TRUE(placed.level);
    placed.bind();
    GGameLevelScene* level = placed.level.get();
    // Reading the global config supplies an end-of-stage BuildTimeM of 1.5, which applies only
    // while the stage is ended.
    placed.stage.game->getGlobalConfig()->read(
        readerOver("<GlobalConfig><EndStageModifiers><Modifier Type=\"BuildTimeM\" Value=\"1.5\"/>"
                   "</EndStageModifiers></GlobalConfig>")
            .get());
    ASSERT_NE(nullptr, placed.stage.game->getGlobalConfig()->getEndStageModifiers());
    // A reference, so each check sees the factors the latest computation wrote into the bound
    // config.
    const GLevelSettings& settings = placed.config->settings;

    postModifier(level, "IncomeDeliveryTimeM", 2.0f);
    postModifier(level, "NoSuchModifier", 4.0f);
    EXPECT_EQ(1u, level->getLevelModifiers().getSize());
    level->setStageEnded(true);
    // Compounding would give 1.5, 2.25 and 3.375 over three recalculations; instead the factors
    // stay 1.5 and 2.0 each time.
    for (int i = 0; i < 3; ++i)
    {
        level->recalculate();
        EXPECT_FLOAT_EQ(1.5f, settings.buildTimeFactor) << i;
        EXPECT_FLOAT_EQ(2.0f, settings.incomeDeliveryTimeFactor) << i;
    }
    level->setStageEnded(false);
    // With the stage no longer ended, the end-of-stage BuildTimeM drops out and the factor is 1.0
    // again.
    level->recalculate();
    EXPECT_FLOAT_EQ(1.0f, settings.buildTimeFactor);
    // A second request for the same name replaces the value.
    postModifier(level, "IncomeDeliveryTimeM", 3.0f);
    EXPECT_EQ(1u, level->getLevelModifiers().getSize());
    // 3.0, not 6.0, and read without a recalculate call, so handling the event itself updates the
    // factor.
    EXPECT_FLOAT_EQ(3.0f, settings.incomeDeliveryTimeFactor);
    level->clearModifiers();
    level->recalculate();
    EXPECT_FLOAT_EQ(1.0f, settings.incomeDeliveryTimeFactor);
}

TEST(LevelTotalsTest, TotalsCountServedAndOtherBuildings)
{
    BuildingWorld world;
    world.addTemplate("House");
    RefPtr<GLevelConfig> config(new GLevelConfig());
    RefPtr<GObjectsConfig> objects(new GObjectsConfig());
    world.level->setLevelConfig(config.get());
    world.level->setObjectsConfig(objects.get());
    // Each house gives 10 income gold and 5 guests; the four houses differ in position, level,
    // reachability and problem.
    const std::string house = "<Type Value=\"Apartment\"/><IncomeGold Value=\"10\"/><GuestsCount Value=\"5\"/>";
    GBuildingNode* served = world.add("Served");
    world.give(served, describe(house + "<Level Value=\"1\"/>"), "House");
    GBuildingNode* away = world.add("Away", Vector3(300, 0, 0));
    world.give(away, describe(house + "<Level Value=\"1\"/>"), "House");
    GBuildingNode* place = world.add("Place", Vector3(600, 0, 0));
    world.give(place, describe(house + "<Level Value=\"0\"/>"), "House");
    GBuildingNode* broken = world.add("Broken", Vector3(900, 0, 0));
    world.give(broken, describe(house + "<Level Value=\"1\"/>"), "House");
    world.bind();
    served->setReachable(true);
    broken->setReachable(true);
    broken->setProblem(BuildingProblem_Broken, true);
    // With breaking off, the CanBuildingsBroke modifier below clears the Broken problem.
    config->settings.buildingsCanBreak = false;

    // Without a walk grid reachability stays as set.
    postModifier(world.level.get(), "CanBuildingsBroke", 0.0f);
    EXPECT_EQ(BuildingProblem_None, broken->getProblem());
    // 4 and 10 are two houses' worth (2 income and 5 guests each), and 6 and 15 are three houses'
    // worth. So one of the four counts in neither total, and one counts only in the totals.
    EXPECT_EQ(4, world.level->getServedIncome());
    EXPECT_FLOAT_EQ(6.0f, world.level->getTotalIncome());
    EXPECT_EQ(10, world.level->getServedGuests());
    EXPECT_EQ(15, world.level->getTotalGuests());
}

TEST(LevelTotalsTest, WalkabilityFollowsThePlaces)
{
    PlacedLevel placed;
    ASSERT_TRUE(placed.level);
    GGameLevelScene* level = placed.level.get();
    ASSERT_NE(nullptr, level->getWalkGrid());
    ASSERT_NE(nullptr, level->getMajorOffice());
    // The arrival point sits on the same road row as the start of the path queried below.
    level->getMajorOffice()->setArrivalPoint(Vector2(10, 48));
    RefPtr<RoadBlockLocation> location(new RoadBlockLocation(ContentRef(), nullptr, nullptr));
    location->points.append(Vector2(100, 48)); // column 3 of the road row
    level->getBuildingPlaces().append(location.get());

    struct Case
    {
        s32 state;
        bool hide;
        bool walkable;
    };
    // In these rows, only state 6 with the hide flag opens the path; state 1, and state 6 without
    // hiding, block column 3.
    for (const Case& c : {Case{1, false, false}, Case{6, false, false}, Case{6, true, true}})
    {
        location->state = c.state;
        location->hide = c.hide;
        // Refreshed before each query so the grid reflects the state and flag just set.
        level->refreshWalkability();
        Array<Vector2> path;
        EXPECT_EQ(c.walkable, level->findPath(Vector2(10, 48), Vector2(200, 48), path)) << c.state << c.hide;
    }

    location->state = 1;
    // With state 1 again, the location blocks the route to (200, 48) and is the one location found
    // on it.
    Array<GOnRoadLocationNode*> onRoute = level->findLocationsOnRoute(Vector2(200, 48));
    ASSERT_EQ(1u, onRoute.getSize());
    EXPECT_EQ(location.get(), onRoute[0]);
    // The route search frees the places for itself and blocks them again.
    Array<Vector2> path;
    EXPECT_FALSE(level->findPath(Vector2(10, 48), Vector2(200, 48), path));
    // A point on a cell border lies in no cell of the route.
    location->points[0] = Vector2(96, 40);
    level->refreshWalkability();
    EXPECT_TRUE(level->findLocationsOnRoute(Vector2(200, 48)).isEmpty());
    // location is declared after placed, so it is destroyed first; clearing the list keeps the
    // level from naming it afterwards.
    level->getBuildingPlaces().clear();
}
