// GCreditsScene: the credits and the ways back.
#include "game/shell/CreditsScene.h"

#include "engine/nodes/TextNode.h"
#include "game/shell/SceneControls.h"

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
    const u32 key = releasedKey(event);
    if (key != kKeyEscape && key != kKeyReturn)
        return false;
    back();
    return true;
}

bool GCreditsScene::onSceneTransitionEnd(CEvent*)
{
    return false;
}
