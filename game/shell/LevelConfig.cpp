// GLevelConfig and ReadLevelConfig.
#include "game/shell/LevelConfig.h"

#include "engine/io/XMLReader.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/ConfigReading.h"
#include "game/shell/GameNames.h"
#include "game/shell/RequestList.h"

#include <algorithm>

namespace
{
// Flag elements keep their value in the shared Value attribute.
bool readFlag(const IXMLReader& reader)
{
    return readFlagAttribute(reader, GameNames::Value);
}

void readCollectedItem(GLevelConfig& config, IXMLReader& reader)
{
    // Time defaults to 0. The set's value and each item count are raised to at least 1.
    CollectedItemSet set;
    set.time = reader.getAttributeValueAsInt(StringW(u"Time"), 0);
    set.value = std::max(reader.getAttributeValueAsInt(GameNames::Value, 0), 1);
    const NameId key = readNameAttribute(reader, StringW(u"Name"));
    readChildElements(reader, [&] {
        if (reader.getNodeName() != u"Item")
            return;
        set.items.append(readNameAttribute(reader, StringW(u"Name")));
        set.counts.append(std::max(readIntValue(reader), 1));
    });
    // A later CollectedItem with the same name replaces the earlier set entirely.
    config.collectedItemSets[key] = set;
}

// Every worker and character becomes a node: the level's total stays within kMaxCreatedCount,
// the starting workers served first.
void capCreatedCounts(GLevelConfig& config)
{
    // Negative counts add 0. For example, with a cap of 1000, 600 workers and personages {300,
    // 200} total 1100. The workers stay at 600, leaving 400; the first personage keeps 300,
    // leaving 100, and the second is cut to 100.
    s64 total = std::max(config.startingWorkers, 0);
    for (const PersonageCount& entry : config.initialPersonages)
        total += std::max(entry.count, 0);
    if (total <= kMaxCreatedCount)
        return;
    logConfigProblem(kLevelDocument, StringW(u"Workers"), "workers and personages above 1000, cut to 1000");
    config.startingWorkers = std::min(config.startingWorkers, kMaxCreatedCount);
    s32 left = kMaxCreatedCount - std::max(config.startingWorkers, 0);
    for (u32 i = 0; i < config.initialPersonages.getSize(); ++i)
    {
        s32& count = config.initialPersonages[i].count;
        // Once the budget is spent, each later entry is cut to 0.
        count = std::min(count, left);
        left -= std::max(count, 0);
    }
}

void readLevelElement(GLevelConfig& config, IXMLReader& reader)
{
    // An element matching none of the branches is ignored.
    const StringW element = reader.getNodeName();
    if (element == u"Description")
        config.description = reader.getAttributeValue(GameNames::Value);
    else if (element == u"DayLength")
        config.dayLength = readIntValue(reader);
    else if (element == u"InitPersonages")
    {
        // A repeated InitPersonages replaces the earlier list instead of adding to it.
        config.initialPersonages.clear();
        readChildElements(reader, [&] {
            const StringW& name = reader.getNodeName();
            // The child element's own name is the personage name, and its value is the count.
            const s32 count = atLeastZero(readIntValue(reader), kLevelDocument, name);
            config.initialPersonages.append(PersonageCount{NameId(String(name.c_str())), count});
        });
    }
    else if (element == u"Workers")
    {
        config.workerCharacter = readNameAttribute(reader, StringW(u"Name"));
        config.startingWorkers = atLeastZero(readIntValue(reader), kLevelDocument, element);
    }
    else if (element == u"Player")
        config.playerCharacter = readNameAttribute(reader, StringW(u"Name"));
    else if (element == u"InitWorkersLimit")
        config.workersLimitBase = readIntValue(reader, 99);
    else if (element == u"WorkersIncreaseGuestsStep")
        config.guestsPerExtraWorker = std::max(readIntValue(reader), 1);
    else if (element == u"AfterDestroyBonus")
        config.afterDestroyBonus = readIntValue(reader);
    else if (element == u"IsRatingOn")
        config.ratingShown = readFlag(reader);
    else if (element == u"IsClockOn")
        config.clockShown = readFlag(reader);
    else if (element == u"IsBuildingLevelOn")
        config.buildingLevelShown = readFlag(reader);
    else if (element == u"VisibleServeArea")
        config.serveAreasVisible = readFlag(reader);
    else if (element == u"NoBrokenBuildingsToCompleteLevel")
        config.noBrokenBuildingsToComplete = readFlag(reader);
    else if (element == u"NoDirtyBuildingsToCompleteLevel")
        config.noDirtyBuildingsToComplete = readFlag(reader);
    else if (element == u"ForbiddenBuildings")
        config.forbiddenBuildings = readNameListAttribute(reader, GameNames::Value);
    else if (element == u"InitResources" && !config.initialResourcesRead)
    {
        // The level stock never holds less than 0.
        readChildElements(reader, [&] {
            // The child element's name is the resource name. A repeated name overwrites the
            // earlier amount.
            const StringW& name = reader.getNodeName();
            config.initialResources[NameId(String(name.c_str()))] =
                atLeastZero(readIntValue(reader), kLevelDocument, name);
        });
        // Only the first InitResources is read; later ones fail the guard, match no branch and are
        // ignored.
        config.initialResourcesRead = true;
    }
    else if (element == u"CollectedItem")
        readCollectedItem(config, reader);
    else if (element == u"RandomEvents")
        config.getRandomEvents().read(reader);
    else if (element == u"AllowDestroy")
        config.destroyingAllowed = readFlag(reader);
}
} // namespace

// The config owns one reference to its random-event list, created here and dropped in the
// destructor.
GLevelConfig::GLevelConfig() : randomEvents(new GRequestList()) {}

GLevelConfig::~GLevelConfig()
{
    randomEvents->drop();
}

void ReadLevelConfig(GLevelConfig& config, IXMLReader& reader)
{
    // Only the collected item sets are cleared per read. Other fields, including the InitResources
    // guard, keep earlier values unless the document sets them.
    config.collectedItemSets.clear();
    while (reader.read())
    {
        // Reading stops at the closing Level element.
        if (isElementEnd(reader, u"Level"))
            break;
        if (reader.getNodeType() != XmlNodeType::Element)
            continue;
        // Objectives are skipped whole so that their children are not read as level settings.
        if (reader.getNodeName() == u"Objectives")
            skipElement(reader);
        else
            readLevelElement(config, reader);
    }
    // The cap runs once the whole document is read, so workers and personages are counted together
    // whatever order their elements came in.
    capCreatedCounts(config);
}
