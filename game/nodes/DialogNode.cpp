// GDialogNode: binding the hint window's parts and the operations the tutorial uses on them.
#include "game/nodes/DialogNode.h"

#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"

GDialogNode::GDialogNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ControlNode(ref, parentNode, manager)
{
}

GDialogNode::~GDialogNode() = default;

const EventMap& GDialogNode::getEventMap()
{
    // Built once on first use: the ControlNode map plus event 67, which is routed to
    // onControlPressed.
    static const EventMap map = buildEventMap(
        &ControlNode::getEventMap(), {
                                         {67, &callEventMethod<GDialogNode, &GDialogNode::onControlPressed>},
                                     });
    return map;
}

BaseNode* GDialogNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GDialogNode>(this, parentNode, manager);
}

const StringW& GDialogNode::getTypeName() const
{
    static const StringW name(u"GDialogNode");
    return name;
}

const StringW& GDialogNode::getClassName() const
{
    return getTypeName();
}

s32 GDialogNode::getTypeId() const
{
    return TypeId;
}

bool GDialogNode::isKindOf(s32 id) const
{
    // Any id that ControlNode accepts is accepted too.
    return id == TypeId || ControlNode::isKindOf(id);
}

bool GDialogNode::onEvent(CEvent* event)
{
    // The handler is looked up in the map above on every event, so 67 reaches onControlPressed and
    // other ids get whatever the base map gives them.
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

void GDialogNode::postLoad()
{
    // The base postLoad runs first. Each part is then looked up by name; a part that is not found
    // leaves its pointer empty, and every setter below checks for that.
    ControlNode::postLoad();
    darkening.assign(findChild(NameId("Darkening"), 1));
    solar.assign(findChild(NameId("SOLAR"), 1));
    character.assign(findChild(NameId("Character"), 1));
    hintWindow.assign(findChild(NameId("HintWindow"), 1));
    // Without a hint window, its five inner parts stay empty and their setters do nothing.
    if (BaseNode* window = hintWindow.get())
    {
        background.assign(window->findChild(NameId("Bg"), 1));
        text.assign(window->findChild(NameId("Text"), 1));
        skipButton.assign(window->findChild(NameId("SkipTutorialButton"), 1));
        resumeButton.assign(window->findChild(NameId("ResumeTutorialButton"), 1));
        arrow.assign(window->findChild(NameId("Arrow"), 1));
    }
}

bool GDialogNode::onPressFinished(CEvent*)
{
    return false;
}

bool GDialogNode::onControlPressed(CEvent*)
{
    return false;
}

void GDialogNode::setSkipEnabled(bool enabled)
{
    if (ButtonNode* button = skipButton.get())
        button->setEnabled(enabled);
}

void GDialogNode::setSkipText(const StringW& value)
{
    if (ButtonNode* button = skipButton.get())
        button->setText(value);
}

void GDialogNode::setSkipAndArrowVisible(bool visible)
{
    // The skip button and the arrow are always shown or hidden together.
    if (ButtonNode* button = skipButton.get())
        button->setVisible(visible);
    if (SpriteNode* sprite = arrow.get())
        sprite->setVisible(visible);
}

void GDialogNode::setDarkeningVisible(bool visible)
{
    if (BaseNode* node = darkening.get())
        node->setVisible(visible);
}

void GDialogNode::showSkipMessage()
{
    // Each of the three parts is changed only if it is bound, so a dialog missing one still
    // updates the rest.
    if (TextNode* node = text.get())
        node->setText(StringW(u"%GamePlay_SkipTutorialMsg%"));
    if (ButtonNode* button = skipButton.get())
        button->setText(StringW(u"%GamePlay_TutorialContinue%"));
    if (ButtonNode* button = resumeButton.get())
        button->setVisible(true);
}

void GDialogNode::hideSkipMessage()
{
    // Only the declining button is hidden; the message text and the skip button's text stay until
    // they are set again.
    if (ButtonNode* button = resumeButton.get())
        button->setVisible(false);
}
