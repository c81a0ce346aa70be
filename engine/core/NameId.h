// Interned names: a name used as a run-time key is turned once into a small integer and then
// compared as one. Identifiers depend on the order of first use, so files always hold the text.
#pragma once

#include "engine/core/InternTable.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

class CNameRegistry;

class NameId
{
public:
    // The empty name.
    NameId() = default;
    explicit NameId(const String& name);
    explicit NameId(const char* name);

    static NameId fromId(s32 id)
    {
        NameId name;
        name.id = id;
        return name;
    }

    s32 getId() const { return id; }
    bool isEmpty() const { return id == -1; }
    // The registered text; empty for the empty name and for identifiers never handed out.
    const String& getName() const;

    bool operator==(const NameId& other) const { return id == other.id; }
    // Unsigned, as map keys: the empty name sorts after every other name.
    bool operator<(const NameId& other) const { return u32(id) < u32(other.id); }

private:
    s32 id = -1;
};

// The process-wide table of interned names, in both directions.
class CNameRegistry
{
public:
    // Made before any dynamic initialisation (so name constants of any file may use it) and
    // destroyed after every object that was.
    static CNameRegistry& getInstance() { return instance; }

    // A fresh, empty table; the process uses getInstance.
    constexpr CNameRegistry() = default;

    // The identifier of a name, handing out the next one on first use; -1 for the empty name.
    s32 intern(const String& name) { return table.intern(name); }
    const String& getName(s32 id) const { return table.getText(id); }
    // Identifiers handed out so far.
    s32 getLastId() const { return table.getLastId(); }

private:
    static CNameRegistry instance;
    InternTable<String> table;
};

inline const String& NameId::getName() const
{
    return CNameRegistry::getInstance().getName(id);
}
