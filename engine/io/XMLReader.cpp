#include "engine/io/XMLReader.h"

#include "engine/core/Logger.h"
#include "engine/core/TextConversions.h"

#include <bit>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "UTF-16LE text is used in place");

namespace
{
// Character classes of the markup characters the parser stops at.
enum : u8
{
    kSpace = 1,
    kTagEnd = 2,
    kEquals = 4,
    kZero = 8,
    kTagStart = 16,
    kQuote = 32,
    kAmpersand = 64,
};

constexpr struct CharClasses
{
    u8 of[128] = {};
    constexpr CharClasses()
    {
        of[u8(' ')] = of[u8('\t')] = of[u8('\n')] = of[u8('\r')] = kSpace;
        of[u8('>')] = kTagEnd;
        of[u8('=')] = kEquals;
        of[0] = kZero;
        of[u8('<')] = kTagStart;
        of[u8('"')] = of[u8('\'')] = kQuote;
        of[u8('&')] = kAmpersand;
    }
} kClasses;

inline bool hasClass(wchar c, u8 classes)
{
    return c < 128 && (kClasses.of[c] & classes);
}

#if defined(__SSE2__)
// Lanes of eight characters that may be of one of the classes: a superset (every character up to
// ' ' stands for the blanks), which the caller checks one by one.
template <u8 Classes> inline u32 candidateLanes(__m128i v)
{
    auto is = [v](char c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(c)); };
    __m128i hits = _mm_setzero_si128();
    if constexpr ((Classes & kSpace) != 0)
        hits = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(' ')), _mm_setzero_si128());
    else if constexpr ((Classes & kZero) != 0)
        hits = _mm_cmpeq_epi16(v, _mm_setzero_si128());
    if constexpr ((Classes & kTagEnd) != 0)
        hits = _mm_or_si128(hits, is('>'));
    if constexpr ((Classes & kEquals) != 0)
        hits = _mm_or_si128(hits, is('='));
    if constexpr ((Classes & kTagStart) != 0)
        hits = _mm_or_si128(hits, is('<'));
    if constexpr ((Classes & kQuote) != 0)
        hits = _mm_or_si128(hits, _mm_or_si128(is('"'), is('\'')));
    if constexpr ((Classes & kAmpersand) != 0)
        hits = _mm_or_si128(hits, is('&'));
    return u32(_mm_movemask_epi8(hits));
}
#endif

// The first character at or after p of one of the classes (or a zero), or end. Eight characters
// are tested at a time while eight remain before end; the text is followed by a zero character,
// so the last few need no bounds test.
template <u8 Classes> inline const wchar* findStop(const wchar* p, const wchar* end)
{
#if defined(__SSE2__)
    while (end - p >= 8)
    {
        u32 lanes = candidateLanes<Classes>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        if constexpr ((Classes & kSpace) == 0)
        {
            // Without the blanks the lanes are exact.
            if (lanes != 0)
                return p + std::countr_zero(lanes) / 2;
        }
        else
        {
            while (lanes != 0)
            {
                const u32 lane = u32(std::countr_zero(lanes)) / 2;
                if (hasClass(p[lane], Classes))
                    return p + lane;
                lanes &= ~(3u << (2 * lane));
            }
        }
        p += 8;
    }
#endif
    while (!hasClass(*p, Classes))
        ++p;
    return p;
}

// The first character at or after p of one of the classes, or end; zeros inside the text are
// passed over.
template <u8 Classes> inline const wchar* scanTo(const wchar* p, const wchar* end)
{
    for (;;)
    {
        p = findStop<Classes | kZero>(p, end);
        if (*p != 0 || p >= end)
            return p;
        ++p;
    }
}

inline bool isWhiteSpace(wchar c)
{
    return hasClass(c, kSpace);
}

Array<StringW>& entityTable()
{
    static Array<StringW> table = []
    {
        Array<StringW> entries;
        for (const char16_t* entry :
             {u"&amp;", u"<lt;", u">gt;", u"\"quot;", u"'apos;", u"\r#xD;", u"\n#xA;"})
            entries.append(StringW(entry));
        return entries;
    }();
    return table;
}

