// The process-wide table that turns content paths into small integer identifiers.
#pragma once

#include "engine/core/InternTable.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

// Paths are compared exactly: case and separators count. Identifiers differ from run to run and are
// never stored in files. The empty path is -1; others get 1, 2, 3, ... in order of first use.
class CPathRegistry
{
public:
    static CPathRegistry& instance() { return registry; }

    s32 intern(const StringW& path) { return table.intern(path); }
    // The registered text of an identifier; the shared empty string for -1 or an unknown identifier.
    const StringW& getPath(s32 id) const { return table.getText(id); }

    CPathRegistry(const CPathRegistry&) = delete;
    CPathRegistry& operator=(const CPathRegistry&) = delete;

private:
    constexpr CPathRegistry() = default;

    static CPathRegistry registry;
    InternTable<StringW> table;
};
