// GMapLocationButton: the marker's states from the level's flags, its bound template parts, the
// unlock animation and the upright level number.
#include "game/shell/MapLocationButton.h"

#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeEvents.h"
#include "game/shell/GameSound.h"

namespace
{
// State names for the level marker. Each medal array holds the normal, hover and pressed states in
// that order, which chooseMarkerState indexes as 0, 1 and 2.
struct MarkerStates
{
    NameId plain[3]{NameId("Default"), NameId("DefaultHover"), NameId("DefaultPressed")};
    NameId bronze[3]{NameId("Bronze"), NameId("BronzeHover"), NameId("BronzePressed")};
    NameId silver[3]{NameId("Silver"), NameId("SilverHover"), NameId("SilverPressed")};
    NameId gold[3]{NameId("Gold"), NameId("GoldHover"), NameId("GoldPressed")};
    NameId unavailable{"Unavailable"};
    NameId lastUnlocked{"LastUnlocked"};
};

const MarkerStates& markerNames()
{
    // Built on the first call and shared by every button afterwards, so the names are constructed
    // only once.
    static const MarkerStates names;
    return names;
}
} // namespace

GMapLocationButton::GMapLocationButton(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : ButtonNode(ref, parentNode, manager)
{
}

GMapLocationButton::~GMapLocationButton()
{
    releaseMarkerParts();
}

BaseNode* GMapLocationButton::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GMapLocationButton>(this, parentNode, manager);
}

const StringW& GMapLocationButton::getTypeName() const
{
    static const StringW name(u"GMapLocationButton");
    return name;
}

const StringW& GMapLocationButton::getClassName() const
{
    return getTypeName();
}

s32 GMapLocationButton::getTypeId() const
{
    return TypeId;
}

bool GMapLocationButton::isKindOf(s32 id) const
{
    return id == TypeId || ButtonNode::isKindOf(id);
}

void GMapLocationButton::releaseMarkerParts()
{
    // Passing nullptr releases the reference each field holds and clears it. instantiateTemplate
    // calls this first, so parts of an old template are never kept.
    holdReference<TextNode>(markerText, nullptr);
    holdReference<BaseNode>(hintTarget, nullptr);
}

void GMapLocationButton::postLoad()
{
    ButtonNode::postLoad();
    // Looked up one level deep and kept without a reference, since it is a child of this button.
    levelMarker = nodeCast<ControlNode>(findChild(NameId("LevelMarker"), 1));
}

void GMapLocationButton::instantiateTemplate()
{
    releaseMarkerParts();
    ButtonNode::instantiateTemplate();
    if (ControlNode* root = levelMarker ? levelMarker->getTemplateRoot() : nullptr)
    {
        TextNode* text = nodeCast<TextNode>(root->findChild(NameId("Text"), 1));
        if (text)
        {
            // Drawn at fractional places while it turns; a fresh copy shows the number it had.
            text->setPixelSnap(false);
            if (!getText().empty())
                text->setText(getText());
        }
        holdReference(markerText, text);
        holdReference(hintTarget, root->findChild(NameId("HintTarget"), 1));
    }
    // Cleared because the rebuilt template does not show the old state yet. Without this,
    // applyFocusState would see "unchanged" and skip it.
    markerState = NameId();
    applyFocusState();
}

NameId GMapLocationButton::chooseMarkerState() const
{
    const MarkerStates& names = markerNames();
    if (!available)
        return names.unavailable;
    // If several medal flags are set, bronze wins over silver and silver over gold; with bronze
    // and gold both set the result is "Bronze". Selected wins over hovered, giving the pressed
    // state (index 2) even under the pointer.
    const NameId* set = bronze ? names.bronze : silver ? names.silver : gold ? names.gold : names.plain;
    return set[selected ? 2 : hovered ? 1 : 0];
}

void GMapLocationButton::applyFocusState()
{
    const NameId state = chooseMarkerState();
    // A missing marker or an empty name changes nothing. An unchanged state is skipped, so
    // hovering again does not restart the marker's animation.
    if (!levelMarker || state.isEmpty() || state == markerState)
        return;
    levelMarker->setStateRecursive(state, nullptr, 1);
    markerState = state;
}

void GMapLocationButton::updateHoverVisual()
{
    applyFocusState();
}

void GMapLocationButton::setAvailable(bool value)
{
    available = value;
    applyFocusState();
}

void GMapLocationButton::setBronze(bool value)
{
    bronze = value;
    applyFocusState();
}

void GMapLocationButton::setSilver(bool value)
{
    silver = value;
    applyFocusState();
}

void GMapLocationButton::setGold(bool value)
{
    gold = value;
    applyFocusState();
}

void GMapLocationButton::setSelected(bool value)
{
    selected = value;
    applyFocusState();
}

void GMapLocationButton::setText(const StringW& value)
{
    ButtonNode::setText(value);
    if (markerText)
        markerText->setText(value);
}

void GMapLocationButton::showNewlyUnlocked()
{
    if (!levelMarker)
        return;
    levelMarker->setStateRecursive(markerNames().lastUnlocked, nullptr, 1);
    // Recording plain-pressed as the current state means that for a level without a medal,
    // applyFocusState below finds nothing changed and lets "LastUnlocked" play on. With a medal
    // flag set, the medal's pressed state replaces it.
    markerState = markerNames().plain[2];
    selected = true;
    available = true;
    applyFocusState();
}

bool GMapLocationButton::onStateFinished(CEvent* event)
{
    const bool handled = ButtonNode::onStateFinished(event);
    const CAnimStateFinishedEvent* finished = eventCast<CAnimStateFinishedEvent>(event);
    // Only the marker's own "LastUnlocked" animation plays the cue, not another state or another
    // node ending.
    if (finished && finished->stateName == markerNames().lastUnlocked && finished->node &&
        finished->node->getName() == NameId("LevelMarker"))
        playSoundCue(NameId("NewLevel"));
    return handled;
}

void GMapLocationButton::updateAbsoluteTransform()
{
    ButtonNode::updateAbsoluteTransform();
    if (!markerText)
        return;
    f32 turned = 0.0f;
    // Sums the z rotation of this button and every ancestor. For example, 10 on the button plus 35
    // on the circle's item turns the number by -45, so it stays level. The text's transform is
    // refreshed afterwards because the base pass ran before the rotation changed.
    for (const BaseNode* node = this; node; node = node->getParent())
        turned += node->getRotation().z;
    markerText->setRotation(Vector3(0.0f, 0.0f, -turned));
    markerText->updateAbsoluteTransform();
}
