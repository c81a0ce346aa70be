// BuildingDescription and its parts: the "Building" element reader.
#include "game/shell/BuildingDescription.h"

#include "engine/io/XMLReader.h"
#include "game/shell/ConfigReading.h"
#include "game/shell/GameNames.h"
#include "game/shell/LevelModifierList.h"

#include <algorithm>

namespace
{
// Indexed by BuildingKind value. buildingKindFromName tries the names in this order as prefixes,
// and buildingKindName maps a value back by index.
const StringW kKindNames[] = {StringW(u"BuildingPlace"), StringW(u"Apartment"), StringW(u"Commercial"),
                              StringW(u"Service"),       StringW(u"Produce"),   StringW(u"OnRoad"),
                              StringW(u"MajorOffice"),   StringW(u"Uniq")};

// The "Value" attribute of the current element as a name, which is where most single-valued
// children of "Building" keep their datum.
NameId readName(const IXMLReader& reader)
{
    return readNameAttribute(reader, GameNames::Value);
}

// A count that becomes nodes, cut to kMaxCreatedCount with a log line.
s32 capCreatedCount(s32 count, const StringW& element)
{
    // Only the upper bound is applied here: for example, 1000 passes unchanged, while 1500 logs
    // one line and becomes 1000.
    if (count <= kMaxCreatedCount)
        return count;
    logConfigProblem(kObjectsDocument, element, "more than 1000, cut to 1000");
    return kMaxCreatedCount;
}

void setRange(IntPair& range, const IXMLReader& reader)
{
    // Overwrites the whole pair with what readValueRangeAttribute returns for the "Value"
    // attribute, with problems reported against the objects document.
    range = readValueRangeAttribute(reader, GameNames::Value, kObjectsDocument);
}
} // namespace

BuildingKind buildingKindFromName(const StringW& text)
{
    // Prefix test over the eight table names: for "ServiceBig", "Service" has 7 characters, the
    // text is at least that long, and its first 7 match, so the result is Service (3). A text
    // shorter than a name, such as "Serv", cannot match it.
    for (s32 kind = 0; kind < 8; ++kind)
    {
        const StringW& name = kKindNames[kind];
        if (text.length() >= name.length() && std::equal(name.c_str(), name.c_str() + name.length(), text.c_str()))
            return BuildingKind(kind);
    }
    // Empty or unknown text also lands here, so a missing or misspelled Type reads as a building
    // place.
    return BuildingKind_BuildingPlace;
}

const StringW& buildingKindName(s32 kind)
{
    // 8 is the table size; outside it, the shared empty string is returned, so callers always get
    // a valid reference.
    return kind >= 0 && kind < 8 ? kKindNames[kind] : getEmptyStringW();
}

const StringW& ProduceItemData::getClassName() const
{
    // Built on the first call and shared by every item.
    static const StringW name(u"ProduceItemData");
    return name;
}

void BuildingActionDescription::read(IXMLReader& reader)
{
    // Visits each child until the action's end tag. A child given twice keeps its last value.
    readChildElements(reader, [&] {
        const StringW& child = reader.getNodeName();
        if (child == u"Time")
            time = std::max(readIntValue(reader), kMinimumTime);
        else if (child == u"Workers")
            workers = std::max(readIntValue(reader), 1);
        else if (child == u"WorkersTemplate")
            workersTemplate = readName(reader);
        else if (child == u"Description")
            description = reader.getAttributeValue(GameNames::Value);
        else
            costs[NameId(String(child.c_str()))] = atLeastZero(readIntValue(reader), kObjectsDocument, child);
    });
}

void ServeAreaDescription::read(IXMLReader& reader)
{
    // Attributes are read before the children. A missing float attribute falls back to 0.
    name = readNameAttribute(reader, StringW(u"Name"));
    color = readNameAttribute(reader, StringW(u"Color"));
    serveIncome = readFiniteFloatAttribute(reader, StringW(u"ServeIncome"), 0.0f, kObjectsDocument);
    serveIncomeGold = readFiniteFloatAttribute(reader, StringW(u"ServeIncomeGold"), 0.0f, kObjectsDocument);
    incomeBonus = reader.getAttributeValueAsInt(StringW(u"IncomeBonus"), 0);
    brokenIncomeBonus = reader.getAttributeValueAsInt(StringW(u"BrokenIncomeBonus"), 0);
    guestsAddBonus = reader.getAttributeValueAsInt(StringW(u"GuestsAddBonus"), 0);
    brokenGuestsAddBonus = reader.getAttributeValueAsInt(StringW(u"BrokenGuestsAddBonus"), 0);
    // Cleared so that a second read does not append to the points of an earlier one.
    points.clear();
    readChildElements(reader, [&] {
        if (reader.getNodeName() == u"Area")
            points.append(parseIntRange(reader.getAttributeValue(GameNames::Value).c_str()));
    });
    // Applied after reading, so a missing or empty Color attribute becomes "Blue".
    if (color.isEmpty())
        color = NameId("Blue");
}

