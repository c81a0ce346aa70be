/*
 * Tests the pull XML reader by building documents in memory, reading them through a memory-backed
 * file, and turning each node into one line of type, name and attributes, so a whole document
 * compares as a list of strings. Helper encoders write one UTF-16 document as UTF-8 with a mark,
 * as UTF-16 or UTF-32 in either byte order with a mark, or as single bytes, so one expected list
 * can cover every encoding. Each reader is created, read in a loop with a bound, and dropped; the
 * bound turns a reader that never stops into a failed expectation instead of a hang. The cases
 * cover node kinds, entities, the typed attribute getters, the entity table shared between
 * readers, null and short files, and how a document that ends early is detected.
 */
#include "engine/io/XMLReader.h"
#include "engine/io/MemoryReadFile.h"

#include "tests/support/IoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// A reader over a copy of bytes (the reader reads everything in its constructor).
IXMLReader* readerOf(const std::string& bytes)
{
    // The copy is destroyed when this function returns, so this relies on the reader having taken
    // all the bytes during its constructor.
    std::string copy = bytes;
    IReadFile* file = new CMemoryReadFile(copy.data(), s32(copy.size()), u"doc.xml", false);
    IXMLReader* reader = new CXMLReader(file);
    // The caller owns only the reader and must drop it.
    file->drop();
    return reader;
}

// One line per node: its type, name and attributes, as the reader reports them.
std::string describe(const IXMLReader& reader)
{
    // Indexed by the integer value of the node type, so the entries must follow the XmlNodeType
    // order and cover every value.
    static const char* kinds[] = {"None", "Element", "End", "Text", "Comment", "CData", "Decl"};
    std::string text = std::string(kinds[int(reader.getNodeType())]) + ":" + U8(reader.getNodeName());
    if (reader.getNodeType() == XmlNodeType::Element)
    {
        text += "[";
        // Attributes are joined with commas, and a trailing slash marks an empty element; for
        // example, <a x='1'/> gives "Element:a[x=1]/".
        for (u32 i = 0; i < reader.getAttributeCount(); ++i)
            text += (i ? "," : "") + U8(reader.getAttributeName(i)) + "=" + U8(reader.getAttributeValue(i));
        text += reader.isEmptyElement() ? "]/" : "]";
    }
    return text;
}

// Every node of the document; stops after a generous number of reads so a hang fails the test.
std::vector<std::string> nodesOf(const std::string& bytes)
{
    IXMLReader* reader = readerOf(bytes);
    std::vector<std::string> nodes;
    // The bound of byte count plus four reads is above the node count of any document used here.
    // Reaching it means read() kept returning true, and the check below then fails.
    for (size_t guard = 0; guard < bytes.size() + 4 && reader->read(); ++guard)
        nodes.push_back(describe(*reader));
    // The end must stay reached: one more read after the loop must still report false.
    EXPECT_FALSE(reader->read());
    reader->drop();
    return nodes;
}

using Nodes = std::vector<std::string>;

// An optional FF FE mark, then each unit with its low byte first; for example, u"<" becomes FF FE
// 3C 00.
std::string utf16le(const std::u16string& text, bool mark = true)
{
    std::string out = mark ? "\xFF\xFE" : "";
    for (char16_t c : text)
    {
        out.push_back(char(c & 0xFF));
        out.push_back(char(c >> 8));
    }
    return out;
}

// Writes the U+FEFF mark and then every unit in unitBytes bytes. For UTF-32 each 16-bit unit is
// only widened with zeros.
std::string encode(const std::u16string& text, int unitBytes, bool bigEndian)
{
    std::string out;
    auto put = [&](u32 unit)
    {
        for (int i = 0; i < unitBytes; ++i)
        {
            // For two-byte units the shifts are 8 then 0 for big-endian and 0 then 8 for
            // little-endian; for example, 'A' as big-endian UTF-32 becomes 00 00 00 41.
            int shift = bigEndian ? 8 * (unitBytes - 1 - i) : 8 * i;
            out.push_back(char((unit >> shift) & 0xFF));
        }
    };
    put(0xFEFF);
    for (char16_t c : text)
        put(c);
    return out;
}