// Copies count characters. Names and values are mostly a few characters long: they are moved in
// at most two overlapping words or blocks each, without a call.
inline void copyUnits(wchar* out, const wchar* in, u32 count)
{
    u8* to = reinterpret_cast<u8*>(out);
    const u8* from = reinterpret_cast<const u8*>(in);
    const size_t bytes = size_t(count) * sizeof(wchar);
    auto move = [to, from]<size_t N>(size_t at)
    {
        u8 block[N];
        std::memcpy(block, from + at, N);
        std::memcpy(to + at, block, N);
    };
    if (bytes >= 16)
    {
        // Sixteen bytes at a time; the last block may overlap the one before it.
        for (size_t at = 0; at + 16 < bytes; at += 16)
            move.template operator()<16>(at);
        move.template operator()<16>(bytes - 16);
    }
    else if (bytes >= 8)
    {
        move.template operator()<8>(0);
        move.template operator()<8>(bytes - 8);
    }
    else if (bytes >= 4)
    {
        move.template operator()<4>(0);
        move.template operator()<4>(bytes - 4);
    }
    else if (bytes == 2)
    {
        out[0] = in[0];
    }
}

// Sets text to length characters of source, which lies outside text.
inline void setText(StringW& text, const wchar* source, u32 length)
{
    copyUnits(text.overwrite(length), source, length);
}

const wchar* findChar(const wchar* from, const wchar* end, wchar c)
{
    while (from < end && *from != c)
        ++from;
    return from;
}

// Whether sixteen bytes are all below 0x80.
inline bool isAscii16(const u8* p)
{
#if defined(__SSE2__)
    return _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) == 0;
#else
    u64 chunk[2];
    std::memcpy(chunk, p, 16);
    return ((chunk[0] | chunk[1]) & 0x8080808080808080ull) == 0;
#endif
}

// Each of count bytes becomes one character of the same value.
inline void widen(wchar* out, const u8* in, u32 count)
{
    u32 i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < count; ++i)
        out[i] = in[i];
}

u32 readU32(const u8* p)
{
    u32 value;
    std::memcpy(&value, p, 4);
    return value;
}
} // namespace

CXMLReader::CXMLReader(IReadFile* file)
{
    entityTable();
    readDocument(file);
    cursor = textBegin;
    textEnd = textBegin ? textBegin + textSize : nullptr;
}

CXMLReader::~CXMLReader()
{
    delete[] textData;
}

