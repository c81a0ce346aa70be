/*
 * Tests for CPropertyTypeRegistry, which maps exact type names to creator functions that build a
 * new value, passing it the owner of the set being read. The tests check exact-name matching, that
 * the first registration of a name wins, and that CPropertySet::readXml creates its values through
 * whichever registry setPropertyTypeRegistry installed. Setting the registry to null falls back to
 * a registry of the standard types, so the tests put the earlier registry back before they end.
 */
#include "tests/support/XmlTestSupport.h"

#include "engine/property/PropertySet.h"
#include "engine/property/PropertyTypeRegistry.h"
#include "engine/property/PropertyValues.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
PropertyRef makeSeven(CContentManager*)
{
    return makeIntValue(7);
}

PropertyRef makeEight(CContentManager*)
{
    return makeIntValue(8);
}

// Written by makeRecordingOwner so that the test can see which owner the registry passed to the
// creator.
CContentManager* lastOwner = nullptr;

PropertyRef makeRecordingOwner(CContentManager* owner)
{
    lastOwner = owner;
    return makeStringValue("");
}
} // namespace

TEST(PropertyTypeRegistry, CreatesByExactName)
{
    CPropertyTypeRegistry registry;
    // A capitalised name, an empty name, a trailing space and a content type name must all fail,
    // which shows that names match exactly and content types are not built in.
    for (const char16_t* name : {u"Int", u"vector2D", u"", u"int ", u"Font"})
        EXPECT_FALSE(registry.create(StringW(name), nullptr)) << StringW(name).length();

    PropertyRef first = registry.create(StringW(u"int"), nullptr);
    PropertyRef second = registry.create(StringW(u"int"), nullptr);
    ASSERT_TRUE(first);
    // Each create call builds a new object, returned with a single reference and holding the
    // type's zero.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(getIntValue(first.get()), 0);
    EXPECT_TRUE(registry.isRegistered(StringW(u"properties")));
    // Content values join from the content layer (registerContentPropertyTypes).
    EXPECT_FALSE(registry.isRegistered(StringW(u"font")));
}

TEST(PropertyTypeRegistry, FirstRegistrationStays)
{
    RefPtr<CPropertyTypeRegistry> registry(new CPropertyTypeRegistry());
    // Registering over a built-in name fails, and create keeps giving the built-in int with 0, not
    // 7.
    EXPECT_FALSE(registry->registerType(StringW(u"int"), &makeSeven));
    EXPECT_EQ(getIntValue(registry->create(StringW(u"int"), nullptr).get()), 0);
    EXPECT_TRUE(registry->registerType(StringW(u"seven"), &makeSeven));
    EXPECT_FALSE(registry->registerType(StringW(u"seven"), &makeEight));
    // A null creator is refused.
    EXPECT_FALSE(registry->registerType(StringW(u"none"), nullptr));
    EXPECT_EQ(getIntValue(registry->create(StringW(u"seven"), nullptr).get()), 7);
}

TEST(PropertyTypeRegistry, PropertySetsReadThroughTheInstalledRegistry)
{
    RefPtr<CPropertyTypeRegistry> registry(new CPropertyTypeRegistry());
    registry->registerType(StringW(u"owned"), &makeRecordingOwner);
    CPropertyTypeRegistry* builtIn = getPropertyTypeRegistry();
    // From here on CPropertySet::readXml creates its values through this registry.
    setPropertyTypeRegistry(registry.get());
    EXPECT_EQ(getPropertyTypeRegistry(), registry.get());

    // The set hands its owner to the creators.
    auto* owner = reinterpret_cast<CContentManager*>(0x1234);
    RefPtr<CPropertySet> set(new CPropertySet(owner));
    RefPtr<IXMLReader> reader = readerOver("<Properties><owned Name=\"A\" Value=\"text\"/></Properties>");
    ASSERT_TRUE(readToFirstElement(reader.get()));
    EXPECT_TRUE(set->readXml(reader.get(), true, StringW()));
    EXPECT_EQ(lastOwner, owner);
    EXPECT_EQ(std::string(set->getText("A").c_str()), "text");

    // Clearing falls back to a registry of the standard types; the test then puts back whichever
    // registry was installed before (the service registry's, when another test made it).
    setPropertyTypeRegistry(nullptr);
    ASSERT_NE(getPropertyTypeRegistry(), nullptr);
    EXPECT_NE(getPropertyTypeRegistry(), registry.get());
    EXPECT_FALSE(getPropertyTypeRegistry()->isRegistered(StringW(u"owned")));
    // Putting builtIn back restores the state for later tests, and builtIn never saw the owned
    // registration.
    setPropertyTypeRegistry(builtIn);
    EXPECT_EQ(getPropertyTypeRegistry(), builtIn);
    EXPECT_FALSE(builtIn->isRegistered(StringW(u"owned")));
}
