// GQuitConfirmationScene: the quit question and its two answers.
#include "game/shell/QuitConfirmationScene.h"

#include "engine/app/Application.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneEvents.h"
#include "game/shell/CursorNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/SceneControls.h"

// Esc and "NoButton" both end here; goBack returns to the scene below, which is left exactly as it
// was.
void GQuitConfirmationScene::answerNo()
{
    static const NameId noTransTo("NoTransTo");
    goBack(0, navBackFrom(), noTransTo);
}

void GQuitConfirmationScene::answerYes()
{
    // Yes closes the whole application at once, with nothing saved or asked here; if no
    // application instance exists, nothing happens.
    if (CApplication* application = CApplication::getInstance())
        application->closeDevice();
}

bool GQuitConfirmationScene::onControlPressed(CEvent* event)
{
    // The base scene gets the press first; when it consumes it, neither answer runs.
    if (GBaseSceneNode::onControlPressed(event))
        return true;
    const CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
    // A non-press event passes nullptr, so its name matches neither button and the method returns
    // false.
    const NameId name = controlName(pressed ? pressed->control : nullptr);
    if (name == NameId("NoButton"))
    {
        answerNo();
        return true;
    }
    if (name == NameId("YesButton"))
    {
        answerYes();
        return true;
    }
    return false;
}

bool GQuitConfirmationScene::onKeyUp(CEvent* event)
{
    if (GBaseSceneNode::onKeyUp(event))
        return true;
    // The answers fire on key release, not on press, so the key's down event never reaches the
    // scene below.
    const u32 key = releasedKey(event);
    if (key == kKeyEscape)
    {
        answerNo();
        return true;
    }
    if (key == kKeyReturn)
    {
        answerYes();
        return true;
    }
    return false;
}

bool GQuitConfirmationScene::onSceneChanged(CEvent* event)
{
    if (GBaseSceneNode::onSceneChanged(event))
        return true;
    // The text is looked up again on every scene change, because the layer may differ; without
    // "InfoText" only the cursor handling below runs.
    infoText = findLayerChild<TextNode>(nodeCast<SceneNode>(findSceneLayer(this)), NameId("InfoText"));
    if (infoText)
    {
        bool inLevel = false;
        // The walk covers the whole stack below, so a game-play scene several scenes down still
        // selects the progress warning.
        for (const SceneNode* below = getSceneBelow(); below && !inLevel; below = below->getSceneBelow())
            inLevel = below->isKindOf(GAME_TYPE_GAME_PLAY_SCENE);
        infoText->setText(inLevel ? StringW(u"%QuitConfirmationRemoveProgress%")
                                  : StringW(u"%QuitConfirmation%"));
    }
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    if (!changed)
        return false;
    // The pointer is the default cursor while the question shows; the state before comes back after.
    GGameApplication* game = GGameApplication::getInstance();
    GCursorNode* cursor = game ? game->getCursor() : nullptr;
    // True only when this scene becomes the current one; otherwise false, so the change still
    // reaches others after the cursor is restored.
    if (changed->newScene == this)
    {
        if (cursor)
            cursor->setDefaultCursor();
        return true;
    }
    if (cursor)
        cursor->restorePreviousState();
    return false;
}