// Relies on toSystemPath producing UTF-8, which matches the é expected as C3 A9 in the test below.
std::string utf8(const std::u16string& text)
{
    return "\xEF\xBB\xBF" + toSystemPath(StringW(text.c_str()));
}

// Keeps only the low byte of each unit, so é (U+00E9) becomes the single byte E9. The test expects
// unmarked bytes read this way to report é as C3 A9.
std::string latin1(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(char(c));
    return out;
}
} // namespace

// The declaration reports an empty name because no node came before it. The "\r\n" after the
// declaration and the one before </Root> produce no Text node, while "\r\n\t" does.
TEST(XMLReader, EveryEncodingGivesTheSameNodes)
{
    const std::u16string doc =
        u"<?xml version=\"1.0\"?>\r\n<Root a=\"1\" b='x&amp;y'>\r\n\t<Item Name=\"caf\u00e9\"/>"
        u"\r\n</Root>";
    const Nodes expected = {"Decl:", "Element:Root[a=1,b=x&y]", "Text:\r\n\t",
                            "Element:Item[Name=caf\xC3\xA9]/", "End:Root"};
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-8 with mark", utf8(doc)},
        {"UTF-16 little-endian", encode(doc, 2, false)},
        {"UTF-16 big-endian", encode(doc, 2, true)},
        {"UTF-32 little-endian", encode(doc, 4, false)},
        {"UTF-32 big-endian", encode(doc, 4, true)},
        {"single bytes without a mark", latin1(doc)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nodesOf(c.bytes), expected) << c.name;
}

// Two- and three-byte UTF-8 characters survive. The four-byte character, which is beyond 16 bits,
// and the invalid lead byte F8 each become a single '?'.
TEST(XMLReader, Utf8CharactersBeyondSixteenBitsBecomeQuestionMarks)
{
    EXPECT_EQ(nodesOf("\xEF\xBB\xBF<a v=\"\xC3\xA9|\xE6\xBC\xA2|\xF0\x9F\x98\x80|\xF8\"/>"),
              (Nodes{"Element:a[v=\xC3\xA9|\xE6\xBC\xA2|?|?]/"}));
}

TEST(XMLReader, Utf8CharactersOfSeveralBytesGiveTheNodesOfTheirUtf16Form)
{
    // Multi-byte characters where the parser steps by characters: after an empty element's slash,
    // inside the eight characters a CDATA opener skips, at both ends of a comment, and in short text.
    const char16_t* const documents[] = {
        u"<a x='1'/\u20ac\u20ac<b/>",
        u"< =''/\u20ac\u20ac\u20ac<",
        u"<!\u00e9\u00e9\u00e9 x \u00e9><!\u00e9><!--\u20ac-->",
        u"<![\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9x]]><![CDATA[\u6f22]]><![\u00e9",
        u"<\u00e9 \u20ac=\"\u00e9&amp;\u6f22\" y='\u00e9'>\u00e9\u00e9 &lt; x</\u00e9 >",
        u"<a>\u00e9</a><a>\u00e9\u00e9</a>\t\u00e9",
    };
    // Each document is compared with its own UTF-16 form rather than with a fixed list, so even
    // malformed inputs such as "< =''/" only need to give the same nodes in both encodings.
    for (const char16_t* document : documents)
        EXPECT_EQ(nodesOf(utf8(document)), nodesOf(encode(document, 2, false))) << U8(StringW(document));
}

