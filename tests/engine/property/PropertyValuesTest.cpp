/*
 * Tests for the property value classes made by the registry, grouped in cases run per type. They
 * cover the type name, class name and id of each class, the narrow and wide text forms and how
 * they read back, equals across and within types, and lerp and interpolate into an output value.
 * Each call returns whether the output changed, and it returns false and leaves the output alone
 * when the types do not match. Free functions that read typed values, make values and parse number
 * lists are checked too, including what they give for null or a value of another type.
 */
#include "engine/property/PropertyValues.h"
#include "engine/property/PropertyContainers.h"
#include "engine/property/PropertyTypeRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
PropertyRef make(const char* typeName)
{
    // Values come from the installed registry with no owner, so a type name it does not know gives
    // null.
    return getPropertyTypeRegistry()->create(StringW(typeName), nullptr);
}

PropertyRef parsed(const char* typeName, const char* text)
{
    PropertyRef value = make(typeName);
    value->fromText(String(text));
    return value;
}

std::string text(const PropertyRef& value)
{
    return propertyToText(value.get()).c_str();
}

StringW wide(const char16_t* text)
{
    return StringW(text);
}
} // namespace

TEST(PropertyValues, IdentityOfEveryPlainAndContainerType)
{
    struct Case
    {
        const char* typeName;
        const char* className;
        s32 id;
    } cases[] = {
        {"int", "CPropertyDataInt", 1},
        {"bool", "CPropertyDataBool", 2},
        {"float", "CPropertyDataFloat", 3},
        {"color", "CPropertyDataColor", 4},
        {"colorf", "CPropertyDataColorf", 5},
        {"vector2d", "CPropertyDataVector2d", 6},
        {"vector3d", "CPropertyDataVector3d", 7},
        {"rect", "CPropertyDataRect", 8},
        {"string", "CPropertyDataString", 9},
        {"stringw", "CPropertyDataStringW", 10},
        {"stringwArray", "CPropertyDataStringWArray", 11},
        {"properties", "CPropertyDataProperties", 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typeName);
        PropertyRef value = make(c.typeName);
        ASSERT_TRUE(value);
        EXPECT_TRUE(value->getTypeName() == StringW(c.typeName));
        EXPECT_TRUE(value->getClassName() == StringW(c.className));
        EXPECT_EQ(value->getTypeId(), c.id);
        EXPECT_TRUE(value->isKindOf(0));
        EXPECT_TRUE(value->isKindOf(c.id));
        // isKindOf accepts 0 and the class's own id, and refuses a different id; int, with id 1,
        // is checked against 2.
        EXPECT_FALSE(value->isKindOf(c.id == 1 ? 2 : 1));
        // The names are shared constants.
        EXPECT_EQ(&value->getTypeName(), &make(c.typeName)->getTypeName());
    }
}

TEST(PropertyValues, TextFormsReadAndWriteBack)
{
    struct Case
    {
        const char* typeName;
        const char* input;
        const char* written;
    } cases[] = {
        // int: strtol in base 10, clamped to 32 bits
        {"int", "  42abc", "42"},
        {"int", "abc", "0"},
        {"int", "-7", "-7"},
        {"int", "+8", "8"},
        {"int", "99999999999", "2147483647"},
        {"int", "-99999999999", "-2147483648"},
        {"int", "-2147483648", "-2147483648"},
        {"int", "", "0"},
        // bool: exactly "true"
        {"bool", "true", "true"},
        {"bool", "True", "false"},
        {"bool", "TRUE", "false"},
        {"bool", "1", "false"},
        {"bool", " true", "false"},
        {"bool", "", "false"},
        // float: "%0f" with trailing zeros and point removed; no blank, no '+'
        {"float", "1e3", "1000"},
        {"float", " 1.5", "0"},
        {"float", "+2", "0"},
        {"float", "0.1", "0.1"},
        {"float", "100.0", "100"},
        {"float", "2.5", "2.5"},
        {"float", "0.0000001", "0"},
        {"float", "-0.25x", "-0.25"},
        // color: "%08x", hexadecimal digits without prefix
        {"color", "FF00FF00", "ff00ff00"},
        {"color", "#ff0000", "00000000"},
        {"color", "0x12", "00000000"},
        {"color", "", "00000000"},
        {"color", "123456789", "ffffffff"},
        {"color", "80abcdefg", "80abcdef"},
        // number lists: any separator, '+' skipped, a leading point lost, a second point splits
        {"vector2d", "1,5;2", "1;5"},
        {"vector2d", ".5;2", "5;2"},
        {"vector2d", "  -3 ; 4", "-3;4"},
        {"vector2d", "7", "7;0"},
        {"vector2d", "", "0;0"},
        {"vector2d", "1.2.3", "1.2;3"},
        {"vector2d", "+4 x 1e1", "4;10"},
        {"vector2d", "-", "-0;0"},
        {"vector3d", "1;2.5;-3", "1;2.5;-3"},
        {"vector3d", "1 2 3 4", "1;2;3"},
        {"colorf", "0.5;0.25;1", "0.5;0.25;1;0"},
        {"rect", "1;2;3;4", "1;2;3;4"},
        {"rect", "10 20", "10;20;0;0"},
        {"string", "any text", "any text"},
        {"stringw", "wide text", "wide text"},
        // containers have no text form
        {"stringwArray", "a;b", ""},
        {"properties", "x", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.typeName) + " <- '" + c.input + "'");
        PropertyRef value = parsed(c.typeName, c.input);
        EXPECT_EQ(text(value), c.written);
        // The wide form carries the same characters and reads back to the same text.
        String narrowed;
        StringW wideText = value->toWideText();
        narrowed.assignFromWide(wideText.c_str());
        EXPECT_EQ(std::string(narrowed.c_str()), c.written);
        PropertyRef again = make(c.typeName);
        again->fromWideText(wideText);
        EXPECT_EQ(text(again), c.written);
    }
}

