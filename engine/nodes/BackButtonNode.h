// A button that, once its press has finished, takes the scene manager's current scene back to the
// scene below it.
#pragma once

#include "engine/nodes/ButtonNode.h"

class BackButtonNode : public ButtonNode
{
public:
    static constexpr s32 TypeId = 11;

    BackButtonNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~BackButtonNode() override;

    static const EventMap& getEventMap();
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    bool onEvent(CEvent* event) override;

    // Event 67: the current scene goes back one step. Answers false, so the event travels on.
    virtual bool onControlPressed(CEvent* event);
};