TEST(XMLReader, NodesAsThePullParserReportsThem)
{
    struct Case
    {
        const char* what;
        std::string doc;
        Nodes nodes;
    };
    // Among the cases: numeric references such as &#65; are left as written, while &#xD; and &#xA;
    // are table entries and are replaced. A declaration reports the name of the node before it. A
    // bare "\r\n" between tags is not text, but "\r\n\t" is. Text after the last tag shows up only
    // as the last node repeated. An unquoted value is skipped, and the name takes the next quoted
    // value.
    const Case cases[] = {
        {"empty element with a single-quoted attribute", "<a x='1'/>", {"Element:a[x=1]/"}},
        {"spaces before '>' stay in an end tag's name",
         "<a >word &amp; more</a >",
         {"Element:a[]", "Text:word & more", "End:a "}},
        {"a short line break between tags is no text",
         "<a>\r\n<b/></a>",
         {"Element:a[]", "Element:b[]/", "End:a"}},
        {"a line break and a tab is text",
         "<a>\r\n\t<b/></a>",
         {"Element:a[]", "Text:\r\n\t", "Element:b[]/", "End:a"}},
        {"entities in values; numeric references stay",
         "<a v=\"&lt;b&gt;\" n=\"&#65;\"/>",
         {"Element:a[v=<b>,n=&#65;]/"}},
        {"every entity of the table",
         "<a v=\"&amp;&lt;&gt;&quot;&apos;&#xD;&#xA;\"/>",
         {"Element:a[v=&<>\"'\r\n]/"}},
        {"an ampersand among the last two characters is kept",
         "<a>x&l</a>",
         {"Element:a[]", "Text:x&l", "End:a"}},
        {"unknown entities stay", "<a>&nbsp;&amp</a>", {"Element:a[]", "Text:&nbsp;&amp", "End:a"}},
        {"a comment with nested brackets is one node",
         "<!-- a <b> c --><r/>",
         {"Comment: a <b> c ", "Element:r[]/"}},
        {"a document type with its own markup is a comment",
         "<!DOCTYPE r [<!ELEMENT r ANY>]><r/>",
         {"Comment:CTYPE r [<!ELEMENT r ANY", "Element:r[]/"}},
        {"CDATA keeps its text as written",
         "<a><![CDATA[x<y>&amp;]]></a>",
         {"Element:a[]", "CData:x<y>&amp;", "End:a"}},
        {"a declaration keeps the previous node's name",
         "<a k=\"v\"/><?pi data?>",
         {"Element:a[k=v]/", "Decl:a"}},
        {"a trailing line break reads once more with the node unchanged",
         "<a></a>\r\n",
         {"Element:a[]", "End:a", "End:a"}},
        {"text after the last tag is never reported", "<a/>tail", {"Element:a[]/", "Element:a[]/"}},
        {"a slash after attributes", "<a b=\"1\" />", {"Element:a[b=1]/"}},
        {"an unquoted value takes the next quoted one", "<a b=1 c=\"2\"/>", {"Element:a[b=2]/"}},
    };
    // Each case's description is printed when its node list differs.
    for (const Case& c : cases)
        EXPECT_EQ(nodesOf(c.doc), c.nodes) << c.what;
}

// Only an element's end tag clears the attribute list. Text and comment nodes that come after the
// start tag still report its k="v".
TEST(XMLReader, TextAndCommentNodesStillReportTheElementsAttributes)
{
    IXMLReader* reader = readerOf("<a k=\"v\">text<!--c--></a>");
    ASSERT_TRUE(reader->read());
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getNodeType(), XmlNodeType::Text);
    EXPECT_EQ(U8(reader->getAttributeValue(StringW(u"k"))), "v");
    // Both getters return the same object, so a text node's content is read through either one.
    EXPECT_EQ(&reader->getNodeData(), &reader->getNodeName());
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getNodeType(), XmlNodeType::Comment);
    EXPECT_EQ(reader->getAttributeCount(), 1u);
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getNodeType(), XmlNodeType::ElementEnd);
    EXPECT_EQ(reader->getAttributeCount(), 0u);
    reader->drop();
}

