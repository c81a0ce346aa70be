// GBetaMessageScene: the message that ends the program.
#include "game/shell/BetaMessageScene.h"

#include "engine/app/Application.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneEvents.h"
#include "game/shell/SceneControls.h"

// Every key answers false, so the base's Esc and Enter back navigation never runs here.
bool GBetaMessageScene::onKeyUp(CEvent*)
{
    return false;
}

bool GBetaMessageScene::onSceneChanged(CEvent* event)
{
    const bool handled = GBaseSceneNode::onSceneChanged(event);
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    // Claims the event whenever this scene is the new scene, even when the base did not handle it.
    return handled || (changed && changed->newScene == this);
}

bool GBetaMessageScene::onControlPressed(CEvent* event)
{
    if (GBaseSceneNode::onControlPressed(event))
        return true;
    const CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
    // A press of any other control, or an event that is not a pressed event, is left unhandled.
    if (controlName(pressed ? pressed->control : nullptr) != NameId("YesButton"))
        return false;
    if (CApplication* application = CApplication::getInstance())
        application->closeDevice();
    return true;
}
