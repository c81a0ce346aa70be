// GQuitConfirmationScene: the quit question and its two answers.
#include "game/shell/QuitConfirmationScene.h"

#include "engine/app/Application.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneEvents.h"
#include "game/shell/SceneControls.h"

namespace
{
constexpr u32 kKeyEscape = 27;
constexpr u32 kKeyReturn = 13;
} // namespace

GQuitConfirmationScene::GQuitConfirmationScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GBaseSceneNode(ref, parentNode, manager)
{
}

BaseNode* GQuitConfirmationScene::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GQuitConfirmationScene>(this, parentNode, manager);
}

const StringW& GQuitConfirmationScene::getTypeName() const
{
    static const StringW name(u"GQuitConfirmationScene");
    return name;
}

const StringW& GQuitConfirmationScene::getClassName() const
{
    return getTypeName();
}

s32 GQuitConfirmationScene::getTypeId() const
{
    return TypeId;
}

bool GQuitConfirmationScene::isKindOf(s32 id) const
{
    return id == TypeId || GBaseSceneNode::isKindOf(id);
}

void GQuitConfirmationScene::answerNo()
{
    static const NameId noTransTo("NoTransTo");
    goBack(0, navBackFrom(), noTransTo);
}

void GQuitConfirmationScene::answerYes()
{
    if (CApplication* application = CApplication::getInstance())
        application->closeDevice();
}

bool GQuitConfirmationScene::onControlPressed(CEvent* event)
{
    if (GBaseSceneNode::onControlPressed(event))
        return true;
    const CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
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
    const CKeyUpEvent* key = eventCast<CKeyUpEvent>(event);
    if (key && key->virtualKey == kKeyEscape)
    {
        answerNo();
        return true;
    }
    if (key && key->virtualKey == kKeyReturn)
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
    infoText = findLayerChild<TextNode>(nodeCast<SceneNode>(findSceneLayer(this)), NameId("InfoText"));
    if (infoText)
    {
        bool inLevel = false;
        for (const SceneNode* below = getSceneBelow(); below && !inLevel; below = below->getSceneBelow())
            inLevel = below->isKindOf(GAME_TYPE_GAME_PLAY_SCENE);
        infoText->setText(inLevel ? StringW(u"%QuitConfirmationRemoveProgress%") : StringW(u"%QuitConfirmation%"));
    }
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    return changed && changed->newScene == this;
}
