// Notifications and requests of controls (category 32): hover, focus, press and click. Requests
// travel up or down the tree at once; the notifications are queued on the scene manager and reach
// the control first, then its ancestors. None holds a reference to its nodes.
#pragma once

#include "engine/core/Event.h"

class BaseNode;

// {sender, target}: the form of every request and state notification.
template <s32 Id, s32... Ancestors>
class CControlRequestEventOf : public CEventOf<Id, Ancestors..., EVENT_ID_NODE>
{
public:
    CControlRequestEventOf(BaseNode* from, BaseNode* to)
        : CEventOf<Id, Ancestors..., EVENT_ID_NODE>(EVENT_CATEGORY_NODE), sender(from), target(to)
    {
    }
    BaseNode* sender;
    BaseNode* target;
};

// Ids 52 and 54 have no class of their own: the press and release requests travel as these.
class CPressRequestEvent : public CControlRequestEventOf<52>
{
public:
    using CControlRequestEventOf::CControlRequestEventOf;
};

class CReleaseRequestEvent : public CControlRequestEventOf<54>
{
public:
    using CControlRequestEventOf::CControlRequestEventOf;
};

class CPressedEvent : public CControlRequestEventOf<53, 52>
{
public:
    using CControlRequestEventOf::CControlRequestEventOf;
};

class CReleasedEvent : public CControlRequestEventOf<55, 54>
{
public:
    using CControlRequestEventOf::CControlRequestEventOf;
};

class CHoverRequestEvent : public CControlRequestEventOf<56>
{
public:
    using CControlRequestEventOf::CControlRequestEventOf;
};

class CHoveredEvent : public CControlRequestEventOf<57, 56>
{
public:
    using CControlRequestEventOf::CControlRequestEventOf;
};

class CUnhoverRequestEvent : public CControlRequestEventOf<58>
{
public:
    using CControlRequestEventOf::CControlRequestEventOf;
};

class CUnhoveredEvent : public CControlRequestEventOf<59, 58>
{
public:
    using CControlRequestEventOf::CControlRequestEventOf;
};

class CFocusRequestEvent : public CControlRequestEventOf<60>
{
public:
    using CControlRequestEventOf::CControlRequestEventOf;
};

class CFocusedEvent : public CControlRequestEventOf<61, 60>
{
public:
    using CControlRequestEventOf::CControlRequestEventOf;
};

class CUnfocusRequestEvent : public CControlRequestEventOf<62>
{
public:
    using CControlRequestEventOf::CControlRequestEventOf;
};

class CUnfocusedEvent : public CControlRequestEventOf<63, 62>
{
public:
    using CControlRequestEventOf::CControlRequestEventOf;
};

// {control}: the click's three stages.
template <s32 Id, s32... Ancestors> class CControlEventOf : public CEventOf<Id, Ancestors..., EVENT_ID_NODE>
{
public:
    explicit CControlEventOf(BaseNode* node)
        : CEventOf<Id, Ancestors..., EVENT_ID_NODE>(EVENT_CATEGORY_NODE), control(node)
    {
    }
    BaseNode* control;
};

class CClickedEvent : public CControlEventOf<65, 64>
{
public:
    using CControlEventOf::CControlEventOf;
};

class CPressFinishedEvent : public CControlEventOf<66>
{
public:
    using CControlEventOf::CControlEventOf;
};

// The click completed: the one scenes and other owners react to.
class CControlPressedEvent : public CControlEventOf<67, 66>
{
public:
    using CControlEventOf::CControlEventOf;
};

// The value of a slider, check box, list or edit box changed through user input (setting it from
// code posts nothing). Receivers read the value from the sender.
class CValueChangedEvent : public CEventOf<68, EVENT_ID_NODE>
{
public:
    explicit CValueChangedEvent(BaseNode* control) : CEventOf(EVENT_CATEGORY_NODE), sender(control) {}
    BaseNode* sender;
};
