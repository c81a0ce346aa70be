/*
 * Converts wide engine text to UTF-8 by hand, joining surrogate pairs and writing each code point
 * as one to four bytes. The reverse passes a null-terminated string's bytes and length to
 * fromSystemText.
 */
#include "engine/platform/SystemText.h"

#include "engine/io/PathUtils.h"

#include <cstring>

std::string toUtf8(const StringW& text)
{
    std::string out;
    out.reserve(text.length());
    const wchar* p = text.c_str();
    const wchar* end = p + text.length();
    while (p < end)
    {
        u32 c = *p++;
        // A lead unit followed by a trail unit forms one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. A lead unit at the end, or any lone unit from D800 to
        // DFFF, becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (u32(*p++) - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
        {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
        else
        {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

StringW fromUtf8(const char* text)
{
    // A null pointer yields empty text.
    if (!text)
        return StringW();
    return fromSystemText(text, std::strlen(text));
}
