// Node notifications (category 32): template and language changes, and the reports with which a
// node tells itself and its parent that a state, or a state applied to all its children, started
// and finished. Every class is kind of the node base id 8; none holds a reference to its nodes.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/NameId.h"

class BaseNode;
class TemplateCollectionNode;

// Ask a node to fill its template content again.
class CReapplyTemplateEvent : public CEventOf<42, EVENT_ID_NODE>
{
public:
    explicit CReapplyTemplateEvent(BaseNode* sender) : CEventOf(EVENT_CATEGORY_NODE), node(sender) {}
    BaseNode* node;
};

class CTemplateCollectionChangedEvent : public CEventOf<43, EVENT_ID_NODE>
{
public:
    explicit CTemplateCollectionChangedEvent(TemplateCollectionNode* newCollection)
        : CEventOf(EVENT_CATEGORY_NODE), collection(newCollection)
    {
    }
    TemplateCollectionNode* collection;
};

// Sent after the dictionary was switched to another language.
class CLanguageChangedEvent : public CEventOf<44, EVENT_ID_NODE>
{
public:
    CLanguageChangedEvent() : CEventOf(EVENT_CATEGORY_NODE) {}
};

// {node, state name}: the common form of the four state reports.
template <s32 Id> class CNodeStateReportEvent : public CEventOf<Id, EVENT_ID_NODE>
{
public:
    CNodeStateReportEvent(BaseNode* sender, NameId name)
        : CEventOf<Id, EVENT_ID_NODE>(EVENT_CATEGORY_NODE), node(sender), stateName(name)
    {
    }
    BaseNode* node;
    NameId stateName;
};

// Passed up by a node that lacks the state it was asked for, right before the 80 that follows.
class CChildAnimStateStartedEvent : public CNodeStateReportEvent<78>
{
public:
    using CNodeStateReportEvent::CNodeStateReportEvent;
};

// Passed up when a node's state ended or was reported absent; the parent counts its group down.
class CChildAnimStateFinishedEvent : public CNodeStateReportEvent<80>
{
public:
    using CNodeStateReportEvent::CNodeStateReportEvent;
};

// Delivered to a node that starts applying a state to its children as a group.
class CAnimStateStartedEvent : public CNodeStateReportEvent<82>
{
public:
    using CNodeStateReportEvent::CNodeStateReportEvent;
};

// Delivered to a node whose whole group finished the state.
class CAnimStateFinishedEvent : public CNodeStateReportEvent<84>
{
public:
    using CNodeStateReportEvent::CNodeStateReportEvent;
};
