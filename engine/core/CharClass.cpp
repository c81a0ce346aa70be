/*
 * Classifies code points as decimal digits, letters (looked up in the sorted letter range table)
 * or breaking blanks.
 */
#include "engine/core/CharClass.h"

bool isDigitChar(u32 c)
{
    return c >= '0' && c <= '9';
}

bool isAlphaChar(u32 c)
{
    // The table holds 16-bit ranges only.
    if (c > 0xFFFFu)
        return false;
    // Binary search for the last range starting at or before c.
    u32 low = 0;
    u32 high = kLetterRangeCount;
    while (low < high)
    {
        const u32 middle = (low + high) / 2;
        if (kLetterRanges[middle].first <= c)
            low = middle + 1;
        else
            high = middle;
    }
    // low ranges start at or before c; c is a letter only inside the last of them.
    return low > 0 && c <= kLetterRanges[low - 1].last;
}

bool isBlankChar(u32 c)
{
    return c == ' ' || c == '\t' || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200A) ||
           c == 0x205F || c == 0x3000;
}
