// The pause menu of a level, pushed above the game-play scene: resume, restart, options, back to
// the map or the main menu, or quit. Restarting and leaving the level are confirmed first in a
// two-button message box; the menu shows the number of the level it interrupts.
#pragma once

#include "game/shell/SceneClass.h"

class GInGameMenuScene : public GSceneClass<GInGameMenuScene, GAME_TYPE_IN_GAME_MENU_SCENE>
{
public:
    static constexpr const char16_t* kClassName = u"GInGameMenuScene";

    // Esc and Enter go back to the level.
    GInGameMenuScene(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GInGameMenuScene() override;

    void postLoad() override {}
    bool onMessageBoxClosed(CEvent* event) override;
    bool onSceneChanged(CEvent* event) override;
    bool onSceneTransitionEnd(CEvent* event) override;
    bool onControlPressed(CEvent* event) override;

    BaseNode* getPendingButton() const { return pendingButton; }

private:
    void confirm(BaseNode* button, const char* title, const char* body);
    // The overlay scene manager drops its scenes and its scheduler runs again.
    void clearOverlay();

    BaseNode* pendingButton = nullptr; // the button whose box is open; no reference
    NameId levelCursor;                // the cursor's look in the level when the menu opened
};
