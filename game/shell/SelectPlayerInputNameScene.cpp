// GSelectPlayerInputNameScene: typing a new player's name and creating the player.
#include "game/shell/SelectPlayerInputNameScene.h"

#include "engine/content/ProfileStore.h"
#include "engine/core/Logger.h"
#include "engine/nodes/EditNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneEvents.h"
#include "game/shell/GameSettings.h"
#include "game/shell/SceneControls.h"
#include "game/shell/SelectPlayerScene.h"

// Either control may stay null; every later use checks it.
void GSelectPlayerInputNameScene::postLoad()
{
    const BaseNode* layer = findSceneLayer(this);
    nameEdit = findLayerChild<EditNode>(layer, NameId("NameEdit"));
    okButton = findLayerChild<ControlNode>(layer, NameId("OkButton"));
}

// The conditions are tested left to right, so addProfile runs only after the store, the trimmed
// name, uniqueness and the player count have all passed. "  Ann " becomes "Ann" and is refused if
// that profile exists. A failed save is only logged: the profile was already added, so the scene
// still goes back. On refusal the "Error" state is set to depth 2 and focus returns to the edit.
void GSelectPlayerInputNameScene::confirmName()
{
    // Spaces around a name would only make rows that look alike or look empty.
    StringW name = nameEdit ? nameEdit->getText() : StringW();
    name.trim();
    CProfileStore* store = getProfileStore();
    // The store itself sets no limit, so the front end keeps to its ten players here.
    bool accepted = store && !name.empty() && !store->findProfile(name) &&
                    store->getProfileCount() < GSelectPlayerScene::kMaxPlayers && store->addProfile(name);
    if (accepted)
    {
        if (!store->saveUserFile())
            CLogger::getInstance()->log("The new player could not be saved yet", 2);
        goBack(0, navBackFrom(), navBackTo());
        return;
    }
    static const NameId error("Error");
    setStateRecursive(error, nullptr, 2);
    if (nameEdit)
        nameEdit->setFocused(true);
}

// Each visit starts with an empty edit and OK disabled; onValueChanged enables OK again.
bool GSelectPlayerInputNameScene::onSceneChanged(CEvent* event)
{
    if (GBaseSceneNode::onSceneChanged(event))
        return true;
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    if (!changed || changed->newScene != this)
        return false;
    if (nameEdit)
        nameEdit->setText(StringW());
    if (okButton)
        okButton->setEnabled(false);
    return true;
}

// The test uses the untrimmed text, so a name of only spaces enables OK, yet confirmName trims it
// to empty and shows the error state.
bool GSelectPlayerInputNameScene::onValueChanged(CEvent* event)
{
    GBaseSceneNode::onValueChanged(event);
    if (okButton)
        okButton->setEnabled(nameEdit && !nameEdit->getText().empty());
    return false;
}

// Cancel goes back the same way a confirmed name does, but adds no profile.
bool GSelectPlayerInputNameScene::onControlPressed(CEvent* event)
{
    if (GBaseSceneNode::onControlPressed(event))
        return true;
    const CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
    const NameId name = controlName(pressed ? pressed->control : nullptr);
    if (name == NameId("OkButton"))
    {
        confirmName();
        return true;
    }
    if (name == NameId("CancelButton"))
    {
        goBack(0, navBackFrom(), navBackTo());
        return true;
    }
    return false;
}

// Escape acts as Cancel. Return confirms only while OK is enabled, but claims the key either way.
bool GSelectPlayerInputNameScene::onKeyUp(CEvent* event)
{
    if (GBaseSceneNode::onKeyUp(event))
        return true;
    const u32 key = releasedKey(event);
    if (key == kKeyEscape)
    {
        goBack(0, navBackFrom(), navBackTo());
        return true;
    }
    if (key == kKeyReturn)
    {
        if (okButton && okButton->isEnabled())
            confirmName();
        return true;
    }
    return false;
}

// The base result is ignored. The event is claimed only when the transition ended on this scene.
bool GSelectPlayerInputNameScene::onSceneTransitionEnd(CEvent* event)
{
    GBaseSceneNode::onSceneTransitionEnd(event);
    const CSceneTransitionEndEvent* ended = eventCast<CSceneTransitionEndEvent>(event);
    return ended && ended->newScene == this;
}
