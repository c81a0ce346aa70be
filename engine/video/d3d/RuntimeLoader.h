// How the Direct3D drivers reach the runtime: a library loaded by name and one entry point of it.
// The libraries stay loaded for the process's life. Tests install a lookup of their own to hide a
// library or an entry point, or to put a recording layer in front of the runtime.
// This header includes no Direct3D header: it serves the Direct3D 8 and 9 drivers alike.
#pragma once

namespace d3d
{
enum class LookupResult
{
    Found,
    NoLibrary,
    NoEntry,
};

// A lookup: the entry point `entry` of the library `module` into `address`.
using RuntimeLookup = LookupResult (*)(const char* module, const char* entry, void** address);

// The entry point through the installed lookup (the system's by default).
LookupResult findRuntimeEntry(const char* module, const char* entry, void** address);
// The system's lookup: LoadLibraryA and GetProcAddress.
LookupResult systemRuntimeLookup(const char* module, const char* entry, void** address);
// Installs a lookup; null restores the system's. Returns the one installed before. The helper
// library's functions found through the previous lookup are forgotten.
RuntimeLookup setRuntimeLookup(RuntimeLookup lookup);

// The shader helper library "d3dx9_30.dll", loaded at the first call and never freed: the address of
// one of its functions, or null when the library or the function is missing (logged the first time
// that function is asked for).
void* findD3DX9Function(const char* name);
} // namespace d3d
