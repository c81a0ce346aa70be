/*
 * Implements the two container property values. The string list is held by value: equality
 * compares element by element, lerp only copies at the end, and XML is read as stringw children
 * until the closing stringwArray tag. The nested-properties value holds a CPropertySet through a
 * RefPtr. Its clone copies the set with set->clone, its equality compares the set pointers, and
 * its XML work is delegated to the set.
 */
#include "engine/property/PropertyContainers.h"

#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"
#include "engine/property/PropertySet.h"

// ---- stringwArray ----

const StringW& CPropertyDataStringWArray::getTypeName() const
{
    // Built once on first call and returned by reference, so the reference stays valid for the
    // program's lifetime.
    static const StringW name(u"stringwArray");
    return name;
}

const StringW& CPropertyDataStringWArray::getClassName() const
{
    static const StringW name(u"CPropertyDataStringWArray");
    return name;
}

RefPtr<CPropertyData> CPropertyDataStringWArray::clone() const
{
    return RefPtr<CPropertyData>(new CPropertyDataStringWArray(value));
}

bool CPropertyDataStringWArray::equals(const CPropertyData* other) const
{
    if (!isSameClass(other))
        return false;
    const Array<StringW>& strings = static_cast<const CPropertyDataStringWArray*>(other)->value;
    if (strings.getSize() != value.getSize())
        return false;
    for (u32 i = 0; i < value.getSize(); ++i)
    {
        if (!(strings[i] == value[i]))
            return false;
    }
    return true;
}

bool CPropertyDataStringWArray::lerp(const CPropertyData* to, CPropertyData* out, f32 t) const
{
    // With t below 1, or NaN, nothing is written and false is returned. At t = 1 or 1.5, out takes
    // to's list.
    if (!isSameClass(to) || !isSameClass(out) || !(t >= 1.0f))
        return false;
    static_cast<CPropertyDataStringWArray*>(out)->value =
        static_cast<const CPropertyDataStringWArray*>(to)->value;
    return true;
}

void CPropertyDataStringWArray::readXml(IXMLReader* reader)
{
    value.clear();
    // The list is cleared first, so a null reader or an empty stringwArray element leaves it
    // empty.
    if (!reader || reader->isEmptyElement())
        return;
    static const StringW itemName(u"stringw");
    static const StringW arrayName(u"stringwArray");
    // Ends at the closing stringwArray tag or when the reader runs out. Elements with other names
    // are skipped.
    while (reader->read())
    {
        XmlNodeType type = reader->getNodeType();
        // The first attribute by position, whatever its name.
        if (type == XmlNodeType::Element && reader->getNodeName() == itemName)
            value.append(reader->getAttributeValue(0u));
        else if (type == XmlNodeType::ElementEnd && reader->getNodeName() == arrayName)
            break;
    }
}

void CPropertyDataStringWArray::writeXml(IXMLWriter* writer, const String& name) const
{
    if (!writer)
        return;
    StringW wideName = widenText(name);
    writer->writeElement(u"stringwArray", false, u"Name", wideName.c_str());
    writer->writeLineBreak();
    for (const StringW& text : value)
    {
        writer->writeElement(u"stringw", true, u"Value", text.c_str());
        writer->writeLineBreak();
    }
    writer->writeClosingTag(u"stringwArray");
}

PropertyRef makeStringWArrayValue(const Array<StringW>& strings)
{
    return PropertyRef(new CPropertyDataStringWArray(strings));
}

Array<StringW> getStringWArrayValue(const CPropertyData* value)
{
    // Both the kind test and the exact type id must match, so any other value type yields an empty
    // list.
    if (value && value->isKindOf(PROPERTY_STRINGW_ARRAY) && value->getTypeId() == PROPERTY_STRINGW_ARRAY)
        return static_cast<const CPropertyDataStringWArray*>(value)->getValue();
    return Array<StringW>();
}

// ---- properties ----

CPropertyDataProperties::CPropertyDataProperties() = default;

CPropertyDataProperties::CPropertyDataProperties(CPropertySet* set) : set(RefPtr<CPropertySet>::shared(set))
{
}

CPropertyDataProperties::~CPropertyDataProperties() = default;

const StringW& CPropertyDataProperties::getTypeName() const
{
    static const StringW name(u"properties");
    return name;
}

const StringW& CPropertyDataProperties::getClassName() const
{
    static const StringW name(u"CPropertyDataProperties");
    return name;
}

RefPtr<CPropertyData> CPropertyDataProperties::clone() const
{
    auto* copy = new CPropertyDataProperties();
    // A value whose set is null clones to one that is also null.
    if (set)
        copy->set = set->clone();
    return RefPtr<CPropertyData>(copy);
}

bool CPropertyDataProperties::equals(const CPropertyData* other) const
{
    // Pointer identity only: two distinct sets with equal contents compare unequal, and two null
    // sets compare equal.
    return isSameClass(other) && static_cast<const CPropertyDataProperties*>(other)->set == set;
}

void CPropertyDataProperties::setValue(CPropertySet* newSet)
{
    set = RefPtr<CPropertySet>::shared(newSet);
}

void CPropertyDataProperties::readXml(IXMLReader* reader)
{
    if (!reader)
        return;
    // A set made here has no owner: content values inside it load nothing.
    if (!set)
        set = RefPtr<CPropertySet>(new CPropertySet(nullptr));
    set->readXml(reader, true, u"properties");
}

void CPropertyDataProperties::writeXml(IXMLWriter* writer, const String& name) const
{
    // With no set, not even an empty properties element is written.
    if (!writer || !set)
        return;
    StringW wideName = widenText(name);
    writer->writeElement(u"properties", false, u"Name", wideName.c_str());
    writer->writeLineBreak();
    set->writeXml(writer, false, StringW(), false);
    writer->writeClosingTag(u"properties");
}

PropertyRef makePropertiesValue(CPropertySet* set)
{
    return PropertyRef(new CPropertyDataProperties(set));
}
