// The mode selection scene on the kit's scene file: the radio pair over "HeroicMode", the
// description of the selected or hovered mode, and the three ways out.
#include "tests/game/support/SceneTestSupport.h"

#include "engine/content/ProfileStore.h"
#include "engine/content/Profile.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/GameSettings.h"
#include "game/shell/SceneControls.h"
#include "game/shell/SelectModeScene.h"
#include "tests/engine/scene/FocusWalk.h"

namespace
{
// Holds a started game whose only scene is a map scene named MapNewScene, with one profile
// selected. The mode scene is pushed over that map and returns to it when it is left.
struct ModeStage
{
    ModeStage()
    {
        // Registered under the class name the scene file uses, so loading the file can create the
        // scene.
        registerClass<GSelectModeScene>(u"GSelectModeScene");
        copyKitFiles(stage, {"scenes/SelectModeScene.qscn"});
        started = stage.start();
        CProfileStore* store = stage.application->getProfileStore();
        store->addProfile(StringW(u"Ann"));
        // A selected profile gives getSelectedPlayer a player whose HeroicMode the scene reads and
        // stores.
        store->selectProfile(0);
        // Scene files are loaded through the scene's own content manager.
        map.reset(new KindOfScene<GAME_TYPE_MAP_SCENE>(ContentRef(stage.game->getContentManager(), StringW()), nullptr,
                                                     nullptr));
        map->setName(NameId("MapNewScene"));
        stage.game->getSceneManager()->replaceScenes(map.get());
        runGameFor(stage, 100);
    }
    GSelectModeScene* push()
    {
        // The returned scene is null when the file did not produce a GSelectModeScene. The 400 ms
        // run lets the push settle before tests press anything.
        scene = asSceneNode(map->pushSceneFile(StringW(u"scenes/SelectModeScene.qscn"), true, NameId("NoSuchState"),
                                               NameId("NavToSlide")));
        runGameFor(stage, 400);
        return nodeCast<GSelectModeScene>(scene);
    }
    SceneNode* active() { return stage.game->getSceneManager()->getActiveScene(); }

    GameStage stage;
    bool started = false;
    RefPtr<GBaseSceneNode> map;
    SceneNode* scene = nullptr;
};

bool hover(BaseNode* scene, BaseNode* control, bool entered)
{
    // Returns whether the scene handled the event; the tests expect hovering to be left unhandled.
    if (entered)
    {
        RefPtr<CHoveredEvent> event(new CHoveredEvent(nullptr, control));
        return scene->onEvent(event.get());
    }
    // As the engine sends them: the hovered control as target, the one that left as sender.
    RefPtr<CUnhoveredEvent> event(new CUnhoveredEvent(control, nullptr));
    return scene->onEvent(event.get());
}
} // namespace

TEST(SelectModeSceneTest, ModeButtonsWorkAsARadioPairOverTheStoredMode)
{
    ModeStage m;
    ASSERT_TRUE(m.started);
    // Stored before the push, so the scene opens with the heroic button on.
    setHeroicMode(true);
    GSelectModeScene* scene = m.push();
    ASSERT_NE(scene, nullptr);
    ButtonNode* adventure = scene->getAdventureButton();
    ButtonNode* heroic = scene->getHeroicButton();
    ASSERT_TRUE(adventure && heroic && scene->getDescriptionText());
    EXPECT_TRUE(isOnButton(heroic));
    EXPECT_FALSE(isOnButton(adventure));
    EXPECT_EQ(adventure->getText(), StringW(u"%Options_Off%"));
    EXPECT_EQ(scene->getDescriptionText()->getText(), StringW(u"%HeroicModeDesc%"));

    // Pressing the button that is on changes and saves nothing.
    CProfile* player = getSelectedPlayer();
    player->setBool(SettingKey::HeroicMode, false); // in memory only: a save would write it back
    // Had the press stored the mode, isHeroicMode would read true again. It still reads the false
    // set just above.
    EXPECT_FALSE(pressControl(scene, heroic));
    EXPECT_FALSE(isHeroicMode());
    player->setBool(SettingKey::HeroicMode, true);

    // Pressing the off button stores the new mode at once and swaps which button is on.
    EXPECT_FALSE(pressControl(scene, adventure));
    EXPECT_FALSE(isHeroicMode());
    EXPECT_TRUE(isOnButton(adventure));
    EXPECT_FALSE(isOnButton(heroic));
    EXPECT_EQ(heroic->getText(), StringW(u"%Options_Off%"));

    // Hovering shows the hovered mode's text; leaving brings the stored mode's back.
    EXPECT_FALSE(hover(scene, heroic, true));
    EXPECT_EQ(scene->getDescriptionText()->getText(), StringW(u"%HeroicModeDesc%"));
    // Leaving restores the description of the stored mode, which is now adventure, not of the
    // button left.
    EXPECT_FALSE(hover(scene, heroic, false));
    EXPECT_EQ(scene->getDescriptionText()->getText(), StringW(u"%AdventureModeDesc%"));
}

TEST(SelectModeSceneTest, OkEscAndEnterLeaveKeepingTheChoice)
{
    // Way 0 presses OK, way 1 releases Esc (27) and way 2 releases Enter (13). Each run first
    // switches to heroic, so each checks that the choice survives leaving.
    for (int way = 0; way < 3; ++way)
    {
        SCOPED_TRACE(way);
        ModeStage m;
        ASSERT_TRUE(m.started);
        GSelectModeScene* scene = m.push();
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(m.active(), scene);
        pressControl(scene, scene->getHeroicButton());
        if (way == 0)
        {
            BaseNode* ok = scene->findChild(NameId("OkButton"));
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(pressControl(scene, ok));
        }
        else
        {
            EXPECT_TRUE(keyUp(scene, way == 1 ? 27 : 13));
        }
        // Lets the pop settle before checking which scene is active.
        runGameFor(m.stage, 400);
        EXPECT_EQ(m.active(), m.map.get());
        EXPECT_TRUE(isHeroicMode());
        EXPECT_FALSE(keyUp(m.map.get(), 65));
    }
}

TEST(SelectModeSceneTest, StartsOnOkAndTheArrowKeysWalkTheModes)
{
    ModeStage m;
    ASSERT_TRUE(m.started);
    GSelectModeScene* scene = m.push();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(m.active(), scene);
    // Posted through the application, so the key-down reaches the active scene as live input
    // would. 38 and 40 are the up and down arrow keys.
    const auto key = [&m](u32 virtualKey) {
        RefPtr<CEvent> event(new CKeyDownEvent(0, virtualKey, false, false, 0, false));
        return m.stage.application->postEvent(DELIVER_HANDLE_THEN_DOWN, event.get());
    };
    EXPECT_EQ(focusedControlName(scene), "OkButton");
    for (const char* above : {"HeroicModeButton", "AdventureModeButton"})
    {
        EXPECT_TRUE(key(38));
        EXPECT_EQ(focusedControlName(scene), above);
    }
    // Nothing above the first mode: the focus stays.
    EXPECT_FALSE(key(38));
    EXPECT_EQ(focusedControlName(scene), "AdventureModeButton");
    // Two steps down walk back through HeroicModeButton to OkButton.
    EXPECT_TRUE(key(40));
    EXPECT_TRUE(key(40));
    EXPECT_EQ(focusedControlName(scene), "OkButton");
}
