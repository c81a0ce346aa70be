// The credits, shown above the options: the texts and their scrolling are the scene file's. Any
// pressed control, Esc or Enter returns to the scene below.
#pragma once

#include "game/shell/BaseSceneNode.h"

class GCreditsScene : public GBaseSceneNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_CREDITS_SCENE;

    GCreditsScene(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    // The text lines of the node "Credits" move smoothly instead of in whole pixels.
    void postLoad() override;

    bool onKeyUp(CEvent* event) override;
    bool onSceneTransitionEnd(CEvent* event) override;
    bool onControlPressed(CEvent* event) override;

private:
    void back();
};
