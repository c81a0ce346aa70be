// The options: sound and music volume sliders and on/off buttons for sound, music, full screen, the
// system cursor, the tutorial and the automatic wide window, and the way to the credits. Every change
// is written into the current player's settings, saved and applied at once; there is no cancel.
#pragma once

#include "game/shell/SceneClass.h"

class ButtonNode;
class SliderNode;

class GOptionsScene : public GSceneClass<GOptionsScene, GAME_TYPE_OPTIONS_SCENE>
{
public:
    static constexpr const char16_t* kClassName = u"GOptionsScene";

    using GSceneClass::GSceneClass;

    void postLoad() override;

    bool onKeyDown(CEvent* event) override;
    bool onKeyUp(CEvent* event) override;
    bool onSceneChanged(CEvent* event) override;
    bool onControlPressed(CEvent* event) override;
    bool onValueChanged(CEvent* event) override;

    // True when the desktop is too low for a window: the game then stays in full screen.
    static bool isFullScreenOnly();

    SliderNode* getSoundSlider() const { return soundSlider; }
    SliderNode* getMusicSlider() const { return musicSlider; }
    ButtonNode* getSoundButton() const { return soundButton; }
    ButtonNode* getMusicButton() const { return musicButton; }
    ButtonNode* getFullScreenButton() const { return fullScreenButton; }
    ButtonNode* getCursorButton() const { return cursorButton; }
    ButtonNode* getTutorialButton() const { return tutorialButton; }
    ButtonNode* getAutoWideButton() const { return autoWideButton; }

private:
    // Fills every control from the current player's settings.
    void showSettings();
    void toggleTutorial();
    // The game cursor gives way to the system's arrow, or takes over again.
    void applyWindowsCursor(bool on);
    // Back to the scene below, sliding when that is the main menu.
    void back();

    SliderNode* soundSlider = nullptr;      // not a reference, nor are the others
    SliderNode* musicSlider = nullptr;
    ButtonNode* soundButton = nullptr;
    ButtonNode* musicButton = nullptr;
    ButtonNode* fullScreenButton = nullptr;
    ButtonNode* cursorButton = nullptr;
    ButtonNode* tutorialButton = nullptr;
    ButtonNode* autoWideButton = nullptr;
};
