/*
 * Writes XML to the file as UTF-16 little-endian units, and every output goes through writeUnits,
 * which counts writes the file did not take in full and logs only the first. tabs holds the depth:
 * an element left open raises it and writeClosingTag lowers it. textWrittenLast tells whether
 * escaped output came last, which decides whether a closing tag is indented. Line breaks appear
 * only where the caller writes them.
 */
#include "engine/io/XMLWriter.h"

#include "engine/core/Logger.h"

#include <bit>
#include <string>

static_assert(std::endian::native == std::endian::little, "text is written as UTF-16LE units");

namespace
{
// Length in units up to the terminating zero, since writeUnits needs a count.
u32 unitCount(const wchar* text)
{
    u32 count = 0;
    while (text[count])
        ++count;
    return count;
}

// The entity for each character that would break markup or a quoted value, or null for the rest;
// CR and LF become character references so they survive inside attribute values.
const wchar* escapeOf(wchar c)
{
    switch (c)
    {
    case u'&':
        return u"&amp;";
    case u'<':
        return u"&lt;";
    case u'>':
        return u"&gt;";
    case u'"':
        return u"&quot;";
    case u'\'':
        return u"&apos;";
    case u'\r':
        return u"&#xD;";
    case u'\n':
        return u"&#xA;";
    default:
        return nullptr;
    }
}
} // namespace

CXMLWriter::CXMLWriter(IWriteFile* target) : file(target)
{
    if (file)
        file->grab();
}

CXMLWriter::~CXMLWriter()
{
    if (file)
        file->drop();
}

void CXMLWriter::writeUnits(const wchar* text, u32 count)
{
    if (!file || count == 0)
        return;
    const s32 bytes = s32(count * sizeof(wchar));
    if (file->write(text, bytes) == bytes)
        return;
    // A full disk must not pass for a saved document.
    if (failedWrites++ == 0)
    {
        // Only the first failure is logged; later ones are only counted.
        StringW message(u"Could not write XML file ");
        message.append(file->getFileName());
        CLogger::getInstance()->log(message, 3);
    }
}

void CXMLWriter::writeUnits(const wchar* text)
{
    writeUnits(text, unitCount(text));
}

void CXMLWriter::writeTabs()
{
    for (s32 i = 0; i < tabs; ++i)
        writeUnits(u"\t", 1);
}

void CXMLWriter::writeXMLHeader()
{
    if (!file)
        return;
    // On the little-endian target 0xFEFF goes out as the bytes FF FE, the UTF-16LE byte-order
    // mark.
    const wchar mark = 0xFEFF;
    writeUnits(&mark, 1);
    writeUnits(u"<?xml version=\"1.0\"?>");
    writeLineBreak();
    textWrittenLast = false;
}

void CXMLWriter::openElement(const wchar* name)
{
    writeTabs();
    writeUnits(u"<");
    writeUnits(name);
}

void CXMLWriter::writeAttribute(const wchar* name, const wchar* value)
{
    if (!name || !value)
        return;
    writeUnits(u" ");
    writeUnits(name);
    writeUnits(u"=\"");
    writeEscaped(value);
    writeUnits(u"\"");
}

void CXMLWriter::closeElement(bool empty)
{
    if (empty)
    {
        writeUnits(u" />");
    }
    else
    {
        writeUnits(u">");
        // Only an element left open adds a level; one closed with " />" gets no closing tag, so
        // nothing lowers the depth again.
        ++tabs;
    }
    textWrittenLast = false;
}

void CXMLWriter::writeElement(const wchar* name, bool empty, const Array<StringW>& names,
                              const Array<StringW>& values)
{
    if (!file || !name)
        return;
    openElement(name);
    // Pairs beyond the shorter array are dropped: 3 names and 2 values give 2 attributes.
    const u32 count = names.getSize() < values.getSize() ? names.getSize() : values.getSize();
    for (u32 i = 0; i < count; ++i)
        writeAttribute(names[i].c_str(), values[i].c_str());
    closeElement(empty);
}

void CXMLWriter::writeElement(const wchar* name, bool empty, const wchar* name1, const wchar* value1,
                              const wchar* name2, const wchar* value2, const wchar* name3,
                              const wchar* value3, const wchar* name4, const wchar* value4,
                              const wchar* name5, const wchar* value5)
{
    if (!file || !name)
        return;
    openElement(name);
    writeAttribute(name1, value1);
    writeAttribute(name2, value2);
    writeAttribute(name3, value3);
    writeAttribute(name4, value4);
    writeAttribute(name5, value5);
    closeElement(empty);
}

void CXMLWriter::writeComment(const wchar* text)
{
    if (!file || !text)
        return;
    writeUnits(u"<!--");
    // Comment text goes through writeEscaped, which leaves textWrittenLast set, so a closing tag
    // right after a comment gets no indentation.
    writeEscaped(text);
    writeUnits(u"-->");
}

void CXMLWriter::writeClosingTag(const wchar* name)
{
    if (!file || !name)
        return;
    --tabs;
    // After text, the closing tag follows it directly: open "a", text "x", close "a" gives
    // <a>x</a>. After a child element it is indented by the level it returns to. writeLineBreak
    // does not reset the flag.
    if (tabs > 0 && !textWrittenLast)
        writeTabs();
    writeUnits(u"</");
    writeUnits(name);
    writeUnits(u">");
    textWrittenLast = false;
}

void CXMLWriter::writeText(const wchar* text)
{
    if (!file || !text)
        return;
    writeEscaped(text);
}

void CXMLWriter::writeEscaped(const wchar* text)
{
    // The whole escaped string is built first and written in one call: "a<b" becomes the 6 units
    // a&lt;b.
    std::u16string escaped;
    for (const wchar* c = text; *c; ++c)
    {
        if (const wchar* entity = escapeOf(*c))
            escaped.append(entity);
        else
            escaped.push_back(*c);
    }
    writeUnits(escaped.data(), u32(escaped.size()));
    textWrittenLast = true;
}

void CXMLWriter::writeLineBreak()
{
    if (!file)
        return;
    writeUnits(u"\r\n", 2);
}
