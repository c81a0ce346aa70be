// Feeds arbitrary bytes to the number parsers (as narrow text and as 16-bit text) and to the
// splitters, and checks that every end position stays inside the text and that the texts the
// engine writes read back to the same numbers.
#include "engine/core/TextConversions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

void check(bool condition)
{
    if (!condition)
        std::abort();
}

template <typename C> void checkEnd(const C* end, const C* text, size_t length)
{
    check(end >= text && end <= text + length);
}

void narrowParsers(const char* text, size_t length)
{
    const char* end = nullptr;
    s32 i = parseInt(text, &end);
    checkEnd(end, text, length);
    check(i != INT32_MIN);
    // Every value parseInt gives has a text that reads back to it.
    check(parseInt(String(i).c_str()) == i);

    f32 f = 0;
    end = parseFloat(text, f);
    checkEnd(end, text, length);
    check(!std::isnan(f));
    f32 digits = parseFloatDigits(text, &end);
    checkEnd(end, text, length);
    check(digits >= 0);

    u32 h = parseHex(text, &end);
    checkEnd(end, text, length);
    String hex = formatHex32(h);
    check(hex.length() == 8 && parseHex(hex.c_str()) == h);

    StringW grouped = formatGroupedInteger(i, u',');
    check(grouped.length() > 0);
}

void wideParsers(const wchar* text, size_t length)
{
    const wchar* end = nullptr;
    parseIntW(text, &end);
    checkEnd(end, text, length);
    f32 f = 0;
    end = parseFloatW(text, f);
    checkEnd(end, text, length);
    check(!std::isnan(f));
    parseHexW(text, &end);
    checkEnd(end, text, length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::vector<char> narrow(bytes, bytes + size);
    narrow.push_back(0);
    size_t narrowLength = 0;
    while (narrow[narrowLength] != 0)
        ++narrowLength;
    narrowParsers(narrow.data(), narrowLength);

    std::vector<wchar> wide(size / 2 + 1, 0);
    for (size_t i = 0; i + 1 < size; i += 2)
        wide[i / 2] = wchar(bytes[i] | bytes[i + 1] << 8);
    size_t wideLength = 0;
    while (wide[wideLength] != 0)
        ++wideLength;
    wideParsers(wide.data(), wideLength);

    String text(narrow.data());
    Array<String> pieces = splitString(text, ',');
    u32 total = pieces.getSize() - 1;
    for (const String& piece : pieces)
        total += piece.length();
    check(total == text.length());

    // Interned names live for the whole run: keep the lists short so memory stays bounded.
    if (narrowLength <= 64)
    {
        Array<NameId> names = splitNameList(text, size % 2 == 0);
        for (const NameId& name : names)
        {
            String trimmed = name.getName();
            trimmed.trim();
            check(trimmed == name.getName());
        }
    }
    return 0;
}
