// The options scene over the kit's scene file: the controls filled from the player, each switch and
// slider stored, saved and applied, full screen kept on low desktops, the tutorial warning inside a
// level, Alt+Enter, the credits and the ways back.
#include "FrontEndTestSupport.h"

#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/SliderNode.h"
#include "game/shell/SceneControls.h"

namespace
{
// Adds the profile, selects it and saves the user file, so the saved store has a profile 0 to
// compare with. Returns the selected profile, whose settings a test may change before it pushes
// the options scene.
CProfile* addPlayer(FrontEndStage& stage)
{
    stage.addPlayers({u"Ada"});
    stage.store()->selectProfile(0);
    stage.store()->saveUserFile();
    return stage.store()->getSelectedProfile();
}

// True when the button shows its on state.
bool onFor(const ButtonNode* button)
{
    return isOnButton(button);
}
} // namespace

TEST(OptionsSceneTest, ControlsShowThePlayersSettings)
{
    const struct
    {
        s32 desktopHeight;
        bool fullScreen;
        bool shownOn;
    } cases[] = {
        {768, false, true}, // too low for a window: on, whatever is stored
        {850, false, true}, // the game object's own limit
        {851, false, false},
        {1024, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.desktopHeight);
        FrontEndStage stage;
        stage.application->setDesktop(1600, c.desktopHeight);
        auto* menu = stage.startWith();
        ASSERT_NE(menu, nullptr);
        CProfile* player = addPlayer(stage);
        // The settings are written before the options scene is pushed, and the scene's controls
        // are then expected to show them.
        player->setBool(SettingKey::FullScreen, c.fullScreen);
        player->setBool(SettingKey::SoundOn, false);
        player->setBool(SettingKey::WindowsCursor, true);
        player->setBool(SettingKey::AutoWideMode, false);
        player->setFloat(SettingKey::SoundVolume, 35.0f);
        player->setFloat(SettingKey::MusicVolume, 70.0f);
        player->setBool(SettingKey::TutorialSkip, true);
        auto* options = stage.push<GOptionsScene>(menu, "scenes/OptionsScene.qscn");
        ASSERT_NE(options, nullptr);
        ASSERT_TRUE(options->getSoundSlider() && options->getMusicSlider() && options->getSoundButton() &&
                    options->getMusicButton() && options->getFullScreenButton() && options->getCursorButton() &&
                    options->getTutorialButton() && options->getAutoWideButton());
        EXPECT_EQ(onFor(options->getFullScreenButton()), c.shownOn);
        // Sound was stored off. Music was never set, and its button shows on.
        EXPECT_FALSE(onFor(options->getSoundButton()));
        EXPECT_TRUE(onFor(options->getMusicButton()));
        EXPECT_TRUE(onFor(options->getCursorButton()));
        EXPECT_FALSE(onFor(options->getAutoWideButton()));
        // An off switch shows the Options_Off text key in the red on-off template.
        EXPECT_EQ(text(options->getSoundButton()->getText()), "%Options_Off%");
        EXPECT_EQ(options->getSoundButton()->getTemplateName(), NameId("Options_OnOffButtonRed"));
        // A skipped tutorial shows the disabled look, not the red one.
        EXPECT_EQ(options->getTutorialButton()->getTemplateName(), NameId("Options_OnOffButtonDisable"));
        EXPECT_FLOAT_EQ(options->getSoundSlider()->getValue(), 35.0f);
        EXPECT_FLOAT_EQ(options->getMusicSlider()->getValue(), 70.0f);
        // The slider's range tops out at 100, and a stored volume is shown as it is.
        EXPECT_FLOAT_EQ(options->getSoundSlider()->getMaxValue(), 100.0f);
    }
}

