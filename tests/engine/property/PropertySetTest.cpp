/*
 * Tests for CPropertySet, which holds an ordered list of named property values that can repeat or
 * be null, and maps each name to the entry added last under it. The tests cover set, add and index
 * access, lookup across set sizes, sharing by addMissing and deep copying by clone, and XML
 * writing and reading. The helpers build a reader over text with readerOver, move it to the first
 * element, and then let readXml consume that element. Later tests check that reading again into a
 * used set, very deep nesting and a set that contains itself all stay bounded and consistent.
 */
#include "tests/support/XmlTestSupport.h"

#include "engine/core/Logger.h"
#include "engine/property/PropertyContainers.h"
#include "engine/property/PropertySet.h"
#include "engine/property/PropertyTypeRegistry.h"
#include "engine/property/PropertyValues.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
std::string textOf(const CPropertySet& set, const char* name)
{
    // getText returns the engine's own string type; c_str copies it into a std::string so that
    // EXPECT_EQ compares contents rather than pointers.
    return set.getText(name).c_str();
}

RefPtr<CPropertySet> newSet()
{
    return RefPtr<CPropertySet>(new CPropertySet());
}

// Reads a set from the first element of text.
RefPtr<CPropertySet> readSet(const std::string& text, bool checkName = false, const char* elementName = "")
{
    // readXml starts at the element the reader stands on, so the reader must first be moved to the
    // first element of the text.
    RefPtr<IXMLReader> reader = readerOver(text);
    EXPECT_TRUE(readToFirstElement(reader.get()));
    RefPtr<CPropertySet> set = newSet();
    // With checkName false the element name is not compared; elementName only matters when
    // checkName is true.
    EXPECT_TRUE(set->readXml(reader.get(), checkName, StringW(elementName)));
    return set;
}

std::string written(const CPropertySet& set, bool header, const char* elementName, bool enclose)
{
    XmlOutput out;
    // header adds the XML declaration line, and enclose wraps the entries in an element named
    // elementName, or Properties when the name is empty (see WritesItsXmlForm).
    EXPECT_TRUE(set.writeXml(out.writer.get(), header, StringW(elementName), enclose));
    return out.text();
}
} // namespace

TEST(PropertySet, SetReplacesInPlaceAndAddAppends)
{
    RefPtr<CPropertySet> set = newSet();
    set->setString("Title", "menu");
    set->setInt("Count", 3);
    set->setFloat("Speed", 1.5f);
    ASSERT_EQ(set->getCount(), 3u);

    // A value of another type takes the old one's place.
    set->setInt("Title", 7);
    // The count staying at 3 and the index staying at 0 show that set swaps the value at the
    // existing slot rather than appending.
    EXPECT_EQ(set->getCount(), 3u);
    EXPECT_EQ(set->indexOf("Title"), 0);
    EXPECT_EQ(set->getAt(0)->getTypeId(), PROPERTY_INT);
    EXPECT_EQ(set->getInt("Title"), 7);

    // add keeps the old entry and points the name at the new one.
    set->add("Count", makeIntValue(4));
    EXPECT_EQ(set->getCount(), 4u);
    // The name now resolves to index 3, the appended entry, while the earlier Count entry at index
    // 1 keeps its value 3.
    EXPECT_EQ(set->indexOf("Count"), 3);
    EXPECT_EQ(set->getInt("Count"), 4);
    EXPECT_EQ(getIntValue(set->getAt(1).get()), 3);
    set->set("Count", makeIntValue(5));
    // set acts on the entry the name currently resolves to (index 3), so the older duplicate at
    // index 1 is untouched.
    EXPECT_EQ(getIntValue(set->getAt(3).get()), 5);
    EXPECT_EQ(getIntValue(set->getAt(1).get()), 3);

    // A null value is an entry without a value.
    set->set("Speed", PropertyRef());
    EXPECT_FALSE(set->get("Speed"));
    // The Speed slot stays at index 2 with a null value, so indexOf still finds it while get
    // returns null.
    EXPECT_EQ(set->indexOf("Speed"), 2);
    // Name lookup is case sensitive.
    EXPECT_EQ(set->indexOf("speed"), -1);
    EXPECT_FALSE(set->get("Missing"));

    set->clear();
    EXPECT_EQ(set->getCount(), 0u);
    EXPECT_EQ(set->indexOf("Count"), -1);
}