TEST(PropertyValues, WideTextRules)
{
    // Int, bool and float narrow wide text first: the low byte of U+0131 is '1'.
    PropertyRef number = make("int");
    // The low byte 0x31 of U+0131 followed by 2 gives "12", read as 12.
    number->fromWideText(wide(u"\u01312"));
    EXPECT_EQ(getIntValue(number.get()), 12);

    // The other classes read the wide characters themselves: U+0131 is no digit there.
    PropertyRef vector = make("vector2d");
    vector->fromWideText(wide(u"\u01312;3"));
    // The vector parser treats U+0131 as a separator, so the text gives 2 and 3.
    EXPECT_EQ(text(vector), "2;3");

    // Narrow text is widened byte by byte as signed values, and narrowed back unchanged.
    PropertyRef wideString = make("stringw");
    wideString->fromText(String("caf\xE9"));
    // The byte 0xE9 is read as a signed char and sign-extends to 0xFFE9; narrowing keeps the low
    // byte, so the text comes back unchanged.
    EXPECT_EQ(static_cast<CPropertyDataStringW*>(wideString.get())->getValue()[3], wchar(0xFFE9));
    EXPECT_EQ(text(wideString), "caf\xE9");

    PropertyRef narrowString = make("string");
    narrowString->fromWideText(wide(u"A\u0142"));
    // U+0142 keeps only its low byte 0x42, which is B, so the text is AB.
    EXPECT_EQ(text(narrowString), "AB");
}

TEST(PropertyValues, EqualityRules)
{
    auto vec3 = [](f32 x, f32 y, f32 z) { return makeVector3dValue(Vector3(x, y, z)); };
    auto vec2 = [](f32 x, f32 y) { return makeVector2dValue(Vector2(x, y)); };

    // vector3d comparison tolerates a difference of 1e-6 but not 2e-6, while vector2d already
    // tells 0 and 1e-6 apart.
    EXPECT_TRUE(vec3(1, 2, 0)->equals(vec3(1, 2, 1e-6f).get()));
    EXPECT_FALSE(vec3(1, 2, 0)->equals(vec3(1, 2, 2e-6f).get()));
    EXPECT_FALSE(vec2(1, 0)->equals(vec2(1, 1e-6f).get()));
    EXPECT_TRUE(vec2(1, 0.5f)->equals(vec2(1, 0.5f).get()));
    EXPECT_TRUE(makeStringValue("ab")->equals(makeStringValue("ab").get()));
    EXPECT_FALSE(makeStringValue("ab")->equals(makeStringValue("abc").get()));
    EXPECT_TRUE(makeColorValue(Color(0x12345678))->equals(makeColorValue(Color(0x12345678)).get()));
    // Rect values parsed from comma and semicolon text hold the same numbers, so they compare
    // equal.
    EXPECT_TRUE(parsed("rect", "1;2;3;4")->equals(parsed("rect", "1,2,3,4").get()));
    EXPECT_FALSE(parsed("colorf", "1;2;3;4")->equals(parsed("colorf", "1;2;3;5").get()));

    Array<StringW> ab;
    ab.append(StringW(u"a"));
    ab.append(StringW(u"b"));
    Array<StringW> a;
    a.append(StringW(u"a"));
    EXPECT_TRUE(makeStringWArrayValue(ab)->equals(makeStringWArrayValue(ab).get()));
    EXPECT_FALSE(makeStringWArrayValue(ab)->equals(makeStringWArrayValue(a).get()));
}