TEST(OptionsSceneTest, EachSwitchStoresSavesAndShowsTheOppositeValue)
{
    const struct
    {
        const char* control;
        const char* key;
        // Each press flips the stored value from its default. The label switches the same key as
        // the tutorial button.
        bool stored; // what the key holds after one press, from the defaults
    } cases[] = {
        {"MuteSoundButton", SettingKey::SoundOn, false},
        {"MuteMusicButton", SettingKey::MusicOn, false},
        {"CursorButton", SettingKey::WindowsCursor, true},
        {"AutoWideButton", SettingKey::AutoWideMode, false},
        {"TutorialButton", SettingKey::TutorialSkip, true},
        {"TutorialLabel", SettingKey::TutorialSkip, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.control);
        FrontEndStage stage;
        auto* menu = stage.startWith();
        ASSERT_NE(menu, nullptr);
        addPlayer(stage);
        auto* options = stage.push<GOptionsScene>(menu, "scenes/OptionsScene.qscn");
        ASSERT_NE(options, nullptr);
        // The switches let the press travel on.
        EXPECT_FALSE(press(options, c.control));
        EXPECT_EQ(stage.store()->getSelectedProfile()->getBool(c.key), c.stored);
        // Every press also saves the user file: the saved profile matches after the first press
        // and holds the opposite value after the second.
        EXPECT_EQ(stage.saved()->getProfile(0)->getBool(c.key), c.stored);
        press(options, c.control);
        EXPECT_EQ(stage.saved()->getProfile(0)->getBool(c.key), !c.stored);
    }
}

TEST(OptionsSceneTest, FullScreenSwitchesOnlyWhereAWindowFits)
{
    for (const s32 height : {850, 1024})
    {
        SCOPED_TRACE(height);
        FrontEndStage stage;
        stage.application->setDesktop(1600, height);
        auto* menu = stage.startWith();
        ASSERT_NE(menu, nullptr);
        addPlayer(stage);
        auto* options = stage.push<GOptionsScene>(menu, "scenes/OptionsScene.qscn");
        ASSERT_NE(options, nullptr);
        // The game starts full screen at both heights.
        ASSERT_TRUE(stage.game->getParams().fullScreen);
        press(options, "FullscreenButton");
        // The stage is run so that the mode change, or the warning scene pushed instead, has taken
        // effect before the checks.
        stage.run(100);
        const bool fits = height > 850;
        EXPECT_EQ(stage.game->getParams().fullScreen, !fits);
        EXPECT_EQ(onFor(options->getFullScreenButton()), !fits);
        EXPECT_EQ(stage.saved()->getProfile(0)->getBool(SettingKey::FullScreen), !fits);
        // Too low: the warning is shown instead.
        EXPECT_EQ(stage.active() != options, !fits);
        if (!fits)
            continue;
        // Alt+Enter switched by the game object: the button follows.
        stage.game->setFullScreen(true);
        RefPtr<CKeyDownEvent> altEnter(new CKeyDownEvent(0, 13, false, false, 0, true));
        EXPECT_TRUE(options->onEvent(altEnter.get()));
        EXPECT_TRUE(onFor(options->getFullScreenButton()));
    }
}

TEST(OptionsSceneTest, VolumeSlidersStoreTheirValues)
{
    FrontEndStage stage;
    auto* menu = stage.startWith();
    ASSERT_NE(menu, nullptr);
    addPlayer(stage);
    auto* options = stage.push<GOptionsScene>(menu, "scenes/OptionsScene.qscn");
    ASSERT_NE(options, nullptr);
    // The slider values are set directly, and the value-changed events then make the scene store
    // and save them. The events return false, and one from the sound button is passed on in the
    // same way.
    options->getSoundSlider()->setValue(25.0f);
    options->getMusicSlider()->setValue(85.0f);
    for (BaseNode* sender : {static_cast<BaseNode*>(options->getSoundSlider()),
                             static_cast<BaseNode*>(options->getMusicSlider()),
                             static_cast<BaseNode*>(options->getSoundButton())})
    {
        RefPtr<CValueChangedEvent> changed(new CValueChangedEvent(sender));
        EXPECT_FALSE(options->onEvent(changed.get()));
    }
    RefPtr<CProfileStore> saved = stage.saved();
    EXPECT_FLOAT_EQ(getFloatSetting(saved->getProfile(0), SettingKey::SoundVolume), 25.0f);
    EXPECT_FLOAT_EQ(getFloatSetting(saved->getProfile(0), SettingKey::MusicVolume), 85.0f);
}

