// Engine text at the boundary to the system: UTF-16 to and from UTF-8.
#pragma once

#include "engine/core/String.h"

#include <string>

// Unpaired surrogates become U+FFFD.
std::string toUtf8(const StringW& text);
// Invalid bytes become U+FFFD.
StringW fromUtf8(const char* text);