TEST(PropertyValues, ValuesOfDifferentTypesAreNeverEqual)
{
    // Values whose fields would compare equal if read as the other class.
    PropertyRef values[] = {
        makeIntValue(1),
        makeBoolValue(true),
        makeFloatValue(0.0f),
        makeColorValue(Color(1)),
        make("colorf"),
        makeVector2dValue(Vector2()),
        makeVector3dValue(Vector3()),
        make("rect"),
        makeStringValue(""),
        makeStringWValue(StringW()),
        make("stringwArray"),
        make("properties"),
    };
    for (const PropertyRef& a : values)
    {
        for (const PropertyRef& b : values)
        {
            SCOPED_TRACE(text(a) + " vs " + text(b));
            // Each type appears once in the list, so only a value compared with itself is expected
            // to be equal, although fields such as zeros could match as bytes.
            EXPECT_EQ(a->equals(b.get()), a.get() == b.get() || a->getTypeId() == b->getTypeId());
        }
        EXPECT_FALSE(a->equals(nullptr));
    }
}

TEST(PropertyValues, LerpAndInterpolate)
{
    PropertyRef out = make("int");
    // 0.99 of the way from 0 to 10 is 9.9, which truncates to 9; toward -10 it truncates toward
    // zero, to -9.
    EXPECT_TRUE(makeIntValue(0)->lerp(makeIntValue(10).get(), out.get(), 0.99f));
    EXPECT_EQ(getIntValue(out.get()), 9);
    EXPECT_TRUE(makeIntValue(0)->lerp(makeIntValue(-10).get(), out.get(), 0.99f));
    EXPECT_EQ(getIntValue(out.get()), -9);
    // Easing curve 1 (quad in) at 0.5 gives a quarter of the way.
    EXPECT_TRUE(makeIntValue(0)->interpolate(makeIntValue(100).get(), out.get(), 0.5f, 1, 0, 0));
    EXPECT_EQ(getIntValue(out.get()), 25);
    // An index above 30 gives the from value.
    EXPECT_TRUE(makeIntValue(7)->interpolate(makeIntValue(100).get(), out.get(), 0.5f, 31, 0, 0));
    EXPECT_EQ(getIntValue(out.get()), 7);

    PropertyRef outFloat = make("float");
    // Curve 3 at 0.5 gives the midpoint 50.
    EXPECT_TRUE(makeFloatValue(0)->interpolate(makeFloatValue(100).get(), outFloat.get(), 0.5f, 3, 0, 0));
    EXPECT_FLOAT_EQ(getFloatValue(outFloat.get()), 50.0f);
    EXPECT_TRUE(makeFloatValue(2)->interpolate(makeFloatValue(100).get(), outFloat.get(), 0.5f, 31, 0, 0));
    EXPECT_EQ(getFloatValue(outFloat.get()), 2.0f);
    EXPECT_TRUE(makeFloatValue(1)->lerp(makeFloatValue(3).get(), outFloat.get(), 0.25f));
    // 1 + (3 - 1) * 0.25 = 1.5.
    EXPECT_EQ(getFloatValue(outFloat.get()), 1.5f);

    // Vectors: curve per component; index 31 leaves out unchanged and answers false.
    PropertyRef outVector = makeVector2dValue(Vector2(-1, -1));
    // Unlike int and float, which give the from value for index 31, vectors answer false and leave
    // out at -1;-1.
    EXPECT_FALSE(makeVector2dValue(Vector2())->interpolate(makeVector2dValue(Vector2(4, 8)).get(),
                                                           outVector.get(), 0.5f, 31, 0, 0));
    EXPECT_EQ(text(outVector), "-1;-1");
    EXPECT_TRUE(makeVector2dValue(Vector2())->interpolate(makeVector2dValue(Vector2(4, 8)).get(),
                                                          outVector.get(), 0.5f, 1, 0, 0));
    // Curve 1 at 0.5 gives 0.25 of (4, 8), which is (1, 2).
    EXPECT_EQ(text(outVector), "1;2");
    PropertyRef outVector3 = make("vector3d");
    EXPECT_TRUE(makeVector3dValue(Vector3(0, 0, 0))
                    ->lerp(makeVector3dValue(Vector3(2, 4, -8)).get(), outVector3.get(), 0.5f));
    EXPECT_EQ(text(outVector3), "1;2;-4");

    // Colours: per channel, truncated; colorf ends exactly on its keys.
    PropertyRef outColor = make("color");
    EXPECT_TRUE(
        makeColorValue(Color(0xFFFFFFFF))->lerp(makeColorValue(Color(0)).get(), outColor.get(), 0.5f));
    // 255 * 0.5 = 127.5 truncates to 127 (7f) in every channel; alpha 255 * 0.25 = 63.75 truncates
    // to 63 (3f).
    EXPECT_EQ(text(outColor), "7f7f7f7f");
    EXPECT_TRUE(makeColorValue(Color(0x00000000))
                    ->lerp(makeColorValue(Color(0xFF000000)).get(), outColor.get(), 0.25f));
    EXPECT_EQ(text(outColor), "3f000000");
    PropertyRef from = parsed("colorf", "0.1;0.2;0.3;0.4");
    PropertyRef to = parsed("colorf", "0.9;0.8;0.7;0.6");
    PropertyRef outColorf = make("colorf");
    EXPECT_TRUE(from->lerp(to.get(), outColorf.get(), 0.0f));
    // At 0 and 1 the result must equal the keys exactly, with no rounding drift.
    EXPECT_TRUE(outColorf->equals(from.get()));
    EXPECT_TRUE(from->lerp(to.get(), outColorf.get(), 1.0f));
    EXPECT_TRUE(outColorf->equals(to.get()));
    PropertyRef outRect = make("rect");
    EXPECT_TRUE(parsed("rect", "0;0;10;10")
                    ->interpolate(parsed("rect", "10;10;20;30").get(), outRect.get(), 0.5f, 31, 0, 0));
    // Rect gives the plain midpoint even with index 31: (0+10)/2 = 5, (10+20)/2 = 15, (10+30)/2 =
    // 20.
    EXPECT_EQ(text(outRect), "5;5;15;20");
}

