#include "engine/io/XMLReader.h"

#include "engine/core/TextConversions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

template <typename Unit> inline bool hasClass(Unit c, u8 classes)
{
    return c < 128 && (kClasses.of[c] & classes);
}

#if defined(__SSE2__)
// Lanes of a vector of units that may be of one of the classes, as a bit mask of its bytes: a
// superset (every unit up to ' ' stands for the blanks), which the caller checks one by one.
template <typename Unit, u8 Classes> inline u32 candidateLanes(__m128i v)
{
    constexpr bool kBytes = sizeof(Unit) == 1;
    auto equal = [](__m128i a, __m128i b) { return kBytes ? _mm_cmpeq_epi8(a, b) : _mm_cmpeq_epi16(a, b); };
    auto is = [v, equal](char c) { return equal(v, kBytes ? _mm_set1_epi8(c) : _mm_set1_epi16(c)); };
    const __m128i zero = _mm_setzero_si128();
    __m128i hits = zero;
    if constexpr ((Classes & kSpace) != 0)
    {
        const __m128i blank = kBytes ? _mm_set1_epi8(' ') : _mm_set1_epi16(' ');
        hits = equal(kBytes ? _mm_subs_epu8(v, blank) : _mm_subs_epu16(v, blank), zero);
    }
    else if constexpr ((Classes & kZero) != 0)
        hits = equal(v, zero);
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

// The first unit at or after p of one of the classes (or a zero), or end. Sixteen bytes are tested
// at a time while as many remain before end; the text is followed by a zero, so the last few need
// no bounds test.
template <u8 Classes, typename Unit> inline const Unit* findStop(const Unit* p, const Unit* end)
{
#if defined(__SSE2__)
    constexpr long kStep = 16 / sizeof(Unit);
    while (end - p >= kStep)
    {
        u32 lanes = candidateLanes<Unit, Classes>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        if constexpr ((Classes & kSpace) == 0)
        {
            // Without the blanks the lanes are exact.
            if (lanes != 0)
                return p + std::countr_zero(lanes) / sizeof(Unit);
        }
        else
        {
            while (lanes != 0)
            {
                const u32 lane = u32(std::countr_zero(lanes)) / sizeof(Unit);
                if (hasClass(p[lane], Classes))
                    return p + lane;
                // Both bytes of a 16-bit lane are set.
                lanes &= lanes - 1;
                if constexpr (sizeof(Unit) == 2)
                    lanes &= lanes - 1;
            }
        }
        p += kStep;
    }
#endif
    while (!hasClass(*p, Classes))
        ++p;
    return p;
}

// The first unit at or after p of one of the classes, or end; zeros inside the text are passed
// over.
template <u8 Classes, typename Unit> inline const Unit* scanTo(const Unit* p, const Unit* end)
{
    for (;;)
    {
        p = findStop<Classes | kZero>(p, end);
        if (*p != 0 || p >= end)
            return p;
        ++p;
    }
}

template <typename Unit> inline bool isWhiteSpace(Unit c)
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

inline void move16(void* out, const void* in)
{
    u8 block[16];
    std::memcpy(block, in, 16);
    std::memcpy(out, block, 16);
}

// Copies count characters into a string's storage, which holds at least eight (the inline
// buffer). Names and values are mostly short: up to eight are moved as one block, which reads
// and writes past count, longer ones as blocks of eight with the last overlapping.
inline void copyUnits(wchar* out, const wchar* in, u32 count)
{
    if (count <= 8)
    {
        move16(out, in);
        return;
    }
    for (u32 at = 0; at + 8 < count; at += 8)
        move16(out + at, in + at);
    move16(out + count - 8, in + count - 8);
}

// Eight bytes as eight characters of the same values; returns the high bits of those bytes.
inline u32 widen8(wchar* out, const u8* in)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
    return u32(_mm_movemask_epi8(bytes)) & 0xFF;
#else
    u32 high = 0;
    for (u32 i = 0; i < 8; ++i)
    {
        out[i] = in[i];
        high |= u32(in[i] >> 7) << i;
    }
    return high;
#endif
}

// copyUnits for bytes, each becoming the character of the same value. Returns whether the count
// bytes were all below 0x80.
inline bool widenUnits(wchar* out, const u8* in, u32 count)
{
    if (count <= 8)
        return (widen8(out, in) & ((1u << count) - 1)) == 0;
    u32 high = 0;
    for (u32 at = 0; at + 8 < count; at += 8)
        high |= widen8(out + at, in + at);
    high |= widen8(out + count - 8, in + count - 8);
    return high == 0;
}

