#include "engine/io/PathRegistry.h"

CPathRegistry& CPathRegistry::instance()
{
    static CPathRegistry registry;
    return registry;
}

CPathRegistry::CPathRegistry()
{
    byPath.insert(getEmptyStringW(), -1);
    byId.insert(IdKey{u32(-1)}, getEmptyStringW());
}

s32 CPathRegistry::intern(const StringW& path)
{
    if (path.getUsed() < 2)
        return -1;
    if (const auto* node = byPath.findNode(path))
        return node->value;
    byPath.insert(path, lastId + 1);
    ++lastId;
    byId.insert(IdKey{u32(lastId)}, path);
    return lastId;
}

const StringW& CPathRegistry::getPath(s32 id) const
{
    if (id == -1)
        return getEmptyStringW();
    if (const auto* node = byId.findNode(IdKey{u32(id)}))
        return node->value;
    return getEmptyStringW();
}