void CXMLReader::readDocument(IReadFile* file)
{
    if (!file)
        return;
    const s32 fileSize = file->getSize();
    if (fileSize <= 0)
        return;
    // Four zero bytes follow the text, so every encoding finds its terminator inside the buffer.
    const size_t units = (size_t(fileSize) + 4 + 1) / 2;
    wchar* raw = new (std::nothrow) wchar[units];
    if (!raw)
    {
        StringW message(u"Not enough memory to read XML file ");
        message.append(file->getFileName());
        CLogger::getInstance()->log(message, 3);
        return;
    }
    u8* bytes = reinterpret_cast<u8*>(raw);
    // A file that delivers fewer bytes than its size is read as what it delivered.
    const s32 got = file->read(bytes, fileSize);
    if (got <= 0)
    {
        delete[] raw;
        return;
    }
    const u32 size = u32(got);
    std::memset(bytes + size, 0, units * 2 - size);
    textData = raw;

    if (size > 3 && bytes[0] == 0x00 && bytes[1] == 0x00 && bytes[2] == 0xFE && bytes[3] == 0xFF)
    {
        convertUtf32(bytes, size, true);
    }
    else if (size > 3 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0x00 && bytes[3] == 0x00)
    {
        convertUtf32(bytes, size, false);
    }
    else if (size > 1 && bytes[0] == 0xFE && bytes[1] == 0xFF)
    {
        for (wchar* unit = raw; *unit; ++unit)
            *unit = wchar((*unit >> 8) | (*unit << 8));
        textBegin = raw + 1;
        textSize = (size - 2) / 2;
        // An odd last byte is no part of the text; the parser relies on a zero after the text.
        raw[1 + textSize] = 0;
    }
    else if (size > 1 && bytes[0] == 0xFF && bytes[1] == 0xFE)
    {
        textBegin = raw + 1;
        textSize = (size - 2) / 2;
        raw[1 + textSize] = 0;
    }
    else if (size > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    {
        convertUtf8(bytes + 3, size - 3);
    }
    else
    {
        wchar* text = new (std::nothrow) wchar[size + 1];
        if (text)
        {
            widen(text, bytes, size);
            text[size] = 0;
            textSize = size;
        }
        delete[] raw;
        textData = text;
        textBegin = text;
    }
}

void CXMLReader::convertUtf32(u8* bytes, u32 size, bool bigEndian)
{
    if (bigEndian)
    {
        for (u32 offset = 0; offset + 4 <= size && readU32(bytes + offset) != 0; offset += 4)
        {
            std::swap(bytes[offset], bytes[offset + 3]);
            std::swap(bytes[offset + 1], bytes[offset + 2]);
        }
    }
    const u32 count = (size - 4) / 4;
    wchar* text = new (std::nothrow) wchar[count + 1];
    if (text)
    {
        // Characters beyond 16 bits are not kept: each unit keeps its low 16 bits.
        for (u32 i = 0; i < count; ++i)
            text[i] = wchar(readU32(bytes + 4 + 4 * i));
        text[count] = 0;
        textSize = count;
    }
    delete[] textData;
    textData = text;
    textBegin = text;
}

void CXMLReader::convertUtf8(const u8* bytes, u32 size)
{
    // bytes[size] and the three bytes after it are zero. The text ends at the first zero byte.
    // Every character takes at least one byte, so the byte count bounds the character count; the
    // characters made are those of the bytes that are not continuation bytes.
    const u8* zero = static_cast<const u8*>(std::memchr(bytes, 0, size));
    const u32 length = zero ? u32(zero - bytes) : size;
    wchar* text = new (std::nothrow) wchar[length + 1];
    if (!text)
    {
        delete[] textData;
        textData = nullptr;
        return;
    }
    const u8* p = bytes;
    const u8* end = bytes + length;
    u32 produced = 0;
    while (p < end)
    {
        // Runs of plain ASCII are widened sixteen bytes at a time.
        while (end - p >= 16 && isAscii16(p))
        {
            widen(text + produced, p, 16);
            produced += 16;
            p += 16;
        }
        if (p >= end)
            break;

        const u8 lead = *p;
        if (lead < 0x80)
        {
            text[produced++] = lead;
            p += 1;
        }
        else if ((lead & 0xE0) == 0xC0)
        {
            text[produced++] = wchar(((lead & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            text[produced++] = wchar(((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        }
        else if ((lead & 0xC0) == 0x80)
        {
            // A continuation byte without its lead produces nothing.
            p += 1;
        }
        else
        {
            // Characters beyond 16 bits, and bytes that lead nothing, read as '?'.
            text[produced++] = u'?';
            p += 1;
        }
    }
    text[produced] = 0;
    delete[] textData;
    textData = text;
    textBegin = text;
    // A lead byte may have consumed a byte that was counted as a character of its own.
    textSize = produced;
}

bool CXMLReader::read()
{
    if (!cursor || cursor >= textEnd || *cursor == 0)
        return false;
    parseNode();
    return true;
}

void CXMLReader::parseNode()
{
    const wchar* start = cursor;
    bool hasEntity = false;
    for (;;)
    {
        cursor = scanTo<kTagStart | kAmpersand>(cursor, textEnd);
        if (cursor >= textEnd || *cursor == u'<')
            break;
        hasEntity = true;
        ++cursor;
    }
    if (cursor >= textEnd)
        return;

    const u32 passed = u32(cursor - start);
    if (passed > 0)
    {
        bool onlyShortWhiteSpace = passed < 3;
        for (const wchar* c = start; onlyShortWhiteSpace && c < cursor; ++c)
            onlyShortWhiteSpace = isWhiteSpace(*c);
        if (!onlyShortWhiteSpace)
        {
            nodeType = XmlNodeType::Text;
            if (hasEntity)
                replaceEntities(nodeName, start, cursor);
            else
                setText(nodeName, start, passed);
            return;
        }
    }

    ++cursor;
    const wchar next = cursor < textEnd ? *cursor : 0;
    if (next == u'/')
    {
        parseClosingElement();
    }
    else if (next == u'?')
    {
        nodeType = XmlNodeType::Declaration;
        cursor = scanTo<kTagEnd>(cursor, textEnd);
        if (cursor < textEnd)
            ++cursor;
    }
    else if (next == u'!')
    {
        if (cursor + 1 < textEnd && cursor[1] == u'[')
            parseCData();
        else
            parseComment();
    }
    else
    {
        parseElement();
    }
}

void CXMLReader::parseClosingElement()
{
    nodeType = XmlNodeType::ElementEnd;
    isEmpty = false;
    clearAttributes();
    const wchar* nameStart = cursor + 1;
    cursor = scanTo<kTagEnd>(nameStart, textEnd);
    setText(nodeName, nameStart, u32(cursor - nameStart));
    if (cursor < textEnd)
        ++cursor;
}

void CXMLReader::parseCData()
{
    nodeType = XmlNodeType::CData;
    // Past "![CDATA[", whatever those eight characters are.
    cursor = textEnd - cursor > 8 ? cursor + 8 : textEnd;
    const wchar* dataStart = cursor;
    for (const wchar* c = cursor; c + 2 < textEnd; ++c)
    {
        if (c[0] == u']' && c[1] == u']' && c[2] == u'>')
        {
            nodeName.assign(dataStart, s32(c - dataStart));
            cursor = c + 3;
            return;
        }
    }
    nodeName.assign(nullptr);
    cursor = textEnd;
}

void CXMLReader::parseComment()
{
    nodeType = XmlNodeType::Comment;
    const wchar* open = cursor - 1;
    ++cursor;
    // Nested markup (a document type with its own '<' and '>') is passed over as one comment.
    s32 depth = 1;
    while (cursor < textEnd && depth > 0)
    {
        if (*cursor == u'<')
            ++depth;
        else if (*cursor == u'>')
            --depth;
        ++cursor;
    }
    // Between "<!--" and "-->"; an unclosed comment runs to the end of the text.
    const wchar* textStart = open + 4;
    const wchar* textStop = depth == 0 ? cursor - 3 : cursor;
    if (textStop > textStart)
        nodeName.assign(textStart, s32(textStop - textStart));
    else
        nodeName.assign(nullptr);
}

void CXMLReader::clearAttributes()
{
    const u32 count = attributes.getSize();
    if (count == 0)
        return;
    // The slot is empty: these records were taken from it, or made while it had none.
    if (count < kPooledAttributeCounts)
        attributePool[count] = std::move(attributes);
    else
        attributes.clear();
}

void CXMLReader::takeAttributeRecords(u32 count)
{
    if (attributes.getSize() == count)
        return;
    clearAttributes();
    if (count < kPooledAttributeCounts && !attributePool[count].isEmpty())
    {
        attributes = std::move(attributePool[count]);
        return;
    }
    for (u32 i = 0; i < count; ++i)
        attributes.append(XmlAttribute());
}

void CXMLReader::parseElement()
{
    nodeType = XmlNodeType::Element;
    isEmpty = false;
    spans.clear();
    // Scanned through locals: the members stay untouched inside the loops.
    const wchar* p = cursor;
    const wchar* const end = textEnd;

    const wchar* nameStart = p;
    p = scanTo<kSpace | kTagEnd>(p, end);
    const wchar* nameEnd = p;

    while (p < end && *p != u'>')
    {
        if (hasClass(*p, kSpace))
        {
            ++p;
            continue;
        }
        if (*p == u'/')
        {
            isEmpty = true;
            ++p;
            break;
        }
        const wchar* attributeName = p;
        p = scanTo<kSpace | kEquals>(p, end);
        const wchar* attributeNameEnd = p;
        if (p >= end)
            break;
        ++p;
        // The quote mostly follows the '=' at once.
        if (*p != u'"' && *p != u'\'')
            p = scanTo<kQuote>(p, end);
        if (p >= end)
            break;
        const wchar quote = *p++;
        const wchar* value = p;
        bool hasEntity = false;
        for (;;)
        {
            p = scanTo<kQuote | kAmpersand>(p, end);
            if (p >= end || *p == quote)
                break;
            hasEntity |= *p == u'&';
            ++p;
        }
        if (p >= end)
            break;
        spans.push_back(
            {attributeName, u32(attributeNameEnd - attributeName), value, u32(p - value), hasEntity});
        ++p;
    }

    takeAttributeRecords(u32(spans.size()));
    for (u32 i = 0; i < spans.size(); ++i)
    {
        const AttributeSpan& span = spans[i];
        XmlAttribute& attribute = attributes[i];
        setText(attribute.Name, span.name, span.nameLength);
        if (span.hasEntity)
            replaceEntities(attribute.Value, span.value, span.value + span.valueLength);
        else
            setText(attribute.Value, span.value, span.valueLength);
    }

    if (nameEnd > nameStart && nameEnd[-1] == u'/')
    {
        isEmpty = true;
        --nameEnd;
    }
    setText(nodeName, nameStart, u32(nameEnd - nameStart));
    if (p < end)
        ++p;
    cursor = p;
}

void CXMLReader::replaceEntities(StringW& dest, const wchar* text, const wchar* end)
{
    const wchar* amp = findChar(text, end, u'&');
    if (amp == end)
    {
        setText(dest, text, u32(end - text));
        return;
    }

    const Array<StringW>& table = entityTable();
    const s64 length = end - text;
    replaced.clear();
    const wchar* segment = text;
    while (amp < end && amp - text < length - 2)
    {
        const wchar* resume = amp + 1;
        for (const StringW& entry : table)
        {
            const u32 nameLength = entry.length() > 0 ? entry.length() - 1 : 0;
            if (entry.empty() || end - (amp + 1) < s64(nameLength) ||
                std::memcmp(amp + 1, entry.c_str() + 1, nameLength * sizeof(wchar)) != 0)
                continue;
            replaced.append(segment, size_t(amp - segment));
            replaced.push_back(entry[0]);
            segment = resume = amp + 1 + nameLength;
            break;
        }
        amp = findChar(resume, end, u'&');
    }
    replaced.append(segment, size_t(end - segment));
    setText(dest, replaced.data(), u32(replaced.size()));
}

const XmlAttribute* CXMLReader::findAttribute(const StringW& name) const
{
    if (name.empty())
        return nullptr;
    for (const XmlAttribute& attribute : attributes)
        if (attribute.Name == name)
            return &attribute;
    return nullptr;
}

const StringW& CXMLReader::getAttributeName(u32 index) const
{
    return index < attributes.getSize() ? attributes[index].Name : getEmptyStringW();
}

const StringW& CXMLReader::getAttributeValue(const StringW& name) const
{
    const XmlAttribute* attribute = findAttribute(name);
    return attribute ? attribute->Value : getEmptyStringW();
}

const StringW& CXMLReader::getAttributeValue(u32 index) const
{
    return index < attributes.getSize() ? attributes[index].Value : getEmptyStringW();
}

s32 CXMLReader::getAttributeValueAsInt(u32 index, s32 defaultValue) const
{
    return index < attributes.getSize() ? parseIntW(attributes[index].Value.c_str()) : defaultValue;
}

s32 CXMLReader::getAttributeValueAsInt(const StringW& name, s32 defaultValue) const
{
    const XmlAttribute* attribute = findAttribute(name);
    return attribute ? parseIntW(attribute->Value.c_str()) : defaultValue;
}

s64 CXMLReader::getAttributeValueAsInt64(u32 index, s32 defaultValue) const
{
    return index < attributes.getSize() ? parseInt64W(attributes[index].Value.c_str()) : s64(defaultValue);
}

s64 CXMLReader::getAttributeValueAsInt64(const StringW& name, s32 defaultValue) const
{
    const XmlAttribute* attribute = findAttribute(name);
    return attribute ? parseInt64W(attribute->Value.c_str()) : s64(defaultValue);
}

f32 CXMLReader::getAttributeValueAsFloat(u32 index, f32 defaultValue) const
{
    if (index >= attributes.getSize())
        return defaultValue;
    f32 value = 0;
    parseFloatW(attributes[index].Value.c_str(), value);
    return value;
}

f32 CXMLReader::getAttributeValueAsFloat(const StringW& name, f32 defaultValue) const
{
    const XmlAttribute* attribute = findAttribute(name);
    if (!attribute)
        return defaultValue;
    f32 value = 0;
    parseFloatW(attribute->Value.c_str(), value);
    return value;
}

const Array<StringW>& CXMLReader::getSpecialCharacters() const
{
    return entityTable();
}

void CXMLReader::addSpecialCharacter(const StringW& entry)
{
    entityTable().append(entry);
}

s64 parseInt64W(const wchar* text)
{
    if (!text)
        return 0;
    bool negative = false;
    if (*text == u'-' || *text == u'+')
        negative = *text++ == u'-';
    u64 value = 0;
    while (*text >= u'0' && *text <= u'9')
        value = value * 10 + u64(*text++ - u'0');
    return s64(negative ? 0 - value : value);
}
