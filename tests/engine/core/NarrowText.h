// The core tests compare wide strings through their narrow form: each unit cut to a char.
#pragma once

#include "engine/core/String.h"

#include <string>

inline std::string narrowOf(const StringW& s)
{
    std::string out;
    for (u32 i = 0; i < s.length(); ++i)
        out += char(s[i]);
    return out;
}
