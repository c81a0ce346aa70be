// GObjectsConfig: the document reader, the worker and market readers and the loading of the three
// documents.
#include "game/shell/ObjectsConfig.h"

#include "engine/core/Logger.h"
#include "engine/io/FileSystem.h"
#include "engine/io/XMLReader.h"
#include "game/shell/ConfigReading.h"
#include "game/shell/GameNames.h"

#include <algorithm>
#include <limits>

namespace
{
// Inserts the new entry under its name, or drops it when the name is held already.
template <typename T> void insertFirst(Map<NameId, T*>& map, NameId name, T* entry)
{
    // Every entry is handed over here: it is either stored with the one reference it was created
    // with, or dropped. A name that repeats, within one document or across the three, keeps the
    // first description read, so the caller must not use the entry after this call.
    if (map.contains(name))
        entry->drop();
    else
        map.insert(name, entry);
}

template <typename T> void releaseAll(Map<NameId, T*>& map)
{
    // Each stored value carries the one reference taken when it was inserted. Dropping all of them
    // before clearing leaves the map empty, with no pointer whose reference has already been given
    // up.
    for (auto it = map.begin(); it != map.end(); ++it)
        it->value->drop();
    map.clear();
}

template <typename T> T* findIn(const Map<NameId, T*>& map, NameId name)
{
    // Gives nullptr for a name that is not held, which the find methods pass on to their callers.
    auto it = map.find(name);
    return it != map.end() ? it->value : nullptr;
}

// A speed below 1 would stall the workers for good.
void readSpeed(s32& speed, s32 defaultValue, const IXMLReader& reader)
{
    // A missing attribute reads as 0 and so also falls back to the default. For example, a
    // Velocity element with no Value, or with Value="0", gives 260.
    speed = reader.getAttributeValueAsInt(GameNames::Value, 0);
    if (speed < 1)
    {
        logConfigProblem(kObjectsDocument, reader.getNodeName(), "speed below 1, the default is kept");
        speed = defaultValue;
    }
}

// The dirigible divides by the price, picks a button by index and multiplies price by amount:
// an item that would break one of them is left out.
bool readMarketItem(const IXMLReader& reader, MarketItem& item)
{
    item.resource = readNameAttribute(reader, StringW(u"Resource"));
    item.range = readValueRangeAttribute(reader, StringW(u"Range"), kObjectsDocument);
    item.price = reader.getAttributeValueAsInt(StringW(u"Price"), 0);
    item.buttonTemplates = readNameListAttribute(reader, StringW(u"ButtonsTemplates"));
    const char* problem = nullptr;
    // Only the first problem found is logged. The product is formed in 64 bits so the check itself
    // cannot overflow. For example, price 5 with a range maximum of 500000000 gives 2500000000,
    // which is above 2147483647, so the item is left out.
    if (item.price <= 0)
        problem = "price not above 0, item left out";
    else if (item.buttonTemplates.isEmpty())
        problem = "no button templates, item left out";
    else if (s64(item.price) * item.range.second > std::numeric_limits<s32>::max())
        problem = "price times range too large, item left out";
    if (problem)
        logConfigProblem(kObjectsDocument, reader.getNodeName(), problem);
    return !problem;
}

void readMarketItems(IXMLReader& reader, Array<MarketItem>& items)
{
    // Children other than "Item" are skipped without a log. Rejected items were already logged by
    // readMarketItem and are not appended.
    readChildElements(reader, [&] {
        MarketItem item;
        if (reader.getNodeName() == u"Item" && readMarketItem(reader, item))
            items.append(item);
    });
}
} // namespace

GObjectsConfig::~GObjectsConfig()
{
    clear();
}

void GObjectsConfig::clear()
{
    releaseAll(buildings);
    releaseAll(uniqUpgrades);
    releaseAll(workers);
    // The pointer is nulled after the drop, so a later clear or readMarket does not drop the same
    // market again.
    if (market)
        market->drop();
    market = nullptr;
}

