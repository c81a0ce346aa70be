// Turns a type name read from XML ("int", "vector2d", ...) into a new, empty property value.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/property/PropertyData.h"

class CContentManager;

// Makes a new value (count 1, adopted by the holder returned); owner is the content manager that
// content values load through, null allowed.
using PropertyCreator = PropertyRef (*)(CContentManager* owner);

struct PropertyType
{
    StringW name;
    PropertyCreator creator;
    // The type id of the plain value class the creator makes, whose readXml is fromWideText of the
    // "Value" attribute and sets the whole value whatever it held before; 0 for every other type.
    s32 refillableTypeId;
};

class CPropertyTypeRegistry : public CRefCounted
{
public:
    // Registers the plain value types. The content values ("font", "atlasTexture", "filePath",
    // "sound") live a layer up: registerContentPropertyTypes adds them, as the service registry does.
    CPropertyTypeRegistry();
    ~CPropertyTypeRegistry() override;

    // Adds the pair unless the name is present (the first creator stays). True when added.
    bool registerType(const StringW& typeName, PropertyCreator creator);
    // A new value of the named type, or null for a name that is not registered (exact match,
    // case-sensitive).
    PropertyRef create(const StringW& typeName, CContentManager* owner) const;
    // The registration of the name, or null.
    const PropertyType* find(const StringW& typeName) const;
    bool isRegistered(const StringW& typeName) const { return find(typeName) != nullptr; }

private:
    bool add(const StringW& typeName, PropertyCreator creator, s32 refillableTypeId);

    // In registration order; a dozen or two, so a scan that rejects on length and first unit is
    // as quick as a hash.
    Array<PropertyType> types;
};

// The registry that property sets read with. The service registry installs the one it owns at
// start-up; until then (and in tools and tests) a process-wide registry of the plain types serves.
CPropertyTypeRegistry* getPropertyTypeRegistry();
// Installs registry (a reference is held; null goes back to the built-in one).
void setPropertyTypeRegistry(CPropertyTypeRegistry* registry);
