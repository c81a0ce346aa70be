// The play screen's quest-item inventory follows the level it plays.
#include "tests/game/gameplay/GamePlayTestSupport.h"

#include "game/world/InventoryNode.h"

#include <gtest/gtest.h>

TEST(GamePlayInventoryTest, TheLevelStartHandsTheInventoryItsLevelAndTheUpdateTakesTheChangedStock)
{
    PlayStage play;
    RefPtr<GGamePlayScene> scene = play.loadKitScene();
    ASSERT_TRUE(scene);
    ASSERT_TRUE(scene->startLevel(StringW(u"levels/test/"), play.level.get()));
    runGameFor(play.stage, 40);
    GInventoryNode* inventory = nodeCast<GInventoryNode>(scene->getInventory());
    ASSERT_TRUE(inventory);
    EXPECT_EQ(play.level.get(), inventory->getLevelScene());
    for (const BaseNode* slot : inventory->getChildren())
        EXPECT_FALSE(slot->isVisible());

    play.level->addResource(NameId("PlayInventoryTestGem"), 2);
    ASSERT_TRUE(play.level->isStockChanged());
    scene->update(30);
    EXPECT_FALSE(play.level->isStockChanged());
    // What the stock change queued is delivered before the stage goes.
    runGameFor(play.stage, 40);
}
