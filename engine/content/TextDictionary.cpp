#include "engine/content/TextDictionary.h"

#include "engine/io/XMLReader.h"

#include <algorithm>

namespace
{
String narrowed(const StringW& text)
{
    String key;
    key.assignFromWide(text.c_str(), s32(text.length()));
    return key;
}
} // namespace

CTextDictionary::~CTextDictionary() = default;

StringW CTextDictionary::lookup(const String& key) const
{
    auto found = entries.find(key);
    if (found != entries.end())
        return found->value;
    StringW missing(u"%");
    StringW wideKey;
    wideKey.assignFromNarrow(key.c_str(), s32(key.length()));
    missing.append(wideKey);
    missing.append(wchar(u'%'));
    return missing;
}

StringW CTextDictionary::expand(const StringW& text) const
{
    return expandUpTo(text, kNoLimit);
}

StringW CTextDictionary::expandUpTo(const StringW& text, u32 maxLength) const
{
    const u32 length = text.length();
    if (length < 2)
        return length <= maxLength ? text : StringW();

    StringW result;
    // Appends at most what the limit leaves, the storage doubling as it grows: a text of many
    // short pieces costs linear time.
    auto appendPiece = [&result, maxLength](const StringW& source, u32 index, u32 count)
    {
        count = std::min(count, maxLength - result.length());
        if (count == 0)
            return;
        const u64 needed = u64(result.getUsed()) + count;
        if (result.getCapacity() < needed)
        {
            const u64 doubled = std::min(u64(result.getCapacity()) * 2, u64(maxLength) + 1);
            result.reserve(u32(std::max(needed, doubled)));
        }
        result.appendSubstring(source, index, count);
    };
    static const StringW percent(u"%");
    u32 runStart = 0; // first character not copied yet
    u32 i = 0;
    while (i < length && result.length() < maxLength)
    {
        if (text[i] != u'%')
        {
            // A run that fills what is left ends the reading.
            if (++i - runStart >= maxLength - result.length())
                break;
            continue;
        }
        appendPiece(text, runStart, i - runStart);
        if (i + 1 == length)
        {
            // A '%' in the last position stays.
            appendPiece(percent, 0, 1);
            runStart = length;
            break;
        }
        if (text[i + 1] == u'%')
        {
            appendPiece(percent, 0, 1);
            i += 2;
            runStart = i;
            continue;
        }
        u32 close = i + 1;
        while (close < length && text[close] != u'%')
            ++close;
        if (close == length)
        {
            // No closing '%': the marker and everything after it are dropped.
            runStart = length;
            break;
        }
        String key;
        key.assignFromWide(text.c_str() + i + 1, s32(close - i - 1));
        // Looked-up text is copied as it is, never expanded again.
        const StringW value = lookup(key);
        appendPiece(value, 0, value.length());
        i = close + 1;
        runStart = i;
    }
    if (runStart < length)
        appendPiece(text, runStart, length - runStart);
    return result;
}

StringW CTextDictionary::format(const StringW& text, const StringW& argument1, const StringW& argument2,
                                const StringW& argument3, const StringW& argument4) const
{
    StringW expanded = expand(text);
    const u32 length = expanded.length();
    if (length < 2)
        return expanded;

    const StringW* arguments[4] = {&argument1, &argument2, &argument3, &argument4};
    u32 used = 0;
    StringW result;
    u32 runStart = 0;
    for (u32 i = 0; i + 1 < length && used < 4;)
    {
        if (expanded[i] == u'#' && (expanded[i + 1] == u'p' || expanded[i + 1] == u'P'))
        {
            result.appendSubstring(expanded, runStart, i - runStart);
            result.append(*arguments[used++]);
            i += 2;
            runStart = i;
        }
        else
        {
            ++i;
        }
    }
    // After the fourth marker the rest, further markers included, is copied unchanged.
    if (runStart < length)
        result.appendSubstring(expanded, runStart, length - runStart);
    return result;
}

void CTextDictionary::set(const String& key, const StringW& text)
{
    entries[key] = text;
}

void CTextDictionary::clear()
{
    entries.clear();
}

bool CTextDictionary::load(IXMLReader* reader)
{
    if (!reader)
        return false;
    while (reader->read())
    {
        if (reader->getNodeType() != XmlNodeType::Element || reader->isEmptyElement())
            continue;
        const StringW& name = reader->getNodeName();
        if (name == u"Dictionary")
            loadDictionarySection(reader);
        else if (name == u"texts")
            loadPhraseSection(reader);
    }
    return true;
}

// Each "s" element names an entry by its attribute "n"; the first text node after it is the text.
void CTextDictionary::loadDictionarySection(IXMLReader* reader)
{
    bool pending = false;
    String key;
    while (reader->read())
    {
        switch (reader->getNodeType())
        {
        case XmlNodeType::Element:
            if (reader->getNodeName() == u"s")
            {
                key = narrowed(reader->getAttributeValue(StringW(u"n")));
                // An empty "s" has no end: it waits for the next text node unless another "s" comes.
                pending = !key.empty();
            }
            break;
        case XmlNodeType::Text:
            if (pending)
            {
                set(key, reader->getNodeData());
                pending = false;
            }
            break;
        case XmlNodeType::ElementEnd:
            if (reader->getNodeName() == u"s")
            {
                if (pending)
                    set(key, StringW());
                pending = false;
            }
            else if (reader->getNodeName() == u"Dictionary")
            {
                return;
            }
            break;
        default:
            break;
        }
    }
}

// Each "phrase" element holds its key in "tag" and its text in "text".
void CTextDictionary::loadPhraseSection(IXMLReader* reader)
{
    const StringW tagName(u"tag");
    const StringW textName(u"text");
    while (reader->read())
    {
        XmlNodeType type = reader->getNodeType();
        if (type == XmlNodeType::Element && reader->getNodeName() == u"phrase")
            set(narrowed(reader->getAttributeValue(tagName)), reader->getAttributeValue(textName));
        else if (type == XmlNodeType::ElementEnd && reader->getNodeName() == u"texts")
            return;
    }
}