// Small sets are searched, large ones hashed: both map a name to the entry added last under it,
// through growth, set, clone and clear.
TEST(PropertySet, NameLookupAcrossSizes)
{
    // The sizes sit just below, at and just above kLinearSearchCount, so both lookup strategies
    // and the switch between them are exercised, and 0 covers the empty set.
    for (u32 size : {0u, CPropertySet::kLinearSearchCount, CPropertySet::kLinearSearchCount + 1, 40u, 300u})
    {
        SCOPED_TRACE(size);
        RefPtr<CPropertySet> set = newSet();
        std::map<std::string, s32> model;
        for (u32 i = 0; i < size; ++i)
        {
            // Every third name repeats an earlier one.
            const std::string name = "key" + std::to_string(i % 3 == 2 ? i / 2 : i);
            set->add(name.c_str(), makeIntValue(s32(i)));
            model[name] = s32(i);
        }
        // set replaces in place, so the index of key1 stays what the model holds; when size is 0,
        // set adds key1, and the model does not list it.
        set->set("key1", makeIntValue(-1));
        if (model.count("key1"))
        {
            EXPECT_EQ(set->getInt("key1"), -1);
        }
        // The clone must rebuild its own name map, so the same checks run on both the original and
        // the copy.
        RefPtr<CPropertySet> copy = set->clone();
        for (const CPropertySet* s : {set.get(), copy.get()})
        {
            for (const auto& [name, index] : model)
                EXPECT_EQ(s->indexOf(name.c_str()), index) << name;
            EXPECT_EQ(s->indexOf("absent"), -1);
        }
        set->clear();
        EXPECT_EQ(set->indexOf("key0"), -1);
        // After clear the set must accept new names again, which checks that the lookup structures
        // were emptied as well as the entries.
        set->add("key0", makeIntValue(9));
        EXPECT_EQ(set->getInt("key0"), 9);
    }
}

TEST(PropertySet, IndexAccessOutsideTheEntries)
{
    RefPtr<CPropertySet> set = newSet();
    set->setInt("A", 1);
    // Indices outside 0..count-1, negative ones included, give a null value instead of failing.
    EXPECT_FALSE(set->getAt(1));
    EXPECT_FALSE(set->getAt(-1));
    // setAt with an index outside the entries is ignored: nothing is appended and the existing
    // entry is not changed.
    set->setAt(1, makeIntValue(9));
    set->setAt(-1, makeIntValue(9));
    EXPECT_EQ(set->getCount(), 1u);
    EXPECT_EQ(set->getInt("A"), 1);
    set->setAt(0, makeIntValue(2));
    EXPECT_EQ(set->getInt("A"), 2);
}

TEST(PropertySet, TypedGetters)
{
    RefPtr<CPropertySet> set = newSet();
    set->setFloat("F", 2.5f);
    set->setBool("B", true);
    set->setColor("C", Color(0xFF102030));
    set->setVector2d("V", Vector2(1, 2));
    // Typed getters do not convert: a float read as int gives 0, and anything other than a true
    // bool reads as false.
    EXPECT_EQ(set->getInt("F"), 0);
    EXPECT_EQ(textOf(*set, "F"), "2.5");
    EXPECT_TRUE(set->getBool("B"));
    EXPECT_FALSE(set->getBool("F"));
    EXPECT_FALSE(set->getBool("Missing"));
    // getText uses each value's text form, such as eight lowercase hex digits for a color and
    // semicolon-separated components for a vector; a missing name gives an empty text.
    EXPECT_EQ(textOf(*set, "C"), "ff102030");
    EXPECT_EQ(textOf(*set, "V"), "1;2");
    EXPECT_EQ(textOf(*set, "Missing"), "");
}

