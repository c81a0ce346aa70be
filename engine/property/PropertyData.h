// Typed, reference-counted property values: the common interface every value class implements,
// the free functions that make and read values, and the number-list parsers of the text forms.
#pragma once

#include "engine/core/NameId.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

class IXMLReader;
class IXMLWriter;

// Type ids of the value classes; getTypeId answers one of these and isKindOf tests against them.
enum PropertyTypeId : s32
{
    PROPERTY_INT = 1,
    PROPERTY_BOOL = 2,
    PROPERTY_FLOAT = 3,
    PROPERTY_COLOR = 4,
    PROPERTY_COLORF = 5,
    PROPERTY_VECTOR2D = 6,
    PROPERTY_VECTOR3D = 7,
    PROPERTY_RECT = 8,
    PROPERTY_STRING = 9,
    PROPERTY_STRINGW = 10,
    PROPERTY_STRINGW_ARRAY = 11,
    PROPERTY_PROPERTIES = 12,
    PROPERTY_ATLAS_TEXTURE = 13,
    PROPERTY_FILE_PATH = 14,
    PROPERTY_FONT = 15,
    PROPERTY_SOUND = 16,
};

// One typed value. Values are mutable and shared by reference: a holder that must keep a value
// unchanged keeps a clone.
class CPropertyData : public CRefCounted
{
public:
    ~CPropertyData() override;

    virtual const StringW& getTypeName() const = 0;
    virtual const StringW& getClassName() const = 0;
    virtual s32 getTypeId() const = 0;
    // True for the class's own type id and for 0.
    virtual bool isKindOf(s32 id) const;
    // A new value of the same class holding a copy of this one's value.
    virtual RefPtr<CPropertyData> clone() const = 0;
    virtual StringW toWideText() const = 0;
    virtual String toText() const = 0;
    // Sets the value from text; never fails (text that does not fit reads as the type's zero).
    virtual void fromText(const String& text) = 0;
    // Default: narrows the text (low byte of each unit) and reads it with fromText.
    virtual void fromWideText(const StringW& text);
    // False for a value of any other class: values of different types are never equal.
    virtual bool equals(const CPropertyData* other) const = 0;
    // lerp shaped by easing curve easingIndex (0 to 30); p1 and p2 are read by no value class.
    // Default: lerp, ignoring the curve.
    virtual bool interpolate(const CPropertyData* to, CPropertyData* out, f32 t, u32 easingIndex, f32 p1,
                             f32 p2) const;
    // Writes the value between this (t = 0) and to (t = 1) into out, a separate value of this class.
    // True when out now holds a value the caller must apply. A to or out of another class, or
    // missing, leaves out unchanged and gives false.
    virtual bool lerp(const CPropertyData* to, CPropertyData* out, f32 t) const = 0;
    // Called once with the next key's value after a key-frame animation has read its keys.
    virtual void prepareInterpolation(const CPropertyData* to);
    // Reads the value from the "Value" attribute of the element the reader stands on.
    virtual void readXml(IXMLReader* reader);
    // Writes one empty element named after the type with the attributes "Name" and "Value".
    virtual void writeXml(IXMLWriter* writer, const String& name) const;

    // True for the plain value classes: their readXml sets the whole value whatever it held, so a
    // property set may read a new entry into one it no longer needs.
    virtual bool isRefillable() const { return false; }

    // True when other is a value of this very class (so its fields can be read as this class's).
    bool isSameClass(const CPropertyData* other) const { return other && other->getTypeId() == getTypeId(); }
};

using PropertyRef = RefPtr<CPropertyData>;

// The value's narrow text, or the empty text for null.
String propertyToText(const CPropertyData* value);
inline String getStringValue(const CPropertyData* value)
{
    return propertyToText(value);
}
// The value's wide text, or the empty text for null.
StringW propertyToWideText(const CPropertyData* value);
inline StringW getStringWValue(const CPropertyData* value)
{
    return propertyToWideText(value);
}
// The name interned from the value's narrow text, whatever its type; null or empty text give -1.
NameId propertyToNameId(const CPropertyData* value);
// Null for null, else a clone of the value.
PropertyRef clonePropertyValue(const CPropertyData* value);

// Number lists of the vector, colorf and rect text forms: a '-' or a digit starts a number read
// with the float parser, every other character is skipped, components without a number stay 0.
Vector2 parseVector2d(const char* text);
Vector3 parseVector3d(const char* text);
void parseFloat4(const char* text, f32 out[4]);
Vector2 parseVector2dW(const wchar* text);
Vector3 parseVector3dW(const wchar* text);
void parseFloat4W(const wchar* text, f32 out[4]);

// The "%0f" float text with trailing zeros and a trailing point removed, components joined by ';'.
String formatFloatList(const f32* values, u32 count);
