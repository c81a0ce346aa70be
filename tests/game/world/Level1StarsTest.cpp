// The stars over level 1's places and houses on the kit's own level and templates: a building's
// level in stars (none over an empty plot), the next level's stars while an upgrade is offered, and
// no other mark over the places and houses (the licence marker has nothing to tell in a level
// without a tower).
#include "tests/game/objectives/KitLevelOne.h"

#include "engine/nodes/SpriteNode.h"

#include <gtest/gtest.h>

namespace
{
// The pictures under node that are drawn: visible, and every node up to it visible too.
u32 drawnPictures(BaseNode* node)
{
    if (!node || !node->isVisible())
        return 0;
    u32 drawn = nodeCast<SpriteNode>(node) ? 1 : 0;
    for (BaseNode* child : node->getChildren())
        drawn += drawnPictures(child);
    return drawn;
}

u32 starsOver(GBuildingNode* building)
{
    return drawnPictures(building->getStarIcons());
}

// What the building's licence markers draw.
u32 licenceMarks(GBuildingNode* building)
{
    return drawnPictures(building->getLicenseMarker(0)) + drawnPictures(building->getLicenseMarker(1));
}
} // namespace

TEST(Level1StarsTest, EachPlaceAndHouseShowsItsLevelInStars)
{
    if (CRandom* random = CServiceRegistry::getInstance()->getRandom())
        *random = CRandom();
    KitLevelOne run;
    ASSERT_TRUE(run.ready());
    runGameFor(run.stage, 1000);
    for (GBuildingNode* place : run.places)
    {
        SCOPED_TRACE(place->getName().getName().c_str());
        EXPECT_EQ(licenceMarks(place), 0u);
        ASSERT_NE(place->getStarIcons(), nullptr);
        EXPECT_EQ(starsOver(place), 0u) << place->getStarIconsState().getName().c_str();
    }
    // The office's level tells nothing: it shows no stars.
    EXPECT_EQ(starsOver(run.office), 0u);

    GBuildingNode* cottage = run.places[0];
    run.runUntil([&] { return run.atHome() == 3; }, 5000);
    ASSERT_TRUE(run.office->orderBuild(cottage, run.find("Cottage1")));
    runGameFor(run.stage, 500);
    EXPECT_EQ(starsOver(cottage), 0u) << "a plot at work is still a plot";
    run.runUntil([&] { return run.idleAs(cottage, "Cottage1") && run.atHome() == 3; }, 60000);
    ASSERT_TRUE(run.idleAs(cottage, "Cottage1"));
    runGameFor(run.stage, 500);
    EXPECT_EQ(starsOver(cottage), 1u) << cottage->getStarIconsState().getName().c_str();
    EXPECT_EQ(licenceMarks(cottage), 0u);

    // The next level offered: its two stars, and back to one when the offer ends.
    cottage->setOfferedLevel(2);
    runGameFor(run.stage, 100);
    EXPECT_EQ(starsOver(cottage), 2u) << cottage->getStarIconsState().getName().c_str();
    cottage->clearOfferedLevel();
    runGameFor(run.stage, 100);
    EXPECT_EQ(starsOver(cottage), 1u);

    ASSERT_TRUE(run.office->orderUpgrade(cottage, run.find("Cottage2")));
    run.runUntil([&] { return run.idleAs(cottage, "Cottage2") && run.atHome() == 3; }, 60000);
    ASSERT_TRUE(run.idleAs(cottage, "Cottage2"));
    runGameFor(run.stage, 500);
    EXPECT_EQ(starsOver(cottage), 2u) << cottage->getStarIconsState().getName().c_str();
    for (GBuildingNode* place : {run.places[1], run.places[2]})
        EXPECT_EQ(starsOver(place), 0u);
}