// The characters of UTF-8 text made only of complete one- to three-byte characters.
[[gnu::noinline]] u32 decodeUtf8(wchar* out, const u8* p, const u8* end)
{
    wchar* start = out;
    while (p < end)
    {
        const u8 lead = *p;
        if (lead < 0x80)
        {
            *out++ = lead;
            p += 1;
        }
        else if ((lead & 0xE0) == 0xC0)
        {
            *out++ = wchar(((lead & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        }
        else
        {
            *out++ = wchar(((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        }
    }
    return u32(out - start);
}

} // namespace

CXMLReader::CXMLReader(IReadFile* file)
{
    entityTable();
    readDocument(file);
    cursor = textBegin;
    // Byte texts set their end; a converted one ends after its characters.
    if (textBegin && !textEnd)
        textEnd = textBegin + size_t(textSize) * sizeof(wchar);
}

CXMLReader::~CXMLReader()
{
    delete[] textData;
}

bool CXMLReader::read()
{
    const bool atEnd = !cursor || cursor >= textEnd ||
                       (units == Units::Wide ? *reinterpret_cast<const wchar*>(cursor) == 0 : *cursor == 0);
    if (atEnd)
    {
        textEnded = true;
        return false;
    }
    if (units == Units::Wide)
        parseNode<wchar>();
    else
        parseNode<u8>();
    return true;
}

const u8* CXMLReader::nextCharacter(const u8* p) const
{
    return p + (units == Units::Utf8 ? utf8Length(*p) : 1);
}

const u8* CXMLReader::previousCharacter(const u8* p) const
{
    --p;
    if (units == Units::Utf8)
        while ((*p & 0xC0) == 0x80)
            --p;
    return p;
}

template <typename Unit> inline void CXMLReader::setText(StringW& dest, const Unit* text, u32 count)
{
    wchar* out = dest.overwrite(count);
    if constexpr (sizeof(Unit) == 2)
    {
        copyUnits(out, text, count);
    }
    else if (!widenUnits(out, text, count) && units == Units::Utf8) [[unlikely]]
    {
        dest.overwrite(decodeUtf8(out, text, text + count));
        return;
    }
    // The copy may have written past the text.
    out[count] = 0;
}

template <typename Unit> void CXMLReader::setTextWithEntities(StringW& dest, const Unit* text, u32 count)
{
    if constexpr (sizeof(Unit) == 2)
    {
        replaceEntities(dest, text, text + count);
    }
    else
    {
        // Rare: the characters are made first, then replaced as in any other text.
        decoded.resize(count + kPaddingBytes / 2);
        u32 length = count;
        if (!widenUnits(decoded.data(), text, count) && units == Units::Utf8)
            length = decodeUtf8(decoded.data(), text, text + count);
        replaceEntities(dest, decoded.data(), decoded.data() + length);
    }
}

template <typename Unit> void CXMLReader::parseNode()
{
    const Unit* const end = reinterpret_cast<const Unit*>(textEnd);
    const Unit* const start = reinterpret_cast<const Unit*>(cursor);
    const Unit* p = start;
    bool hasEntity = false;
    for (;;)
    {
        p = scanTo<kTagStart | kAmpersand>(p, end);
        if (p >= end || *p == u'<')
            break;
        hasEntity = true;
        ++p;
    }
    cursor = reinterpret_cast<const u8*>(p);
    if (p >= end)
        return;

    // With characters of more than one unit the count differs, but then they are not all blanks.
    const u32 passed = u32(p - start);
    if (passed > 0)
    {
        bool onlyShortWhiteSpace = passed < 3;
        for (const Unit* c = start; onlyShortWhiteSpace && c < p; ++c)
            onlyShortWhiteSpace = isWhiteSpace(*c);
        if (!onlyShortWhiteSpace)
        {
            nodeType = XmlNodeType::Text;
            if (hasEntity)
                setTextWithEntities(nodeName, start, passed);
            else
                setText(nodeName, start, passed);
            return;
        }
    }

    ++p;
    cursor = reinterpret_cast<const u8*>(p);
    const Unit next = p < end ? *p : 0;
    if (next == u'/')
    {
        parseClosingElement<Unit>();
    }
    else if (next == u'?')
    {
        nodeType = XmlNodeType::Declaration;
        p = scanTo<kTagEnd>(p, end);
        if (p < end)
            ++p;
        else
            markupCut = true;
        cursor = reinterpret_cast<const u8*>(p);
    }
    else if (next == u'!')
    {
        if (p + 1 < end && p[1] == u'[')
            parseCData<Unit>();
        else
            parseComment<Unit>();
    }
    else
    {
        parseElement<Unit>();
    }
}

template <typename Unit> void CXMLReader::parseClosingElement()
{
    nodeType = XmlNodeType::ElementEnd;
    isEmpty = false;
    clearAttributes();
    const Unit* const end = reinterpret_cast<const Unit*>(textEnd);
    const Unit* nameStart = reinterpret_cast<const Unit*>(cursor) + 1;
    const Unit* p = scanTo<kTagEnd>(nameStart, end);
    setText(nodeName, nameStart, u32(p - nameStart));
    if (p < end)
    {
        ++p;
        if (openElements > 0)
            --openElements;
    }
    else
        markupCut = true;
    cursor = reinterpret_cast<const u8*>(p);
}

template <typename Unit> void CXMLReader::parseCData()
{
    nodeType = XmlNodeType::CData;
    const Unit* const end = reinterpret_cast<const Unit*>(textEnd);
    const Unit* p = reinterpret_cast<const Unit*>(cursor);
    // Past "![CDATA[", whatever those eight characters are.
    if constexpr (sizeof(Unit) == 2)
    {
        p = end - p > 8 ? p + 8 : end;
    }
    else
    {
        for (int i = 0; i < 8 && p < end; ++i)
            p = nextCharacter(p);
    }
    const Unit* dataStart = p;
    for (const Unit* c = p; c + 2 < end; ++c)
    {
        if (c[0] == u']' && c[1] == u']' && c[2] == u'>')
        {
            setText(nodeName, dataStart, u32(c - dataStart));
            cursor = reinterpret_cast<const u8*>(c + 3);
            return;
        }
    }
    nodeName.assign(nullptr);
    cursor = textEnd;
    markupCut = true;
}

template <typename Unit> void CXMLReader::parseComment()
{
    nodeType = XmlNodeType::Comment;
    const Unit* const end = reinterpret_cast<const Unit*>(textEnd);
    const Unit* p = reinterpret_cast<const Unit*>(cursor);
    const Unit* open = p - 1;
    ++p;
    // Nested markup (a document type with its own '<' and '>') is passed over as one comment.
    s32 depth = 1;
    while (p < end && depth > 0)
    {
        if (*p == u'<')
            ++depth;
        else if (*p == u'>')
            --depth;
        ++p;
    }
    cursor = reinterpret_cast<const u8*>(p);
    markupCut |= depth > 0;
    // Between "<!--" and "-->"; an unclosed comment runs to the end of the text.
    const Unit* textStart;
    const Unit* textStop = p;
    if constexpr (sizeof(Unit) == 2)
    {
        textStart = open + 4;
        if (depth == 0)
            textStop = p - 3;
    }
    else
    {
        // Counted in characters; a start past the end means no text.
        textStart = open;
        for (int i = 0; i < 4 && textStart < end; ++i)
            textStart = nextCharacter(textStart);
        // The '<', '!' and '>' are one byte each: three characters back stay inside the comment.
        if (depth == 0)
            for (int i = 0; i < 3; ++i)
                textStop = previousCharacter(textStop);
    }
    if (textStop > textStart)
        setText(nodeName, textStart, u32(textStop - textStart));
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

template <typename Unit> void CXMLReader::parseElement()
{
    nodeType = XmlNodeType::Element;
    isEmpty = false;
    spans.clear();
    // Scanned through locals: the members stay untouched inside the loops.
    const Unit* p = reinterpret_cast<const Unit*>(cursor);
    const Unit* const end = reinterpret_cast<const Unit*>(textEnd);

    const Unit* nameStart = p;
    p = scanTo<kSpace | kTagEnd>(p, end);
    const Unit* nameEnd = p;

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
        const Unit* attributeName = p;
        p = scanTo<kSpace | kEquals>(p, end);
        const Unit* attributeNameEnd = p;
        if (p >= end)
            break;
        ++p;
        // The quote mostly follows the '=' at once.
        if (*p != u'"' && *p != u'\'')
            p = scanTo<kQuote>(p, end);
        if (p >= end)
            break;
        const Unit quote = *p++;
        const Unit* value = p;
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
        setText(attribute.Name, static_cast<const Unit*>(span.name), span.nameLength);
        if (span.hasEntity)
            setTextWithEntities(attribute.Value, static_cast<const Unit*>(span.value), span.valueLength);
        else
            setText(attribute.Value, static_cast<const Unit*>(span.value), span.valueLength);
    }

    if (nameEnd > nameStart && nameEnd[-1] == u'/')
    {
        isEmpty = true;
        --nameEnd;
    }
    setText(nodeName, nameStart, u32(nameEnd - nameStart));
    if (!isEmpty)
        ++openElements;
    // One more character, normally the '>'; after a '/' it may be any.
    if (p < end)
    {
        if constexpr (sizeof(Unit) == 2)
            ++p;
        else
            p = nextCharacter(p);
    }
    else
        markupCut = true;
    cursor = reinterpret_cast<const u8*>(p);
}

void CXMLReader::replaceEntities(StringW& dest, const wchar* text, const wchar* end)
{
    const wchar* amp = std::find(text, end, u'&');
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
        amp = std::find(resume, end, u'&');
    }
    replaced.append(segment, size_t(end - segment));
    const u32 count = u32(replaced.size());
    replaced.append(kPaddingBytes / 2, 0);
    setText(dest, replaced.data(), count);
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
