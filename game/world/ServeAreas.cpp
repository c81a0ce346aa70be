// Building kinds by template name, serve areas and the start of the income task.
#include "game/world/ServeAreas.h"

#include "engine/scene/PolygonNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/GameTask.h"

#include <cmath>

namespace
{
// This is null until setIncomeTaskFactory is called, and startIncomeTask refuses while it is null.
IncomeTaskFactory incomeTaskFactory = nullptr;

bool isOneOf(NameId name, std::initializer_list<NameId> names)
{
    for (const NameId& candidate : names)
    {
        if (name == candidate)
            return true;
    }
    return false;
}

// False for null, else the name predicate on the building's template name.
template <bool (*Predicate)(NameId)> bool buildingIs(const GBuildingNode* building)
{
    return building && Predicate(building->getTemplateName());
}

// Whether one corner of the building's template root lies in the polygon, tested through the
// polygon's inverse absolute transform.
bool cornerInside(const PolygonNode& polygon, const Matrix4& inverse, const GBuildingNode& building)
{
    // The building's origin is mapped into the polygon's local space, and the box spans bounds.x
    // by bounds.y from there, unrotated. Origin (10, 20) with bounds (30, 40) tests (10, 20), (10,
    // 60), (40, 60) and (40, 20). Only corners count, so a polygon inside the box that touches no
    // corner misses the building.
    const Vector3 origin = building.getAbsoluteTransform().getTranslation();
    Vector2 p(origin.x, origin.y);
    inverse.transformVect2D(p);
    const Vector3 bounds = building.getTemplateRoot()->getBounds();
    const Vector2 corners[4] = {Vector2(p.x, p.y), Vector2(p.x, p.y + bounds.y),
                                Vector2(p.x + bounds.x, p.y + bounds.y), Vector2(p.x + bounds.x, p.y)};
    for (const Vector2& corner : corners)
    {
        if (polygon.containsPoint(corner))
            return true;
    }
    return false;
}

Array<GBuildingNode*> walkServedBuildings(GGameLevelScene* level, GBuildingNode* server)
{
    Array<GBuildingNode*> served;
    if (!level || !server)
        return served;
    // The heroes' headquarters serves every active building, with none of the checks below.
    if (isHeadquartersHeroesType(server->getTemplateName()))
        return level->getActiveBuildings();
    PolygonNode* polygon = server->getServeAreaPolygon().get();
    // A server with no polygon, no template root, or a polygon transform that can't be inverted
    // serves nothing.
    if (!polygon || !server->getTemplateRoot())
        return served;
    Matrix4 inverse;
    // The polygon is only consulted once a building qualifies: one inversion per server.
    if (!polygon->getAbsoluteTransform().getInverse2D(inverse))
        return served;
    for (GBuildingNode* building : level->getActiveBuildings())
    {
        // Hidden or disabled buildings, buildings showing a preview, and buildings without a
        // template root are not served.
        if (!building || !building->isVisibleAndEnabled() || building->isPreviewShown() ||
            !building->getTemplateRoot())
            continue;
        if (cornerInside(*polygon, inverse, *building))
            served.append(building);
    }
    return served;
}

bool walkIsInServeArea(GGameLevelScene* level, GBuildingNode* building)
{
    // Walks every non-preview server's area in full on each call; the cache does this once per
    // pass.
    for (GBuildingNode* server : level->getActiveBuildings())
    {
        if (!server || server->isPreviewShown())
            continue;
        if (walkServedBuildings(level, server).linearSearch(building) >= 0)
            return true;
    }
    return false;
}
} // namespace

void setIncomeTaskFactory(IncomeTaskFactory factory)
{
    incomeTaskFactory = factory;
}

IncomeTaskFactory getIncomeTaskFactory()
{
    return incomeTaskFactory;
}

bool isTreasuryType(NameId name)
{
    // Each type name is built once, on the first call, through function-local statics.
    static const NameId treasury("Treasury1");
    return name == treasury;
}

bool isFastFoodType(NameId name)
{
    static const NameId fastFood("FastFood1");
    return name == fastFood;
}

bool isTentMiraclesType(NameId name)
{
    static const NameId tent("TentMiracles1");
    return name == tent;
}

bool isFarmType(NameId name)
{
    static const NameId farm("Farm1");
    return name == farm;
}

bool isLumberMillType(NameId name)
{
    static const NameId first("LumberMill1");
    // Both LumberMill1 and LumberMill2 count as a lumber mill.
    static const NameId second("LumberMill2");
    return isOneOf(name, {first, second});
}

bool isSmithyType(NameId name)
{
    static const NameId smithy("Smithy1");
    return name == smithy;
}

bool isHeadquartersHeroesType(NameId name)
{
    static const NameId headquarters("HeadquartersHeroes");
    return name == headquarters;
}

