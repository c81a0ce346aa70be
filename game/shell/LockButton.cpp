// GLockButton: the locked and upgraded looks over the button's own states.
#include "game/shell/LockButton.h"

GLockButton::GLockButton(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ButtonNode(ref, parentNode, manager)
{
}

GLockButton::~GLockButton() = default;

BaseNode* GLockButton::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GLockButton>(this, parentNode, manager);
}

const StringW& GLockButton::getTypeName() const
{
    static const StringW name(u"GLockButton");
    return name;
}

const StringW& GLockButton::getClassName() const
{
    return getTypeName();
}

s32 GLockButton::getTypeId() const
{
    return TypeId;
}

bool GLockButton::isKindOf(s32 id) const
{
    return id == TypeId || ButtonNode::isKindOf(id);
}

// When both flags are set, "Locked" is shown. With neither flag it returns false, so the callers
// fall back to the button's own look.
bool GLockButton::showFlagState()
{
    static const NameId lockedState("Locked");
    static const NameId upgradedState("Upgraded");
    if (!locked && !upgraded)
        return false;
    setStateRecursive(locked ? lockedState : upgradedState, nullptr, 1);
    return true;
}

// While a flag is shown, the base hover look is skipped so hovering cannot replace "Locked" or
// "Upgraded".
void GLockButton::updateHoverVisual()
{
    if (!showFlagState())
        ButtonNode::updateHoverVisual();
}

void GLockButton::applyFocusState()
{
    if (!showFlagState())
        ButtonNode::applyFocusState();
}

// applyFocusState runs after the flag and enabling change so the new look appears at once rather
// than at the next hover or focus change.
void GLockButton::setLocked(bool value)
{
    locked = value;
    setEnabled(!value);
    applyFocusState();
}

void GLockButton::setUpgraded(bool value)
{
    upgraded = value;
    setEnabled(!value);
    applyFocusState();
}

void GLockButton::reset()
{
    locked = upgraded = false;
    setEnabled(true);
    Visible = true;
}