BuildingDescription::~BuildingDescription()
{
    // Gives back the one reference this description holds on the modifier list, then on each
    // produce item.
    if (levelModifiers)
        levelModifiers->drop();
    releaseProduceItems();
}

void BuildingDescription::readUnknownElement(IXMLReader&) {}

void BuildingDescription::releaseProduceItems()
{
    // Drops each item's reference, then clears, so the array keeps no pointer to a released item.
    // The same path runs before produce items are read again.
    for (ProduceItemData* item : produceItems)
        item->drop();
    produceItems.clear();
}

void BuildingDescription::read(IXMLReader& reader)
{
    // Modifiers and serve areas are reset on each read. Other fields keep their value unless their
    // element appears again.
    if (levelModifiers)
        levelModifiers->drop();
    levelModifiers = nullptr;
    serveAreas.clear();
    // Filler state for padding workerWorkStates.
    const NameId stand("Stand");
    while (reader.read())
    {
        // Ends at the matching end tag. If the input runs out first, the loop ends when
        // reader.read() fails.
        if (isElementEnd(reader, u"Building"))
            return;
        if (reader.getNodeType() == XmlNodeType::Element)
        {
            const StringW element = reader.getNodeName();
            if (element == u"Type")
            {
                // One Value gives both fields: "Apartment2" gives kind Apartment, matched by
                // prefix, and typeName "Apartment2".
                kind = buildingKindFromName(reader.getAttributeValue(GameNames::Value));
                typeName = readName(reader);
            }
            else if (element == u"Level")
                level = readIntValue(reader);
            else if (element == u"Name")
                name = readName(reader);
            else if (element == u"AllowedFromLevel")
                allowedFromLevel = readIntValue(reader);
            else if (element == u"Upgrades")
            {
                // A new Upgrades element replaces the previous list; each NextLevelName child adds
                // one name.
                upgrades.clear();
                readChildElements(reader, [&] {
                    if (reader.getNodeName() == u"NextLevelName")
                        upgrades.append(readName(reader));
                });
            }
            else if (element == u"ServeName")
                serveName = readName(reader);
            else if (element == u"DisplayName")
                displayName = String(reader.getAttributeValue(GameNames::Value).c_str());
            else if (element == u"BuiltSoundCueName")
                builtSoundCue = readName(reader);
            else if (element == u"SelectedSoundCueName")
                selectedSoundCue = readName(reader);
            else if (element == u"ProducingSoundCueName")
                producingSoundCue = readName(reader);
            else if (element == u"ButtonTemplate")
                buttonTemplate = readName(reader);
            else if (element == u"Description")
                description = reader.getAttributeValue(GameNames::Value);
            else if (element == u"FullDescription")
                fullDescription = reader.getAttributeValue(GameNames::Value);
            else if (element == u"Build")
                build.read(reader);
            else if (element == u"Repair")
                repair.read(reader);
            else if (element == u"PutOutFire")
                putOutFire.read(reader);
            else if (element == u"Load")
                load.read(reader);
            else if (element == u"Destroy")
                destroy.read(reader);
            else if (element == u"ProduceItems")
                readProduceItems(reader);
            else if (element == u"Income")
                income = readFiniteFloatAttribute(reader, GameNames::Value, 0.0f, kObjectsDocument);
            else if (element == u"IncomeGold")
                incomeGold = readIntValue(reader);
            else if (element == u"GuestsCount")
                guestsCount = readIntValue(reader);
            else if (element == u"GuestsBonus")
                guestsBonus = readFiniteFloatAttribute(reader, GameNames::Value, 1.0f, kObjectsDocument);
            else if (element == u"LoadStep")
            {
                // AfterStep defaults to 0. An AddPercent that is missing or outside 1..100, such
                // as 0 or 150, becomes 100.
                loadAfterStep = reader.getAttributeValueAsInt(StringW(u"AfterStep"), 0);
                const s32 percent = reader.getAttributeValueAsInt(StringW(u"AddPercent"), 100);
                loadAddPercent = percent >= 1 && percent <= 100 ? percent : 100;
            }
            else if (element == u"ServeArea")
            {
                // Appended first and then read in place, so the area is filled directly in its
                // slot in the array.
                serveAreas.append(ServeAreaDescription());
                serveAreas[serveAreas.getSize() - 1].read(reader);
            }
            else if (element == u"RequiredServeAreas")
                requiredServeAreas = readNameListAttribute(reader, GameNames::Value);
            else if (element == u"ProvidedService")
                providedService = readIntValue(reader);
            else if (element == u"IsDebris")
                isDebris = readFlagAttribute(reader, GameNames::Value);
            else if (element == u"LevelModifiers")
            {
                // A second LevelModifiers element replaces the first and drops its reference. The
                // new list's single reference is kept until the next replacement or the
                // destructor.
                if (levelModifiers)
                    levelModifiers->drop();
                levelModifiers = new GLevelModifierList();
                levelModifiers->read(&reader, element);
            }
            else if (element == u"RandomResource")
                readRandomResource(reader);
            else if (element == u"BuildWorkerName")
                buildWorkerName = readName(reader);
            else if (element == u"CanBeDestroyed")
                canBeDestroyed = readFlagAttribute(reader, GameNames::Value);
            else if (element == u"WorkerWorkStates")
                readWorkStates(reader);
            else if (element == u"Workers")
                workers = capCreatedCount(readIntValue(reader), element);
            else
                readUnknownElement(reader);
        }
        // Runs after every node but the end tag and pads to eight "Stand" entries. A building
        // without WorkerWorkStates therefore gets eight; after WorkerWorkStates, which writes
        // eight or nine, it adds none.
        while (workerWorkStates.getSize() < 8)
            workerWorkStates.append(stand);
    }
}

