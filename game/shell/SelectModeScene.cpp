// GSelectModeScene: the radio pair of mode buttons over the player's "HeroicMode".
#include "game/shell/SelectModeScene.h"

#include "engine/content/Profile.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneEvents.h"
#include "game/shell/GameSettings.h"
#include "game/shell/SceneControls.h"

GSelectModeScene::GSelectModeScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GSceneClass(ref, parentNode, manager)
{
}

GSelectModeScene::~GSelectModeScene() = default;

// Any control not found stays null. setOnOffButton and showDescription skip null nodes, and
// pointer comparisons against null never match a pressed control.
void GSelectModeScene::postLoad()
{
    BaseNode* stage = findSceneLayer(this);
    adventureButton = findLayerChild<ButtonNode>(stage, NameId("AdventureModeButton"));
    heroicButton = findLayerChild<ButtonNode>(stage, NameId("HeroicModeButton"));
    adventureLabel = findLayerChild<ControlNode>(stage, NameId("AdventureModeLabel"));
    heroicLabel = findLayerChild<ControlNode>(stage, NameId("HeroicModeLabel"));
    descriptionText = findLayerChild<TextNode>(stage, NameId("TextDescription"));
}

void GSelectModeScene::showDescription(bool heroic)
{
    if (descriptionText)
        descriptionText->setText(StringW(heroic ? u"%HeroicModeDesc%" : u"%AdventureModeDesc%"));
}

// The OK button, Escape and Return all leave through this one call.
void GSelectModeScene::leave()
{
    goBack(0, NameId("NavFromSlide"), NameId("NoSuchState"));
}

// The base handler gets the event first. This scene reacts only when it becomes the new scene.
// Without a selected player it claims the event but leaves the buttons and text as they were.
// Otherwise the old scene's name becomes this scene's state, to depth 1.
bool GSelectModeScene::onSceneChanged(CEvent* event)
{
    if (GBaseSceneNode::onSceneChanged(event))
        return true;
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    if (!changed || changed->newScene != this)
        return false;
    if (!getSelectedPlayer())
        return true;
    const bool heroic = isHeroicMode();
    setOnOffButton(adventureButton, !heroic);
    setOnOffButton(heroicButton, heroic);
    showDescription(heroic);
    // The scene's look depends on where it was opened from.
    if (changed->oldScene)
        setStateRecursive(changed->oldScene->getName(), nullptr, 1);
    return true;
}

// Pressing the button that is already on changes nothing. Pressing the off one stores the mode and
// flips both buttons. The cast is reached only when the control equals one of the two stored
// button pointers. A mode press still returns false.
bool GSelectModeScene::onControlPressed(CEvent* event)
{
    if (GBaseSceneNode::onControlPressed(event))
        return true;
    const CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
    BaseNode* control = pressed ? pressed->control : nullptr;
    if (!control)
        return false;
    if (control->getName() == NameId("OkButton"))
    {
        leave();
        return true;
    }
    const bool heroic = control == heroicButton;
    if ((control == adventureButton || heroic) && !isOnButton(static_cast<ButtonNode*>(control)))
    {
        setHeroicMode(heroic);
        setOnOffButton(heroicButton, heroic);
        setOnOffButton(adventureButton, !heroic);
    }
    return false;
}

// The base result is ignored, so Escape and Return always leave. Every other key returns false.
bool GSelectModeScene::onKeyUp(CEvent* event)
{
    GBaseSceneNode::onKeyUp(event);
    const u32 key = releasedKey(event);
    if (key != kKeyEscape && key != kKeyReturn)
        return false;
    leave();
    return true;
}

// Hovering previews the description of the hovered mode without changing the stored mode.
bool GSelectModeScene::onHoverEntered(CEvent* event)
{
    GBaseSceneNode::onHoverEntered(event);
    const CHoveredEvent* hovered = eventCast<CHoveredEvent>(event);
    BaseNode* target = hovered ? hovered->target : nullptr;
    if (target && (target == adventureButton || target == heroicButton))
        showDescription(target == heroicButton);
    return false;
}

// The description goes back to the stored mode, not to the last hovered one. Without a sender the
// notice is claimed, and this handler does not call the base one.
bool GSelectModeScene::onHoverLeft(CEvent* event)
{
    const CUnhoveredEvent* left = eventCast<CUnhoveredEvent>(event);
    // The control that lost the hover sends the notice.
    BaseNode* control = left ? left->sender : nullptr;
    if (!control)
        return true;
    if (control == adventureButton || control == heroicButton)
        showDescription(isHeroicMode());
    return false;
}
