// The game object's window operations: full screen and wide mode switches (with the way back when
// a reset fails), the driver-created and activation handlers and the close request.
#include "tests/game/support/GameTestSupport.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/ProfileStore.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "game/shell/GameSettings.h"
#include "game/nodes/GameTypeIds.h"

namespace
{
// Drives the game object's window switches through a GameStage whose application records each
// attempted video reset in tried, the window captions in captions and a count of resets to refuse
// in failNext. The tests read the outcome from the game's and the application's params, the
// driver's screen size and the selected profile. The tests call addPlayer after start(): it adds a
// profile, selects the last one so that the new profile is the selected one, and writes the two
// video settings the switches read. KindScene gives the close-request test scenes that answer to a
// chosen kind id, so the game can tell a level from a quit confirmation without their real
// classes.
CProfile* addPlayer(GameStage& stage, bool fullScreen, bool autoWide)
{
    CProfileStore* store = stage.application->getProfileStore();
    store->addProfile(StringW(u"Eve"));
    store->selectProfile(store->getProfileCount() - 1);
    CProfile* player = store->getSelectedProfile();
    player->setBool(SettingKey::FullScreen, fullScreen);
    player->setBool(SettingKey::AutoWideMode, autoWide);
    return player;
}

// Scenes of the kinds the close request looks for.
template <s32 Kind> class KindScene : public SceneNode
{
public:
    KindScene(const ContentRef& ref, BaseNode* parent, BaseNode* manager) : SceneNode(ref, parent, manager) {}
    // Answers true for Kind and otherwise defers to SceneNode, so the scene keeps every kind its
    // base reports and also passes a check for the kind given as the template argument.
    bool isKindOf(s32 id) const override { return id == Kind || SceneNode::isKindOf(id); }
    using BaseNode::clone;
    // Overridden so that a copy of this scene is again a KindScene of the same Kind and not a
    // plain SceneNode; the using line above keeps BaseNode's other clone overloads visible.
    BaseNode* clone(BaseNode* parent, BaseNode* manager) const override
    {
        return cloneNodeAs<KindScene>(this, parent, manager);
    }
};
} // namespace

// On a 1600 x 850 desktop, asking for windowed mode makes no reset attempt and full screen stays
// on. On a 1600 x 1000 desktop the same call makes exactly one reset and writes the choice into
// the player's profile, and the way back to full screen also writes it back.
TEST(GameWindowTest, FullScreenSwitchKeepsSmallDesktopsInFullScreen)
{
    GameStage stage;
    stage.application->setDesktop(1600, 850);
    ASSERT_TRUE(stage.start());
    // Resets made during start-up are counted here and left out, so each later check measures only
    // the switches under test.
    const size_t resets = stage.application->tried.size();
    stage.game->setFullScreen(false);
    EXPECT_EQ(stage.application->tried.size(), resets);
    EXPECT_TRUE(stage.game->getParams().fullScreen);

    stage.application->setDesktop(1600, 1000);
    // The player starts in full screen with wide mode off; setFullScreen writes each new state
    // back into this profile, as the checks on its FullScreen setting show.
    CProfile* player = addPlayer(stage, true, false);
    stage.game->setFullScreen(false);
    EXPECT_EQ(stage.application->tried.size(), resets + 1);
    EXPECT_FALSE(stage.game->getParams().fullScreen);
    // The game size chosen at start-up (wide on this desktop) becomes the window's.
    EXPECT_EQ(stage.application->getVideoDriver()->getScreenSize(), (Dimension2D<s32>(1228, 768)));
    EXPECT_FALSE(player->getBool(SettingKey::FullScreen));
    stage.game->setFullScreen(true);
    // Back in full screen, the screen takes the whole 1600 x 1000 desktop set above and not the
    // game size.
    EXPECT_EQ(stage.application->getVideoDriver()->getScreenSize(), (Dimension2D<s32>(1600, 1000)));
    EXPECT_TRUE(player->getBool(SettingKey::FullScreen));
}

