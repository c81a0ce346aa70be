// Finding a front-end scene's controls and showing on/off values on buttons.
#include "game/shell/SceneControls.h"

#include "engine/core/Event.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/scene/SceneNode.h"

// Depth 1 limits the search to direct children. A null scene gives null.
BaseNode* findSceneLayer(const BaseNode* scene)
{
    static const NameId layer("Scene");
    return scene ? scene->findChild(layer, 1) : nullptr;
}

// eventCast gives null for any other event type, so the result is 0, which matches neither
// kKeyEscape nor kKeyReturn.
u32 releasedKey(CEvent* event)
{
    const CKeyUpEvent* key = eventCast<CKeyUpEvent>(event);
    return key ? key->virtualKey : 0;
}

NameId controlName(const BaseNode* control)
{
    return control ? control->getName() : NameId();
}

// Each template name is built once on first call. isOnButton compares against this same name.
NameId onButtonTemplate()
{
    static const NameId name("Options_OnOffButtonGreen");
    return name;
}

NameId offButtonTemplate()
{
    static const NameId name("Options_OnOffButtonRed");
    return name;
}

NameId disabledButtonTemplate()
{
    static const NameId name("Options_OnOffButtonDisable");
    return name;
}

// isOnButton looks only at the template, so an off button given disabledButtonTemplate still reads
// as off.
void setOnOffButton(ButtonNode* button, bool on, NameId offTemplate)
{
    if (!button)
        return;
    static const StringW onText(u"%Options_On%");
    static const StringW offText(u"%Options_Off%");
    if (on)
        button->setTemplateName(onButtonTemplate());
    else
        button->setTemplateName(offTemplate.isEmpty() ? offButtonTemplate() : offTemplate);
    button->setText(on ? onText : offText);
}

bool isOnButton(const ButtonNode* button)
{
    return button && button->getTemplateName() == onButtonTemplate();
}

// A null scene shows nothing. The box gets exactly one button.
void showWarning(SceneNode* scene, const StringW& body)
{
    if (!scene)
        return;
    static const NameId box("MessageBox1Button");
    Array<StringW> buttons;
    buttons.append(StringW(u"%OkBtn%"));
    scene->showMessageBox(box, buttons, StringW(u"%Warning%"), body);
}
