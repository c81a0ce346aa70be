/*
 * Implements text conversion, equality and blending for the ten plain property value classes,
 * along with makers that wrap new values in references and typed reads that unwrap them. Narrow
 * text goes through fromText and toText, and wide text through fromWideText and toWideText;
 * several wide forms are built by widening the narrow one, so the two forms agree. equals, lerp
 * and interpolate first check the other value's type id through valueOf and cast, and return false
 * on a mismatch. Because of that check, values of different classes never blend. Integer results
 * pass through saturating helpers, so float arithmetic never reaches an out-of-range integer
 * conversion.
 */
#include "engine/property/PropertyValues.h"

#include "engine/core/Easing.h"
#include "engine/core/TextConversions.h"

#include <cmath>
#include <limits>

namespace
{
// Converts with an explicit length taken from the wide string, so the whole wide text is handed to
// assignFromWide.
String narrow(const StringW& text)
{
    String result;
    result.assignFromWide(text.c_str(), s32(text.length()));
    return result;
}

// Truncation toward zero, held to the 32-bit range (and 0 for not-a-number) so that no
// out-of-range float reaches an integer conversion.
s32 truncToInt(f64 value)
{
    if (std::isnan(value))
        return 0;
    // Both bounds are exact as doubles, so each comparison is exact. For example, 3e9 gives the
    // s32 maximum, and -2.7 falls through to the cast and gives -2.
    if (value >= 2147483647.0)
        return std::numeric_limits<s32>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<s32>::min();
    return static_cast<s32>(value);
}

// These are the six characters that isspace accepts in the C locale, tested directly so that the
// process locale has no effect.
bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Decimal text as the C library's strtol reads it in base 10, held to the 32-bit range and
// independent of the process locale.
s32 parseDecimal(const char* p)
{
    while (isCSpace(*p))
        ++p;
    bool negative = false;
    // At most one sign is taken. Text with no digits after it leaves magnitude at 0, so "", "-"
    // and "abc" all read as 0.
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    s64 magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        // Digits stop accumulating once the magnitude passes 2147483648, which keeps the s64 from
        // overflowing on long digit runs. Later digits are still consumed.
        if (magnitude <= 2147483648LL)
            magnitude = magnitude * 10 + (*p - '0');
    }
    // Saturation happens after the digits are read. For example, "-2147483648" gives the s32
    // minimum exactly, "99999999999" gives the maximum, and "  +42px" gives 42.
    if (negative)
        return magnitude >= 2147483648LL ? std::numeric_limits<s32>::min() : s32(-magnitude);
    return magnitude > 2147483647LL ? std::numeric_limits<s32>::max() : s32(magnitude);
}

f32 lerpFloat(f32 from, f32 to, f32 t)
{
    // For example, from 2 to 6 at t 0.25 gives 2 + 4 * 0.25 = 3. A t outside 0..1 extrapolates.
    return from + (to - from) * t;
}
} // namespace

// ---- int ----

StringW CPropertyDataInt::toWideText() const
{
    return StringW(int(value));
}

String CPropertyDataInt::toText() const
{
    return String(int(value));
}

void CPropertyDataInt::fromText(const String& text)
{
    // Trailing text after the digits is ignored, and text with no digits sets the value to 0.
    value = parseDecimal(text.c_str());
}

bool CPropertyDataInt::equals(const CPropertyData* other) const
{
    const s32* o = valueOf(other);
    return o && *o == value;
}

bool CPropertyDataInt::lerp(const CPropertyData* to, CPropertyData* out, f32 t) const
{
    const s32* target = valueOf(to);
    CPropertyDataInt* result = cast(out);
    if (!target || !result)
        return false;
    // The difference is taken in 64 bits, so extreme endpoints cannot overflow, and is then scaled
    // in float. It is truncated toward zero and added back in double with saturation. For example,
    // value 10, target 3 and t 0.5 give a product of -3.5, which truncates to -3 and yields 7.
    f32 product = f32(s64(*target) - s64(value)) * t;
    result->value = truncToInt(f64(value) + f64(truncToInt(product)));
    return true;
}

bool CPropertyDataInt::interpolate(const CPropertyData* to, CPropertyData* out, f32 t, u32 easingIndex, f32,
                                   f32) const
{
    const s32* target = valueOf(to);
    CPropertyDataInt* result = cast(out);
    if (!target || !result)
        return false;
    // The curve is called as (t, start, change). An index with no easing function leaves the start
    // value in out, and the call still succeeds.
    EasingFunction curve = getEasingFunction(easingIndex);
    if (!curve)
        result->value = value;
    else
        result->value = truncToInt(curve(t, f32(value), f32(s64(*target) - s64(value))));
    return true;
}

// ---- bool ----

StringW CPropertyDataBool::toWideText() const
{
    return StringW(value ? "true" : "false");
}

