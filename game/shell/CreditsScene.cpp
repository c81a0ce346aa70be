// GCreditsScene: the credits and the ways back.
#include "game/shell/CreditsScene.h"

#include "engine/nodes/TextNode.h"

namespace
{
constexpr u32 kKeyEscape = 27;
constexpr u32 kKeyReturn = 13;
} // namespace

GCreditsScene::GCreditsScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GBaseSceneNode(ref, parentNode, manager)
{
}

BaseNode* GCreditsScene::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GCreditsScene>(this, parentNode, manager);
}

const StringW& GCreditsScene::getTypeName() const
{
    static const StringW name(u"GCreditsScene");
    return name;
}

const StringW& GCreditsScene::getClassName() const
{
    return getTypeName();
}

s32 GCreditsScene::getTypeId() const
{
    return TypeId;
}

bool GCreditsScene::isKindOf(s32 id) const
{
    return id == TypeId || GBaseSceneNode::isKindOf(id);
}

void GCreditsScene::postLoad()
{
    static const NameId credits("Credits");
    const BaseNode* lines = findChild(credits, -1);
    if (!lines)
        return;
    for (BaseNode* child : lines->getChildren())
        if (TextNode* text = nodeCast<TextNode>(child))
            text->setPixelSnap(false);
}

void GCreditsScene::back()
{
    static const NameId toSlide("NavBackToSlide");
    goBack(0, navBackFrom(), toSlide);
}

bool GCreditsScene::onControlPressed(CEvent* event)
{
    if (GBaseSceneNode::onControlPressed(event))
        return true;
    back();
    return true;
}

bool GCreditsScene::onKeyUp(CEvent* event)
{
    if (GBaseSceneNode::onKeyUp(event))
        return true;
    const CKeyUpEvent* key = eventCast<CKeyUpEvent>(event);
    if (!key || (key->virtualKey != kKeyEscape && key->virtualKey != kKeyReturn))
        return false;
    back();
    return true;
}

bool GCreditsScene::onSceneTransitionEnd(CEvent*)
{
    return false;
}
