#include "engine/property/PropertyTypeRegistry.h"

#include "engine/property/PropertyContainers.h"
#include "engine/property/PropertyValues.h"

namespace
{
template <class C> PropertyRef createPlain(CContentManager*)
{
    return PropertyRef(new C());
}

RefPtr<CPropertyTypeRegistry>& installedRegistry()
{
    static RefPtr<CPropertyTypeRegistry> registry;
    return registry;
}
} // namespace

CPropertyTypeRegistry::CPropertyTypeRegistry()
{
    add(u"bool", &createPlain<CPropertyDataBool>, CPropertyDataBool::kTypeId);
    add(u"int", &createPlain<CPropertyDataInt>, CPropertyDataInt::kTypeId);
    add(u"float", &createPlain<CPropertyDataFloat>, CPropertyDataFloat::kTypeId);
    add(u"color", &createPlain<CPropertyDataColor>, CPropertyDataColor::kTypeId);
    add(u"colorf", &createPlain<CPropertyDataColorf>, CPropertyDataColorf::kTypeId);
    add(u"vector2d", &createPlain<CPropertyDataVector2d>, CPropertyDataVector2d::kTypeId);
    add(u"vector3d", &createPlain<CPropertyDataVector3d>, CPropertyDataVector3d::kTypeId);
    add(u"rect", &createPlain<CPropertyDataRect>, CPropertyDataRect::kTypeId);
    add(u"string", &createPlain<CPropertyDataString>, CPropertyDataString::kTypeId);
    add(u"stringw", &createPlain<CPropertyDataStringW>, CPropertyDataStringW::kTypeId);
    // Containers read their children into what they hold: never refilled.
    add(u"stringwArray", &createPlain<CPropertyDataStringWArray>, 0);
    add(u"properties", &createPlain<CPropertyDataProperties>, 0);
}

CPropertyTypeRegistry::~CPropertyTypeRegistry() = default;

bool CPropertyTypeRegistry::add(const StringW& typeName, PropertyCreator creator, s32 refillableTypeId)
{
    if (!creator || find(typeName))
        return false;
    types.append(PropertyType{StringW(typeName), creator, refillableTypeId});
    rebuildSlots();
    return true;
}

bool CPropertyTypeRegistry::registerType(const StringW& typeName, PropertyCreator creator)
{
    return add(typeName, creator, 0);
}

u32 CPropertyTypeRegistry::slotOf(const StringW& typeName)
{
    const u32 length = typeName.length();
    const u32 ends = length ? u32(typeName[0]) * 31u + typeName[length - 1] : 0u;
    return (length * 0x9E3779B1u) ^ (ends * 0x85EBCA6Bu);
}

void CPropertyTypeRegistry::rebuildSlots()
{
    u32 size = 32;
    while (size < 2 * types.getSize())
        size *= 2;
    slots.clear();
    slots.reallocate(size);
    for (u32 i = 0; i < size; ++i)
        slots.append(0);
    for (u32 i = 0; i < types.getSize(); ++i)
    {
        u32 slot = slotOf(types[i].name) & (size - 1);
        while (slots[slot] != 0)
            slot = (slot + 1) & (size - 1);
        slots[slot] = i + 1;
    }
}

const PropertyType* CPropertyTypeRegistry::find(const StringW& typeName) const
{
    if (slots.isEmpty())
        return nullptr;
    const u32 mask = slots.getSize() - 1;
    for (u32 slot = slotOf(typeName) & mask;; slot = (slot + 1) & mask)
    {
        const u32 held = slots[slot];
        if (held == 0)
            return nullptr;
        if (types[held - 1].name == typeName)
            return &types[held - 1];
    }
}

PropertyRef CPropertyTypeRegistry::create(const StringW& typeName, CContentManager* owner) const
{
    const PropertyType* type = find(typeName);
    return type ? type->creator(owner) : PropertyRef();
}

CPropertyTypeRegistry* getPropertyTypeRegistry()
{
    RefPtr<CPropertyTypeRegistry>& registry = installedRegistry();
    if (registry)
        return registry.get();
    static RefPtr<CPropertyTypeRegistry> builtIn(new CPropertyTypeRegistry());
    return builtIn.get();
}

void setPropertyTypeRegistry(CPropertyTypeRegistry* registry)
{
    installedRegistry() = RefPtr<CPropertyTypeRegistry>::shared(registry);
}