bool isMarketType(NameId name)
{
    static const NameId market("Market1");
    return name == market;
}

bool isQuestElementType(NameId name)
{
    static const NameId earth("QuestElementEarth");
    static const NameId wind("QuestElementWind");
    static const NameId fire("QuestElementFire");
    static const NameId water("QuestElementWater");
    return isOneOf(name, {earth, wind, fire, water});
}

bool isTreasury(const GBuildingNode* building)
{
    return buildingIs<&isTreasuryType>(building);
}

bool isFarm(const GBuildingNode* building)
{
    return buildingIs<&isFarmType>(building);
}

bool isLumberMill(const GBuildingNode* building)
{
    return buildingIs<&isLumberMillType>(building);
}

bool isSmithy(const GBuildingNode* building)
{
    return buildingIs<&isSmithyType>(building);
}

bool isMarket(const GBuildingNode* building)
{
    return buildingIs<&isMarketType>(building);
}

bool isQuestElement(const GBuildingNode* building)
{
    return buildingIs<&isQuestElementType>(building);
}

bool qualifiesForIncomeTask(const GBuildingNode* building)
{
    if (!building || !building->canTakeOrder() || !building->isEnabled() || !building->isReachable() ||
        !building->isVisibleAndEnabled())
        return false;
    BuildingKind kind = building->getDescription()->kind;
    // Apartments, major offices and commercial buildings qualify by kind, but a farm qualifies
    // only by its template name.
    return kind == BuildingKind_Apartment || kind == BuildingKind_MajorOffice ||
           kind == BuildingKind_Commercial || isFarm(building);
}

bool startIncomeTask(GGameLevelScene* level, GBuildingNode* building)
{
    if (!level || !qualifiesForIncomeTask(building) || !incomeTaskFactory)
        return false;
    // The factory's task is held in task while the building's action state is given it.
    RefPtr<GGameTask> task(incomeTaskFactory(level, building, building->getDescription()));
    if (!task)
        return false;
    building->setActionState(BuildingAction_EarningIncome, task.get());
    return true;
}

Array<GBuildingNode*> getServedBuildings(GGameLevelScene* level, GBuildingNode* server)
{
    // While a ServedPass is open, the list is copied from the cache; otherwise it is walked fresh.
    if (level && server && level->getServedCache().isOpen())
        return level->getServedCache().servedBy(level, server);
    return walkServedBuildings(level, server);
}

bool isInServeArea(GGameLevelScene* level, GBuildingNode* building)
{
    // A building without a description is never reported as served.
    if (!level || !building || !building->getDescription())
        return false;
    if (level->getServedCache().isOpen())
        return level->getServedCache().isServed(level, building);
    return walkIsInServeArea(level, building);
}

s32 serveAreaIncomeBonus(const GBuildingNode* building, const ServeAreaDescription& area)
{
    // A building busy with any action gives 0; a building with a problem gets the broken bonus
    // instead.
    if (!building || building->getActionState() != 0)
        return 0;
    return building->getProblem() != 0 ? area.brokenIncomeBonus : area.incomeBonus;
}

s32 serveAreaGuestsBonus(const GBuildingNode* building, const ServeAreaDescription& area)
{
    if (!building || building->getActionState() != 0)
        return 0;
    return building->getProblem() != 0 ? area.brokenGuestsAddBonus : area.guestsAddBonus;
}

// The cache.

void ServedListsCache::close()
{
    // Only the close that brings depth to 0 drops the lists and the served set; a close at depth 0
    // changes nothing.
    if (depth > 0 && --depth == 0)
    {
        lists.clear();
        served.clear();
        servedBuilt = false;
    }
}

const Array<GBuildingNode*>& ServedListsCache::servedBy(GGameLevelScene* level, GBuildingNode* server)
{
    // Each server's list is walked on its first request and kept until the last close.
    auto found = lists.find(server);
    if (found != lists.end())
        return found->value;
    Array<GBuildingNode*>& list = lists[server];
    list = walkServedBuildings(level, server);
    return list;
}

bool ServedListsCache::isServed(GGameLevelScene* level, GBuildingNode* building)
{
    // The served set is built once per pass from every non-preview server's list. Buildings
    // changed later in the pass are not seen until the cache is cleared.
    if (!servedBuilt)
    {
        servedBuilt = true;
        for (GBuildingNode* server : level->getActiveBuildings())
        {
            if (!server || server->isPreviewShown())
                continue;
            for (GBuildingNode* member : servedBy(level, server))
                served[member] = true;
        }
    }
    return served.contains(building);
}

// Opening on construction and closing on destruction lets nested passes share one cache, which is
// cleared only when the outermost pass ends.
ServedPass::ServedPass(GGameLevelScene* scene) : level(scene)
{
    if (level)
        level->getServedCache().open();
}

ServedPass::~ServedPass()
{
    if (level)
        level->getServedCache().close();
}
