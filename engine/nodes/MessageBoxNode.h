// A modal scene with a title, a body and buttons, made from a named template by the scene manager
// and pushed over the scene that asked for it. The first press of one of its buttons records that
// button's index and goes back; the scene below then receives the result (event 48). A box that
// leaves any other way reports -1.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/scene/SceneNode.h"

class ButtonNode;
class TextNode;

class MessageBoxNode : public SceneNode
{
public:
    static constexpr s32 TypeId = 8;

    MessageBoxNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~MessageBoxNode() override;

    static const EventMap& getEventMap();
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    bool onEvent(CEvent* event) override;
    // The children first, then the buttons of the template in order.
    bool forwardEventDown(s32 mode, CEvent* event) override;
    // Binds "TitleText", "BodyText" and every "Button" anew; only while linked to a scene manager.
    void instantiateTemplate() override;

    void setTitle(const StringW& value);
    void setBody(const StringW& value);
    // Text i goes to button i; buttons beyond the texts get an empty caption.
    void setButtonTexts(const Array<StringW>& values);
    const StringW& getTitle() const { return title; }
    const StringW& getBody() const { return body; }
    const Array<StringW>& getButtonTexts() const { return buttonTexts; }
    // The index of the pressed button; -1 while none was pressed.
    s32 getResult() const { return result; }
    const Array<ButtonNode*>& getButtons() const { return buttons; }
    TextNode* getTitleText() const { return titleText; }
    TextNode* getBodyText() const { return bodyText; }

    // Event 67 of one of the box's buttons: records its index and goes back.
    virtual bool onButtonPressed(CEvent* event);

    // Lets the scene manager make, fill and read message boxes.
    static void installHooks();

protected:
    s32 result = -1;
    StringW title;
    StringW body;
    Array<StringW> buttonTexts;
    TextNode* titleText = nullptr; // one reference
    TextNode* bodyText = nullptr;  // one reference
    Array<ButtonNode*> buttons;    // one reference each

private:
    void releaseParts();
    void applyButtonTexts();
};
