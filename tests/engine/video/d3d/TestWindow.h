// What the Direct3D 8 and 9 tests share, free of either runtime's header: the one device window,
// creation parameters and the runtime lookup's reset.
#pragma once

#include "engine/core/ApplicationParams.h"

#include <windows.h>

#include <cstddef>
#include <string>

namespace d3dtest
{
// The frame size of every test device.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Clears the Direct3D 9 switches and installs the tests' runtime lookup again.
void reset();
// Hides (or shows again) "d3dx9_30.dll", the shader helper library, until the next reset().
void hideShaderHelper(bool hide);
// The program's device window (WS_POPUP, client area kWidth x kHeight), made on first use.
HWND window();
// Creation parameters for a windowed 32-bit device of driver type 2 on window().
CApplicationParams windowedParams();
// How often part occurs in text (a captured log).
size_t countOf(const std::string& text, const std::string& part);
} // namespace d3dtest