bool GObjectsConfig::read(IXMLReader* reader)
{
    if (!reader)
        return false;
    while (reader->read())
    {
        // Reaching the closing tag is the only way to return true. Text, comments and other
        // non-element nodes are skipped.
        if (isElementEnd(*reader, u"ObjectsConfiguration"))
            return true;
        if (reader->getNodeType() != XmlNodeType::Element)
            continue;
        const StringW& element = reader->getNodeName();
        if (element == u"Building")
        {
            BuildingDescription* description = new BuildingDescription();
            // An empty element such as <Building/> keeps the name its constructor gives. A second
            // empty one with that name is then dropped as a duplicate.
            if (!reader->isEmptyElement())
                description->read(*reader);
            insertFirst(buildings, description->name, description);
        }
        else if (element == u"UniqUpgrade")
        {
            UniqUpgradeDescription* upgrade = new UniqUpgradeDescription();
            if (!reader->isEmptyElement())
                upgrade->read(*reader);
            insertFirst(uniqUpgrades, upgrade->name, upgrade);
        }
        else if (element == u"Worker")
            readWorker(*reader);
        else if (element == u"Market")
            readMarket(*reader);
    }
    // Reached when the reader runs out before the closing tag. Everything read up to that point
    // stays held.
    return false;
}

void GObjectsConfig::readWorker(IXMLReader& reader)
{
    // The fields start at their defaults, so a missing child keeps 260, 100 or 300.
    WorkerDescription* worker = new WorkerDescription();
    readChildElements(reader, [&] {
        const StringW& child = reader.getNodeName();
        if (child == u"Name")
            worker->name = readNameAttribute(reader, GameNames::Value);
        else if (child == u"Velocity")
            readSpeed(worker->velocity, WorkerDescription::kDefaultVelocity, reader);
        else if (child == u"MinimumVelocity")
            readSpeed(worker->minimumVelocity, WorkerDescription::kDefaultMinimumVelocity, reader);
        else if (child == u"MaximumVelocity")
            readSpeed(worker->maximumVelocity, WorkerDescription::kDefaultMaximumVelocity, reader);
    });
    // The swap keeps minimum at or below maximum: 400 and 300 become 300 and 400. The velocity
    // itself is not clamped into that range.
    if (worker->minimumVelocity > worker->maximumVelocity)
        std::swap(worker->minimumVelocity, worker->maximumVelocity);
    insertFirst(workers, worker->name, worker);
}

void GObjectsConfig::readMarket(IXMLReader& reader)
{
    // A later Market element replaces the earlier one completely. This differs from buildings and
    // workers, where the first description read wins.
    if (market)
        market->drop();
    market = new MarketDescription();
    readChildElements(reader, [&] {
        if (reader.getNodeName() == u"BuyItems")
            readMarketItems(reader, market->buyItems);
        else if (reader.getNodeName() == u"SaleItems")
            readMarketItems(reader, market->saleItems);
    });
}

BuildingDescription* GObjectsConfig::findBuilding(NameId name) const
{
    return findIn(buildings, name);
}

UniqUpgradeDescription* GObjectsConfig::findUniqUpgrade(NameId type, NameId buildingName) const
{
    // The first match in map order wins, even when later upgrades would also fit.
    for (auto it = uniqUpgrades.begin(); it != uniqUpgrades.end(); ++it)
    {
        UniqUpgradeDescription* upgrade = it->value;
        if ((type.isEmpty() || upgrade->type == type) && upgrade->hasBuildingType(buildingName))
            return upgrade;
    }
    return nullptr;
}

WorkerDescription* GObjectsConfig::findWorker(NameId name) const
{
    return findIn(workers, name);
}

void loadObjectsConfiguration(GObjectsConfig& config, IFileSystem* files, bool buildingsOnly)
{
    // Clearing first means a reload starts empty rather than merging into the old descriptions.
    config.clear();
    struct Document
    {
        const char* path;
        s32 missingLevel;
    };
    // The second field is the logger level used when the document is missing. The buildings
    // document gets the higher level.
    static const Document kDocuments[] = {{"levels/common/BuildingsConfiguration.xml", 3},
                                          {"levels/common/WorkersConfiguration.xml", 2},
                                          {"levels/common/MarketConfiguration.xml", 2}};
    for (const Document& document : kDocuments)
    {
        // Without a file system, every document is logged as missing.
        IXMLReader* reader = files ? files->createXMLReader(StringW(document.path)) : nullptr;
        if (!reader)
            CLogger::getInstance()->log(String("Objects configuration missing: ") + document.path, document.missingLevel);
        else if (!config.read(reader))
            CLogger::getInstance()->log(String("Objects configuration ends before its end tag: ") + document.path, 2);
        // The reader is dropped whether or not the read reached its end tag.
        if (reader)
            reader->drop();
        // The buildings document is first in the table, so with buildingsOnly the loop returns
        // after reading just that document. Reordering the table would change what is read.
        if (buildingsOnly)
            return;
    }
}
