// GOptionsScene: showing the player's settings and changing them one control at a time.
#include "game/shell/OptionsScene.h"

#include "engine/app/Application.h"
#include "engine/content/Profile.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/SliderNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneEvents.h"
#include "game/shell/CursorNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameNames.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GameSound.h"
#include "game/shell/SceneControls.h"
#include "game/shell/ScreenAlignment.h"

namespace
{
// Writes a player switch and saves the player; false without a player.
bool storeSwitch(const char* key, bool on)
{
    // Without a selected player nothing is written, and callers then skip applying the change even
    // though the button has already been flipped.
    CProfile* player = getSelectedPlayer();
    if (!player)
        return false;
    player->setBool(key, on);
    // Saving at once makes each switch persist on its own, without waiting for the scene to close.
    player->save();
    return true;
}

GGameApplication* game()
{
    return GGameApplication::getInstance();
}
} // namespace

void GOptionsScene::postLoad()
{
    // Each control is looked up by name once after loading. The stored pointers are later compared
    // against the pressed control or the slider that sent an event.
    const BaseNode* layer = findSceneLayer(this);
    soundSlider = findLayerChild<SliderNode>(layer, NameId("SoundSlider"));
    musicSlider = findLayerChild<SliderNode>(layer, NameId("MusicSlider"));
    soundButton = findLayerChild<ButtonNode>(layer, NameId("MuteSoundButton"));
    musicButton = findLayerChild<ButtonNode>(layer, NameId("MuteMusicButton"));
    fullScreenButton = findLayerChild<ButtonNode>(layer, NameId("FullscreenButton"));
    cursorButton = findLayerChild<ButtonNode>(layer, NameId("CursorButton"));
    tutorialButton = findLayerChild<ButtonNode>(layer, NameId("TutorialButton"));
    autoWideButton = findLayerChild<ButtonNode>(layer, NameId("AutoWideButton"));
}

bool GOptionsScene::isFullScreenOnly()
{
    // The same limit the game object keeps when asked for a window: a button showing "off" while the
    // game stays in full screen would mislead.
    CApplication* application = CApplication::getInstance();
    const CVideoModeList* modes = application ? application->getVideoModes() : nullptr;
    // Without an application or a video mode list this gives false, so leaving full screen stays
    // allowed.
    return modes && modes->device.height <= kFullScreenOnlyHeight;
}

void GOptionsScene::showSettings()
{
    const CProfile* player = getSelectedPlayer();
    if (!player)
        return;
    // The button shows on for a full-screen-only device even when the stored setting is off.
    setOnOffButton(fullScreenButton, isFullScreenOnly() || player->getBool(SettingKey::FullScreen));
    setOnOffButton(cursorButton, player->getBool(SettingKey::WindowsCursor));
    if (soundSlider)
        soundSlider->setValue(getFloatSetting(player, SettingKey::SoundVolume));
    if (musicSlider)
        musicSlider->setValue(getFloatSetting(player, SettingKey::MusicVolume));
    setOnOffButton(soundButton, player->getBool(SettingKey::SoundOn));
    setOnOffButton(musicButton, player->getBool(SettingKey::MusicOn));
    setOnOffButton(autoWideButton, player->getBool(SettingKey::AutoWideMode));
    // The button is inverted: it shows on while the tutorial is not skipped.
    setOnOffButton(tutorialButton, !isTutorialSkipped(), disabledButtonTemplate());
}

void GOptionsScene::back()
{
    static const NameId fromSlide("NavBackFromSlide");
    static const NameId toSlide("NavBackToSlide");
    const SceneNode* below = getSceneBelow();
    // Returning to the main menu uses the slide transitions. Any other scene below uses this
    // scene's own back transitions.
    if (below && below->isKindOf(GAME_TYPE_MAIN_MENU_SCENE))
        goBack(0, fromSlide, toSlide);
    else
        goBack(0, navBackFrom(), navBackTo());
}

void GOptionsScene::toggleTutorial()
{
    // The new state comes from what the button shows, not from the stored setting.
    const bool on = !isOnButton(tutorialButton);
    setOnOffButton(tutorialButton, on, disabledButtonTemplate());
    setTutorialSkipped(!on);
    // Inside a level (options above the in-game menu above the game) the change waits for a restart.
    const SceneNode* below = getSceneBelow();
    // The game play scene is expected two scenes down: options above the in-game menu above the
    // game.
    const SceneNode* level = below ? below->getSceneBelow() : nullptr;
    if (level && level->isKindOf(GAME_TYPE_GAME_PLAY_SCENE))
        showWarning(this, StringW(u"%WarningTutorialRestart%"));
}

void GOptionsScene::applyWindowsCursor(bool on)
{
    CApplication* application = CApplication::getInstance();
    GGameApplication* game = GGameApplication::getInstance();
    // The cursor only changes when both the cursor control and the game's cursor exist. The caller
    // has already stored the setting either way.
    if (application && application->getCursorControl() && game && game->getCursor())
        game->getCursor()->setUseWindowsCursor(on);
}

