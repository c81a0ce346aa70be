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
    registerType(u"bool", &createPlain<CPropertyDataBool>);
    registerType(u"int", &createPlain<CPropertyDataInt>);
    registerType(u"float", &createPlain<CPropertyDataFloat>);
    registerType(u"color", &createPlain<CPropertyDataColor>);
    registerType(u"colorf", &createPlain<CPropertyDataColorf>);
    registerType(u"vector2d", &createPlain<CPropertyDataVector2d>);
    registerType(u"vector3d", &createPlain<CPropertyDataVector3d>);
    registerType(u"rect", &createPlain<CPropertyDataRect>);
    registerType(u"string", &createPlain<CPropertyDataString>);
    registerType(u"stringw", &createPlain<CPropertyDataStringW>);
    registerType(u"stringwArray", &createPlain<CPropertyDataStringWArray>);
    registerType(u"properties", &createPlain<CPropertyDataProperties>);
}

CPropertyTypeRegistry::~CPropertyTypeRegistry() = default;

bool CPropertyTypeRegistry::registerType(const StringW& typeName, PropertyCreator creator)
{
    if (!creator)
        return false;
    return creators.insert(typeName, creator).inserted;
}

PropertyRef CPropertyTypeRegistry::create(const StringW& typeName, CContentManager* owner) const
{
    const auto* node = creators.findNode(typeName);
    return node ? node->value(owner) : PropertyRef();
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
