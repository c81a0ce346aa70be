/*
 * Builds flat per-class property tables and passes lookups by name or index to a row's setter or
 * getter. A name resolves to an index by a linear scan. Calls by index check the range and a null
 * function before calling.
 */
#include "engine/property/PropertyObject.h"

PropertyTable buildPropertyTable(const PropertyTable& parent, std::initializer_list<PropertyEntry> own)
{
    PropertyTable table;
    // The parent's rows come first, so an inherited row keeps the same index in every subclass
    // table.
    table.appendAll(parent);
    for (const PropertyEntry& entry : own)
        table.append(entry);
    return table;
}

s32 findPropertyIndex(const PropertyTable& table, const String& name)
{
    for (u32 i = 0; i < table.getSize(); ++i)
    {
        // String equality compares the lengths before the characters.
        if (table[i].name == name)
            return s32(i);
    }
    return -1;
}

CPropertyObject::~CPropertyObject() = default;

const PropertyTable& CPropertyObject::getPropertyTable() const
{
    // A function-local static, so the root can return a reference that outlives the call.
    static const PropertyTable empty;
    return empty;
}

bool CPropertyObject::setPropertyByName(const String& name, const PropertyRef& value)
{
    s32 index = findPropertyIndex(getPropertyTable(), name);
    if (index < 0)
        return false;
    setPropertyByIndex(index, value);
    return true;
}

void CPropertyObject::setPropertyByIndex(s32 index, const PropertyRef& value)
{
    const PropertyTable& table = getPropertyTable();
    if (index < 0 || u32(index) >= table.getSize() || !table[u32(index)].setter)
        return;
    table[u32(index)].setter(this, value);
}

PropertyRef CPropertyObject::getPropertyByIndex(s32 index)
{
    const PropertyTable& table = getPropertyTable();
    if (index < 0 || u32(index) >= table.getSize() || !table[u32(index)].getter)
        return PropertyRef();
    return table[u32(index)].getter(this);
}

PropertyRef CPropertyObject::getPropertyByName(const String& name)
{
    // A missing name gives -1, which the range check turns into null.
    return getPropertyByIndex(findPropertyIndex(getPropertyTable(), name));
}