bool GOptionsScene::onSceneChanged(CEvent* event)
{
    if (GBaseSceneNode::onSceneChanged(event))
        return true;
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    // The scene only reacts when it becomes the current scene. Refreshing every control each time
    // it is shown picks up changes made elsewhere.
    if (!changed || changed->newScene != this)
        return false;
    showSettings();
    if (changed->oldScene)
        setStateRecursive(changed->oldScene->getName(), nullptr, 1);
    return true;
}

bool GOptionsScene::onControlPressed(CEvent* event)
{
    if (GBaseSceneNode::onControlPressed(event))
        return true;
    const CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
    const BaseNode* control = pressed ? pressed->control : nullptr;
    if (!control)
        return false;
    const NameId name = control->getName();
    if (name == NameId("BackButton"))
    {
        back();
        return true;
    }
    if (control == soundButton)
    {
        const bool on = !isOnButton(soundButton);
        setOnOffButton(soundButton, on);
        if (storeSwitch(SettingKey::SoundOn, on))
            game()->applySoundSettings(false);
        // The click cue plays only when sound is turned on, so muting is silent and unmuting can
        // be heard.
        if (on)
            playSoundCue(GameNames::ButtonClick);
        return false;
    }
    if (name == NameId("CreditsButton"))
    {
        static const NameId fromSlide("NavFromSlide");
        pushSceneFile(StringW(u"scenes/CreditsScene.qscn"), true, fromSlide, navTo());
        return true;
    }
    if (control == musicButton)
    {
        const bool on = !isOnButton(musicButton);
        setOnOffButton(musicButton, on);
        if (storeSwitch(SettingKey::MusicOn, on))
            game()->applySoundSettings(false);
        return false;
    }
    if (control == fullScreenButton)
    {
        const bool on = !isOnButton(fullScreenButton);
        // Turning full screen off on a full-screen-only device is refused. The button keeps its
        // state and a warning is shown instead.
        if (!on && isFullScreenOnly())
        {
            showWarning(this, StringW(u"%Options_CantGoWindow%"));
            return false;
        }
        setOnOffButton(fullScreenButton, on);
        if (GGameApplication* current = game())
            current->setFullScreen(on);
        return false;
    }
    if (control == cursorButton)
    {
        const bool on = !isOnButton(cursorButton);
        setOnOffButton(cursorButton, on);
        if (storeSwitch(SettingKey::WindowsCursor, on))
            applyWindowsCursor(on);
        return false;
    }
    // The label beside the tutorial button toggles it too, but only when the button was found.
    if (tutorialButton && (control == tutorialButton || name == NameId("TutorialLabel")))
    {
        toggleTutorial();
        return false;
    }
    if (control == autoWideButton)
    {
        const bool on = !isOnButton(autoWideButton);
        setOnOffButton(autoWideButton, on);
        if (storeSwitch(SettingKey::AutoWideMode, on))
            game()->applyWideMode();
        return false;
    }
    return false;
}

bool GOptionsScene::onValueChanged(CEvent* event)
{
    // The base result is ignored, and this method returns false in every case.
    GBaseSceneNode::onValueChanged(event);
    const CValueChangedEvent* changed = eventCast<CValueChangedEvent>(event);
    const BaseNode* sender = changed ? changed->sender : nullptr;
    const char* key = nullptr;
    // Only the two sliders map to a setting. Value changes from any other sender are ignored.
    if (sender && sender == soundSlider)
        key = SettingKey::SoundVolume;
    else if (sender && sender == musicSlider)
        key = SettingKey::MusicVolume;
    CProfile* player = getSelectedPlayer();
    if (!key || !player)
        return false;
    // The cast holds because the sender matched one of the two slider pointers.
    player->setFloat(key, static_cast<const SliderNode*>(sender)->getValue());
    player->save();
    game()->applySoundSettings(false);
    // The cue plays after the new volumes are applied, so it is heard at the new level.
    playSoundCue(GameNames::SoundVolumeChange);
    return false;
}

bool GOptionsScene::onKeyUp(CEvent* event)
{
    if (GBaseSceneNode::onKeyUp(event))
        return true;
    const u32 key = releasedKey(event);
    // Both Escape and Return leave the scene through back().
    if (key != kKeyEscape && key != kKeyReturn)
        return false;
    back();
    return true;
}

bool GOptionsScene::onKeyDown(CEvent* event)
{
    if (ControlNode::onKeyDown(event))
        return true;
    const CKeyDownEvent* key = eventCast<CKeyDownEvent>(event);
    // Only Alt+Enter is handled here. A plain Return is left for onKeyUp, which goes back.
    if (!key || key->virtualKey != kKeyReturn || !key->alt)
        return false;
    // The game object has already switched on Alt+Enter: show where it went.
    if (const CProfile* player = getSelectedPlayer())
        setOnOffButton(fullScreenButton, player->getBool(SettingKey::FullScreen));
    return true;
}
