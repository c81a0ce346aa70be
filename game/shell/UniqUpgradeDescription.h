// A one-off improvement the player can buy for particular buildings, read from an "UniqUpgrade"
// element of the objects configuration.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

class IXMLReader;

class UniqUpgradeDescription : public CRefCounted
{
public:
    UniqUpgradeDescription() = default;
    UniqUpgradeDescription(const UniqUpgradeDescription&) = delete;
    UniqUpgradeDescription& operator=(const UniqUpgradeDescription&) = delete;

    // Called right after the start tag "UniqUpgrade"; reads up to its end tag.
    void read(IXMLReader& reader);
    // True when the building types (description names) hold the name.
    bool hasBuildingType(NameId buildingName) const { return buildingTypes.linearSearch(buildingName) >= 0; }

    NameId name;
    NameId type; // "Up1" or "Up2"
    s32 allowedFromLevel = 1;
    s32 incomeBonus = 0;
    s32 guestsBonus = 0;
    s32 thirdBonus = 0;
    // Taken as written: unlike building orders, no minimums.
    s32 buildTime = 5000;
    s32 buildWorkers = 1;
    Map<NameId, s32> buildCosts;
    StringW description;
    Array<NameId> buildingTypes;

private:
    void readBuild(IXMLReader& reader);
};
