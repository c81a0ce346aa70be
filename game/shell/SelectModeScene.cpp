// GSelectModeScene: the radio pair of mode buttons over the player's "HeroicMode".
#include "game/shell/SelectModeScene.h"

#include "engine/content/Profile.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneEvents.h"
#include "game/shell/GameSettings.h"

namespace
{
constexpr u32 kKeyEscape = 27;
constexpr u32 kKeyReturn = 13;

NameId onTemplate()
{
    static const NameId name("Options_OnOffButtonGreen");
    return name;
}

template <class T> T* boundChild(BaseNode* stage, const char* name)
{
    return stage ? nodeCast<T>(stage->findChild(NameId(name), 1)) : nullptr;
}
} // namespace

GSelectModeScene::GSelectModeScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GSceneClass(ref, parentNode, manager)
{
}

GSelectModeScene::~GSelectModeScene() = default;

void GSelectModeScene::postLoad()
{
    BaseNode* stage = findChild(NameId("Scene"), 1);
    adventureButton = boundChild<ButtonNode>(stage, "AdventureModeButton");
    heroicButton = boundChild<ButtonNode>(stage, "HeroicModeButton");
    adventureLabel = boundChild<ControlNode>(stage, "AdventureModeLabel");
    heroicLabel = boundChild<ControlNode>(stage, "HeroicModeLabel");
    descriptionText = boundChild<TextNode>(stage, "TextDescription");
}

void GSelectModeScene::setOnOffButton(ButtonNode* button, bool on)
{
    if (!button)
        return;
    button->setTemplateName(on ? onTemplate() : NameId("Options_OnOffButtonRed"));
    button->setText(StringW(on ? u"%Options_On%" : u"%Options_Off%"));
}

bool GSelectModeScene::isButtonOn(const ButtonNode* button)
{
    return button && button->getTemplateName() == onTemplate();
}

void GSelectModeScene::showDescription(bool heroic)
{
    if (descriptionText)
        descriptionText->setText(StringW(heroic ? u"%HeroicModeDesc%" : u"%AdventureModeDesc%"));
}

void GSelectModeScene::leave()
{
    goBack(0, NameId("NavFromSlide"), NameId("NoSuchState"));
}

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
    if ((control == adventureButton || heroic) && !isButtonOn(static_cast<ButtonNode*>(control)))
    {
        setHeroicMode(heroic);
        setOnOffButton(heroicButton, heroic);
        setOnOffButton(adventureButton, !heroic);
    }
    return false;
}

bool GSelectModeScene::onKeyUp(CEvent* event)
{
    GBaseSceneNode::onKeyUp(event);
    const CKeyUpEvent* key = eventCast<CKeyUpEvent>(event);
    if (!key || (key->virtualKey != kKeyEscape && key->virtualKey != kKeyReturn))
        return false;
    leave();
    return true;
}

bool GSelectModeScene::onHoverEntered(CEvent* event)
{
    GBaseSceneNode::onHoverEntered(event);
    const CHoveredEvent* hovered = eventCast<CHoveredEvent>(event);
    BaseNode* target = hovered ? hovered->target : nullptr;
    if (target && (target == adventureButton || target == heroicButton))
        showDescription(target == heroicButton);
    return false;
}

bool GSelectModeScene::onHoverLeft(CEvent* event)
{
    const CUnhoveredEvent* left = eventCast<CUnhoveredEvent>(event);
    BaseNode* target = left ? left->target : nullptr;
    if (!target)
        return true;
    if (target == adventureButton || target == heroicButton)
        showDescription(isHeroicMode());
    return false;
}
