/*
 * Tests the XML writer by running write calls against a growable memory file and comparing its
 * bytes, read as 16-bit units, with expected text. The header call writes a U+FEFF mark and the
 * declaration; line breaks are CR LF, nested start tags are indented with one tab per depth, and
 * attribute values and comments are escaped. Further tests check that a null file makes every call
 * a no-op, that writes the file refuses are counted and logged with the file name, and that the
 * output reads back through the XML reader with the same nodes and values.
 */
#include "engine/io/XMLWriter.h"
#include "engine/core/Logger.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/XMLReader.h"

#include "tests/support/IoTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Runs the writes and returns the file's bytes as 16-bit units.
std::u16string written(const std::function<void(IXMLWriter&)>& writes)
{
    // A growable memory file; written() drops the writer before reading the file back.
    CMemoryFile* file = new CMemoryFile(u"out.xml", 64);
    CXMLWriter* writer = new CXMLWriter(file);
    writes(*writer);
    // Every layout case expects zero refused writes, so a file that is too small would fail here
    // and not only in the comparison.
    EXPECT_EQ(writer->getFailedWriteCount(), 0u);
    writer->drop();
    // The byte count halved gives the number of units; raw bytes copied into char16_t are compared
    // in the host's byte order.
    std::u16string units(size_t(file->getSize()) / 2, u'\0');
    file->seek(0);
    file->read(units.data(), file->getSize());
    file->drop();
    return units;
}
} // namespace

// Item is inside Root, so it gets one tab after the line break. An empty element ends with " />",
// and the '&' in the value is written as &amp;.
TEST(XMLWriter, DocumentLayoutWithMarkDeclarationAndTabs)
{
    const std::u16string units = written(
        [](IXMLWriter& w)
        {
            w.writeXMLHeader();
            w.writeElement(u"Root", false);
            w.writeLineBreak();
            w.writeElement(u"Item", true, u"Name", u"a&b");
            w.writeLineBreak();
            w.writeClosingTag(u"Root");
            w.writeLineBreak();
        });
    EXPECT_EQ(units,
              u"\uFEFF<?xml version=\"1.0\"?>\r\n<Root>\r\n\t<Item Name=\"a&amp;b\" />\r\n</Root>\r\n");
}

TEST(XMLWriter, EscapingIndentationAndSkippedAttributes)
{
    struct Case
    {
        const char* what;
        std::function<void(IXMLWriter&)> writes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"line breaks and quotes in values are escaped",
         [](IXMLWriter& w) { w.writeElement(u"a", true, u"v", u"1\r\n2'\"<>"); },
         u"<a v=\"1&#xD;&#xA;2&apos;&quot;&lt;&gt;\" />"},
        {"no tabs before a closing tag right after text",
         [](IXMLWriter& w)
         {
             w.writeElement(u"a", false);
             w.writeElement(u"b", false);
             w.writeText(u"t");
             // The closing </b> directly follows its text, so it gets no tab; </a> after the line
             // break is at depth 0 and gets no tab either. The tab before <b> comes from its depth
             // of 1, even though no line break precedes it.
             w.writeClosingTag(u"b");
             w.writeLineBreak();
             w.writeClosingTag(u"a");
         },
         u"<a>\t<b>t</b>\r\n</a>"},
        {"nested elements indent by depth",
         [](IXMLWriter& w)
         {
             w.writeElement(u"a", false);
             w.writeLineBreak();
             w.writeElement(u"b", false);
             w.writeLineBreak();
             w.writeElement(u"c", true);
             w.writeLineBreak();
             w.writeClosingTag(u"b");
             w.writeLineBreak();
             w.writeClosingTag(u"a");
         },
         u"<a>\r\n\t<b>\r\n\t\t<c />\r\n\t</b>\r\n</a>"},
        {"a pair with a null value is skipped",
         [](IXMLWriter& w) { w.writeElement(u"e", true, u"one", u"1", u"two", nullptr, u"three", u"3"); },
         u"<e one=\"1\" three=\"3\" />"},
        {"attribute arrays pair up to the shorter one",
         [](IXMLWriter& w)
         {
             // Three names and two values give two attributes; the name "z" has no value and is
             // dropped.
             w.writeElement(u"e", true, Array<StringW>{StringW(u"x"), StringW(u"y"), StringW(u"z")},
                            Array<StringW>{StringW(u"1"), StringW(u"2")});
         },
         u"<e x=\"1\" y=\"2\" />"},
        {"comments are escaped and not indented",
         [](IXMLWriter& w)
         {
             w.writeElement(u"a", false);
             w.writeComment(u"x<y");
             w.writeClosingTag(u"a");
         },
         u"<a><!--x&lt;y--></a>"},
        {"null names and texts write nothing",
         [](IXMLWriter& w)
         {
             // Null names, texts and comments each write nothing, so the whole output stays empty.
             w.writeElement(nullptr, true);
             w.writeClosingTag(nullptr);
             w.writeText(nullptr);
             w.writeComment(nullptr);
         },
         u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.writes), c.expected) << c.what;
}

