// The ten property-value classes that hold plain data (int, bool, float, color, colorf,
// vector2d, vector3d, rect, string, stringw) and their makers.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/property/PropertyData.h"

// What every plain value class shares: its one value field, type id, names and clone.
// Self supplies kTypeName and kClassName.
template <class Self, typename T, s32 Id> class CPropertyDataPlain : public CPropertyData
{
public:
    using ValueType = T;
    // This is a compile-time copy of the template's Id, so the registry and typedValue can name a
    // class's id without an instance.
    static constexpr s32 kTypeId = Id;

    CPropertyDataPlain() = default;
    // The one-argument constructor is what clone and the maker functions use to seed the value.
    explicit CPropertyDataPlain(const T& initial) : value(initial) {}

    const StringW& getTypeName() const override
    {
        // Built once per class from Self's constant on first call, so the reference returned stays
        // valid for the rest of the process.
        static const StringW name(Self::kTypeName);
        return name;
    }
    const StringW& getClassName() const override
    {
        static const StringW name(Self::kClassName);
        return name;
    }
    s32 getTypeId() const override { return Id; }
    // The clone is a new Self holding a copy of value, so the clone compares equal to the original
    // through equals.
    RefPtr<CPropertyData> clone() const override { return RefPtr<CPropertyData>(new Self(value)); }
    // Declared final, so every plain class reports refillable and no subclass can change that.
    bool isRefillable() const final { return true; }

    const T& getValue() const { return value; }
    // setValue is plain assignment and does no notification of its own.
    void setValue(const T& newValue) { value = newValue; }

protected:
    // other's value, when other is of this class.
    static const T* valueOf(const CPropertyData* other)
    {
        // The match is on exact type id, not on inheritance, so only a value of this very class
        // yields a pointer. Anything else, null included, yields null.
        return other && other->getTypeId() == Id ? &static_cast<const CPropertyDataPlain*>(other)->value
                                                 : nullptr;
    }
    static Self* cast(CPropertyData* other)
    {
        // Out-parameters are checked the same way, so lerp and interpolate can refuse an output of
        // the wrong class instead of writing through it.
        return other && other->getTypeId() == Id ? static_cast<Self*>(other) : nullptr;
    }

    // Brace initialisation value-initialises T, so a default-constructed int, float or bool starts
    // at zero.
    T value{};
};

class CPropertyDataInt final : public CPropertyDataPlain<CPropertyDataInt, s32, PROPERTY_INT>
{
public:
    // These names match the keys the type registry files the class under, and getTypeName returns
    // them.
    static constexpr const wchar* kTypeName = u"int";
    static constexpr const wchar* kClassName = u"CPropertyDataInt";
    using CPropertyDataPlain::CPropertyDataPlain;

    StringW toWideText() const override;
    String toText() const override;
    void fromText(const String& text) override;
    bool equals(const CPropertyData* other) const override;
    bool interpolate(const CPropertyData* to, CPropertyData* out, f32 t, u32 easingIndex, f32 p1,
                     f32 p2) const override;
    bool lerp(const CPropertyData* to, CPropertyData* out, f32 t) const override;
};

// Bool overrides lerp but not interpolate, so eased blending of a bool goes through the base
// class.
class CPropertyDataBool final : public CPropertyDataPlain<CPropertyDataBool, bool, PROPERTY_BOOL>
{
public:
    static constexpr const wchar* kTypeName = u"bool";
    static constexpr const wchar* kClassName = u"CPropertyDataBool";
    using CPropertyDataPlain::CPropertyDataPlain;

    StringW toWideText() const override;
    String toText() const override;
    void fromText(const String& text) override;
    bool equals(const CPropertyData* other) const override;
    bool lerp(const CPropertyData* to, CPropertyData* out, f32 t) const override;
};

class CPropertyDataFloat final : public CPropertyDataPlain<CPropertyDataFloat, f32, PROPERTY_FLOAT>
{
public:
    static constexpr const wchar* kTypeName = u"float";
    static constexpr const wchar* kClassName = u"CPropertyDataFloat";
    using CPropertyDataPlain::CPropertyDataPlain;

    StringW toWideText() const override;
    String toText() const override;
    void fromText(const String& text) override;
    bool equals(const CPropertyData* other) const override;
    bool interpolate(const CPropertyData* to, CPropertyData* out, f32 t, u32 easingIndex, f32 p1,
                     f32 p2) const override;
    bool lerp(const CPropertyData* to, CPropertyData* out, f32 t) const override;
};

// The colour is held packed. Its text is hex, and the wide form is parsed directly rather than
// through the narrow one.
class CPropertyDataColor final : public CPropertyDataPlain<CPropertyDataColor, Color, PROPERTY_COLOR>
{
public:
    static constexpr const wchar* kTypeName = u"color";
    static constexpr const wchar* kClassName = u"CPropertyDataColor";
    using CPropertyDataPlain::CPropertyDataPlain;

    StringW toWideText() const override;
    String toText() const override;
    void fromText(const String& text) override;
    void fromWideText(const StringW& text) override;
    bool equals(const CPropertyData* other) const override;
    bool lerp(const CPropertyData* to, CPropertyData* out, f32 t) const override;
};

// Four floats in r, g, b, a order, written as one float list and blended channel by channel.
class CPropertyDataColorf final : public CPropertyDataPlain<CPropertyDataColorf, ColorF, PROPERTY_COLORF>
{
public:
    static constexpr const wchar* kTypeName = u"colorf";
    static constexpr const wchar* kClassName = u"CPropertyDataColorf";
    using CPropertyDataPlain::CPropertyDataPlain;

