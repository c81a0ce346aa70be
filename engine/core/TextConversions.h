// Text to numbers, numbers to hexadecimal and grouped text, and splitting of text into lists.
// Parsers skip no leading blanks and stop at the first character that does not fit; the end
// position, when asked for, is that character. A null text gives 0 and leaves it unwritten.
// Nothing here depends on the process locale.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameId.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

// Optional sign and decimal digits; clamps at 2147483647 (so "-2147483648" reads -2147483647).
s32 parseInt(const char* text, const char** end = nullptr);
s32 parseIntW(const wchar* text, const wchar** end = nullptr);

// Unsigned decimal digits as a float.
f32 parseFloatDigits(const char* text, const char** end = nullptr);
f32 parseFloatDigitsW(const wchar* text, const wchar** end = nullptr);

// [-]digits[.digits][(e|E)[sign]digits]; returns the end position (null for a null text).
const char* parseFloat(const char* text, f32& value);
const wchar* parseFloatW(const wchar* text, f32& value);

// Hexadecimal digits without prefix; 0xFFFFFFFF when the value would overflow.
u32 parseHex(const char* text, const char** end = nullptr);
u32 parseHexW(const wchar* text, const wchar** end = nullptr);

// Eight lower-case hexadecimal digits: the text form of colours.
String formatHex32(u32 value);
StringW formatHex32W(u32 value);

// Decimal text with separator between groups of three digits, from 1000 and -1000 outwards;
// separator 0 gives the plain text.
StringW formatGroupedInteger(s32 value, wchar separator);

// The pieces between separators, empty pieces included.
Array<String> splitString(const String& text, char separator);
Array<StringW> splitString(const StringW& text, wchar separator);

// ';'-separated names, each trimmed; skipEmpty drops the empty ones.
Array<NameId> splitNameList(const String& text, bool skipEmpty);
