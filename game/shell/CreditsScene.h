// The credits, shown above the options: the texts and their scrolling are the scene file's. Any
// pressed control, Esc or Enter returns to the scene below.
#pragma once

#include "game/shell/SceneClass.h"

class GCreditsScene : public GSceneClass<GCreditsScene, GAME_TYPE_CREDITS_SCENE>
{
public:
    static constexpr const char16_t* kClassName = u"GCreditsScene";

    using GSceneClass::GSceneClass;

    // The text lines of the node "Credits" move smoothly instead of in whole pixels.
    void postLoad() override;

    bool onKeyUp(CEvent* event) override;
    bool onSceneTransitionEnd(CEvent* event) override;
    bool onControlPressed(CEvent* event) override;

private:
    void back();
};
