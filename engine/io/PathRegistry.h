// The process-wide table that turns content paths into small integer identifiers.
#pragma once

#include "engine/core/Map.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

// Paths are compared exactly: case and separators count. Identifiers differ from run to run and are
// never stored in files. The empty path is -1; others get 1, 2, 3, ... in order of first use.
class CPathRegistry
{
public:
    static CPathRegistry& instance();

    s32 intern(const StringW& path);
    // The registered text of an identifier; the shared empty string for -1 or an unknown identifier.
    const StringW& getPath(s32 id) const;

    CPathRegistry(const CPathRegistry&) = delete;
    CPathRegistry& operator=(const CPathRegistry&) = delete;

private:
    CPathRegistry();

    // Identifier keys compare unsigned, as every 32-bit map key does.
    struct IdKey
    {
        u32 value;
        bool operator==(const IdKey& o) const { return value == o.value; }
        bool operator<(const IdKey& o) const { return value < o.value; }
    };

    Map<StringW, s32> byPath;
    Map<IdKey, StringW> byId;
    s32 lastId = 0;
};
