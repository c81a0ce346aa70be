// What a tab scene tells its pages (category 32): {old page, new page}, the old page null when
// there was none. The change goes to both pages at once; the selection and the end of the switch
// are queued to them with delivery mode 3, so that the scenes above see them too.
#pragma once

#include "engine/core/Event.h"

class BaseNode;

class CTabChangeEvent : public CEventOf<49, EVENT_ID_NODE>
{
public:
    CTabChangeEvent(BaseNode* from, BaseNode* to) : CEventOf(EVENT_CATEGORY_NODE), oldPage(from), newPage(to)
    {
    }
    BaseNode* oldPage; // no reference
    BaseNode* newPage; // no reference
};

// The switch and the selection are kinds of change.
class CTabSwitchedEvent : public CEventKindOf<CTabChangeEvent, 50>
{
public:
    using CEventKindOf::CEventKindOf;
};

class CTabSelectedEvent : public CEventKindOf<CTabChangeEvent, 51>
{
public:
    using CEventKindOf::CEventKindOf;
};