TEST(PropertyValues, SteppedLerpOfBoolStringsAndArrays)
{
    PropertyRef outBool = makeBoolValue(false);
    PropertyRef off = makeBoolValue(false);
    PropertyRef on = makeBoolValue(true);
    // Bool switches only at t of 1 or more; before that out keeps its value and the call returns
    // false.
    EXPECT_FALSE(off->lerp(on.get(), outBool.get(), 0.5f));
    EXPECT_FALSE(getBoolValue(outBool.get()));
    EXPECT_TRUE(off->lerp(on.get(), outBool.get(), 1.0f));
    EXPECT_TRUE(getBoolValue(outBool.get()));
    // out is already true, so the same lerp changes nothing and returns false, which shows that
    // the return reports a change.
    EXPECT_FALSE(off->lerp(on.get(), outBool.get(), 1.0f));
    // Easing is ignored: the default interpolate is lerp.
    EXPECT_TRUE(off->interpolate(on.get(), outBool.get(), 0.2f, 5, 0, 0));
    // At 0.2 the stepped lerp gives the from value false, which changes out from true, so the call
    // returns true.
    EXPECT_FALSE(getBoolValue(outBool.get()));

    PropertyRef outString = makeStringValue("old");
    EXPECT_FALSE(makeStringValue("a")->lerp(makeStringValue("b").get(), outString.get(), 0.99f));
    EXPECT_EQ(text(outString), "old");
    EXPECT_TRUE(makeStringValue("a")->lerp(makeStringValue("b").get(), outString.get(), 1.0f));
    EXPECT_EQ(text(outString), "b");

    PropertyRef outWide = makeStringWValue(StringW(u"old"));
    EXPECT_TRUE(
        makeStringWValue(StringW(u"a"))->lerp(makeStringWValue(StringW(u"b")).get(), outWide.get(), 1.5f));
    EXPECT_EQ(text(outWide), "b");

    Array<StringW> list;
    list.append(StringW(u"x"));
    PropertyRef outArray = make("stringwArray");
    EXPECT_FALSE(make("stringwArray")->lerp(makeStringWArrayValue(list).get(), outArray.get(), 0.5f));
    EXPECT_EQ(getStringWArrayValue(outArray.get()).getSize(), 0u);
    EXPECT_TRUE(make("stringwArray")->lerp(makeStringWArrayValue(list).get(), outArray.get(), 1.0f));
    EXPECT_EQ(getStringWArrayValue(outArray.get()).getSize(), 1u);

    // Properties values never lerp.
    EXPECT_FALSE(make("properties")->lerp(make("properties").get(), make("properties").get(), 1.0f));
}

