/*
 * Exercises a key-to-text dictionary: plain lookup with a %key% fallback, expansion of %key%
 * markers inside text, expansion cut at a length, #-marker formatting with up to four arguments,
 * and loading entries from XML. Each test builds its own dictionary, usually seeded with Ok mapped
 * to OK, and compares results as std::u16string through u16Text. XML input goes through
 * readerOver, which wraps a narrow in-memory document in an XML reader. The last test subclasses
 * the dictionary to show that expand and format reach their text through the virtual lookup.
 */
#include "engine/content/TextDictionary.h"

#include "engine/io/MemoryReadFile.h"
#include "engine/io/XMLReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
std::u16string u16Text(const StringW& s)
{
    // Copies exactly length() code units, so the comparison and any failure message use a standard
    // string rather than StringW.
    return std::u16string(s.c_str(), s.length());
}

// A reader over a narrow document (read as single-byte text).
RefPtr<IXMLReader> readerOver(const char* document)
{
    // strlen leaves out the terminator, so the in-memory file holds only the document bytes.
    s32 size = s32(std::strlen(document));
    char* copy = new char[size_t(size)];
    std::memcpy(copy, document, size_t(size));
    // The copy is heap-allocated and passed with a final true; nothing in this function deletes
    // it.
    CMemoryReadFile* file = new CMemoryReadFile(copy, size, u"Dictionary.xml", true);
    RefPtr<IXMLReader> reader(new CXMLReader(file));
    // Gives up this function's reference from new; after this the file is reached only through the
    // reader.
    file->drop();
    return reader;
}

RefPtr<CTextDictionary> dictionaryWithOk()
{
    RefPtr<CTextDictionary> dictionary(new CTextDictionary());
    dictionary->set("Ok", u"OK");
    return dictionary;
}
} // namespace

TEST(TextDictionaryTest, LookupGivesTheTextOrTheKeyBetweenPercentSigns)
{
    RefPtr<CTextDictionary> dictionary = dictionaryWithOk();
    EXPECT_EQ(u16Text(dictionary->lookup("Ok")), u"OK");
    EXPECT_EQ(u16Text(dictionary->lookup("ok")), u"%ok%"); // keys are case-sensitive
    // Setting an existing key replaces its text rather than adding a second entry.
    dictionary->set("Ok", u"Fine");
    EXPECT_EQ(u16Text(dictionary->lookup("Ok")), u"Fine");
    dictionary->clear();
    // After clear the key is missing again, so the %Ok% fallback comes back.
    EXPECT_EQ(u16Text(dictionary->lookup("Ok")), u"%Ok%");
}

