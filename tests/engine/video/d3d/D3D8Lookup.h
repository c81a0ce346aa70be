// The Direct3D 8 runtime's part of the tests' one runtime lookup; no Direct3D header here, so that
// the Direct3D 9 side can hand "d3d8.dll" over.
#pragma once

#include "engine/video/d3d/RuntimeLoader.h"

namespace d3d8test
{
d3d::LookupResult lookup(const char* module, const char* entry, void** address);
// Clears the Direct3D 8 switches and scripts.
void reset();
} // namespace d3d8test