TEST(PropertyValues, LerpWithValuesOfAnotherTypeLeavesOutAlone)
{
    PropertyRef outInt = makeIntValue(5);
    EXPECT_FALSE(makeIntValue(0)->lerp(makeFloatValue(10).get(), outInt.get(), 0.5f));
    // The output's type must match too: an int lerp into a float output fails.
    EXPECT_FALSE(makeIntValue(0)->lerp(makeIntValue(10).get(), makeFloatValue(3).get(), 0.5f));
    EXPECT_FALSE(makeIntValue(0)->interpolate(makeIntValue(10).get(), nullptr, 0.5f, 1, 0, 0));
    EXPECT_FALSE(makeIntValue(0)->lerp(nullptr, outInt.get(), 0.5f));
    EXPECT_EQ(getIntValue(outInt.get()), 5);

    PropertyRef outString = makeStringValue("keep");
    EXPECT_FALSE(makeStringValue("a")->lerp(makeStringWValue(StringW(u"b")).get(), outString.get(), 1.0f));
    EXPECT_EQ(text(outString), "keep");
}

TEST(PropertyValues, CloneCopiesTheValue)
{
    PropertyRef original = makeStringValue("a long text that lives on the heap");
    PropertyRef copy = original->clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), original.get());
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_TRUE(copy->equals(original.get()));
    // Changing the copy leaves the original text unchanged, which shows that the clone does not
    // share the string.
    copy->fromText("changed");
    EXPECT_EQ(text(original), "a long text that lives on the heap");

    EXPECT_FALSE(clonePropertyValue(nullptr));
    PropertyRef vector = clonePropertyValue(makeVector3dValue(Vector3(1, 2, 3)).get());
    EXPECT_EQ(text(vector), "1;2;3");
}

TEST(PropertyValues, FreeFunctionsOnNullAndNames)
{
    EXPECT_EQ(std::string(propertyToText(nullptr).c_str()), "");
    EXPECT_TRUE(propertyToWideText(nullptr).empty());
    EXPECT_TRUE(getStringWValue(nullptr).empty());
    EXPECT_EQ(propertyToNameId(nullptr).getId(), -1);
    // An empty string gives no name id (-1), while an int converts through its text, 5.
    EXPECT_EQ(propertyToNameId(makeStringValue("").get()).getId(), -1);
    EXPECT_EQ(propertyToNameId(makeIntValue(5).get()), NameId("5"));
    EXPECT_EQ(std::string(getStringValue(makeFloatValue(0.5f).get()).c_str()), "0.5");

    PropertyRef name = makeNameValue(NameId("Button"));
    // A name value is stored as a string-type value.
    EXPECT_EQ(name->getTypeId(), PROPERTY_STRING);
    EXPECT_EQ(text(name), "Button");
    EXPECT_EQ(text(makeNameValue(NameId())), "");

    // Typed reads give the zero of their type for any other type.
    EXPECT_EQ(getIntValue(makeFloatValue(3).get()), 0);
    EXPECT_FALSE(getBoolValue(makeIntValue(1).get()));
    EXPECT_EQ(getFloatValue(nullptr), 0.0f);
    EXPECT_EQ(getColorValue(makeIntValue(-1).get()).color, 0u);
    EXPECT_EQ(getVector3dValue(makeVector2dValue(Vector2(1, 2)).get()), Vector3());
}

TEST(PropertyValues, NumberListParsers)
{
    f32 four[4];
    // 4e1 reads as 40.
    parseFloat4("1;-2;3.5;4e1", four);
    EXPECT_EQ(four[0], 1.0f);
    EXPECT_EQ(four[1], -2.0f);
    EXPECT_EQ(four[2], 3.5f);
    EXPECT_EQ(four[3], 40.0f);
    // A single number fills the first component and leaves the other three at 0.
    parseFloat4W(u"9", four);
    EXPECT_EQ(four[0], 9.0f);
    EXPECT_EQ(four[3], 0.0f);
    // Letters act as separators.
    EXPECT_EQ(parseVector3dW(u"a1b2c3"), Vector3(1, 2, 3));
    EXPECT_EQ(parseVector2d(nullptr), Vector2());
    Vector2 minusZero = parseVector2d("-");
    // A lone minus gives negative zero, which only signbit can tell apart from 0.
    EXPECT_TRUE(std::signbit(minusZero.x));
}
