// The play screen's keys: Esc opens the in-game menu; the stock and level keys work only in
// developer mode.
#include "tests/game/gameplay/GamePlayTestSupport.h"

#include "game/shell/GameApplication.h"
#include "game/shell/InGameMenuScene.h"

#include <gtest/gtest.h>

TEST(GamePlayKeysTest, DeveloperKeysOnlyInDeveloperModeAndEscOpensTheMenu)
{
    PlayStage play;
    copyKitFiles(play.stage, {"scenes/InGameMenuScene.qscn"});
    RefPtr<GGamePlayScene> scene = play.loadKitScene();
    ASSERT_TRUE(scene->startLevel(StringW(u"levels/test/"), play.level.get()));
    ASSERT_TRUE(play.stage.game->getSceneManager()->replaceScenes(scene.get()));
    runGameFor(play.stage, 100);

    const struct
    {
        u32 key;
        const char* resource;
        s32 added;
    } keys[] = {{107, "Money", 100000}, {109, "Gold", 3000}, {106, "Materials", 1000},
                {103, "Food", 10},      {104, "Crystal", 10}, {105, "Stone", 10}};
    for (bool developer : {false, true})
    {
        setDeveloperMode(developer);
        for (const auto& k : keys)
        {
            const s32 before = play.level->getResourceAmount(NameId(k.resource));
            EXPECT_EQ(keyUp(scene.get(), k.key), developer) << k.key;
            const s32 added = play.level->getResourceAmount(NameId(k.resource)) - before;
            // The stock caps may cut the addition, never make one without the flag.
            EXPECT_EQ(added > 0, developer) << k.resource;
            EXPECT_LE(added, k.added) << k.resource;
        }
        EXPECT_EQ(keyUp(scene.get(), 'L'), developer);
        EXPECT_EQ(keyUp(scene.get(), 'D'), developer); // the level's debug step
        EXPECT_EQ(keyUp(scene.get(), 111), developer); // numpad /: a worker for the office
        play.player()->setString(SettingKey::AlreadyAllowedBuildings, "House1");
        RefPtr<CKeyUpEvent> shiftR(new CKeyUpEvent(0, 'R', true, false, 0, false));
        EXPECT_EQ(scene->onEvent(shiftR.get()), developer);
        EXPECT_EQ(play.player()->getText(SettingKey::AlreadyAllowedBuildings).empty(), developer);
        EXPECT_EQ(keyUp(scene.get(), 'Q'), false);
    }
    setDeveloperMode(false);
    EXPECT_TRUE(play.level->isVisible() == false);

    EXPECT_TRUE(keyUp(scene.get(), 27));
    runGameFor(play.stage, 400);
    EXPECT_TRUE(nodeCast<GInGameMenuScene>(play.stage.game->getSceneManager()->getActiveScene()));
}
