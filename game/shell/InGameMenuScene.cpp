// GInGameMenuScene: the menu's buttons, the confirmation boxes and their answers, and the level
// number shown when the menu opens over the game-play scene.
#include "game/shell/InGameMenuScene.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/content/TextDictionary.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/CursorNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameHooks.h"

GInGameMenuScene::GInGameMenuScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GSceneClass(ref, parentNode, manager)
{
    backNavigation = true;
}

GInGameMenuScene::~GInGameMenuScene() = default;

namespace
{
// The application's cursor node, or null when there is no game instance or it has no cursor.
GCursorNode* gameCursor()
{
    GGameApplication* game = GGameApplication::getInstance();
    return game ? game->getCursor() : nullptr;
}
} // namespace

// Remembers the button that asked, so that onMessageBoxClosed can act on it. "%Yes%" is appended
// first, so it is result 0 when the box closes.
void GInGameMenuScene::confirm(BaseNode* button, const char* title, const char* body)
{
    pendingButton = button;
    Array<StringW> buttons;
    buttons.append(StringW(u"%Yes%"));
    buttons.append(StringW(u"%No%"));
    // A title, as every other question has: the box's ribbon stood empty without one.
    showMessageBox(NameId("MessageBox2Buttons"), buttons, StringW(title), StringW(body));
}

bool GInGameMenuScene::onControlPressed(CEvent* event)
{
    // The base class sees the event first; the menu's buttons are checked only when it declines.
    if (GBaseSceneNode::onControlPressed(event))
        return true;
    const CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
    BaseNode* control = pressed ? pressed->control : nullptr;
    if (!control)
        return false;
    const NameId name = control->getName();
    // True for the six button names handled here, and false for any other control so that the
    // event can go on. Main menu and map share one question but leave differently once it is
    // answered.
    if (name == NameId("ResumeButton"))
        goBack(0, navBackFrom(), navBackTo());
    else if (name == NameId("RestartButton"))
        confirm(control, "%RestartConfirmationTitle%", "%RestartConfirmationRemoveProgress%");
    else if (name == NameId("OptionsButton"))
        pushSceneFile(StringW(u"scenes/OptionsScene.qscn"), true, navFrom(), navTo());
    else if (name == NameId("MainMenuButton") || name == NameId("ReturnToMapButton"))
        confirm(control, "%QuitConfirmationTitle%", "%QuitConfirmationRemoveProgress%");
    else if (name == NameId("ExitGameButton"))
        pushSceneFile(StringW(u"scenes/QuitConfirmationScene.qscn"), true, NameId("NoTransTo"), navTo());
    else
        return false;
    return true;
}

void GInGameMenuScene::clearOverlay()
{
    GGameApplication* game = GGameApplication::getInstance();
    if (!game)
        return;
    if (SceneManager* overlay = game->getOverlaySceneManager())
        overlay->replaceScenes(nullptr);
    if (CScheduler* scheduler = game->getOverlayScheduler())
        scheduler->setEnabled(true);
}

bool GInGameMenuScene::onMessageBoxClosed(CEvent* event)
{
    if (GBaseSceneNode::onMessageBoxClosed(event))
        return true;
    // With no question pending, the box is not this menu's, and the event is still taken.
    if (!pendingButton)
        return true;
    const CMessageBoxClosedEvent* closed = eventCast<CMessageBoxClosedEvent>(event);
    // Only the first button ("Yes") confirms; a box closed any other way is a "No".
    BaseNode* button = pendingButton;
    // Cleared before the answer is checked, so a "No" or an event of another type also ends the
    // question and a later box cannot act on a stale button.
    pendingButton = nullptr;
    if (!closed || closed->result != 0)
        return true;
    const NameId name = button->getName();
    // Only the main-menu path empties the overlay before leaving; the map path leaves it as it is.
    if (name == NameId("MainMenuButton"))
    {
        clearOverlay();
        navigateViaLoading(0, StringW(), false);
    }
    else if (name == NameId("ReturnToMapButton"))
    {
        navigateViaLoading(1, StringW(), false);
    }
    else if (name == NameId("RestartButton"))
    {
        // The cursor takes its default look and the overlay is emptied before going back.
        if (GCursorNode* cursor = gameCursor())
            cursor->setDefaultCursor();
        clearOverlay();
        goBack(1, navBackFrom(), navBackTo());
    }
    return true;
}

bool GInGameMenuScene::onSceneChanged(CEvent* event)
{
    if (GBaseSceneNode::onSceneChanged(event))
        return true;
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    if (!changed)
        return false;
    if (changed->newScene == this)
    {
        // The pointer keeps its default look while the menu shows. The level's own look is taken
        // on arrival from the level only: a scene above the menu coming back must not replace it.
        if (GCursorNode* cursor = gameCursor())
        {
            if (changed->forward)
                levelCursor = cursor->getCurrentState();
            cursor->setDefaultCursor();
        }
        CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
        // The number node is searched up to three levels down and its Text as a direct child. The
        // text is set only when the menu opened over a game-play scene: "%GamePlay_LEVEL%" is
        // formatted with that scene's level number.
        BaseNode* number = findChild(NameId("LevelNumber"), 3);
        TextNode* text = number ? nodeCast<TextNode>(number->findChild(NameId("Text"), 1)) : nullptr;
        if (changed->oldScene && changed->oldScene->isKindOf(GAME_TYPE_GAME_PLAY_SCENE) && dictionary && text)
            text->setText(dictionary->format(StringW(u"%GamePlay_LEVEL%"),
                                             StringW(getGamePlayLevelNumber(changed->oldScene))));
        return true;
    }
    // Back in the level, the look it had before the menu returns.
    if (changed->oldScene == this && changed->newScene && changed->newScene->getName() == NameId("GamePlayScene"))
    {
        if (GCursorNode* cursor = gameCursor())
        {
            // When no look was saved, the cursor returns to the state it had before its last
            // change.
            if (!levelCursor.isEmpty())
                cursor->setCursorState(levelCursor);
            else
                cursor->restorePreviousState();
        }
    }
    return false;
}

// The transition ending on this scene always counts as handled, even when the base class declines
// it.
bool GInGameMenuScene::onSceneTransitionEnd(CEvent* event)
{
    const bool handled = GBaseSceneNode::onSceneTransitionEnd(event);
    const CSceneTransitionEndEvent* ended = eventCast<CSceneTransitionEndEvent>(event);
    return handled || (ended && ended->newScene == this);
}
