// Reading an XML document into the reader's buffer: the byte-order mark decides whether the text
// is converted to 16-bit units or parsed as read.
#include "engine/core/ByteOrder.h"
#include "engine/core/Logger.h"
#include "engine/io/XMLReader.h"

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
} // namespace

bool CXMLReader::isPlainUtf8(const u8* p, const u8* end, u32& count)
{
    u32 characters = 0;
    while (p < end)
    {
        while (end - p >= 16 && isAscii16(p))
        {
            p += 16;
            characters += 16;
        }
        if (p >= end)
            break;
        const u32 length = utf8Length(*p);
        if (length == 0 || end - p < s64(length))
            return false;
        for (u32 i = 1; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += length;
        ++characters;
    }
    count = characters;
    return true;
}

void CXMLReader::readDocument(IReadFile* file)
{
    if (!file)
        return;
    const s32 fileSize = file->getSize();
    if (fileSize <= 0)
        return;
    // Zero bytes follow the text, so every encoding finds its terminator inside the buffer.
    const size_t bufferUnits = (size_t(fileSize) + kPaddingBytes + 1) / 2;
    wchar* raw = new (std::nothrow) wchar[bufferUnits];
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
    std::memset(bytes + size, 0, bufferUnits * 2 - size);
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
        textBegin = bytes + 2;
        textSize = (size - 2) / 2;
        // An odd last byte is no part of the text; the parser relies on a zero after the text.
        raw[1 + textSize] = 0;
    }
    else if (size > 1 && bytes[0] == 0xFF && bytes[1] == 0xFE)
    {
        textBegin = bytes + 2;
        textSize = (size - 2) / 2;
        raw[1 + textSize] = 0;
    }
    else if (size > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    {
        // The text ends at the first zero byte. Plain UTF-8 is parsed as read; anything else is
        // converted first, so that its odd bytes are taken exactly as the conversion takes them.
        const u8* text = bytes + 3;
        const u8* zero = static_cast<const u8*>(std::memchr(text, 0, size - 3));
        const u32 length = zero ? u32(zero - text) : size - 3;
        if (isPlainUtf8(text, text + length, textSize))
        {
            units = Units::Utf8;
            textBegin = text;
            textEnd = text + length;
        }
        else
        {
            convertUtf8(text, size - 3);
        }
    }
    else
    {
        units = Units::Bytes;
        textBegin = bytes;
        textSize = size;
        textEnd = bytes + size;
    }
}

void CXMLReader::convertUtf32(u8* bytes, u32 size, bool bigEndian)
{
    if (bigEndian)
    {
        for (u32 offset = 0; offset + 4 <= size && readLittleU32(bytes + offset) != 0; offset += 4)
        {
            std::swap(bytes[offset], bytes[offset + 3]);
            std::swap(bytes[offset + 1], bytes[offset + 2]);
        }
    }
    const u32 count = (size - 4) / 4;
    wchar* text = new (std::nothrow) wchar[count + kPaddingBytes / 2];
    if (text)
    {
        // Characters beyond 16 bits are not kept: each unit keeps its low 16 bits.
        for (u32 i = 0; i < count; ++i)
            text[i] = wchar(readLittleU32(bytes + 4 + 4 * i));
        std::memset(text + count, 0, kPaddingBytes);
        textSize = count;
    }
    delete[] textData;
    textData = text;
    textBegin = reinterpret_cast<const u8*>(text);
}

void CXMLReader::convertUtf8(const u8* bytes, u32 size)
{
    // bytes[size] and the three bytes after it are zero. The text ends at the first zero byte.
    // Every character takes at least one byte, so the byte count bounds the character count; the
    // characters made are those of the bytes that are not continuation bytes.
    const u8* zero = static_cast<const u8*>(std::memchr(bytes, 0, size));
    const u32 length = zero ? u32(zero - bytes) : size;
    wchar* text = new (std::nothrow) wchar[length + kPaddingBytes / 2];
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
    std::memset(text + produced, 0, kPaddingBytes);
    delete[] textData;
    textData = text;
    textBegin = reinterpret_cast<const u8*>(text);
    // A lead byte may have consumed a byte that was counted as a character of its own.
    textSize = produced;
}
