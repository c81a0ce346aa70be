/*
 * Adds an IsChecked flag to a button and picks a named visual state from four inputs: checked,
 * enabled, focused and hovered. Each state is played through setStateRecursive with fallbackState,
 * so a template that lacks a specific state can show a more general one. A click that the base
 * control accepts flips the flag and posts a value-changed event to the parent; setChecked and
 * loading change the flag without any event.
 */
#include "engine/nodes/CheckBoxNode.h"

#include "engine/scene/ControlEvents.h"
#include "engine/property/PropertySet.h"

namespace
{
struct CheckNames
{
    NameId normalCheck{"NormalCheck"}, focusCheck{"FocusCheck"}, normalCheckDisable{"NormalCheckDisable"},
        focusCheckDisable{"FocusCheckDisable"}, normalCheckHover{"NormalCheckHover"},
        normalCheckKillHover{"NormalCheckKillHover"}, focusCheckHover{"FocusCheckHover"},
        focusCheckKillHover{"FocusCheckKillHover"}, normal{"Normal"}, focus{"Focus"}, normalHover{"NormalHover"},
        normalKillHover{"NormalKillHover"}, focusHover{"FocusHover"}, focusKillHover{"FocusKillHover"},
        normalDisable{"NormalDisable"}, focusDisable{"FocusDisable"}, press{"Press"};
};

// Built on the first call and shared after that, so each state name is interned only once.
const CheckNames& names()
{
    static const CheckNames instance;
    return instance;
}
} // namespace

CheckBoxNode::CheckBoxNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ButtonNode(ref, parentNode, manager)
{
    // Hover is set to give focus, so a box under the pointer usually plays one of the Focus
    // states.
    IsFocusOnHover = true;
}

CheckBoxNode::~CheckBoxNode() = default;

const PropertyTable& CheckBoxNode::getPropertyTable() const
{
    static const PropertyTable table =
        buildPropertyTable(ButtonNode::getPropertyTable(),
                           {
                               makeAccessorRow<&CheckBoxNode::isChecked, &CheckBoxNode::setChecked>("IsChecked"),
                           });
    return table;
}

BaseNode* CheckBoxNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<CheckBoxNode>(this, parentNode, manager);
}

const StringW& CheckBoxNode::getTypeName() const
{
    static const StringW name("CheckBoxNode");
    return name;
}

const StringW& CheckBoxNode::getClassName() const
{
    return getTypeName();
}

s32 CheckBoxNode::getTypeId() const
{
    return TypeId;
}

bool CheckBoxNode::isKindOf(s32 id) const
{
    return id == TypeId || ButtonNode::isKindOf(id);
}

NameId CheckBoxNode::normalCheckState()
{
    return names().normalCheck;
}

NameId CheckBoxNode::fallbackState(NameId name)
{
    const CheckNames& n = names();
    // For example, "FocusCheckHover" falls back to "NormalCheckHover", which falls back to
    // "NormalCheck". Names that are not check-box states go to the control's own fallbacks.
    if (name == n.focusCheck || name == n.normalCheckDisable || name == n.normalCheckHover ||
        name == n.normalCheckKillHover)
        return n.normalCheck;
    if (name == n.focusCheckDisable || name == n.focusCheckKillHover)
        return n.focusCheck;
    if (name == n.focusCheckHover)
        return n.normalCheckHover;
    return ControlNode::fallbackState(name);
}

void CheckBoxNode::play(NameId state)
{
    // The state is set on the node and its children, and each missing name is resolved through
    // fallbackState.
    setStateRecursive(state, &CheckBoxNode::fallbackState, 1);
}

void CheckBoxNode::setChecked(bool value)
{
    IsChecked = value;
    updateState();
}

bool CheckBoxNode::click()
{
    // A click the base control refuses leaves the flag untouched and posts no event.
    if (!ControlNode::click())
        return false;
    IsChecked = !IsChecked;
    updateState();
    // The event is posted only after the new state has been played, so handlers read the flag's
    // new value.
    RefPtr<CEvent> changed(new CValueChangedEvent(this));
    queueEventToParent(DELIVER_HANDLE_THEN_UP, changed.get());
    return true;
}

void CheckBoxNode::instantiateTemplate()
{
    if (!sceneManager)
        return;
    ButtonNode::instantiateTemplate();
    // Runs after the parts are bound so that a new template shows the current checked state
    // instead of its own default.
    updateState();
}

void CheckBoxNode::enterPressState()
{
    play(names().press);
}

// Left empty, so hover is shown only by updateHoverVisual and press only by enterPressState.
void CheckBoxNode::applyHoverState() {}

void CheckBoxNode::applyPressState() {}

// A disabled box keeps its Disable state even when the pointer enters or leaves it.
void CheckBoxNode::updateHoverVisual()
{
    if (!Enabled)
        return;
    const CheckNames& n = names();
    if (hovered)
    {
        if (IsChecked)
            play(focused ? n.focusCheckHover : n.normalCheckHover);
        else
            play(focused ? n.focusHover : n.normalHover);
    }
    else
    {
        // When hover ends, the KillHover variants are played, split by checked and focused like
        // the entering ones.
        if (IsChecked)
            play(focused ? n.focusCheckKillHover : n.normalCheckKillHover);
        else
            play(focused ? n.focusKillHover : n.normalKillHover);
    }
}

void CheckBoxNode::applyFocusState()
{
    updateState();
}

void CheckBoxNode::updateState()
{
    const CheckNames& n = names();
    NameId state;
    // Disabled takes precedence over hover. For example, a box that is checked, enabled, focused
    // and not hovered gets "FocusCheck", and the same box unchecked and disabled gets
    // "FocusDisable".
    if (IsChecked)
    {
        if (!Enabled)
            state = focused ? n.focusCheckDisable : n.normalCheckDisable;
        else if (focused)
            state = hovered ? n.focusCheckHover : n.focusCheck;
        else
            state = hovered ? n.normalCheckHover : n.normalCheck;
    }
    else
    {
        if (!Enabled)
            state = focused ? n.focusDisable : n.normalDisable;
        else if (focused)
            state = hovered ? n.focusHover : n.focus;
        else
            state = hovered ? n.normalHover : n.normal;
    }
    play(state);
}

void CheckBoxNode::copyFrom(const BaseNode* other)
{
    ButtonNode::copyFrom(other);
    // Copies the flag without updateState; the visual catches up at the next instantiation or
    // state change.
    if (const CheckBoxNode* box = nodeCast<CheckBoxNode>(other); box && box != this)
        IsChecked = box->IsChecked;
}

void CheckBoxNode::saveProperties(CPropertySet* properties) const
{
    if (!properties)
        return;
    ButtonNode::saveProperties(properties);
    // Only true is written, so a missing property means unchecked.
    if (IsChecked)
        properties->setBool("IsChecked", true);
}

void CheckBoxNode::loadProperties(const CPropertySet* properties)
{
    if (!properties)
        return;
    ButtonNode::loadProperties(properties);
    // setChecked also plays the matching state for the loaded flag.
    if (PropertyRef value = properties->get("IsChecked"))
        setChecked(getBoolValue(value.get()));
}
