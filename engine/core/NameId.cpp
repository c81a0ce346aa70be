#include "engine/core/NameId.h"

NameId::NameId(const String& name) : id(CNameRegistry::getInstance().intern(name)) {}

NameId::NameId(const char* name) : NameId(String(name)) {}

const String& NameId::getName() const
{
    return CNameRegistry::getInstance().getName(id);
}

CNameRegistry& CNameRegistry::getInstance()
{
    static CNameRegistry registry;
    return registry;
}

CNameRegistry::CNameRegistry()
{
    byName.insert(getEmptyString(), -1);
    byId.insert(u32(-1), getEmptyString());
}

s32 CNameRegistry::intern(const String& name)
{
    if (name.getUsed() < 2)
        return -1;
    auto result = byName.insert(name, lastId + 1);
    if (!result.inserted)
        return result.iterator.node->value;
    ++lastId;
    byId.insert(u32(lastId), name);
    return lastId;
}

const String& CNameRegistry::getName(s32 id) const
{
    if (id == -1)
        return getEmptyString();
    const Map<u32, String>::Node* node = byId.findNode(u32(id));
    return node != nullptr ? node->value : getEmptyString();
}
