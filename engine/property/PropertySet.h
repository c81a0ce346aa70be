// The engine's general record: an ordered collection of named property values with a name
// index, typed setters and getters and an XML form. Node properties, animation keys, font
// settings, application parameters and player profiles are all property sets.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/property/PropertyData.h"

#include <cstring>
#include <utility>

class CContentManager;
class IXMLReader;
class IXMLWriter;

class CPropertySet : public CRefCounted
{
public:
    struct Entry
    {
        Entry(String&& entryName, PropertyRef&& entryValue)
            : name(std::move(entryName)), value(std::move(entryValue))
        {
        }
        Entry(const String& entryName, PropertyRef&& entryValue)
            : name(entryName), value(std::move(entryValue))
        {
        }

        String name;
        PropertyRef value; // may be null
    };

    // owner: the content manager that content values read into this set load through (not counted).
    explicit CPropertySet(CContentManager* owner = nullptr);
    ~CPropertySet() override;
    CPropertySet(const CPropertySet&) = delete;
    CPropertySet& operator=(const CPropertySet&) = delete;

    CContentManager* getOwner() const { return owner; }
    u32 getCount() const { return entries.getSize(); }
    // The name of the entry at index (below getCount).
    const String& getNameAt(u32 index) const { return entries[index].name; }

    // Releases every entry and empties the name index.
    void clear();
    // The same, keeping the storage of the entries, and the plain values nobody else holds, for a
    // set about to be filled again by readXml.
    void clearForReuse();
    // The index the name maps to (the entry added last under that name), or -1.
    s32 indexOf(const String& name) const;
    // The value stored under the name, or null when absent or without a value.
    PropertyRef get(const String& name) const;
    // The same for a name given as C text, without making a String of it (inline, so that the
    // length of a literal is known when compiling).
    PropertyRef get(const char* name) const
    {
        if (!name)
            return PropertyRef();
        const u32 length = u32(std::strlen(name));
        // Most names a loader asks for are not in the set: those miss here.
        if (!(nameMask & nameBit(name, length)))
            return PropertyRef();
        return getAt(indexOf(name, length));
    }
    // True when the name holds a value: an entry of a type nobody registered holds none, and
    // loaders treat it as absent.
    bool hasValue(const String& name) const;
    // The value of the entry at index, or null when the index is not below the count.
    PropertyRef getAt(s32 index) const
    {
        // Unsigned, so negative indices miss too.
        return u32(index) < entries.getSize() ? entries[u32(index)].value : PropertyRef();
    }
    // Replaces the value of the entry at index; nothing when the index is not below the count.
    void setAt(s32 index, const PropertyRef& value);
    // Replaces the named entry's value in place (whatever its type), else appends a new entry.
    void set(const String& name, const PropertyRef& value);
    // Appends an entry and points the name index at it, also when the name is already present.
    void add(const String& name, const PropertyRef& value);
    // The same, taking the name's storage.
    void add(String&& name, PropertyRef value);
    // Adds each entry of other whose name this set does not map yet; the values are shared.
    void addMissing(const CPropertySet* other);
    // A deep copy: same owner, same names in the same order, every value cloned.
    RefPtr<CPropertySet> clone() const;

    void setInt(const String& name, s32 value);
    void setBool(const String& name, bool value);
    void setFloat(const String& name, f32 value);
    void setColor(const String& name, Color value);
    void setVector2d(const String& name, const Vector2& value);
    void setVector3d(const String& name, const Vector3& value);
    void setString(const String& name, const String& value);
    void setStringW(const String& name, const StringW& value);
    void setStringWArray(const String& name, const Array<StringW>& value);
    // Stores a reference to the set itself, not a copy.
    void setProperties(const String& name, CPropertySet* value);

    // The stored int, or 0 when absent or of another type.
    s32 getInt(const String& name) const;
    // The stored bool, or false when absent or of another type.
    bool getBool(const String& name) const;
    // The stored value's narrow text whatever its type; empty when absent.
    String getText(const String& name) const;

    // Reads the entries of the element the reader stands on (named elementName, or "Properties"
    // when that is empty). The set is emptied first. False for a null reader or, with checkName,
    // an element of another name.
    bool readXml(IXMLReader* reader, bool checkName, const StringW& elementName);
    // Writes every entry that holds a value, each followed by a line break, optionally after the
    // XML header and inside an enclosing element. False only for a null writer.
    bool writeXml(IXMLWriter* writer, bool writeHeader, const StringW& elementName, bool enclose) const;
    // Reads the element the reader stands on as one entry: the element name is the type, its
    // "Name" attribute the entry's name.
    void readEntry(IXMLReader* reader);

    // Nesting of sets inside sets accepted from a file; deeper elements are skipped.
    static constexpr s32 kMaxReadDepth = 64;

    // Sets of up to this many entries are searched from the back; larger ones keep a hash index.
    static constexpr u32 kLinearSearchCount = 16;

private:
    // One of 64 bits chosen by a name's length and first and last characters.
    static u64 nameBit(const char* text, u32 length)
    {
        const u32 ends = length ? u32(u8(text[0])) * 7u + u8(text[length - 1]) : 0u;
        return u64(1) << ((length * 13u + ends) & 63u);
    }

    s32 indexOf(const char* text, u32 length) const;
    // A plain value of that type id kept by clearForReuse, or null.
    PropertyRef takeSpareValue(s32 typeId);
    // Updates the name index after the last entry was added.
    void entryAdded();
    // Points the index at entry index under its name (a later entry of a name wins).
    void indexEntry(u32 index);
    void rebuildIndex();

    CContentManager* owner;
    Array<Entry> entries;
    // Open addressing over entry index + 1 (0 is an empty slot); empty while the set is small.
    Array<u32> slots;
    // The bits of every entry's name: a name whose bit is clear is not in the set.
    u64 nameMask = 0;
    // Plain values nobody else holds, left by clearForReuse for readEntry to read into.
    Array<PropertyRef> spareValues;
    static constexpr u32 kMaxSpareValues = 32;
};