    StringW toWideText() const override;
    String toText() const override;
    void fromText(const String& text) override;
    void fromWideText(const StringW& text) override;
    bool equals(const CPropertyData* other) const override;
    bool lerp(const CPropertyData* to, CPropertyData* out, f32 t) const override;
};

// Two components; both lerp and interpolate work per component.
class CPropertyDataVector2d final
    : public CPropertyDataPlain<CPropertyDataVector2d, Vector2, PROPERTY_VECTOR2D>
{
public:
    static constexpr const wchar* kTypeName = u"vector2d";
    static constexpr const wchar* kClassName = u"CPropertyDataVector2d";
    using CPropertyDataPlain::CPropertyDataPlain;

    StringW toWideText() const override;
    String toText() const override;
    void fromText(const String& text) override;
    void fromWideText(const StringW& text) override;
    bool equals(const CPropertyData* other) const override;
    bool interpolate(const CPropertyData* to, CPropertyData* out, f32 t, u32 easingIndex, f32 p1,
                     f32 p2) const override;
    bool lerp(const CPropertyData* to, CPropertyData* out, f32 t) const override;
};

class CPropertyDataVector3d final
    : public CPropertyDataPlain<CPropertyDataVector3d, Vector3, PROPERTY_VECTOR3D>
{
public:
    static constexpr const wchar* kTypeName = u"vector3d";
    static constexpr const wchar* kClassName = u"CPropertyDataVector3d";
    using CPropertyDataPlain::CPropertyDataPlain;

    StringW toWideText() const override;
    String toText() const override;
    void fromText(const String& text) override;
    void fromWideText(const StringW& text) override;
    // Each component within 1e-6, bounds included.
    bool equals(const CPropertyData* other) const override;
    bool interpolate(const CPropertyData* to, CPropertyData* out, f32 t, u32 easingIndex, f32 p1,
                     f32 p2) const override;
    bool lerp(const CPropertyData* to, CPropertyData* out, f32 t) const override;
};

// Held as left, top, right, bottom floats; it has lerp but no eased interpolate.
class CPropertyDataRect final : public CPropertyDataPlain<CPropertyDataRect, Rectf, PROPERTY_RECT>
{
public:
    static constexpr const wchar* kTypeName = u"rect";
    static constexpr const wchar* kClassName = u"CPropertyDataRect";
    using CPropertyDataPlain::CPropertyDataPlain;

    StringW toWideText() const override;
    String toText() const override;
    void fromText(const String& text) override;
    void fromWideText(const StringW& text) override;
    bool equals(const CPropertyData* other) const override;
    bool lerp(const CPropertyData* to, CPropertyData* out, f32 t) const override;
};

// A narrow string; wide text given to fromWideText is converted in place into the existing value.
class CPropertyDataString final : public CPropertyDataPlain<CPropertyDataString, String, PROPERTY_STRING>
{
public:
    static constexpr const wchar* kTypeName = u"string";
    static constexpr const wchar* kClassName = u"CPropertyDataString";
    using CPropertyDataPlain::CPropertyDataPlain;

    StringW toWideText() const override;
    String toText() const override;
    void fromText(const String& text) override;
    void fromWideText(const StringW& text) override;
    bool equals(const CPropertyData* other) const override;
    bool lerp(const CPropertyData* to, CPropertyData* out, f32 t) const override;
};

// A wide string; toText narrows it through assignFromWide.
class CPropertyDataStringW final : public CPropertyDataPlain<CPropertyDataStringW, StringW, PROPERTY_STRINGW>
{
public:
    static constexpr const wchar* kTypeName = u"stringw";
    static constexpr const wchar* kClassName = u"CPropertyDataStringW";
    using CPropertyDataPlain::CPropertyDataPlain;

    StringW toWideText() const override;
    String toText() const override;
    void fromText(const String& text) override;
    void fromWideText(const StringW& text) override;
    bool equals(const CPropertyData* other) const override;
    bool lerp(const CPropertyData* to, CPropertyData* out, f32 t) const override;
};

// Makers: each returns a holder of the new value's first reference. Colorf and rect values come
// only from the property-type registry.
PropertyRef makeIntValue(s32 value);
PropertyRef makeBoolValue(bool value);
PropertyRef makeFloatValue(f32 value);
// The colour is stored packed, exactly as given.
PropertyRef makeColorValue(Color value);
PropertyRef makeVector2dValue(const Vector2& value);
PropertyRef makeVector3dValue(const Vector3& value);
// The text is held as given; no parsing happens at creation.
PropertyRef makeStringValue(const String& value);
PropertyRef makeStringWValue(const StringW& value);
// A "string" value holding the name's text (empty for the empty name).
PropertyRef makeNameValue(NameId name);

// Typed reads for property setters: the held value when value is of that type, else the type's zero.
s32 getIntValue(const CPropertyData* value);
// Only a bool value reads true, so an int value of 1 reads as false here.
bool getBoolValue(const CPropertyData* value);
f32 getFloatValue(const CPropertyData* value);
// A non-colour value gives a default-constructed Color.
Color getColorValue(const CPropertyData* value);
Vector2 getVector2dValue(const CPropertyData* value);
Vector3 getVector3dValue(const CPropertyData* value);
