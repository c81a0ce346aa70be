// Reads arbitrary bytes as a tutorial script and checks what the controller relies on afterwards:
// no more steps than the document could hold, arrows in range, known action kinds, and actions
// that start, update and finish without a target.
#include "DiscardLog.h"
#include "FuzzXmlInput.h"
#include "game/objectives/TutorialScript.h"

#include <cmath>
#include <cstdint>

namespace
{
bool isKnownKind(s32 kind)
{
    for (s32 known : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 13, 14, 20, 21, 22, 23})
        if (kind == known)
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    discardLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RefPtr<GTutorialHintList> list(new GTutorialHintList());
    list->readXML(*readerOver(data, size, u"Tutorial.xml"));
    // Every step is an element of its own: "<Hint" takes five bytes at least.
    check(list->getCount() <= size / 5);
    check(list->getHint(list->getCount()) == nullptr);
    for (u32 i = 0; i < list->getCount(); ++i)
    {
        GTutorialHint* hint = list->getHint(i);
        check(hint != nullptr);
        for (const TutorialArrow& arrow : hint->arrows)
        {
            const f32 angle = arrow.rotation.z;
            check(arrow.rotation.x == 0.0f && arrow.rotation.y == 0.0f);
            check(std::isfinite(angle) && angle >= 0.0f && angle <= 360.0f);
        }
        for (const RefPtr<GTutorialAction>& action : hint->actions)
            check(action && isKnownKind(action->kind()));
        hint->startActions(nullptr);
        hint->updateActions(30);
        (void)hint->isDone(nullptr);
        (void)hint->waitsForNoPress();
        for (const RefPtr<GTutorialAction>& action : hint->actions)
            action->finish();
    }
    list->makeMessage(StringW(u"%Message%"));
    check(list->getHint(list->getCount() - 1)->actions.getSize() == 1);
    return 0;
}