TEST(TextDictionaryTest, Expansion)
{
    RefPtr<CTextDictionary> dictionary = dictionaryWithOk();
    // Nested maps to text that itself looks like a marker, which shows that expansion makes a
    // single pass.
    dictionary->set("Nested", u"%Ok%");
    struct Case
    {
        const char16_t* input;
        const char16_t* expected;
    };
    // clang-format off
    const Case cases[] = {
        {u"%Ok%!", u"OK!"},
        {u"100%%", u"100%"},
        {u"100%", u"100%"},     // a '%' in the last position stays
        {u"%Ok", u""},          // no closing '%': the rest is dropped
        {u"a%Ok", u"a"},
        {u"a%Missing%b", u"a%Missing%b"},
        {u"%Nested%", u"%Ok%"}, // looked-up text is not expanded again
        {u"%", u"%"},
        {u"", u""},
        {u"%%%Ok%", u"%OK"},
        {u"[%Ok%][%Ok%]", u"[OK][OK]"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(u16Text(dictionary->expand(c.input)), c.expected) << "case " << (&c - cases);
}

TEST(TextDictionaryTest, ExpansionUpToALengthIsTheExpansionsStart)
{
    RefPtr<CTextDictionary> dictionary = dictionaryWithOk();
    dictionary->set("Long", u"0123456789");
    // Each input is checked against its full expansion cut at every limit from 0 to one past its
    // length; for 100% the whole is 100%, so limits 0 through 5 give an empty string, 1, 10, 100,
    // 100% and 100%.
    for (const char16_t* input : {u"ab%Long%cd%%e%Ok%!", u"100%", u"a%Ok", u"%Missing%x", u"x"})
    {
        const std::u16string whole = u16Text(dictionary->expand(input));
        for (u32 limit = 0; limit <= whole.size() + 1; ++limit)
            EXPECT_EQ(u16Text(dictionary->expandUpTo(input, limit)), whole.substr(0, limit))
                << std::string(whole.begin(), whole.end()) << " up to " << limit;
    }
}

TEST(TextDictionaryTest, FormatReplacesFourMarkersAfterExpansion)
{
    RefPtr<CTextDictionary> dictionary = dictionaryWithOk();
    dictionary->set("Score", u"#p of #P");
    EXPECT_EQ(u16Text(dictionary->format(u"#p of #P", u"3", u"5")), u"3 of 5");
    EXPECT_EQ(u16Text(dictionary->format(u"%Score%!", u"3", u"5")), u"3 of 5!");
    // Markers take the arguments in order, one each; the fifth #p has no argument left and stays
    // as written.
    EXPECT_EQ(u16Text(dictionary->format(u"#p#p#p#p#p", u"a", u"b", u"c", u"d")), u"abcd#p");
    // Arguments stay as given.
    EXPECT_EQ(u16Text(dictionary->format(u"#p and %Ok%", u"%Ok%")), u"%Ok% and OK");
    // A lone # is kept, whether it is the whole text or its last character.
    EXPECT_EQ(u16Text(dictionary->format(u"#", u"x")), u"#");
    EXPECT_EQ(u16Text(dictionary->format(u"end #", u"x")), u"end #");
    // With no arguments a marker is replaced by nothing.
    EXPECT_EQ(u16Text(dictionary->format(u"#p")), u"");
}

TEST(TextDictionaryTest, LoadsBothLayoutsWithLaterEntriesWinning)
{
    RefPtr<CTextDictionary> dictionary(new CTextDictionary());
    dictionary->set("Kept", u"kept");
    // The document mixes both layouts: s elements keyed by n inside Dictionary, and phrase
    // elements with tag and text attributes inside texts; the last s element sits directly under
    // Root, outside both sections.
    RefPtr<IXMLReader> reader =
        readerOver("<?xml version=\"1.0\"?>"
                   "<Root><Dictionary>"
                   "<s n=\"Play\">Play &amp; win</s>"
                   "<s n=\"Twice\">first</s><s n=\"Twice\">second</s>"
                   "<s n=\"Empty\"></s>"
                   "<s>no key</s>"
                   "<s n=\"\">empty key</s>"
                   "</Dictionary>"
                   "<texts><phrase tag=\"Quit\" text=\"Leave\"/><phrase text=\"untagged\"/>"
                   "<phrase tag=\"NoText\"/></texts>"
                   "<s n=\"Outside\">not in a section</s></Root>");
    EXPECT_TRUE(dictionary->load(reader.get()));
    EXPECT_EQ(u16Text(dictionary->lookup("Play")), u"Play & win");
    // Both Twice entries load, and the later one overwrites the earlier.
    EXPECT_EQ(u16Text(dictionary->lookup("Twice")), u"second");
    EXPECT_TRUE(dictionary->contains("Empty"));
    EXPECT_EQ(u16Text(dictionary->lookup("Empty")), u"");
    EXPECT_EQ(u16Text(dictionary->lookup("Quit")), u"Leave");
    EXPECT_EQ(u16Text(dictionary->lookup("")), u"untagged"); // a phrase without a tag uses the empty key
    EXPECT_EQ(u16Text(dictionary->lookup("NoText")), u"");
    EXPECT_FALSE(dictionary->contains("Outside"));
    EXPECT_EQ(u16Text(dictionary->lookup("Kept")), u"kept"); // loading never clears
    // Seven keys: Kept, Play, Twice, Empty, Quit, NoText and the empty key, which holds untagged
    // because that phrase comes after both keyless s entries.
    EXPECT_EQ(dictionary->getCount(), 7u);

    RefPtr<IXMLReader> second = readerOver("<Dictionary><s n=\"Play\">Again</s></Dictionary>");
    // A second load into the same dictionary overwrites only the keys it names, so Quit from the
    // first load survives.
    EXPECT_TRUE(dictionary->load(second.get()));
    EXPECT_EQ(u16Text(dictionary->lookup("Play")), u"Again");
    EXPECT_EQ(u16Text(dictionary->lookup("Quit")), u"Leave");
}

TEST(TextDictionaryTest, EmptyEntryElementTakesTheNextTextUnlessAnotherEntryComes)
{
    RefPtr<CTextDictionary> dictionary(new CTextDictionary());
    // A's element is empty, so the text of the following b element becomes its value; B's empty
    // element is followed directly by another s entry, so B gets no entry at all.
    RefPtr<IXMLReader> reader = readerOver("<Dictionary><s n=\"A\"/><b>taken</b>"
                                           "<s n=\"B\"/><s n=\"C\">c</s></Dictionary>");
    EXPECT_TRUE(dictionary->load(reader.get()));
    EXPECT_EQ(u16Text(dictionary->lookup("A")), u"taken");
    EXPECT_FALSE(dictionary->contains("B"));
    EXPECT_EQ(u16Text(dictionary->lookup("C")), u"c");
}

TEST(TextDictionaryTest, NullReaderFailsAndAnEmptyDocumentSucceeds)
{
    RefPtr<CTextDictionary> dictionary(new CTextDictionary());
    EXPECT_FALSE(dictionary->load(nullptr));
    // A reader built on no file reads as an empty document: load succeeds and adds nothing.
    RefPtr<IXMLReader> empty(new CXMLReader(nullptr));
    EXPECT_TRUE(dictionary->load(empty.get()));
    EXPECT_EQ(dictionary->getCount(), 0u);
}

TEST(TextDictionaryTest, ExpansionFollowsAnOverriddenLookup)
{
    // Overrides lookup to return the key plus an exclamation mark, whether or not the key is
    // stored.
    struct Shouting : CTextDictionary
    {
        StringW lookup(const String& key) const override { return StringW(key.c_str()) + u"!"; }
    };
    RefPtr<CTextDictionary> dictionary(new Shouting());
    // %Hi% expands through the overridden lookup to Hi!, then #p takes the argument you.
    EXPECT_EQ(u16Text(dictionary->format(u"%Hi% #p", u"you")), u"Hi! you");
}
