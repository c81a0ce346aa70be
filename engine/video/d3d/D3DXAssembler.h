// Direct3D 8 shader assembly through the Direct3D 9 helper library's assembler, which takes the
// older text ("vs.1.1" without declarations, "ps.1.x") and makes tokens the Direct3D 8 runtime
// accepts. No Direct3D header here: the Direct3D 8 driver uses it.
#pragma once

#include "engine/core/Types.h"

#include <string>
#include <vector>

namespace d3d
{
enum class AssembleResult
{
    Done,    // code holds the tokens
    Failed,  // errors holds the assembler's text
    Missing, // no assembler (the lookup logged it)
};

AssembleResult assembleShader(const char* text, std::vector<u32>& code, std::string& errors);
} // namespace d3d