void BuildingDescription::readWorkStates(IXMLReader& reader)
{
    workerWorkStates.clear();
    const String value(reader.getAttributeValue(GameNames::Value).c_str());
    // With SingleState, all eight directions use the Value name unchanged.
    if (readFlagAttribute(reader, StringW(u"SingleState")))
    {
        const NameId state(value);
        for (u32 i = 0; i < 8; ++i)
            workerWorkStates.append(state);
        return;
    }
    // The walk-direction sectors of a character: each diagonal takes the state of the side before it.
    static const char* const kPrefixes[] = {"WorkRight", "WorkRight", "WorkUp",   "WorkUp",   "WorkLeft",
                                            "WorkLeft",  "WorkDown",  "WorkDown", "WorkRight"};
    for (const char* prefix : kPrefixes)
        workerWorkStates.append(NameId(String(prefix) + value));
}

void BuildingDescription::readRandomResource(IXMLReader& reader)
{
    // Each known child overwrites one field, the last occurrence winning; unknown children are
    // ignored.
    readChildElements(reader, [&] {
        const StringW& child = reader.getNodeName();
        if (child == u"TimeRange")
            setRange(randomResource.timeRange, reader);
        else if (child == u"Template")
            randomResource.templateName = readName(reader);
        else if (child == u"MaterialsRange")
            setRange(randomResource.materials, reader);
        else if (child == u"GoldRange")
            setRange(randomResource.gold, reader);
        else if (child == u"StoneRange")
            setRange(randomResource.stone, reader);
        else if (child == u"CrystalRange")
            setRange(randomResource.crystal, reader);
        else if (child == u"FoodRange")
            setRange(randomResource.food, reader);
        else if (child == u"MoneyRange")
            setRange(randomResource.money, reader);
    });
}

void BuildingDescription::readProduceItems(IXMLReader& reader)
{
    // Replaces any earlier items. Each "Item" child becomes a new item whose one reference belongs
    // to produceItems.
    releaseProduceItems();
    readChildElements(reader, [&] {
        if (reader.getNodeName() != u"Item")
            return;
        ProduceItemData* item = new ProduceItemData();
        item->buttonTemplate = readNameAttribute(reader, StringW(u"Button"));
        // Appended before its children are read, so the array already holds the item while it is
        // being filled.
        produceItems.append(item);
        readProduceItem(reader, *item);
    });
}

void BuildingDescription::readProduceItem(IXMLReader& reader, ProduceItemData& item)
{
    readChildElements(reader, [&] {
        const StringW element = reader.getNodeName();
        // The same 1000 cap as the building's Workers.
        if (element == u"Workers")
            item.workers = capCreatedCount(readIntValue(reader), element);
        else if (element == u"Time")
        {
            // A negative time would never deliver a hire and pay income on every update.
            item.time = readIntValue(reader);
            if (item.time < 0)
            {
                logConfigProblem(kObjectsDocument, element, "below 0, read as 0");
                item.time = 0;
            }
        }
        else if (element == u"RequiredResource")
            item.required[readNameAttribute(reader, StringW(u"Name"))] = readIntValue(reader);
        else if (element == u"ProducedResource")
            item.produced[readNameAttribute(reader, StringW(u"Name"))] = readIntValue(reader);
    });
}
