// Small pieces every configuration reader of the game shares: element tests, the value attributes
// as names, flags and name lists, child loops that respect elements written in the empty form, and
// the log line for bad input.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameId.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/io/XMLReader.h"
#include "game/shell/GameUtilities.h"

inline bool isElementStart(const IXMLReader& reader, const char16_t* name)
{
    return reader.getNodeType() == XmlNodeType::Element && reader.getNodeName() == name;
}

inline bool isElementEnd(const IXMLReader& reader, const char16_t* name)
{
    return reader.getNodeType() == XmlNodeType::ElementEnd && reader.getNodeName() == name;
}

// The documents the readers log their problems under: the objects configuration with its
// "Building" elements, a level's configuration with its timed requests, and the objectives part of
// that document.
inline constexpr char kObjectsDocument[] = "Objects configuration";
inline constexpr char kLevelDocument[] = "Level configuration";
inline constexpr char kObjectivesDocument[] = "level objectives";

// The "Value" attribute as an integer; whenAbsent when absent.
s32 readIntValue(const IXMLReader& reader, s32 whenAbsent = 0);

// The attribute's narrow text as a name; -1 when absent or empty.
NameId readNameAttribute(const IXMLReader& reader, const StringW& attribute);
// True exactly when the attribute's text is "true".
bool readFlagAttribute(const IXMLReader& reader, const StringW& attribute);
// The attribute's text split at ';', items trimmed, empty items dropped.
Array<NameId> readNameListAttribute(const IXMLReader& reader, const StringW& attribute);

// The attribute as a float; whenAbsent when absent, and, with a log line, when not finite (an
// endless income or bonus would turn every amount it touches into nonsense).
f32 readFiniteFloatAttribute(const IXMLReader& reader, const StringW& attribute, f32 whenAbsent, const char* document);

// The attribute as a range for random draws (parseValueRange); an end below 0 or a reversed pair
// is mended with a log line.
IntPair readValueRangeAttribute(const IXMLReader& reader, const StringW& attribute, const char* document);

// An amount or count that cannot be below 0: read as 0 with a log line.
s32 atLeastZero(s32 value, const char* document, const StringW& element);

// Calls onChild for every element start up to the end tag of the element the reader stands on.
// An element written in the empty form has no children and no end tag: nothing is read, so the
// elements after it stay for the caller.
template <typename OnChild> void readChildElements(IXMLReader& reader, OnChild onChild)
{
    if (reader.getNodeType() != XmlNodeType::Element || reader.isEmptyElement())
        return;
    const StringW name = reader.getNodeName();
    while (reader.read())
    {
        const XmlNodeType type = reader.getNodeType();
        if (type == XmlNodeType::ElementEnd && reader.getNodeName() == name)
            return;
        if (type == XmlNodeType::Element)
            onChild();
    }
}

// Passes over the element the reader stands on with everything inside it.
void skipElement(IXMLReader& reader);

// One log line about a configuration document: "<document>: <element>: <text>".
void logConfigProblem(const char* document, const StringW& element, const char* text, s32 level = 2);
