// How the front-end scenes reach their parts: the controls a scene works with are the named direct
// children of the scene's direct child "Scene", and the on/off buttons of the options carry their
// value in their template name.
#pragma once

#include "engine/core/NameId.h"
#include "engine/scene/BaseNode.h"

class ButtonNode;
class CEvent;

// Virtual-key codes of the keys the scenes answer.
inline constexpr u32 kKeyEscape = 27;
inline constexpr u32 kKeyReturn = 13;
// The released key of a key-up event; 0 for any other event.
u32 releasedKey(CEvent* event);

// The scene's direct child "Scene", or null.
BaseNode* findSceneLayer(const BaseNode* scene);

// The layer's direct child of that name when it is a T, else null (also for a null layer).
template <class T> T* findLayerChild(const BaseNode* layer, NameId name)
{
    return layer ? nodeCast<T>(layer->findChild(name, 1)) : nullptr;
}

// The pressed control's node name; the empty name without a control.
NameId controlName(const BaseNode* control);

// An on/off button shows its value as a green or red template with "On" or "Off" on it; the
// template is set before the text, since a new template brings a new caption node. Off uses the
// template offTemplate when given. Null buttons are skipped.
void setOnOffButton(ButtonNode* button, bool on, NameId offTemplate = NameId());
// On exactly when the button wears the green template.
bool isOnButton(const ButtonNode* button);
NameId onButtonTemplate();
NameId offButtonTemplate();
NameId disabledButtonTemplate();

class SceneNode;
// The front end's one-button warning above the scene: "%Warning%" with an "%OkBtn%" button.
void showWarning(SceneNode* scene, const StringW& body);