TEST(OptionsSceneTest, BackSlidesToTheMenuAndUsesTheDefaultsElsewhere)
{
    for (const bool aboveMenu : {true, false})
        for (const char* way : {"Esc", "Enter", "BackButton"})
        {
            SCOPED_TRACE(std::string(way) + (aboveMenu ? " above the menu" : " above the in-game menu"));
            FrontEndStage stage;
            // Only one of the two recording scenes is started per case. The other stays null and
            // is never used, because both below and slid are chosen by aboveMenu.
            RecordingScene<GAME_TYPE_MAIN_MENU_SCENE>* menu = nullptr;
            RecordingScene<GAME_TYPE_IN_GAME_MENU_SCENE>* inGame = nullptr;
            if (aboveMenu)
                menu = stage.startWith<GAME_TYPE_MAIN_MENU_SCENE>();
            else
                inGame = stage.startWith<GAME_TYPE_IN_GAME_MENU_SCENE>();
            SceneNode* below = aboveMenu ? static_cast<SceneNode*>(menu) : inGame;
            ASSERT_NE(below, nullptr);
            addPlayer(stage);
            auto* options = stage.push<GOptionsScene>(below, "scenes/OptionsScene.qscn");
            ASSERT_NE(options, nullptr);
            const std::string name(way);
            // Key-ups of Esc (27) and Enter (13) and a press of BackButton must all be taken by
            // the scene.
            EXPECT_TRUE(name == "Esc" ? keyUp(options, 27) : name == "Enter" ? keyUp(options, 13)
                                                                             : press(options, "BackButton"));
            stage.run(400);
            EXPECT_EQ(stage.active(), below);
            // Only the main menu sees the slide back; the in-game menu sees none.
            const bool slid = aboveMenu ? menu->saw("NavBackToSlide") : inGame->saw("NavBackToSlide");
            EXPECT_EQ(slid, aboveMenu);
        }
}

TEST(OptionsSceneTest, TutorialSwitchWarnsInsideALevel)
{
    for (const bool inLevel : {false, true})
    {
        SCOPED_TRACE(inLevel ? "in a level" : "in the menu");
        FrontEndStage stage;
        SceneNode* below = nullptr;
        if (inLevel)
        {
            auto* level = stage.startWith<GAME_TYPE_GAME_PLAY_SCENE>();
            ASSERT_NE(level, nullptr);
            // An in-game menu is pushed onto the gameplay scene and the stage runs, so that the
            // options scene opens above a menu inside a level.
            RefPtr<RecordingScene<GAME_TYPE_IN_GAME_MENU_SCENE>> inGame(new RecordingScene<GAME_TYPE_IN_GAME_MENU_SCENE>(
                ContentRef(stage.game->getContentManager(), StringW()), nullptr, nullptr));
            level->pushScene(inGame.get(), true);
            stage.run(200);
            below = inGame.get();
        }
        else
            below = stage.startWith();
        ASSERT_NE(below, nullptr);
        addPlayer(stage);
        auto* options = stage.push<GOptionsScene>(below, "scenes/OptionsScene.qscn");
        ASSERT_NE(options, nullptr);
        press(options, "TutorialButton");
        stage.run(100);
        // Stored all the same; inside a level a warning says when it applies.
        EXPECT_TRUE(isTutorialSkipped());
        // Inside a level a warning scene is pushed, so the options scene is no longer the active
        // one. In the menu it stays active.
        EXPECT_EQ(stage.active() != options, inLevel);
    }
}

TEST(OptionsSceneTest, CreditsOpenAboveAndComeBack)
{
    FrontEndStage stage;
    auto* menu = stage.startWith();
    ASSERT_NE(menu, nullptr);
    addPlayer(stage);
    auto* options = stage.push<GOptionsScene>(menu, "scenes/OptionsScene.qscn");
    ASSERT_NE(options, nullptr);
    // The press is taken, and after the run the credits scene is above the options. An Esc key-up
    // on the credits brings the options back.
    EXPECT_TRUE(press(options, "CreditsButton"));
    stage.run(400);
    ASSERT_NE(stage.active(), nullptr);
    EXPECT_TRUE(stage.active()->isKindOf(GAME_TYPE_CREDITS_SCENE));
    EXPECT_TRUE(keyUp(stage.active(), 27));
    stage.run(400);
    EXPECT_EQ(stage.active(), options);
}
