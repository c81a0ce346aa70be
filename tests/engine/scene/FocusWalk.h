// Arrow keys as the scene manager hands them on, and where the focus has got to, for the tests of
// keyboard navigation over scene files.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/EventListener.h"
#include "engine/scene/ControlNode.h"

#include <string>

// The key goes to the deepest focused control first, then up through the focused controls above it
// until one handles it.
inline bool pressArrow(BaseNode* root, u32 virtualKey)
{
    RefPtr<CEvent> event(new CKeyDownEvent(0, virtualKey, false, false, 0, false));
    return root->deliverEvent(DELIVER_DOWN_THEN_HANDLE, event.get());
}

// The name of the control the focus has reached: down from the root through the focused control of
// each level (controls further down an unfocused one may keep a stale flag).
inline std::string focusedControlName(const BaseNode* root)
{
    const BaseNode* at = root;
    for (bool deeper = at != nullptr; deeper;)
    {
        deeper = false;
        for (const BaseNode* child : at->getChildren())
        {
            const ControlNode* control = nodeCast<ControlNode>(child);
            if (control && control->isFocused())
            {
                at = control;
                deeper = true;
                break;
            }
        }
    }
    return at ? std::string(at->getName().getName().c_str()) : std::string();
}
