// The question before the game ends: "YesButton" or Enter closes the application, "NoButton" or Esc
// returns to the scene below unchanged. Above a level the question warns that its progress is lost.
#pragma once

#include "game/shell/SceneClass.h"

class TextNode;

class GQuitConfirmationScene : public GSceneClass<GQuitConfirmationScene, GAME_TYPE_QUIT_CONFIRMATION_SCENE>
{
public:
    static constexpr const char16_t* kClassName = u"GQuitConfirmationScene";

    using GSceneClass::GSceneClass;


    bool onKeyUp(CEvent* event) override;
    bool onSceneChanged(CEvent* event) override;
    bool onControlPressed(CEvent* event) override;

    TextNode* getInfoText() const { return infoText; }

private:
    void answerNo();
    void answerYes();

    TextNode* infoText = nullptr; // not a reference; found again at every scene change
};
