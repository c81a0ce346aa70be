/*
 * Keeps entries in insertion order, and a later entry under a name shadows an earlier one in
 * lookups. A lookup first tests a 64-bit name mask. It then scans from the back while the set has
 * at most kLinearSearchCount entries, and above that probes an open-addressed slot table kept at
 * most half full; every add updates mask and table through entryAdded. readXml empties the set
 * with clearForReuse, then readEntry builds each entry from a registered type, reusing spare plain
 * values of the same type id. Reading, writing and cloning share one depth counter that stops
 * runaway nesting.
 */
#include "engine/property/PropertySet.h"

#include "engine/core/Logger.h"
#include "engine/io/XMLReader.h"
#include "engine/io/XMLWriter.h"
#include "engine/property/PropertyContainers.h"
#include "engine/property/PropertyTypeRegistry.h"
#include "engine/property/PropertyValues.h"

#include <cstring>
#include <utility>

namespace
{
// Sets nest through "properties" values; every reading, writing and cloning pass counts its depth
// here so that a hostile file, or a set that holds itself, ends in a log line instead of
// exhausting the stack. Sets are used on the main thread only.
s32 nestingDepth = 0;

struct NestingGuard
{
    NestingGuard() { ++nestingDepth; }
    ~NestingGuard() { --nestingDepth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    // Checked after the increment, so the outermost call sees 1 and the 65th nested level is the
    // first one refused.
    bool tooDeep() const { return nestingDepth > CPropertySet::kMaxReadDepth; }
};

const StringW& chosenElementName(const StringW& elementName)
{
    static const StringW properties(u"Properties");
    // An empty name selects the default element name, both when reading and when writing.
    return elementName.empty() ? properties : elementName;
}

u32 hashName(const char* text, u32 length)
{
    // Mixes each byte in with an xor and then a multiply; the u8 cast keeps bytes above 127 from
    // sign-extending. Only the low bits left by the slot mask are used.
    u32 hash = 2166136261u;
    for (u32 i = 0; i < length; ++i)
        hash = (hash ^ u8(text[i])) * 16777619u;
    return hash;
}

// Passes over the rest of the element the reader stands on, nested elements included.
void skipElement(IXMLReader* reader)
{
    // An empty element has no end tag to wait for, so reading on would consume its siblings.
    if (reader->isEmptyElement())
        return;
    u32 depth = 1;
    // depth counts open elements: the skipped one counts 1, each non-empty child raises it and
    // each end tag lowers it, so the loop stops on the skipped element's own end tag or when the
    // reader runs out.
    while (depth > 0 && reader->read())
    {
        if (reader->getNodeType() == XmlNodeType::Element && !reader->isEmptyElement())
            ++depth;
        else if (reader->getNodeType() == XmlNodeType::ElementEnd)
            --depth;
    }
}
} // namespace

CPropertySet::CPropertySet(CContentManager* owner) : owner(owner) {}

CPropertySet::~CPropertySet()
{
    clear();
}

void CPropertySet::clear()
{
    entries.clear();
    slots.clear();
    spareValues.clear();
    // With the mask zeroed, every lookup misses at once until a new entry sets its bit.
    nameMask = 0;
}

void CPropertySet::clearForReuse()
{
    // Values released first to last, as clear releases them, but for plain ones nobody else holds:
    // those stay to be read into again. The names go from the back, which keeps the block.
    for (Entry& entry : entries)
    {
        // A value is kept only when this set holds its sole reference, so no other holder sees it
        // change when readEntry reads into it; kMaxSpareValues caps how many are kept.
        if (entry.value && entry.value->getRefCount() == 1 && entry.value->isRefillable() &&
            spareValues.getSize() < kMaxSpareValues)
            spareValues.emplaceBack(std::move(entry.value));
        entry.value = nullptr;
    }
    for (u32 i = entries.getSize(); i > 0; --i)
        entries.eraseUnordered(i - 1);
    // With the slots gone, a refilled set searches linearly until it again grows past
    // kLinearSearchCount.
    slots.clear();
    nameMask = 0;
}

s32 CPropertySet::indexOf(const String& name) const
{
    return indexOf(name.c_str(), name.length());
}

s32 CPropertySet::indexOf(const char* text, u32 length) const
{
    // Names are short: a loop beats a call to memcmp.
    auto named = [text, length](const String& name)
    {
        if (name.length() != length)
            return false;
        const char* held = name.c_str();
        for (u32 i = 0; i < length; ++i)
        {
            if (held[i] != text[i])
                return false;
        }
        return true;
    };
    // A clear bit proves the name is absent; a set bit may be shared by other names, so the search
    // still runs.
    if (!(nameMask & nameBit(text, length)))
        return -1;
    const u32 count = entries.getSize();
    if (slots.isEmpty())
    {
        // The entry added last under a name is the one with the highest index.
        for (u32 i = count; i > 0; --i)
        {
            if (named(entries[i - 1].name))
                return s32(i - 1);
        }
        return -1;
    }
    // The slot count is 64 doubled zero or more times, so the mask wraps probes; the table is
    // never more than half full, so an empty slot ends every probe.
    const u32 mask = slots.getSize() - 1;
    for (u32 slot = hashName(text, length) & mask;; slot = (slot + 1) & mask)
    {
        const u32 held = slots[slot];
        if (held == 0)
            return -1;
        // indexEntry keeps one slot per distinct name, so the first match is the latest entry.
        if (named(entries[held - 1].name))
            return s32(held - 1);
    }
}

void CPropertySet::indexEntry(u32 index)
{
    const String& name = entries[index].name;
    const u32 mask = slots.getSize() - 1;
    for (u32 slot = hashName(name.c_str(), name.length()) & mask;; slot = (slot + 1) & mask)
    {
        const u32 held = slots[slot];
        // A slot already holding this name is overwritten: adding "A" at index 3 and then at 20
        // leaves that slot holding 21.
        if (held == 0 || entries[held - 1].name == name)
        {
            slots[slot] = index + 1;
            return;
        }
    }
}

void CPropertySet::rebuildIndex()
{
    // At most half full, so that probes stay short.
    u32 size = 64;
    // Example: 40 entries need 80 slots, so the size doubles from 64 to 128.
    while (size < 2 * entries.getSize())
        size *= 2;
    slots.clear();
    slots.reallocate(size);
    for (u32 i = 0; i < size; ++i)
        slots.append(0);
    // Indexing in ascending order lets later entries of a name overwrite earlier ones.
    for (u32 i = 0; i < entries.getSize(); ++i)
        indexEntry(i);
}

PropertyRef CPropertySet::get(const String& name) const
{
    return getAt(indexOf(name));
}

bool CPropertySet::hasValue(const String& name) const
{
    s32 index = indexOf(name);
    // The unsigned cast turns -1 into a value above any count.
    return u32(index) < entries.getSize() && entries[u32(index)].value;
}

void CPropertySet::setAt(s32 index, const PropertyRef& value)
{
    if (u32(index) >= entries.getSize())
        return;
    entries[u32(index)].value = value;
}

void CPropertySet::set(const String& name, const PropertyRef& value)
{
    s32 index = indexOf(name);
    // Only the entry the name maps to is replaced; earlier shadowed entries of that name keep
    // their values.
    if (index != -1)
        setAt(index, value);
    else
        add(name, value);
}

void CPropertySet::add(const String& name, const PropertyRef& value)
{
    // Copied first: name or value may be one of this set's entries, which the append may move.
    add(String(name), PropertyRef(value));
}

void CPropertySet::add(String&& name, PropertyRef value)
{
    entries.emplaceBack(std::move(name), std::move(value));
    entryAdded();
}

void CPropertySet::entryAdded()
{
    const u32 count = entries.getSize();
    const String& name = entries[count - 1].name;
    nameMask |= nameBit(name.c_str(), name.length());
    // Small sets keep no slots. The first add past the threshold finds zero slots, so 2 * 17 > 0
    // triggers the first rebuild, with 64 slots.
    if (count <= kLinearSearchCount)
        return;
    if (2 * count > slots.getSize())
        rebuildIndex();
    else
        indexEntry(count - 1);
}

void CPropertySet::addMissing(const CPropertySet* other)
{
    // A set already maps every one of its own names.
    if (!other || other == this)
        return;
    for (u32 i = 0; i < other->entries.getSize(); ++i)
    {
        const Entry& entry = other->entries[i];
        // Names added during this loop are checked too, so a name that appears twice in other is
        // added once, with its first value.
        if (indexOf(entry.name) == -1)
            add(entry.name, entry.value);
    }
}

RefPtr<CPropertySet> CPropertySet::clone() const
{
    RefPtr<CPropertySet> copy(new CPropertySet(owner));
    // The guard counts this level even when the copy is refused, and its destructor undoes the
    // count on every return.
    NestingGuard guard;
    if (guard.tooDeep())
    {
        CLogger::getInstance()->log("Property sets nested too deeply to copy; inner sets left empty", 3);
        // The refused copy keeps the owner but has no entries.
        return copy;
    }
    if (!entries.isEmpty())
        copy->entries.reallocate(entries.getSize());
    for (const Entry& entry : entries)
        copy->entries.emplaceBack(entry.name, clonePropertyValue(entry.value.get()));
    // The index and mask depend only on the names and their order, which the copy keeps, so they
    // are copied rather than rebuilt.
    copy->slots = slots;
    copy->nameMask = nameMask;
    return copy;
}

void CPropertySet::setInt(const String& name, s32 value)
{
    set(name, makeIntValue(value));
}

void CPropertySet::setBool(const String& name, bool value)
{
    set(name, makeBoolValue(value));
}

void CPropertySet::setFloat(const String& name, f32 value)
{
    set(name, makeFloatValue(value));
}

void CPropertySet::setColor(const String& name, Color value)
{
    set(name, makeColorValue(value));
}

void CPropertySet::setVector2d(const String& name, const Vector2& value)
{
    set(name, makeVector2dValue(value));
}

void CPropertySet::setVector3d(const String& name, const Vector3& value)
{
    set(name, makeVector3dValue(value));
}

void CPropertySet::setString(const String& name, const String& value)
{
    set(name, makeStringValue(value));
}

void CPropertySet::setStringW(const String& name, const StringW& value)
{
    set(name, makeStringWValue(value));
}

void CPropertySet::setStringWArray(const String& name, const Array<StringW>& value)
{
    set(name, makeStringWArrayValue(value));
}

void CPropertySet::setProperties(const String& name, CPropertySet* value)
{
    set(name, makePropertiesValue(value));
}

s32 CPropertySet::getInt(const String& name) const
{
    PropertyRef value = get(name);
    return getIntValue(value.get());
}

bool CPropertySet::getBool(const String& name) const
{
    PropertyRef value = get(name);
    return getBoolValue(value.get());
}

String CPropertySet::getText(const String& name) const
{
    PropertyRef value = get(name);
    return propertyToText(value.get());
}

bool CPropertySet::readXml(IXMLReader* reader, bool checkName, const StringW& elementName)
{
    if (!reader)
        return false;
    // The set is emptied before the name check, so a reader standing on another element still
    // leaves it empty.
    clearForReuse();
    const StringW& name = chosenElementName(elementName);
    if (checkName && !(reader->getNodeName() == name))
        return false;
    // An empty element has no children and no end tag, so the set stays empty.
    if (reader->isEmptyElement())
        return true;

    // The count covers only the children, the part that recurses through nested sets.
    NestingGuard guard;
    if (guard.tooDeep())
    {
        CLogger::getInstance()->log("Property sets nested too deeply; skipping the inner ones", 3);
        // Consumes the children, so the caller's reader resumes after this element.
        skipElement(reader);
        return false;
    }
    while (reader->read())
    {
        XmlNodeType type = reader->getNodeType();
        // readEntry may itself consume the children of a container value.
        if (type == XmlNodeType::Element)
            readEntry(reader);
        else if (type == XmlNodeType::ElementEnd && reader->getNodeName() == name)
            break;
    }
    // Also true when the reader runs out before the closing tag.
    return true;
}

void CPropertySet::readEntry(IXMLReader* reader)
{
    if (!reader)
        return;
    static const StringW nameAttribute(u"Name");
    static const StringW valueAttribute(u"Value");
    CPropertyTypeRegistry* registry = getPropertyTypeRegistry();
    // The element name selects the type; an unregistered name, or no registry, leaves type null.
    const PropertyType* type = registry ? registry->find(reader->getNodeName()) : nullptr;
    static const StringW* const names[] = {&nameAttribute, &valueAttribute};
    s32 found[2];
    // One pass over the attributes finds both names, and found receives their attribute indices.
    findFirstAttributes(reader, names, found);
    const StringW& propertyName = reader->getAttributeValue(u32(found[0]));
    PropertyRef value;
    // A nonzero refillableTypeId marks a plain type whose values can be reused.
    const bool refillable = type && type->refillableTypeId != 0;
    if (refillable)
        value = takeSpareValue(type->refillableTypeId);
    // When no spare value matches, the type's creator makes a new one for this set's owner.
    if (type && !value)
        value = type->creator(owner);
    // What readXml of a plain value does, without a second search for the attribute.
    if (refillable && value)
        value->fromWideText(reader->getAttributeValue(u32(found[1])));
    // Narrowed before other values read: containers move the reader on to their children. Names
    // are written back as C text: a character that narrows to 0 ends the name here rather than in
    // the next save. An empty name makes no entry.
    u32 length = 0;
    while (length < propertyName.length() && (propertyName[length] & 0xFF) != 0)
        ++length;
    String narrowName;
    narrowName.assignFromWide(propertyName.c_str(), s32(length));
    // Other values read their own XML, which may move the reader past their children.
    if (!refillable && value)
        value->readXml(reader);
    if (length == 0)
        return;
    // An unregistered type still makes an entry, without a value.
    add(std::move(narrowName), std::move(value));
}

PropertyRef CPropertySet::takeSpareValue(s32 typeId)
{
    // Searched from the back, so the most recently kept spare of that type is taken.
    for (u32 i = spareValues.getSize(); i > 0; --i)
    {
        if (spareValues[i - 1]->getTypeId() == typeId)
        {
            PropertyRef value(std::move(spareValues[i - 1]));
            spareValues.eraseUnordered(i - 1);
            return value;
        }
    }
    return PropertyRef();
}

bool CPropertySet::writeXml(IXMLWriter* writer, bool writeHeader, const StringW& elementName,
                            bool enclose) const
{
    if (!writer)
        return false;
    NestingGuard guard;
    if (guard.tooDeep())
    {
        CLogger::getInstance()->log("Property sets nested too deeply to write", 3);
        return false;
    }
    const StringW& name = chosenElementName(elementName);
    if (writeHeader)
        writer->writeXMLHeader();
    if (enclose)
    {
        // false writes an open tag, which the writeClosingTag call below closes.
        writer->writeElement(name.c_str(), false);
        writer->writeLineBreak();
    }
    for (const Entry& entry : entries)
    {
        // Entries without a value, such as those of unregistered types, are not written, so they
        // are gone after the next load.
        if (!entry.value)
            continue;
        entry.value->writeXml(writer, entry.name);
        writer->writeLineBreak();
    }
    if (enclose)
    {
        writer->writeClosingTag(name.c_str());
        writer->writeLineBreak();
    }
    return true;
}
