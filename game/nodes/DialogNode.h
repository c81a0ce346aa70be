// The window in which the tutorial shows a hint: a darkening layer, the advisor's picture and the
// hint window with its text, skip button and arrow, all from the scene file and bound by name; a
// second button, shown only with the skip message, declines it. A press on the dialog itself never
// becomes a control press; its buttons' presses go on up.
#pragma once

#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlNode.h"
#include "game/nodes/GameTypeIds.h"

class GDialogNode : public ControlNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_DIALOG_NODE;

    GDialogNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GDialogNode() override;

    static const EventMap& getEventMap();
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    bool onEvent(CEvent* event) override;
    // Binds the parts; the hint window's inner parts only when the hint window is there.
    void postLoad() override;
    // The dialog posts no press of its own.
    bool onPressFinished(CEvent* event) override;
    // Event 67 from a child control: passed on up unchanged.
    virtual bool onControlPressed(CEvent* event);

    void setSkipEnabled(bool enabled);
    void setSkipText(const StringW& text);
    void setSkipAndArrowVisible(bool visible);
    void setDarkeningVisible(bool visible);
    // The question asked when the player skips the rest of the tutorial: its text, the skip
    // button's confirming text and the button that declines it.
    void showSkipMessage();
    // Hides the declining button; the step's texts come back from the tutorial.
    void hideSkipMessage();

    BaseNode* getBackground() const { return background.get(); }
    TextNode* getText() const { return text.get(); }
    ButtonNode* getSkipButton() const { return skipButton.get(); }
    ButtonNode* getResumeButton() const { return resumeButton.get(); }
    SpriteNode* getArrow() const { return arrow.get(); }
    BaseNode* getDarkening() const { return darkening.get(); }
    BaseNode* getSolar() const { return solar.get(); }
    BaseNode* getCharacter() const { return character.get(); }
    BaseNode* getHintWindow() const { return hintWindow.get(); }

private:
    NodeWeakPtr<BaseNode> background;
    NodeWeakPtr<TextNode> text;
    NodeWeakPtr<ButtonNode> skipButton;
    NodeWeakPtr<ButtonNode> resumeButton;
    NodeWeakPtr<SpriteNode> arrow;
    NodeWeakPtr<BaseNode> darkening;
    NodeWeakPtr<BaseNode> solar;
    NodeWeakPtr<BaseNode> character;
    NodeWeakPtr<BaseNode> hintWindow;
};