TEST(XMLReader, TypedAttributeGetters)
{
    IXMLReader* reader =
        readerOf("<a i=\"+12x\" big=\"-12\" huge=\"9223372036854775808\" f=\"-1.5e2\" s=\"abc\"/>");
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getAttributeValueAsInt(StringW(u"missing"), 7), 7);
    // "+12x" gives 12: the sign is accepted and reading stops at the first non-digit.
    EXPECT_EQ(reader->getAttributeValueAsInt(StringW(u"i"), 7), 12);
    EXPECT_EQ(reader->getAttributeValueAsInt(0u, 7), 12);
    // An index past the last attribute gives the default, as a missing name does.
    EXPECT_EQ(reader->getAttributeValueAsInt(9u, 7), 7);
    // A present attribute that is no number gives what the parser reads, not the default.
    EXPECT_EQ(reader->getAttributeValueAsInt(StringW(u"s"), 7), 0);
    EXPECT_EQ(reader->getAttributeValueAsInt64(StringW(u"big"), 7), -12);
    EXPECT_EQ(reader->getAttributeValueAsInt64(StringW(u"none"), -3), -3);
    // 2^63 does not fit in s64. The expected result is the bit pattern 0x8000000000000000, which
    // is the most negative s64.
    EXPECT_EQ(reader->getAttributeValueAsInt64(StringW(u"huge"), 0), s64(0x8000000000000000ull));
    // "-1.5e2" is read with its exponent: -1.5 × 100 = -150.
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(StringW(u"f"), 0.f), -150.f);
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(9u, 2.5f), 2.5f);
    EXPECT_TRUE(reader->getAttributeValue(StringW()).empty());
    // "I" does not find the attribute "i", so name lookup is case-sensitive; an empty name finds
    // nothing either.
    EXPECT_TRUE(reader->getAttributeValue(StringW(u"I")).empty());
    EXPECT_TRUE(reader->getAttributeName(99).empty());
    reader->drop();
}

// An entity added through one reader is seen by a reader created later, so the table is shared.
// Tests run later in the same process see the addition as well.
TEST(XMLReader, AddedEntitiesApplyToLaterReaders)
{
    IXMLReader* first = readerOf("<a/>");
    const u32 before = first->getSpecialCharacters().getSize();
    // Seven entries: amp, lt, gt, quot, apos, #xD and #xA, as listed in the "every entity of the
    // table" case.
    EXPECT_EQ(before, 7u);
    // The first unit is the replacement character and the rest is the entity text after '&',
    // including its ';'.
    const wchar entry[] = {0xA9, u'c', u'o', u'p', u'y', u';', 0};
    first->addSpecialCharacter(entry);
    first->drop();
    EXPECT_EQ(nodesOf("<a t=\"&copy;\"/>"), (Nodes{"Element:a[t=\xC2\xA9]/"}));
}

TEST(XMLReader, EmptyNullAndShortFilesReadNothing)
{
    // A reader built on a null file reports no nodes and stays at the None type.
    CXMLReader none(nullptr);
    EXPECT_FALSE(none.read());
    EXPECT_EQ(none.getNodeType(), XmlNodeType::None);
    EXPECT_TRUE(nodesOf("").empty());
    // Files holding only a byte-order mark read nothing, like the empty file.
    EXPECT_TRUE(nodesOf("\xFF\xFE").empty());
    EXPECT_TRUE(nodesOf("\xEF\xBB\xBF").empty());
}

namespace
{
// A file that claims more bytes than it delivers.
class ShortReadFile : public IReadFile
{
public:
    explicit ShortReadFile(std::string data) : bytes(std::move(data)) {}
    s32 read(void* buffer, s32 size) override
    {
        // Clamps each read to the bytes that remain, so at the end it returns 0 and never copies
        // more than the string holds.
        s32 count = std::min<s32>(size, s32(bytes.size()) - position);
        std::memcpy(buffer, bytes.data() + position, size_t(count));
        position += count;
        return count;
    }
    // Seeking always fails, so the reader must manage with sequential reads.
    bool seek(s32, bool) override { return false; }
    // Claims 1000 bytes more than read() will ever deliver.
    s32 getSize() const override { return s32(bytes.size()) + 1000; }
    s32 getPos() const override { return position; }
    const StringW& getFileName() const override { return name; }

private:
    std::string bytes;
    s32 position = 0;
    StringW name{u"short"};
};
} // namespace

TEST(XMLReader, AFileShorterThanItsSizeIsReadAsDelivered)
{
    ShortReadFile* file = new ShortReadFile("<a>x</a>");
    CXMLReader reader(file);
    file->drop();
    // The text size is 8, the count of bytes actually delivered, not the 1008 that getSize()
    // claims.
    EXPECT_EQ(reader.getTextSize(), 8u);
    std::vector<std::string> nodes;
    while (reader.read())
        nodes.push_back(describe(reader));
    EXPECT_EQ(nodes, (Nodes{"Element:a[]", "Text:x", "End:a"}));
}