TEST(XMLWriter, ANullFileWritesNothingAndDoesNotFail)
{
    // Without a file, every call does nothing and counts no failure.
    CXMLWriter writer(nullptr);
    writer.writeXMLHeader();
    writer.writeElement(u"a", false, u"k", u"v");
    writer.writeText(u"t");
    writer.writeClosingTag(u"a");
    EXPECT_EQ(writer.getFailedWriteCount(), 0u);
}

TEST(XMLWriter, WritesThatTheFileRefusesAreCountedAndLogged)
{
    // A fixed block too small for the document stands for a full disk.
    char block[40];
    // The 40-byte buffer cannot even hold the header: 24 units, the mark plus 21 declaration
    // characters plus CR LF, take 48 bytes.
    CMemoryReadFile* file = new CMemoryReadFile(block, sizeof(block), u"full.xml", false);
    CLogCapture log;
    CXMLWriter* writer = new CXMLWriter(file);
    file->drop();
    writer->writeXMLHeader();
    writer->writeElement(u"Root", true, u"Name", u"a long enough value");
    EXPECT_GT(writer->getFailedWriteCount(), 0u);
    // The error names the file that refused the write.
    EXPECT_TRUE(log.contains("ERR: Could not write XML file full.xml"));
    writer->drop();
}

TEST(XMLWriter, OutputReadsBackThroughTheReader)
{
    // Every character that the writer escapes, plus two non-ASCII characters, so the round trip
    // exercises both escaping and encoding.
    const wchar tricky[] = {u'&', u'<', u'>', u'"', u'\'', u'\r', u'\n', 0xE9, 0x6F22, 0};
    CMemoryFile* file = new CMemoryFile(u"round.xml", 16);
    CXMLWriter* writer = new CXMLWriter(file);
    writer->writeXMLHeader();
    writer->writeElement(u"Root", false, u"Value", tricky);
    writer->writeLineBreak();
    writer->writeElement(u"Child", true, u"N", u"1");
    writer->writeLineBreak();
    writer->writeClosingTag(u"Root");
    writer->drop();
    // Rewinds the same file so the reader starts at the byte-order mark.
    file->seek(0);

    CXMLReader reader(file);
    file->drop();
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.getNodeType(), XmlNodeType::Declaration);
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(U8(reader.getNodeName()), "Root");
    // The value comes back equal to the original after the writer escaped it and the reader
    // unescaped it.
    EXPECT_TRUE(reader.getAttributeValue(StringW(u"Value")) == StringW(tricky));
    // A line break with indentation is long enough to be text.
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.getNodeType(), XmlNodeType::Text);
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(U8(reader.getNodeName()), "Child");
    EXPECT_EQ(reader.getAttributeValueAsInt(StringW(u"N"), 0), 1);
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.getNodeType(), XmlNodeType::ElementEnd);
    // No line break follows </Root>, so its end tag is the last node.
    EXPECT_FALSE(reader.read());
}
