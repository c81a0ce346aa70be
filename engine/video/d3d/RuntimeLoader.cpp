#include "engine/video/d3d/RuntimeLoader.h"

#include "engine/core/Logger.h"
#include "engine/core/String.h"

#include <windows.h>

#include <map>
#include <string>

namespace d3d
{
namespace
{
RuntimeLookup installed = nullptr;

// The helper library's functions asked for so far, each found (its address) or not (null): a missing
// one is reported once and then answered with null in silence.
std::map<std::string, void*>& d3dx9Functions()
{
    static std::map<std::string, void*> functions;
    return functions;
}
} // namespace

LookupResult systemRuntimeLookup(const char* module, const char* entry, void** address)
{
    *address = nullptr;
    HMODULE library = LoadLibraryA(module);
    if (!library)
        return LookupResult::NoLibrary;
    FARPROC found = GetProcAddress(library, entry);
    if (!found)
        return LookupResult::NoEntry;
    *address = reinterpret_cast<void*>(found);
    return LookupResult::Found;
}

LookupResult findRuntimeEntry(const char* module, const char* entry, void** address)
{
    return installed ? installed(module, entry, address) : systemRuntimeLookup(module, entry, address);
}

RuntimeLookup setRuntimeLookup(RuntimeLookup lookup)
{
    RuntimeLookup previous = installed;
    installed = lookup;
    d3dx9Functions().clear();
    return previous;
}

void* findD3DX9Function(const char* name)
{
    auto known = d3dx9Functions().find(name);
    if (known != d3dx9Functions().end())
        return known->second;
    // The library's name carries the version of the helper functions the shaders were written for.
    const String library = String("d3dx9_") + String(30) + ".dll";
    void* address = nullptr;
    if (findRuntimeEntry(library.c_str(), name, &address) != LookupResult::Found)
    {
        address = nullptr;
        CLogger::getInstance()->log(String("Could not load shader function ") + name +
                                        " from dll, shaders disabled: " + library,
                                    3);
    }
    d3dx9Functions()[name] = address;
    return address;
}
} // namespace d3d