// failNext is the number of upcoming resets the application refuses. With 1, the windowed reset
// fails, the previous full-screen mode is tried again and succeeds, and the failed change is
// logged. With 2, the restore is refused too and its own message is logged.
TEST(GameWindowTest, AFailedResetGoesBackToThePreviousMode)
{
    GameStage stage;
    ASSERT_TRUE(stage.start());
    addPlayer(stage, true, true);
    stage.application->failNext = 1;
    // The log is captured only from here on, so the searched texts come from the switches below
    // and not from start-up.
    CLogCapture log;
    stage.game->setFullScreen(false);
    // The game is never left without a driver: the previous mode came back.
    ASSERT_NE(stage.application->getVideoDriver(), nullptr);
    EXPECT_TRUE(stage.game->getParams().fullScreen);
    EXPECT_TRUE(stage.application->getParams().fullScreen);
    EXPECT_NE(log.getText().find("Could not change the video mode"), std::string::npos);

    stage.application->failNext = 2;
    stage.game->setFullScreen(false);
    EXPECT_NE(log.getText().find("Could not restore the previous video mode"), std::string::npos);
}

// Without a selected player, applyWideMode and applyPlayerVideoSettings make no reset. With a
// player, the wide setting changes the game size but resets only a window that is not full screen,
// and a second apply with nothing changed makes no reset.
TEST(GameWindowTest, WideModeAndPlayerVideoSettings)
{
    GameStage stage;
    stage.application->setDesktop(1920, 1080);
    ASSERT_TRUE(stage.start());
    const size_t resets = stage.application->tried.size();
    stage.game->applyWideMode(); // no player: nothing
    stage.game->applyPlayerVideoSettings();
    EXPECT_EQ(stage.application->tried.size(), resets);

    // Full screen: the wide setting changes the size for the next switch, not now.
    CProfile* player = addPlayer(stage, true, false);
    stage.game->applyWideMode();
    // Wide mode off gives 1024 x 768, and the reset count is unchanged because the player is still
    // in full screen.
    EXPECT_EQ(stage.game->getGameSize(), (Dimension2D<s32>(1024, 768)));
    EXPECT_EQ(stage.application->tried.size(), resets);

    // A windowed player: the window takes the game size.
    player->setBool(SettingKey::FullScreen, false);
    stage.game->applyPlayerVideoSettings();
    EXPECT_EQ(stage.application->tried.size(), resets + 1);
    EXPECT_EQ(stage.application->getVideoDriver()->getScreenSize(), (Dimension2D<s32>(1024, 768)));
    stage.game->applyPlayerVideoSettings(); // nothing left to change
    EXPECT_EQ(stage.application->tried.size(), resets + 1);

    // With auto wide on and a windowed player, applyWideMode resizes the window at once, from 1024
    // x 768 to 1228 x 768.
    player->setBool(SettingKey::AutoWideMode, true);
    stage.game->applyWideMode();
    EXPECT_EQ(stage.application->getVideoDriver()->getScreenSize(), (Dimension2D<s32>(1228, 768)));

    player->setBool(SettingKey::FullScreen, true);
    stage.game->applyPlayerVideoSettings();
    // Back in full screen, the screen takes the 1920 x 1080 desktop and not the wide game size.
    EXPECT_TRUE(stage.game->getParams().fullScreen);
    EXPECT_EQ(stage.application->getVideoDriver()->getScreenSize(), (Dimension2D<s32>(1920, 1080)));
}

// The first test showed that on this desktop setFullScreen(false) keeps full screen; a profile
// that says windowed still leaves full screen through applyPlayerVideoSettings.
TEST(GameWindowTest, PlayerVideoSettingsLeaveFullScreenOnADesktopExactly850High)
{
    GameStage stage;
    stage.application->setDesktop(1600, 850);
    ASSERT_TRUE(stage.start());
    ASSERT_TRUE(stage.game->getParams().fullScreen);
    addPlayer(stage, false, true);
    stage.game->applyPlayerVideoSettings();
    EXPECT_FALSE(stage.game->getParams().fullScreen);
}

