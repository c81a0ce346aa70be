/*
 * Default behaviour of the property value base class, null-tolerant helpers that read or clone any
 * value, and the number-list parsers and formatter behind the vector, colorf and rect text forms.
 * The XML pair runs through the text pair: readXml passes the "Value" attribute to fromWideText,
 * which narrows it and hands it to fromText, and writeXml writes toWideText beside the widened
 * entry name. One parser template serves narrow and wide text, and overloads on the character type
 * pick the float parser.
 */
#include "engine/property/PropertyData.h"

#include "engine/core/TextConversions.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"
#include "engine/property/PropertyValues.h"

#include <type_traits>

CPropertyData::~CPropertyData() = default;

bool CPropertyData::isKindOf(s32 id) const
{
    // 0 acts as a kind that every value matches.
    return id == 0 || id == getTypeId();
}

void CPropertyData::fromWideText(const StringW& text)
{
    String narrow;
    narrow.assignFromWide(text.c_str(), s32(text.length()));
    fromText(narrow);
}

bool CPropertyData::interpolate(const CPropertyData* to, CPropertyData* out, f32 t, u32, f32, f32) const
{
    // The easing index and the two shaping parameters are unnamed and dropped, so only classes
    // that override this honour a curve.
    return lerp(to, out, t);
}

void CPropertyData::prepareInterpolation(const CPropertyData*) {}

void CPropertyData::readXml(IXMLReader* reader)
{
    if (!reader)
        return;
    // Static, so the attribute name is built once rather than on every read.
    static const StringW valueAttribute(u"Value");
    // A missing attribute reads as the empty text: the type's zero.
    fromWideText(reader->getAttributeValue(valueAttribute));
}

void CPropertyData::writeXml(IXMLWriter* writer, const String& name) const
{
    if (!writer)
        return;
    StringW wideName;
    wideName.assignFromNarrow(name.c_str(), s32(name.length()));
    StringW text = toWideText();
    // The true argument makes the element empty, unlike the open tag that a property set writes
    // around its entries.
    writer->writeElement(getTypeName().c_str(), true, u"Name", wideName.c_str(), u"Value", text.c_str());
}

String propertyToText(const CPropertyData* value)
{
    return value ? value->toText() : String();
}

StringW propertyToWideText(const CPropertyData* value)
{
    return value ? value->toWideText() : StringW();
}

NameId propertyToNameId(const CPropertyData* value)
{
    // A string value's own text, without the copy toText makes.
    if (value && value->getTypeId() == PROPERTY_STRING)
        return NameId(static_cast<const CPropertyDataString*>(value)->getValue());
    // Every other type, and null, goes through the narrow text, which is empty for null.
    return NameId(propertyToText(value));
}

PropertyRef clonePropertyValue(const CPropertyData* value)
{
    return value ? value->clone() : PropertyRef();
}

namespace
{
bool startsNumber(u32 c)
{
    return c == '-' || (c >= '0' && c <= '9');
}

const char* parseOneFloat(const char* text, f32& value)
{
    return parseFloat(text, value);
}

const wchar* parseOneFloat(const wchar* text, f32& value)
{
    return parseFloatW(text, value);
}

template <typename C> void parseFloatList(const C* text, f32* out, u32 count)
{
    // Every slot is zeroed first, so a null text gives all zeros and components the text does not
    // supply stay 0.
    for (u32 i = 0; i < count; ++i)
        out[i] = 0.0f;
    if (!text)
        return;
    u32 k = 0;
    const C* p = text;
    while (k < count && *p)
    {
        // The cast goes through the unsigned form of C, so a byte above 127 is read as its value
        // 128 to 255 rather than sign-extended.
        if (!startsNumber(static_cast<u32>(static_cast<std::make_unsigned_t<C>>(*p))))
        {
            ++p;
            continue;
        }
        f32 number = 0.0f;
        // Example with count 3: in "1;-2.5", '1' gives 1, ';' is skipped and '-' gives -2.5, then
        // the text ends and the third component stays 0.
        const C* end = parseOneFloat(p, number);
        out[k++] = number;
        // A number always consumes its first character; guard the scan all the same.
        p = end && end > p ? end : p + 1;
    }
}
} // namespace

Vector2 parseVector2d(const char* text)
{
    f32 v[2];
    parseFloatList(text, v, 2);
    return Vector2(v[0], v[1]);
}

Vector3 parseVector3d(const char* text)
{
    f32 v[3];
    parseFloatList(text, v, 3);
    return Vector3(v[0], v[1], v[2]);
}

void parseFloat4(const char* text, f32 out[4])
{
    parseFloatList(text, out, 4);
}

Vector2 parseVector2dW(const wchar* text)
{
    f32 v[2];
    parseFloatList(text, v, 2);
    return Vector2(v[0], v[1]);
}

Vector3 parseVector3dW(const wchar* text)
{
    f32 v[3];
    parseFloatList(text, v, 3);
    return Vector3(v[0], v[1], v[2]);
}

void parseFloat4W(const wchar* text, f32 out[4])
{
    parseFloatList(text, out, 4);
}

String formatFloatList(const f32* values, u32 count)
{
    String text;
    for (u32 i = 0; i < count; ++i)
    {
        // The separator goes before every value but the first, so {1.5, 2} gives "1.5;2".
        if (i > 0)
            text.append(";");
        text.append(values[i]);
    }
    return text;
}
