// Placeholder of the tutorial controller for this branch alone: every script ends at once, as
// without a tutorial. The controller's own TutorialController.cpp replaces this file; delete it
// when the two meet.
#include "game/objectives/TutorialController.h"

#include "engine/content/ContentManager.h"
#include "engine/content/SoundCue.h"
#include "game/nodes/DialogNode.h"
#include "game/nodes/NineGridHoleNode.h"
#include "game/objectives/TutorialScript.h"

class GHoleAnimator : public CRefCounted
{
};

GTutorialController::GTutorialController(BaseNode* parent, TemplateCollectionNode*, CContentManager*,
                                         GGameLevelScene* level)
    : levelScene(level)
{
    parentNode.assign(parent);
}

GTutorialController::~GTutorialController() = default;

void GTutorialController::start(IXMLReader*, CEventListener* target)
{
    eventTarget = target;
}

void GTutorialController::startMessage(const StringW&, CEventListener* target)
{
    eventTarget = target;
}

void GTutorialController::setSkipEnabled(bool) {}

void GTutorialController::setSkipText(const StringW&) {}

bool GTutorialController::begin(s32)
{
    return false;
}

bool GTutorialController::update(u32)
{
    return false;
}

bool GTutorialController::onEvent(CEvent*)
{
    return false;
}

void GTutorialController::skip() {}

void GTutorialController::stop() {}

GTutorialHint* GTutorialController::getCurrentStep() const
{
    return nullptr;
}

GDialogNode* GTutorialController::getDialog(NameId) const
{
    return nullptr;
}
