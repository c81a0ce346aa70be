#include "engine/property/EventMap.h"

EventMap buildEventMap(const EventMap* parent, std::initializer_list<EventMapEntry> own)
{
    EventMap map;
    if (parent)
        map = *parent;
    // Insert when absent, then set: the class's own handler wins over the inherited one.
    for (const EventMapEntry& entry : own)
        map.insert(entry.typeId, entry.handler).iterator.node->value = entry.handler;
    return map;
}

EventHandler findEventHandler(const EventMap& map, const CEvent* event)
{
    if (!event)
        return nullptr;
    const EventMap::Node* node = map.findNode(u32(event->getTypeId()));
    return node ? node->value : nullptr;
}
