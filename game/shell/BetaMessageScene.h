// A message whose only action ends the program: a control named "YesButton" closes the application.
// Nothing opens it by path; scene files use it by its class name. Esc and Enter do nothing here.
#pragma once

#include "game/shell/SceneClass.h"

class GBetaMessageScene : public GSceneClass<GBetaMessageScene, GAME_TYPE_BETA_MESSAGE_SCENE>
{
public:
    static constexpr const char16_t* kClassName = u"GBetaMessageScene";

    using GSceneClass::GSceneClass;


    bool onKeyUp(CEvent* event) override;
    bool onSceneChanged(CEvent* event) override;
    bool onControlPressed(CEvent* event) override;
};