TEST(PropertySet, AddMissingSharesValuesAndCloneCopiesThem)
{
    RefPtr<CPropertySet> defaults = newSet();
    defaults->setInt("Volume", 60);
    defaults->setString("Name", "default");
    RefPtr<CPropertySet> settings = newSet();
    settings->setString("Name", "player");
    // addMissing adds only names the set lacks, so Name keeps player and Volume comes from
    // defaults.
    settings->addMissing(defaults.get());
    ASSERT_EQ(settings->getCount(), 2u);
    EXPECT_EQ(textOf(*settings, "Name"), "player");
    // The added entry is the same object as in defaults, not a copy, so a change through settings
    // shows in defaults.
    EXPECT_EQ(settings->get("Volume").get(), defaults->get("Volume").get());
    settings->get("Volume")->fromText("10");
    EXPECT_EQ(defaults->getInt("Volume"), 10);

    RefPtr<CPropertySet> inner = newSet();
    inner->setInt("Depth", 1);
    RefPtr<CPropertySet> outer(new CPropertySet(reinterpret_cast<CContentManager*>(0x10)));
    // The outer set has two entries named Inner: the nested set at index 0 and a null entry at
    // index 1 that the name resolves to.
    outer->setProperties("Inner", inner.get());
    outer->add("Inner", PropertyRef());
    RefPtr<CPropertySet> copy = outer->clone();
    // The clone is returned holding a single reference, and it gets the same owner as the
    // original.
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(copy->getOwner(), outer->getOwner());
    ASSERT_EQ(copy->getCount(), 2u);
    EXPECT_EQ(copy->indexOf("Inner"), 1);
    EXPECT_FALSE(copy->getAt(1));
    // Index 0 holds the properties value; its nested set must be a separate copy, so a later
    // change to inner leaves the copy at Depth 1.
    auto* copiedInner = static_cast<CPropertyDataProperties*>(copy->getAt(0).get())->getValue();
    ASSERT_NE(copiedInner, nullptr);
    EXPECT_NE(copiedInner, inner.get());
    inner->setInt("Depth", 2);
    EXPECT_EQ(copiedInner->getInt("Depth"), 1);
}

TEST(PropertySet, WritesItsXmlForm)
{
    RefPtr<CPropertySet> set = newSet();
    set->setInt("Count", 3);
    set->setString("Title", "a&b");
    set->add("Count", makeIntValue(4));
    set->add("Nothing", PropertyRef());

    // Lines end in CR LF and entries inside the enclosing element are indented with a tab; the
    // null entry Nothing is not written, while both Count duplicates are, and the ampersand is
    // escaped.
    EXPECT_EQ(written(*set, true, "", true), "<?xml version=\"1.0\"?>\r\n"
                                             "<Properties>\r\n"
                                             "\t<int Name=\"Count\" Value=\"3\" />\r\n"
                                             "\t<string Name=\"Title\" Value=\"a&amp;b\" />\r\n"
                                             "\t<int Name=\"Count\" Value=\"4\" />\r\n"
                                             "</Properties>\r\n");
    // Without enclose the elementName is ignored and the entries are written at top level without
    // indentation.
    EXPECT_EQ(written(*set, false, "Parameters", false), "<int Name=\"Count\" Value=\"3\" />\r\n"
                                                         "<string Name=\"Title\" Value=\"a&amp;b\" />\r\n"
                                                         "<int Name=\"Count\" Value=\"4\" />\r\n");
    // A null writer makes writeXml return false.
    EXPECT_FALSE(set->writeXml(nullptr, true, StringW(), true));
}

