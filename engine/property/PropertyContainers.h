// The two container property values: a list of wide strings ("stringwArray") and a nested
// property set ("properties"). Both write child elements in their XML form.
#pragma once

#include "engine/core/Array.h"
#include "engine/property/PropertyData.h"

class CPropertySet;

class CPropertyDataStringWArray final : public CPropertyData
{
public:
    static constexpr s32 kTypeId = PROPERTY_STRINGW_ARRAY;

    CPropertyDataStringWArray() = default;
    explicit CPropertyDataStringWArray(const Array<StringW>& strings) : value(strings) {}

    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override { return kTypeId; }
    RefPtr<CPropertyData> clone() const override;
    // The list has no text form: empty text, and text leaves the list unchanged.
    StringW toWideText() const override { return StringW(); }
    String toText() const override { return String(); }
    void fromText(const String&) override {}
    void fromWideText(const StringW&) override {}
    bool equals(const CPropertyData* other) const override;
    // Takes to's list once t reaches 1.
    bool lerp(const CPropertyData* to, CPropertyData* out, f32 t) const override;
    void readXml(IXMLReader* reader) override;
    void writeXml(IXMLWriter* writer, const String& name) const override;

    const Array<StringW>& getValue() const { return value; }
    void setValue(const Array<StringW>& strings) { value = strings; }

private:
    Array<StringW> value;
};

class CPropertyDataProperties final : public CPropertyData
{
public:
    static constexpr s32 kTypeId = PROPERTY_PROPERTIES;

    CPropertyDataProperties();
    // Holds a reference to set (not a copy); null allowed.
    explicit CPropertyDataProperties(CPropertySet* set);
    ~CPropertyDataProperties() override;

    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override { return kTypeId; }
    // A deep copy of the set.
    RefPtr<CPropertyData> clone() const override;
    StringW toWideText() const override { return StringW(); }
    String toText() const override { return String(); }
    void fromText(const String&) override {}
    void fromWideText(const StringW&) override {}
    // True only when both refer to the same set object.
    bool equals(const CPropertyData* other) const override;
    // A nested set does not interpolate.
    bool lerp(const CPropertyData*, CPropertyData*, f32) const override { return false; }
    void readXml(IXMLReader* reader) override;
    void writeXml(IXMLWriter* writer, const String& name) const override;

    CPropertySet* getValue() const { return set.get(); }
    void setValue(CPropertySet* newSet);

private:
    RefPtr<CPropertySet> set;
};

PropertyRef makeStringWArrayValue(const Array<StringW>& strings);
// A copy of the value's list when it is a stringwArray, else an empty list.
Array<StringW> getStringWArrayValue(const CPropertyData* value);
// A value holding a reference to set (not a copy).
PropertyRef makePropertiesValue(CPropertySet* set);
