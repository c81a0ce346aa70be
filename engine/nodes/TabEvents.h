// What a tab scene tells its pages (category 32): {old page, new page}, the old page null when
// there was none. The change goes to both pages at once; the selection and the end of the switch
// are queued to them with delivery mode 3, so that the scenes above see them too.
#pragma once

#include "engine/core/Event.h"

class BaseNode;

template <s32 Id, s32... Ancestors> class CTabEventOf : public CEventOf<Id, Ancestors..., EVENT_ID_NODE>
{
public:
    CTabEventOf(BaseNode* from, BaseNode* to)
        : CEventOf<Id, Ancestors..., EVENT_ID_NODE>(EVENT_CATEGORY_NODE), oldPage(from), newPage(to)
    {
    }
    BaseNode* oldPage; // no reference
    BaseNode* newPage; // no reference
};

class CTabChangeEvent : public CTabEventOf<49>
{
public:
    using CTabEventOf::CTabEventOf;
};

class CTabSwitchedEvent : public CTabEventOf<50, 49>
{
public:
    using CTabEventOf::CTabEventOf;
};

class CTabSelectedEvent : public CTabEventOf<51, 49>
{
public:
    using CTabEventOf::CTabEventOf;
};