TEST(PropertySet, XmlRoundTripOfEveryType)
{
    RefPtr<CPropertySet> set = newSet();
    set->setInt("Int", -12);
    set->setBool("Bool", true);
    set->setFloat("Float", 0.125f);
    set->setColor("Color", Color(0x80FF0001));
    set->set("ColorF",
             []
             {
                 // colorf and rect have no set helper here, so their values are made through the
                 // registry and filled from text.
                 PropertyRef value = getPropertyTypeRegistry()->create(StringW(u"colorf"), nullptr);
                 value->fromText("0.5;0;1;0.25");
                 return value;
             }());
    set->setVector2d("Vector2", Vector2(-1.5f, 2));
    set->setVector3d("Vector3", Vector3(1, 2, 3));
    set->set("Rect",
             []
             {
                 PropertyRef value = getPropertyTypeRegistry()->create(StringW(u"rect"), nullptr);
                 value->fromText("0;0;640;480");
                 return value;
             }());
    set->setString("String", "quotes \" and <tags>");
    // The CR LF inside the wide string must survive writing as an attribute and reading back.
    set->setStringW("StringW", StringW(u"line\r\nbreak"));
    Array<StringW> lines;
    lines.append(StringW(u"first"));
    // An empty string in the middle of the array checks that empty elements keep their place on
    // reading.
    lines.append(StringW());
    lines.append(StringW(u"third & last"));
    set->setStringWArray("Lines", lines);
    RefPtr<CPropertySet> nested = newSet();
    nested->setInt("Level", 2);
    // An empty array inside a nested set checks the container form with no children.
    nested->setStringWArray("Empty", Array<StringW>());
    set->setProperties("Nested", nested.get());
    set->setInt("After", 1);

    // Read into a set with an owner: a nested set read from a file has none.
    auto* owner = reinterpret_cast<CContentManager*>(0x20);
    RefPtr<CPropertySet> back(new CPropertySet(owner));
    RefPtr<IXMLReader> reader = readerOver(written(*set, true, "Root", true));
    ASSERT_TRUE(readToFirstElement(reader.get()));
    // checkName is true with Root, matching the elementName used for writing, so the read passes
    // the name check.
    ASSERT_TRUE(back->readXml(reader.get(), true, StringW(u"Root")));
    ASSERT_EQ(back->getCount(), set->getCount());
    for (u32 i = 0; i < set->getCount(); ++i)
    {
        SCOPED_TRACE(set->getNameAt(i).c_str());
        EXPECT_TRUE(back->getNameAt(i) == set->getNameAt(i));
        PropertyRef original = set->getAt(s32(i));
        PropertyRef read = back->getAt(s32(i));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->getTypeId(), original->getTypeId());
        // Properties values are compared through their nested set below rather than with equals.
        if (original->getTypeId() != PROPERTY_PROPERTIES)
        {
            EXPECT_TRUE(read->equals(original.get()));
        }
    }
    CPropertySet* nestedBack = static_cast<CPropertyDataProperties*>(back->get("Nested").get())->getValue();
    ASSERT_NE(nestedBack, nullptr);
    EXPECT_EQ(nestedBack->getOwner(), nullptr);
    EXPECT_EQ(nestedBack->getInt("Level"), 2);
    EXPECT_EQ(getStringWArrayValue(nestedBack->get("Empty").get()).getSize(), 0u);
    // The entry after the nested set belongs to the outer set again.
    EXPECT_EQ(back->getInt("After"), 1);
}

TEST(PropertySet, ContainerElementForms)
{
    RefPtr<CPropertySet> set = newSet();
    Array<StringW> lines;
    lines.append(StringW(u"a"));
    set->setStringWArray("Lines", lines);
    set->set("NoSet", makePropertiesValue(nullptr));
    RefPtr<CPropertySet> nested = newSet();
    nested->setBool("On", false);
    set->setProperties("Nested", nested.get());
    EXPECT_EQ(written(*set, false, "P", true), "<P>\r\n"
                                               "\t<stringwArray Name=\"Lines\">\r\n"
                                               "\t\t<stringw Value=\"a\" />\r\n"
                                               "\t</stringwArray>\r\n"
                                               // a properties value without a set writes nothing
                                               // but still gets its line break
                                               "\r\n"
                                               "\t<properties Name=\"Nested\">\r\n"
                                               "\t\t<bool Name=\"On\" Value=\"false\" />\r\n"
                                               "\t</properties>\r\n"
                                               "</P>\r\n");

    // A stringw element contributes its first attribute, whatever its name.
    RefPtr<CPropertySet> back = readSet("<P><stringwArray Name=\"L\"><stringw Text=\"x\"/><stringw/>"
                                        "<other Value=\"no\"/><stringw Value=\"y\" Extra=\"z\"/>"
                                        "</stringwArray><int Name=\"N\" Value=\"1\"/></P>");
    // Of the four child elements, Text="x" gives x, the bare stringw gives an empty string, the
    // other element is skipped and Extra is ignored after Value, leaving 3 strings.
    Array<StringW> strings = getStringWArrayValue(back->get("L").get());
    ASSERT_EQ(strings.getSize(), 3u);
    EXPECT_TRUE(strings[0] == StringW(u"x"));
    EXPECT_TRUE(strings[1].empty());
    EXPECT_TRUE(strings[2] == StringW(u"y"));
    EXPECT_EQ(back->getInt("N"), 1);
    // Two entries, L and N, show that reading goes back to the outer set after the array's closing
    // element.
    EXPECT_EQ(back->getCount(), 2u);
}

