// What a list tells its parent (category 32, queued with delivery mode 3): the selection moved, an
// item node or one of its direct children was pressed, an item's check box was pressed, and the
// pointer entered or left an item node. None holds a reference to the list.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/NameId.h"

class BaseNode;

template <s32 Id> class CListEventOf : public CEventOf<Id, EVENT_ID_NODE>
{
public:
    CListEventOf(BaseNode* sender, s32 index) : CEventOf<Id, EVENT_ID_NODE>(EVENT_CATEGORY_NODE), list(sender), item(index)
    {
    }
    BaseNode* list;
    s32 item;
};

class CListSelectionEvent : public CListEventOf<69>
{
public:
    using CListEventOf::CListEventOf;
};

class CListItemPressedEvent : public CListEventOf<70>
{
public:
    CListItemPressedEvent(BaseNode* sender, s32 index, NameId pressed) : CListEventOf(sender, index), control(pressed)
    {
    }
    // The item node's own name ("Element" and its slot) or the name of its child that was pressed.
    NameId control;
};

class CListItemCheckEvent : public CListEventOf<71>
{
public:
    CListItemCheckEvent(BaseNode* sender, s32 index, bool isChecked) : CListEventOf(sender, index), checked(isChecked)
    {
    }
    bool checked;
};

class CListItemHoverEvent : public CListEventOf<72>
{
public:
    using CListEventOf::CListEventOf;
};

class CListItemUnhoverEvent : public CListEventOf<73>
{
public:
    using CListEventOf::CListEventOf;
};
