// Per-class property tables: the rows {name, setter, getter} through which generic code and
// animations set and get an object's fields by name, without knowing its class. A class's table
// is its parent's rows followed by its own, built once on first use.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/property/PropertyContainers.h"
#include "engine/property/PropertyData.h"
#include "engine/property/PropertyValues.h"

#include <initializer_list>
#include <type_traits>

class CPropertyObject;

// Writes a value into the object; a value of another type (or none) stores the field's zero.
using PropertySetter = void (*)(CPropertyObject* object, const PropertyRef& value);
// Wraps the object's field into a new value.
using PropertyGetter = PropertyRef (*)(CPropertyObject* object);

struct PropertyEntry
{
    String name;
    PropertySetter setter;
    PropertyGetter getter;
};

using PropertyTable = Array<PropertyEntry>;

// The parent's rows in order, then the own rows in their declared order. Lookups by name stop
// at the first match, so an inherited row wins over a descendant's row of the same name.
PropertyTable buildPropertyTable(const PropertyTable& parent, std::initializer_list<PropertyEntry> own);
// The index of the first row named name (length, then characters), or -1.
s32 findPropertyIndex(const PropertyTable& table, const String& name);

// Root of every class with a property table.
class CPropertyObject
{
public:
    virtual ~CPropertyObject();
    // The class's table; the root's is empty.
    virtual const PropertyTable& getPropertyTable() const;

    // The setter of the first row named name receives the value; nothing when no row matches.
    // True when a row matched.
    bool setPropertyByName(const String& name, const PropertyRef& value);
    // The row's setter when index is below the row count; otherwise nothing.
    void setPropertyByIndex(s32 index, const PropertyRef& value);
    // The row's getter's new value; null when index is not below the row count.
    PropertyRef getPropertyByIndex(s32 index);
    PropertyRef getPropertyByName(const String& name);
};

// How each field type converts in a row: typed rows store the type's zero for a value of another
// type; a NameId field is a name row (any value's text, interned) and a StringW field a text row
// (any value's wide text), a String field a narrow text row.
template <typename F> struct PropertyField;

#define QRN_TYPED_PROPERTY_FIELD(Type, read, make)                                                           \
    template <> struct PropertyField<Type>                                                                   \
    {                                                                                                        \
        static Type fromValue(const CPropertyData* value) { return read(value); }                            \
        static PropertyRef toValue(const Type& field) { return make(field); }                                \
    };

QRN_TYPED_PROPERTY_FIELD(bool, getBoolValue, makeBoolValue)
QRN_TYPED_PROPERTY_FIELD(s32, getIntValue, makeIntValue)
QRN_TYPED_PROPERTY_FIELD(f32, getFloatValue, makeFloatValue)
QRN_TYPED_PROPERTY_FIELD(Color, getColorValue, makeColorValue)
QRN_TYPED_PROPERTY_FIELD(Vector2, getVector2dValue, makeVector2dValue)
QRN_TYPED_PROPERTY_FIELD(Vector3, getVector3dValue, makeVector3dValue)
QRN_TYPED_PROPERTY_FIELD(Array<StringW>, getStringWArrayValue, makeStringWArrayValue)
QRN_TYPED_PROPERTY_FIELD(NameId, propertyToNameId, makeNameValue)
QRN_TYPED_PROPERTY_FIELD(StringW, propertyToWideText, makeStringWValue)
QRN_TYPED_PROPERTY_FIELD(String, propertyToText, makeStringValue)

#undef QRN_TYPED_PROPERTY_FIELD

template <typename M> struct PropertyMemberTraits;
template <typename C, typename F> struct PropertyMemberTraits<F C::*>
{
    using Class = C;
    using Field = F;
};

// A row over a data member: makeFieldRow<&Class::field>("Name"). Class must derive from
// CPropertyObject without a virtual base in between.
template <auto Member> PropertyEntry makeFieldRow(const char* name)
{
    using Class = typename PropertyMemberTraits<decltype(Member)>::Class;
    using Field = typename PropertyMemberTraits<decltype(Member)>::Field;
    return PropertyEntry{String(name),
                         [](CPropertyObject* object, const PropertyRef& value) {
                             static_cast<Class*>(object)->*Member =
                                 PropertyField<Field>::fromValue(value.get());
                         },
                         [](CPropertyObject* object) -> PropertyRef
                         { return PropertyField<Field>::toValue(static_cast<Class*>(object)->*Member); }};
}

template <typename G> struct PropertyGetterTraits;
template <typename C, typename R> struct PropertyGetterTraits<R (C::*)() const>
{
    using Class = C;
    using Field = std::remove_cvref_t<R>;
};

// A row over a getter and a setter method, for fields whose change has further effects:
// makeAccessorRow<&Class::getX, &Class::setX>("X").
template <auto Getter, auto Setter> PropertyEntry makeAccessorRow(const char* name)
{
    using Class = typename PropertyGetterTraits<decltype(Getter)>::Class;
    using Field = typename PropertyGetterTraits<decltype(Getter)>::Field;
    return PropertyEntry{
        String(name),
        [](CPropertyObject* object, const PropertyRef& value)
        { (static_cast<Class*>(object)->*Setter)(PropertyField<Field>::fromValue(value.get())); },
        [](CPropertyObject* object) -> PropertyRef
        { return PropertyField<Field>::toValue((static_cast<Class*>(object)->*Getter)()); }};
}