TEST(PropertySet, ReadingRules)
{
    // An unregistered type name gives an entry without a value that is not written back; an
    // element without a name adds nothing; a repeated name gives two entries; a missing Value
    // reads as the type's zero.
    RefPtr<CPropertySet> set = readSet("<Properties>\r\n"
                                       "  <int Name=\"A\" Value=\"1\"/>\r\n"
                                       "  <Int Name=\"Unknown\" Value=\"2\"/>\r\n"
                                       "  <float Value=\"3\"/>\r\n"
                                       "  <int Name=\"A\" Value=\"4\"/>\r\n"
                                       "  <vector2d Name=\"V\"/>\r\n"
                                       "  <bool Name=\"B\"/>\r\n"
                                       "</Properties><int Name=\"Outside\" Value=\"5\"/>");
    // The five entries are A, Unknown, A, V and B; the unnamed float adds none.
    ASSERT_EQ(set->getCount(), 5u);
    EXPECT_EQ(set->getInt("A"), 4);
    EXPECT_EQ(getIntValue(set->getAt(0).get()), 1);
    // The capitalised Int does not match the registered int, so Unknown is kept at index 1 with a
    // null value.
    EXPECT_EQ(set->indexOf("Unknown"), 1);
    EXPECT_FALSE(set->get("Unknown"));
    EXPECT_EQ(textOf(*set, "V"), "0;0");
    EXPECT_FALSE(set->getBool("B"));
    // Reading stops at the end of the first element, so the int after </Properties> is not read.
    EXPECT_EQ(set->indexOf("Outside"), -1);
    // The written form leaves out the null Unknown entry and writes the zero values that the
    // missing Value attributes produced.
    EXPECT_EQ(written(*set, false, "", false), "<int Name=\"A\" Value=\"1\" />\r\n"
                                               "<int Name=\"A\" Value=\"4\" />\r\n"
                                               "<vector2d Name=\"V\" Value=\"0;0\" />\r\n"
                                               "<bool Name=\"B\" Value=\"false\" />\r\n");

    // An empty enclosing element gives an empty set; a failed name check leaves the set empty.
    EXPECT_EQ(readSet("<Properties/>", true, "")->getCount(), 0u);
    RefPtr<IXMLReader> reader = readerOver("<Other><int Name=\"A\" Value=\"1\"/></Other>");
    ASSERT_TRUE(readToFirstElement(reader.get()));
    RefPtr<CPropertySet> checked = newSet();
    checked->setInt("Old", 1);
    // The element name Other fails the check against Parameters: readXml returns false and the Old
    // entry is gone too.
    EXPECT_FALSE(checked->readXml(reader.get(), true, StringW(u"Parameters")));
    EXPECT_EQ(checked->getCount(), 0u);
    // A null reader makes readXml return false.
    EXPECT_FALSE(checked->readXml(nullptr, false, StringW()));
}

TEST(PropertySet, ASetReadAgainReadsLikeANewOne)
{
    // Reading keeps the plain values the last read left to read into: every document, after any
    // other, must read as it does into a new set, and a value somebody still holds stays as it is.
    const std::vector<std::string> documents = {
        "<Properties><int Name=\"A\" Value=\"1\"/><string Name=\"S\" Value=\"a text longer than sixteen\"/>"
        "<vector3d Name=\"V\" Value=\"1;2;3\"/><int Name=\"A\" Value=\"4\"/></Properties>",
        "<Properties><string Name=\"S\"/><vector3d Name=\"V\"/><float Name=\"F\"/><bool Name=\"B\"/>"
        "<color Name=\"C\"/><int Name=\"A\"/></Properties>",
        "<Properties><bool Name=\"B\" Value=\"true\"/><float Name=\"F\" Value=\"2.5\"/>"
        "<Int Name=\"A\" Value=\"3\"/><stringw Name=\"W\" Value=\"wide\"/><rect Name=\"R\" "
        "Value=\"1;2;3;4\"/>"
        "<colorf Name=\"CF\" Value=\"0.5;0.5;0.5;1\"/><vector2d Name=\"V2\" Value=\"7;8\"/></Properties>",
        "<Properties><stringwArray Name=\"L\"><stringw Value=\"x\"/></stringwArray>"
        "<properties Name=\"P\"><int Name=\"In\" Value=\"9\"/></properties><string Name=\"S\" Value=\"s\"/>"
        "</Properties>",
        "<Properties/>",
    };
    // The written XML leaves out null entries, so each name with its text is appended to make
    // those entries and their order visible as well.
    auto form = [](const CPropertySet& set)
    {
        std::string text = written(set, false, "", false);
        for (u32 i = 0; i < set.getCount(); ++i)
            text += std::string("|") + set.getNameAt(i).c_str() + "=" +
                    propertyToText(set.getAt(s32(i)).get()).c_str();
        return text;
    };
    RefPtr<CPropertySet> reused = newSet();
    // All 25 ordered pairs run through one set, including each document read twice in a row and
    // the empty document.
    for (const std::string& before : documents)
    {
        for (const std::string& after : documents)
        {
            RefPtr<IXMLReader> first = readerOver(before);
            ASSERT_TRUE(readToFirstElement(first.get()));
            ASSERT_TRUE(reused->readXml(first.get(), true, StringW()));
            // held keeps the first entry alive across the second read; the second read must not
            // write into that object, which the check after it confirms.
            PropertyRef held = reused->getCount() > 0 ? reused->getAt(0) : PropertyRef();
            const std::string heldText = propertyToText(held.get()).c_str();
            RefPtr<IXMLReader> second = readerOver(after);
            ASSERT_TRUE(readToFirstElement(second.get()));
            ASSERT_TRUE(reused->readXml(second.get(), true, StringW()));
            // The reused set must match a set that read only the second document.
            EXPECT_EQ(form(*reused), form(*readSet(after))) << before << "\nthen\n" << after;
            EXPECT_EQ(propertyToText(held.get()).c_str(), heldText);
        }
    }
}