// Cuts the document at every length from 0 to its whole size, in three forms: plain bytes, UTF-16
// little-endian with a mark, and UTF-8 with a mark. Every one must stop reading within byte count
// plus one reads.
TEST(XMLReader, EveryTruncationOfADocumentEndsCleanly)
{
    const std::string doc =
        "<?xml version=\"1.0\"?><!-- c --><Root a=\"1\" b='2'><![CDATA[d]]><Item/>t&amp;</Root>";
    for (size_t length = 0; length <= doc.size(); ++length)
    {
        const std::string cut = doc.substr(0, length);
        for (const std::string& bytes :
             {cut, utf16le(std::u16string(cut.begin(), cut.end())), "\xEF\xBB\xBF" + cut})
        {
            IXMLReader* reader = readerOf(bytes);
            size_t reads = 0;
            while (reader->read())
                ASSERT_LT(++reads, bytes.size() + 2) << "no end for a cut at " << length;
            reader->drop();
        }
    }
}

// The reader tells a document that ends inside its markup, or with elements still open, from a
// whole one: a level or scene cut on disk would otherwise read as a smaller, valid one.
TEST(XMLReader, ADocumentThatEndsInsideItsMarkupIsCutShort)
{
    // Reads to the end, with the same kind of bound as nodesOf, and only then asks whether the
    // document was cut short.
    const auto cutShortAtEnd = [](const std::string& bytes) {
        IXMLReader* reader = readerOf(bytes);
        for (size_t reads = 0; reads < bytes.size() + 4 && reader->read(); ++reads)
        {
        }
        const bool cut = reader->isCutShort();
        reader->drop();
        return cut;
    };
    const struct
    {
        const char* document;
        bool cut;
    } cases[] = {
        {"", false},
        {"<a><b/>t</a>\n", false},
        {"<a/>", false},
        {"<a><b></a>", true},          // b never closed
        {"<a>\n  <b>text", true},
        {"<a></a><!-- open", true},
        {"<a b=\"1", true},
        {"<a><![CDATA[x]]", true},
        {"<a></a", true},
        {"<?xml version=\"1.0\"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutShortAtEnd(c.document), c.cut) << c.document;

    // Every cut of a whole document, in each encoding, but where nothing is open: after the
    // declaration, after the comment, and the whole.
    const std::string doc =
        "<?xml version=\"1.0\"?><!-- c --><Root a=\"1\" b='2'><![CDATA[d]]><Item/>t&amp;</Root>";
    // The four lengths at which nothing is open: empty, just after the declaration (where "<!--"
    // begins), just after the comment (where "<Root" begins), and the whole document. Any other
    // cut, such as length 1 giving "<", must count as cut short.
    const size_t whole[] = {0, doc.find("<!--"), doc.find("<Root"), doc.size()};
    for (size_t length = 0; length <= doc.size(); ++length)
    {
        const std::string cut = doc.substr(0, length);
        const bool expected = std::find(std::begin(whole), std::end(whole), length) == std::end(whole);
        for (const std::string& bytes :
             {cut, utf16le(std::u16string(cut.begin(), cut.end())), "\xEF\xBB\xBF" + cut})
            EXPECT_EQ(cutShortAtEnd(bytes), expected) << "cut at " << length;
    }

    // A reader left on the end tag that closes everything is whole, whatever follows.
    IXMLReader* reader = readerOf("<Level><Stage/></Level><Tail");
    // Stops on the first end tag, which is </Level>, where nothing is open even though "<Tail"
    // follows.
    while (reader->read() && reader->getNodeType() != XmlNodeType::ElementEnd)
    {
    }
    EXPECT_FALSE(reader->isCutShort());
    while (reader->read())
    {
    }
    // Reading on into the unfinished "<Tail" changes the answer to cut short.
    EXPECT_TRUE(reader->isCutShort());
    reader->drop();
}
