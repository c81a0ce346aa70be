#include "engine/video/d3d/RuntimeLoader.h"

#include "engine/core/Logger.h"
#include "engine/core/String.h"

#include <windows.h>

namespace d3d
{
namespace
{
RuntimeLookup installed = nullptr;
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
    return previous;
}

void* findD3DX9Function(const char* name)
{
    void* address = nullptr;
    LookupResult result = findRuntimeEntry("d3dx9_30.dll", name, &address);
    if (result == LookupResult::NoLibrary)
        CLogger::getInstance()->log("Could not load d3dx9_30.dll.", 3);
    else if (result == LookupResult::NoEntry)
        CLogger::getInstance()->log(String("Could not find ") + name + " in d3dx9_30.dll.", 3);
    return address;
}
} // namespace d3d
