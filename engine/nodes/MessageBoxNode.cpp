/*
 * Builds a modal box from its template, routes input to its buttons and turns the first button
 * press into a result. instantiateTemplate drops the old parts, then finds the title and body text
 * nodes and every direct child named "Button", holding one reference to each. It then pushes the
 * stored strings into them, so text set before the template existed still shows. Input reaches the
 * buttons through forwardEventDown after the scene's own children have had it. A press (event 67)
 * is matched against the buttons array for its index, which becomes the result before the box goes
 * back; installHooks lets the scene manager make, fill and read boxes through three lambdas.
 */
#include "engine/nodes/MessageBoxNode.h"

#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneManager.h"

MessageBoxNode::MessageBoxNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : SceneNode(ref, parentNode, manager)
{
}

MessageBoxNode::~MessageBoxNode()
{
    // Gives back the references taken in instantiateTemplate.
    releaseParts();
}

const EventMap& MessageBoxNode::getEventMap()
{
    // Built once on first use: event 67 goes to onButtonPressed and every other event falls back
    // to ControlNode's map.
    static const EventMap map = buildEventMap(
        &ControlNode::getEventMap(), {{67, &callEventMethod<MessageBoxNode, &MessageBoxNode::onButtonPressed>}});
    return map;
}

BaseNode* MessageBoxNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<MessageBoxNode>(this, parentNode, manager);
}

const StringW& MessageBoxNode::getTypeName() const
{
    static const StringW name("MessageBoxNode");
    return name;
}

const StringW& MessageBoxNode::getClassName() const
{
    return getTypeName();
}

s32 MessageBoxNode::getTypeId() const
{
    return TypeId;
}

bool MessageBoxNode::isKindOf(s32 id) const
{
    return id == TypeId || SceneNode::isKindOf(id);
}

bool MessageBoxNode::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

bool MessageBoxNode::forwardEventDown(s32 mode, CEvent* event)
{
    // The scene's own children come first; the buttons only see an event that none of them took
    // and that input blocking lets through.
    if (SceneNode::forwardEventDown(mode, event))
        return true;
    if (!event || blocksInput(event))
        return false;
    // Held: a handler may close the box and rebuild its parts.
    Array<ButtonNode*> held(buttons);
    // Each grab pairs with the drop after the loop, so a button that a handler's releaseParts
    // drops mid-loop stays valid, and the copy is unaffected by buttons.clear().
    for (ButtonNode* button : held)
        button->grab();
    bool handled = false;
    for (ButtonNode* button : held)
    {
        // The mask check skips buttons not listening to this event's category; once one button
        // handles it, the rest are still walked but skipped.
        if (!handled && (button->getEventMask() & event->getCategoryMask()))
            handled = button->deliverEvent(mode, event);
    }
    for (ButtonNode* button : held)
        button->drop();
    return handled;
}

void MessageBoxNode::releaseParts()
{
    if (titleText)
        titleText->drop();
    // Nulled, like the cleared array below, so the destructor after instantiateTemplate, or a
    // second instantiateTemplate, never drops a part twice.
    titleText = nullptr;
    if (bodyText)
        bodyText->drop();
    bodyText = nullptr;
    for (ButtonNode* button : buttons)
        button->drop();
    buttons.clear();
}

void MessageBoxNode::instantiateTemplate()
{
    // Without a scene manager nothing is bound and the stored strings wait for a later call.
    if (!sceneManager)
        return;
    SceneNode::instantiateTemplate();
    // The old references point into the previous template, so they are let go before binding anew.
    releaseParts();
    if (templateRoot)
    {
        static const NameId titleName("TitleText");
        static const NameId bodyName("BodyText");
        static const NameId buttonName("Button");
        titleText = nodeCast<TextNode>(templateRoot->findChild(titleName, 1));
        if (titleText)
            titleText->grab();
        bodyText = nodeCast<TextNode>(templateRoot->findChild(bodyName, 1));
        if (bodyText)
            bodyText->grab();
        // Every button carries the same name: their order gives their index.
        for (BaseNode* child : templateRoot->getChildren())
        {
            ButtonNode* button = nodeCast<ButtonNode>(child);
            // A ButtonNode with another name is ignored, as is any button below the root's direct
            // children.
            if (button && child->getName() == buttonName)
            {
                button->grab();
                buttons.append(button);
            }
        }
    }
    // Setters store first and push only when a node is bound, so these calls replay what was set
    // earlier.
    setTitle(title);
    setBody(body);
    applyButtonTexts();
}

void MessageBoxNode::setTitle(const StringW& value)
{
    title = value;
    if (titleText)
        titleText->setText(title);
}

void MessageBoxNode::setBody(const StringW& value)
{
    body = value;
    if (bodyText)
        bodyText->setText(body);
}

void MessageBoxNode::setButtonTexts(const Array<StringW>& values)
{
    buttonTexts = values;
    applyButtonTexts();
}

void MessageBoxNode::applyButtonTexts()
{
    // Example: three buttons with texts {"Yes", "No"} read "Yes", "No" and an empty caption; texts
    // beyond the button count are kept but shown nowhere.
    for (u32 i = 0; i < buttons.getSize(); ++i)
        buttons[i]->setText(i < buttonTexts.getSize() ? buttonTexts[i] : StringW());
}

bool MessageBoxNode::onButtonPressed(CEvent* event)
{
    auto* pressed = eventCast<CControlPressedEvent>(event);
    if (!pressed)
        return false;
    // Stays -1 for a press from a control that is not one of this box's buttons; such an event
    // returns false and stays unhandled here.
    s32 index = -1;
    for (u32 i = 0; i < buttons.getSize() && index < 0; ++i)
    {
        if (static_cast<BaseNode*>(buttons[i]) == pressed->control)
            index = s32(i);
    }
    if (index < 0)
        return false;
    // The first press closes the box; a second one while it leaves changes nothing.
    if (result < 0)
    {
        // From here result is non-negative, so later presses only return true and goBack is not
        // called again.
        result = index;
        goBack(0, navBackFrom(), navBackTo());
    }
    return true;
}

void MessageBoxNode::installHooks()
{
    MessageBoxHooks hooks;
    // The box starts with no content ref, parent or manager, so instantiateTemplate does nothing
    // until the manager links it.
    hooks.create = []() -> SceneNode* { return new MessageBoxNode(ContentRef(), nullptr, nullptr); };
    hooks.setContents = [](SceneNode* box, const Array<StringW>& texts, const StringW& boxTitle,
                           const StringW& boxBody)
    {
        // nodeCast gives null for a scene of another type; filling then does nothing and reading
        // yields -1.
        if (MessageBoxNode* messageBox = nodeCast<MessageBoxNode>(box))
        {
            messageBox->setButtonTexts(texts);
            messageBox->setTitle(boxTitle);
            messageBox->setBody(boxBody);
        }
    };
    hooks.getResult = [](const SceneNode* box) -> s32
    {
        const MessageBoxNode* messageBox = nodeCast<MessageBoxNode>(box);
        return messageBox ? messageBox->getResult() : -1;
    };
    SceneManager::setMessageBoxHooks(hooks);
}