String CPropertyDataBool::toText() const
{
    return String(value ? "true" : "false");
}

void CPropertyDataBool::fromText(const String& text)
{
    // Only the exact lowercase text "true" reads as true; "True", "1" and " true" all read as
    // false.
    static const String trueText("true");
    value = text == trueText;
}

bool CPropertyDataBool::equals(const CPropertyData* other) const
{
    const bool* o = valueOf(other);
    return o && *o == value;
}

bool CPropertyDataBool::lerp(const CPropertyData* to, CPropertyData* out, f32 t) const
{
    const bool* target = valueOf(to);
    CPropertyDataBool* result = cast(out);
    if (!target || !result)
        return false;
    // A bool steps instead of blending: out holds the start value for every t except exactly 1.
    // The return value reports whether out changed, rather than only whether the types matched.
    bool picked = t == 1.0f ? *target : value;
    bool changed = result->value != picked;
    result->value = picked;
    return changed;
}

// ---- float ----

StringW CPropertyDataFloat::toWideText() const
{
    return StringW(value);
}

String CPropertyDataFloat::toText() const
{
    return String(value);
}

void CPropertyDataFloat::fromText(const String& text)
{
    parseFloat(text.c_str(), value);
}

bool CPropertyDataFloat::equals(const CPropertyData* other) const
{
    const f32* o = valueOf(other);
    // This is an exact float comparison, so a NaN value never equals anything, itself included.
    return o && *o == value;
}

bool CPropertyDataFloat::lerp(const CPropertyData* to, CPropertyData* out, f32 t) const
{
    const f32* target = valueOf(to);
    CPropertyDataFloat* result = cast(out);
    if (!target || !result)
        return false;
    result->value = lerpFloat(value, *target, t);
    return true;
}

bool CPropertyDataFloat::interpolate(const CPropertyData* to, CPropertyData* out, f32 t, u32 easingIndex, f32,
                                     f32) const
{
    const f32* target = valueOf(to);
    CPropertyDataFloat* result = cast(out);
    if (!target || !result)
        return false;
    EasingFunction curve = getEasingFunction(easingIndex);
    // With no curve for the index, out takes the start value and the call still reports success.
    result->value = curve ? curve(t, value, *target - value) : value;
    return true;
}

// ---- color ----

StringW CPropertyDataColor::toWideText() const
{
    return formatHex32W(value.color);
}

String CPropertyDataColor::toText() const
{
    return formatHex32(value.color);
}

void CPropertyDataColor::fromText(const String& text)
{
    // The hex text is read as one packed 32-bit colour, the same form toText writes with
    // formatHex32.
    value = Color(parseHex(text.c_str()));
}

void CPropertyDataColor::fromWideText(const StringW& text)
{
    value = Color(parseHexW(text.c_str()));
}

bool CPropertyDataColor::equals(const CPropertyData* other) const
{
    const Color* o = valueOf(other);
    // Two colours are equal when their packed 32-bit values match, which compares every channel at
    // once.
    return o && o->color == value.color;
}

bool CPropertyDataColor::lerp(const CPropertyData* to, CPropertyData* out, f32 t) const
{
    const Color* target = valueOf(to);
    CPropertyDataColor* result = cast(out);
    if (!target || !result)
        return false;
    // Per channel (1 - t) * from + t * to, truncated.
    result->value = target->interpolate(value, t);
    return true;
}

// ---- colorf ----

StringW CPropertyDataColorf::toWideText() const
{
    return widenText(toText());
}

String CPropertyDataColorf::toText() const
{
    const f32 components[4] = {value.r, value.g, value.b, value.a};
    return formatFloatList(components, 4);
}

void CPropertyDataColorf::fromText(const String& text)
{
    f32 c[4];
    // The four floats are read in r, g, b, a order, the order toText writes them in.
    parseFloat4(text.c_str(), c);
    value = ColorF(c[0], c[1], c[2], c[3]);
}

void CPropertyDataColorf::fromWideText(const StringW& text)
{
    f32 c[4];
    parseFloat4W(text.c_str(), c);
    value = ColorF(c[0], c[1], c[2], c[3]);
}

bool CPropertyDataColorf::equals(const CPropertyData* other) const
{
    const ColorF* o = valueOf(other);
    return o && o->r == value.r && o->g == value.g && o->b == value.b && o->a == value.a;
}

bool CPropertyDataColorf::lerp(const CPropertyData* to, CPropertyData* out, f32 t) const
{
    const ColorF* target = valueOf(to);
    CPropertyDataColorf* result = cast(out);
    if (!target || !result)
        return false;
    // The weights are (1 - t) and t. For example, r going from 0 to 1 at t 0.25 gives 0.75 * 0 +
    // 0.25 * 1 = 0.25.
    f32 s = 1.0f - t;
    result->value = ColorF(s * value.r + t * target->r, s * value.g + t * target->g,
                           s * value.b + t * target->b, s * value.a + t * target->a);
    return true;
}

