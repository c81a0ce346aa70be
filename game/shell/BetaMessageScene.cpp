// GBetaMessageScene: the message that ends the program.
#include "game/shell/BetaMessageScene.h"

#include "engine/app/Application.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneEvents.h"
#include "game/shell/SceneControls.h"

GBetaMessageScene::GBetaMessageScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GBaseSceneNode(ref, parentNode, manager)
{
}

BaseNode* GBetaMessageScene::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GBetaMessageScene>(this, parentNode, manager);
}

const StringW& GBetaMessageScene::getTypeName() const
{
    static const StringW name(u"GBetaMessageScene");
    return name;
}

const StringW& GBetaMessageScene::getClassName() const
{
    return getTypeName();
}

s32 GBetaMessageScene::getTypeId() const
{
    return TypeId;
}

bool GBetaMessageScene::isKindOf(s32 id) const
{
    return id == TypeId || GBaseSceneNode::isKindOf(id);
}

bool GBetaMessageScene::onKeyUp(CEvent*)
{
    return false;
}

bool GBetaMessageScene::onSceneChanged(CEvent* event)
{
    const bool handled = GBaseSceneNode::onSceneChanged(event);
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    return handled || (changed && changed->newScene == this);
}

bool GBetaMessageScene::onControlPressed(CEvent* event)
{
    if (GBaseSceneNode::onControlPressed(event))
        return true;
    const CControlPressedEvent* pressed = eventCast<CControlPressedEvent>(event);
    if (controlName(pressed ? pressed->control : nullptr) != NameId("YesButton"))
        return false;
    if (CApplication* application = CApplication::getInstance())
        application->closeDevice();
    return true;
}
