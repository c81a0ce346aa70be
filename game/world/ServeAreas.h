// The fine classification of buildings by template name, which buildings a building serves (its
// serve-area polygon), whether a building lies in anybody's serve area, the bonus one serve area
// gives, and when a building starts earning income.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"

class BuildingDescription;
class GBuildingNode;
class GGameLevelScene;
struct ServeAreaDescription;

bool isTreasuryType(NameId name);
bool isFastFoodType(NameId name);
bool isTentMiraclesType(NameId name);
bool isFarmType(NameId name);
bool isLumberMillType(NameId name);
bool isSmithyType(NameId name);
bool isHeadquartersHeroesType(NameId name);
bool isMarketType(NameId name);
bool isQuestElementType(NameId name);

// False for null; else the name predicate on the building's template name.
bool isTreasury(const GBuildingNode* building);
bool isFarm(const GBuildingNode* building);
bool isLumberMill(const GBuildingNode* building);
bool isSmithy(const GBuildingNode* building);
bool isMarket(const GBuildingNode* building);
bool isQuestElement(const GBuildingNode* building);

// Whether the building may start its income task now: it takes orders, is reachable, visible and
// enabled, and is an apartment, office, commercial building or farm.
bool qualifiesForIncomeTask(const GBuildingNode* building);
// Starts the income task (state 8) of a qualifying building; true when one was started.
bool startIncomeTask(GGameLevelScene* level, GBuildingNode* building);

// The buildings whose template-root corners lie in the server's serve polygon, in the level's
// order (every active building for the heroes' headquarters).
Array<GBuildingNode*> getServedBuildings(GGameLevelScene* level, GBuildingNode* server);
// Whether some active building without a preview serves the building.
bool isInServeArea(GGameLevelScene* level, GBuildingNode* building);
s32 serveAreaIncomeBonus(const GBuildingNode* building, const ServeAreaDescription& area);
s32 serveAreaGuestsBonus(const GBuildingNode* building, const ServeAreaDescription& area);

// The served lists of one recalculation pass. While a pass is open each server's list is built
// once and "served by someone" is a lookup; nothing that moves, hides, previews or re-templates a
// building may happen inside a pass. Passes nest.
class ServedListsCache
{
public:
    void open() { ++depth; }
    void close();
    bool isOpen() const { return depth > 0; }

    const Array<GBuildingNode*>& servedBy(GGameLevelScene* level, GBuildingNode* server);
    bool isServed(GGameLevelScene* level, GBuildingNode* building);

private:
    s32 depth = 0;
    bool servedBuilt = false;
    Map<const GBuildingNode*, Array<GBuildingNode*>> lists;
    Map<const GBuildingNode*, bool> served;
};

// Opens the level's pass for the scope.
class ServedPass
{
public:
    explicit ServedPass(GGameLevelScene* level);
    ~ServedPass();
    ServedPass(const ServedPass&) = delete;
    ServedPass& operator=(const ServedPass&) = delete;

private:
    GGameLevelScene* level;
};
