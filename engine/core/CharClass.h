// Character classes of 16-bit text as a Unicode-aware C library sees them, the same on every
// machine whatever its locale: the edit box's input masks use them.
#pragma once

#include "engine/core/Types.h"

struct CharRange
{
    u16 first;
    u16 last;
};

// Sorted, disjoint ranges of the letters of every script (generated table).
extern const CharRange kLetterRanges[];
extern const u32 kLetterRangeCount;

// The decimal digits 0 to 9 only.
bool isDigitChar(u32 c);
// Letters of every script, letter numbers and the digits of scripts other than ASCII.
bool isAlphaChar(u32 c);
// Space, tab and the other spaces that allow a break (not the no-break spaces).
bool isBlankChar(u32 c);