// ---- vector2d ----

StringW CPropertyDataVector2d::toWideText() const
{
    return widenText(toText());
}

String CPropertyDataVector2d::toText() const
{
    const f32 components[2] = {value.x, value.y};
    return formatFloatList(components, 2);
}

void CPropertyDataVector2d::fromText(const String& text)
{
    value = parseVector2d(text.c_str());
}

void CPropertyDataVector2d::fromWideText(const StringW& text)
{
    value = parseVector2dW(text.c_str());
}

bool CPropertyDataVector2d::equals(const CPropertyData* other) const
{
    const Vector2* o = valueOf(other);
    return o && o->x == value.x && o->y == value.y;
}

bool CPropertyDataVector2d::lerp(const CPropertyData* to, CPropertyData* out, f32 t) const
{
    const Vector2* target = valueOf(to);
    CPropertyDataVector2d* result = cast(out);
    if (!target || !result)
        return false;
    result->value = Vector2(lerpFloat(value.x, target->x, t), lerpFloat(value.y, target->y, t));
    return true;
}

bool CPropertyDataVector2d::interpolate(const CPropertyData* to, CPropertyData* out, f32 t, u32 easingIndex,
                                        f32, f32) const
{
    const Vector2* target = valueOf(to);
    CPropertyDataVector2d* result = cast(out);
    EasingFunction curve = getEasingFunction(easingIndex);
    // Unlike int and float, an unknown easing index makes the call fail here, leaving out
    // untouched.
    if (!target || !result || !curve)
        return false;
    result->value = Vector2(curve(t, value.x, target->x - value.x), curve(t, value.y, target->y - value.y));
    return true;
}

// ---- vector3d ----

StringW CPropertyDataVector3d::toWideText() const
{
    return widenText(toText());
}

String CPropertyDataVector3d::toText() const
{
    const f32 components[3] = {value.x, value.y, value.z};
    return formatFloatList(components, 3);
}

void CPropertyDataVector3d::fromText(const String& text)
{
    value = parseVector3d(text.c_str());
}

void CPropertyDataVector3d::fromWideText(const StringW& text)
{
    value = parseVector3dW(text.c_str());
}

bool CPropertyDataVector3d::equals(const CPropertyData* other) const
{
    const Vector3* o = valueOf(other);
    // Vectors are compared within a tolerance, unlike the exact comparison the other float types
    // use.
    return o && o->equalsWithin(value, 1e-6f);
}

bool CPropertyDataVector3d::lerp(const CPropertyData* to, CPropertyData* out, f32 t) const
{
    const Vector3* target = valueOf(to);
    CPropertyDataVector3d* result = cast(out);
    if (!target || !result)
        return false;
    result->value = Vector3(lerpFloat(value.x, target->x, t), lerpFloat(value.y, target->y, t),
                            lerpFloat(value.z, target->z, t));
    return true;
}

bool CPropertyDataVector3d::interpolate(const CPropertyData* to, CPropertyData* out, f32 t, u32 easingIndex,
                                        f32, f32) const
{
    const Vector3* target = valueOf(to);
    CPropertyDataVector3d* result = cast(out);
    EasingFunction curve = getEasingFunction(easingIndex);
    if (!target || !result || !curve)
        return false;
    result->value = Vector3(curve(t, value.x, target->x - value.x), curve(t, value.y, target->y - value.y),
                            curve(t, value.z, target->z - value.z));
    return true;
}

// ---- rect ----

StringW CPropertyDataRect::toWideText() const
{
    return widenText(toText());
}

String CPropertyDataRect::toText() const
{
    const f32 components[4] = {value.left, value.top, value.right, value.bottom};
    return formatFloatList(components, 4);
}

void CPropertyDataRect::fromText(const String& text)
{
    f32 c[4];
    parseFloat4(text.c_str(), c);
    // The four floats map to left, top, right, bottom, matching the order toText writes.
    value = Rectf(c[0], c[1], c[2], c[3]);
}

void CPropertyDataRect::fromWideText(const StringW& text)
{
    f32 c[4];
    parseFloat4W(text.c_str(), c);
    value = Rectf(c[0], c[1], c[2], c[3]);
}

bool CPropertyDataRect::equals(const CPropertyData* other) const
{
    const Rectf* o = valueOf(other);
    return o && o->left == value.left && o->top == value.top && o->right == value.right &&
           o->bottom == value.bottom;
}

