// The question before the game ends: "YesButton" or Enter closes the application, "NoButton" or Esc
// returns to the scene below unchanged. Above a level the question warns that its progress is lost.
#pragma once

#include "game/shell/BaseSceneNode.h"

class TextNode;

class GQuitConfirmationScene : public GBaseSceneNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_QUIT_CONFIRMATION_SCENE;

    GQuitConfirmationScene(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    bool onKeyUp(CEvent* event) override;
    bool onSceneChanged(CEvent* event) override;
    bool onControlPressed(CEvent* event) override;

    TextNode* getInfoText() const { return infoText; }

private:
    void answerNo();
    void answerYes();

    TextNode* infoText = nullptr; // not a reference; found again at every scene change
};