TEST(PropertySet, ReadsAreBoundedOnHostileNesting)
{
    // Far more nested sets than any file needs: reading must neither recurse without bound nor
    // lose the entries that follow the nest.
    const int depth = 20000;
    std::string text = "<Properties>";
    for (int i = 0; i < depth; ++i)
        text += "<properties Name=\"n\">";
    for (int i = 0; i < depth; ++i)
        text += "</properties>";
    text += "<int Name=\"After\" Value=\"7\"/></Properties>";

    CLogCapture log;
    RefPtr<CPropertySet> set = readSet(text);
    EXPECT_EQ(set->getInt("After"), 7);
    // Two entries, the outer n and After, show that the nest is cut off at the depth limit with a
    // logged message, while reading carries on after the nest.
    EXPECT_EQ(set->getCount(), 2u);
    EXPECT_TRUE(log.contains("nested too deeply"));

    // Whatever was kept stays bounded for writing and cloning too.
    EXPECT_FALSE(written(*set, false, "", true).empty());
    // The clone of the kept, bounded nest still has both entries.
    EXPECT_EQ(set->clone()->getCount(), 2u);
}

TEST(PropertySet, SetHoldingItselfDoesNotRecurseForever)
{
    // The set is made with new rather than RefPtr, and drop at the end releases it by hand.
    CPropertySet* set = new CPropertySet();
    // The set now holds a properties value that points back to itself, so writing and cloning
    // would never end without the depth limit that logs nested too deeply.
    set->setProperties("Self", set);
    CLogCapture log;
    XmlOutput out;
    set->writeXml(out.writer.get(), false, StringW(), true);
    RefPtr<CPropertySet> copy = set->clone();
    EXPECT_TRUE(log.contains("nested too deeply"));
    // Break the cycle so that the set can go.
    set->clear();
    set->drop();
}

TEST(PropertySet, NamesEndWhereTheyCouldNotBeWrittenBack)
{
    // U+0100 narrows to 0: the name is cut there, so what is read is what a save writes.
    RefPtr<CPropertySet> set = readSet("\xEF\xBB\xBF<P><int Name=\"ab\xC4\x80"
                                       "cd\" Value=\"1\"/>"
                                       "<int Name=\"\xC4\x80x\" Value=\"2\"/></P>");
    // The second name begins with the character that narrows to 0, so its name is empty and, like
    // any unnamed element, it adds no entry; only ab remains.
    ASSERT_EQ(set->getCount(), 1u);
    EXPECT_EQ(std::string(set->getNameAt(0).c_str()), "ab");
    // The length of 2 shows that the stored name really ends at the cut, not just its C string.
    EXPECT_EQ(set->getNameAt(0).length(), 2u);
    EXPECT_EQ(set->getInt("ab"), 1);
}
