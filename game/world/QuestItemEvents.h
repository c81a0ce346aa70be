// The quest-item inventory's selection events, which the level's on-road locations and their item
// slots follow: an item picked up in the inventory (4123) and the selection dropped again (4122).
#pragma once

#include "engine/core/Event.h"
#include "engine/core/NameId.h"

template <s32 Id> class GQuestItemEventOf : public CEventOf<Id, 4096>
{
public:
    explicit GQuestItemEventOf(NameId questItem) : CEventOf<Id, 4096>(EVENT_CATEGORY_GAME), item(questItem) {}
    NameId item;
};

// The item that was selected.
class GQuestItemDroppedEvent : public GQuestItemEventOf<4122>
{
public:
    using GQuestItemEventOf::GQuestItemEventOf;
};

// The newly selected item.
class GQuestItemSelectedEvent : public GQuestItemEventOf<4123>
{
public:
    using GQuestItemEventOf::GQuestItemEventOf;
};
