// A message whose only action ends the program: a control named "YesButton" closes the application.
// Nothing opens it by path; scene files use it by its class name. Esc and Enter do nothing here.
#pragma once

#include "game/shell/BaseSceneNode.h"

class GBetaMessageScene : public GBaseSceneNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_BETA_MESSAGE_SCENE;

    GBetaMessageScene(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    bool onKeyUp(CEvent* event) override;
    bool onSceneChanged(CEvent* event) override;
    bool onControlPressed(CEvent* event) override;
};
