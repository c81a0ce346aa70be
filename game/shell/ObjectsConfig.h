// The objects configuration: every building level, unique upgrade, worker kind and the market,
// read from the "ObjectsConfiguration" documents under "levels/common/". The game object owns the
// one instance for the whole run; the loading scene clears and refills it before a level.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameUtilities.h"
#include "game/shell/UniqUpgradeDescription.h"

class IFileSystem;
class IXMLReader;

class WorkerDescription : public CRefCounted
{
public:
    static constexpr s32 kDefaultVelocity = 260;
    static constexpr s32 kDefaultMinimumVelocity = 100;
    static constexpr s32 kDefaultMaximumVelocity = 300;

    NameId name;
    // Walking speeds; each at least 1 once read, the minimum not above the maximum.
    s32 velocity = kDefaultVelocity;
    s32 minimumVelocity = kDefaultMinimumVelocity;
    s32 maximumVelocity = kDefaultMaximumVelocity;
};

// What the market dirigible buys or sells: a resource, the amounts it may offer, the unit price
// and the button templates of the offers.
struct MarketItem
{
    NameId resource;
    IntPair range; // ordered, not negative
    s32 price = 0; // above 0; price x range maximum fits an int
    Array<NameId> buttonTemplates; // never empty
};

class MarketDescription : public CRefCounted
{
public:
    Array<MarketItem> buyItems;
    Array<MarketItem> saleItems;
};

class GObjectsConfig : public virtual CRefCounted
{
public:
    GObjectsConfig() = default;
    ~GObjectsConfig() override;
    GObjectsConfig(const GObjectsConfig&) = delete;
    GObjectsConfig& operator=(const GObjectsConfig&) = delete;

    // Releases every description and the market.
    void clear();
    // Adds the document's descriptions to those held (a name already held keeps its first
    // description); true when the end tag "ObjectsConfiguration" was reached, false when the
    // document ended first.
    bool read(IXMLReader* reader);

    BuildingDescription* findBuilding(NameId name) const;
    // The first upgrade, in the order of its name, of the type (any type for the empty name) that
    // lists the building name.
    UniqUpgradeDescription* findUniqUpgrade(NameId type, NameId buildingName) const;
    WorkerDescription* findWorker(NameId name) const;
    MarketDescription* getMarket() const { return market; }

    const Map<NameId, BuildingDescription*>& getBuildings() const { return buildings; }
    const Map<NameId, UniqUpgradeDescription*>& getUniqUpgrades() const { return uniqUpgrades; }
    const Map<NameId, WorkerDescription*>& getWorkers() const { return workers; }

private:
    void readWorker(IXMLReader& reader);
    void readMarket(IXMLReader& reader);

    Map<NameId, BuildingDescription*> buildings; // one reference each
    Map<NameId, UniqUpgradeDescription*> uniqUpgrades;
    Map<NameId, WorkerDescription*> workers;
    MarketDescription* market = nullptr;
};

// Clears the configuration and reads "levels/common/BuildingsConfiguration.xml", then, unless
// buildingsOnly, the workers and market documents. A missing buildings document is an error
// (every place would stay an empty building place), the others and a document ending early are
// warnings.
void loadObjectsConfiguration(GObjectsConfig& config, IFileSystem* files, bool buildingsOnly);