bool CPropertyDataRect::lerp(const CPropertyData* to, CPropertyData* out, f32 t) const
{
    const Rectf* target = valueOf(to);
    CPropertyDataRect* result = cast(out);
    if (!target || !result)
        return false;
    result->value =
        Rectf(lerpFloat(value.left, target->left, t), lerpFloat(value.top, target->top, t),
              lerpFloat(value.right, target->right, t), lerpFloat(value.bottom, target->bottom, t));
    return true;
}

// ---- string ----

StringW CPropertyDataString::toWideText() const
{
    return widenText(value);
}

String CPropertyDataString::toText() const
{
    return value;
}

void CPropertyDataString::fromText(const String& text)
{
    value = text;
}

void CPropertyDataString::fromWideText(const StringW& text)
{
    // In place: a value read again keeps its storage.
    value.assignFromWide(text.c_str(), s32(text.length()));
}

bool CPropertyDataString::equals(const CPropertyData* other) const
{
    const String* o = valueOf(other);
    return o && *o == value;
}

bool CPropertyDataString::lerp(const CPropertyData* to, CPropertyData* out, f32 t) const
{
    const String* target = valueOf(to);
    CPropertyDataString* result = cast(out);
    // Strings do not blend. Out takes the target only once t reaches 1, and the negated comparison
    // also rejects a NaN t. Otherwise the call reports false and out is left as it was.
    if (!target || !result || !(t >= 1.0f))
        return false;
    result->value = *target;
    return true;
}

// ---- stringw ----

StringW CPropertyDataStringW::toWideText() const
{
    return value;
}

String CPropertyDataStringW::toText() const
{
    return narrow(value);
}

void CPropertyDataStringW::fromText(const String& text)
{
    // The narrow text is widened, so a stringw value read from narrow text holds the same
    // characters in wide form.
    value = widenText(text);
}

void CPropertyDataStringW::fromWideText(const StringW& text)
{
    value = text;
}

bool CPropertyDataStringW::equals(const CPropertyData* other) const
{
    const StringW* o = valueOf(other);
    return o && *o == value;
}

bool CPropertyDataStringW::lerp(const CPropertyData* to, CPropertyData* out, f32 t) const
{
    const StringW* target = valueOf(to);
    CPropertyDataStringW* result = cast(out);
    // Follows the same rule as the narrow string: out is replaced only when t is at least 1.
    if (!target || !result || !(t >= 1.0f))
        return false;
    result->value = *target;
    return true;
}

// ---- makers and typed reads ----

PropertyRef makeIntValue(s32 value)
{
    // Each maker allocates the value class directly with its starting value, skipping the
    // registry.
    return PropertyRef(new CPropertyDataInt(value));
}

PropertyRef makeBoolValue(bool value)
{
    return PropertyRef(new CPropertyDataBool(value));
}

PropertyRef makeFloatValue(f32 value)
{
    return PropertyRef(new CPropertyDataFloat(value));
}

PropertyRef makeColorValue(Color value)
{
    return PropertyRef(new CPropertyDataColor(value));
}

PropertyRef makeVector2dValue(const Vector2& value)
{
    return PropertyRef(new CPropertyDataVector2d(value));
}

PropertyRef makeVector3dValue(const Vector3& value)
{
    return PropertyRef(new CPropertyDataVector3d(value));
}

PropertyRef makeStringValue(const String& value)
{
    return PropertyRef(new CPropertyDataString(value));
}

PropertyRef makeStringWValue(const StringW& value)
{
    return PropertyRef(new CPropertyDataStringW(value));
}

PropertyRef makeNameValue(NameId name)
{
    // The name's text is stored as a narrow string value, so it reads back through the "string"
    // type.
    return makeStringValue(name.getName());
}

namespace
{
template <class C> typename C::ValueType typedValue(const CPropertyData* value)
{
    // The type id, not only isKindOf, guards the cast.
    if (value && value->isKindOf(C::kTypeId) && value->getTypeId() == C::kTypeId)
        return static_cast<const C*>(value)->getValue();
    // A value of any other type, or a null pointer, gives the value-initialised default.
    return typename C::ValueType{};
}
} // namespace

s32 getIntValue(const CPropertyData* value)
{
    return typedValue<CPropertyDataInt>(value);
}

bool getBoolValue(const CPropertyData* value)
{
    return typedValue<CPropertyDataBool>(value);
}

f32 getFloatValue(const CPropertyData* value)
{
    return typedValue<CPropertyDataFloat>(value);
}

Color getColorValue(const CPropertyData* value)
{
    return typedValue<CPropertyDataColor>(value);
}

Vector2 getVector2dValue(const CPropertyData* value)
{
    return typedValue<CPropertyDataVector2d>(value);
}

Vector3 getVector3dValue(const CPropertyData* value)
{
    // A vector3d read from a vector2d value gives the zero vector; no conversion between vector
    // sizes takes place.
    return typedValue<CPropertyDataVector3d>(value);
}