// Each driver creation sets the caption from the application's TitleCaption property. Forcing a
// reset after changing the property shows the new caption, and on the new 1024 x 768 driver the
// scene manager's scale is 1 and mip-map creation is off.
TEST(GameWindowTest, DriverCreatedSetsTheCaptionAndRealigns)
{
    GameStage stage;
    ASSERT_TRUE(stage.start());
    ASSERT_FALSE(stage.application->captions.empty());
    EXPECT_TRUE(stage.application->captions.back() == u"Farrowdale");
    // Start-up has already set the caption, so only the reset forced below can show Other.
    stage.application->getProperties()->setStringW("TitleCaption", u"Other");
    addPlayer(stage, false, false);
    stage.game->applyPlayerVideoSettings();
    EXPECT_TRUE(stage.application->captions.back() == u"Other");
    // The new 1024 x 768 window is the game screen itself.
    EXPECT_FLOAT_EQ(stage.game->getSceneManager()->getScale().x, 1.0f);
    EXPECT_FALSE(stage.application->getVideoDriver()->getTextureCreationFlag(TCF_create_mip_maps));
}

// The activation event is logged with the bool written straight after the text, and onEvent
// returns false for it.
TEST(GameWindowTest, ActivationIsLoggedAndNeverHandled)
{
    GameStage stage;
    ASSERT_TRUE(stage.start());
    CLogCapture log;
    RefPtr<CWindowActivateEvent> inactive(new CWindowActivateEvent(false));
    EXPECT_FALSE(stage.game->onEvent(inactive.get()));
    EXPECT_NE(log.getText().find("Window focusfalse"), std::string::npos);
}

// Both test classes are registered before the stage starts; the quit confirmation file written
// below names TestQuitScene as its class.
TEST(GameWindowTest, CloseRequestAsksForConfirmationOnlyDuringALevel)
{
    CNodeFactory* factory = CServiceRegistry::getInstance()->getNodeFactory();
    factory->registerNodeClass(StringW(u"TestPlayScene"), &createNodeOf<KindScene<GAME_TYPE_GAME_PLAY_SCENE>>);
    factory->registerNodeClass(StringW(u"TestQuitScene"),
                               &createNodeOf<KindScene<GAME_TYPE_QUIT_CONFIRMATION_SCENE>>);
    GameStage stage;
    stage.folder.write("assets/scenes/QuitConfirmationScene.qscn", sceneFile("TestQuitScene", "Quit"));
    ASSERT_TRUE(stage.start());
    RefPtr<CEventSystemFlowCloseRequest> close(new CEventSystemFlowCloseRequest());
    CLogCapture log;
    // Outside a level the application closes at once.
    EXPECT_FALSE(stage.game->onEvent(close.get()));
    EXPECT_NE(log.getText().find("CEventSystemFlowCloseRequest event received"), std::string::npos);

    SceneManager* manager = stage.game->getSceneManager();
    RefPtr<BaseNode> level(factory->createNode(StringW(u"TestPlayScene"), ContentRef()));
    // With the level active, a close request is handled: the confirmation from
    // QuitConfirmationScene.qscn, named Quit, is pushed above the level.
    ASSERT_TRUE(manager->replaceScenes(static_cast<SceneNode*>(level.get())));
    EXPECT_TRUE(stage.game->onEvent(close.get()));
    SceneNode* confirmation = manager->getActiveScene();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->getName(), NameId("Quit"));
    EXPECT_EQ(confirmation->getSceneBelow(), level.get());

    // Asked again while the confirmation shows: handled, nothing more pushed.
    EXPECT_TRUE(stage.game->onEvent(close.get()));
    EXPECT_EQ(manager->getActiveScene(), confirmation);
}
