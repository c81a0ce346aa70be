/*
 * Maps property type names to creator functions so that a name can be turned into a fresh, empty
 * value. The constructor registers the plain value types and the two containers. registerType adds
 * further pairs, and create looks a name up with find and calls its creator. A process-wide holder
 * lets one registry be installed; while none is installed, getPropertyTypeRegistry falls back to a
 * registry of the built-in types, built on first use.
 */
#include "engine/property/PropertyTypeRegistry.h"

#include "engine/property/PropertyContainers.h"
#include "engine/property/PropertyValues.h"

namespace
{
// One creator template serves every default-constructible value class, and the content manager
// argument is not passed on to the value.
template <class C> PropertyRef createPlain(CContentManager*)
{
    return PropertyRef(new C());
}

RefPtr<CPropertyTypeRegistry>& installedRegistry()
{
    // A function-local static exists from the first call, so the installed registry can be used
    // whatever order static objects are initialised in.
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
    // A null creator is refused, and so is a name already present, so the first registration of a
    // name wins and later ones report false.
    if (!creator || find(typeName))
        return false;
    types.append(PropertyType{StringW(typeName), creator, refillableTypeId});
    return true;
}

bool CPropertyTypeRegistry::registerType(const StringW& typeName, PropertyCreator creator)
{
    return add(typeName, creator, 0);
}

const PropertyType* CPropertyTypeRegistry::find(const StringW& typeName) const
{
    const u32 length = typeName.length();
    const wchar first = typeName[0];
    for (const PropertyType& type : types)
    {
        if (type.name.length() == length && type.name[0] == first && type.name == typeName)
            return &type;
    }
    return nullptr;
}

PropertyRef CPropertyTypeRegistry::create(const StringW& typeName, CContentManager* owner) const
{
    const PropertyType* type = find(typeName);
    // An unknown name gives an empty reference rather than any default type, so callers must test
    // the result.
    return type ? type->creator(owner) : PropertyRef();
}

CPropertyTypeRegistry* getPropertyTypeRegistry()
{
    RefPtr<CPropertyTypeRegistry>& registry = installedRegistry();
    if (registry)
        return registry.get();
    // Built on the first call made while nothing is installed, then kept for the rest of the
    // process; installing a registry later only hides it.
    static RefPtr<CPropertyTypeRegistry> builtIn(new CPropertyTypeRegistry());
    return builtIn.get();
}

void setPropertyTypeRegistry(CPropertyTypeRegistry* registry)
{
    // Assigning to the holder replaces whatever registry was installed before, so the next
    // getPropertyTypeRegistry call sees the new one.
    installedRegistry() = RefPtr<CPropertyTypeRegistry>::shared(registry);
}
