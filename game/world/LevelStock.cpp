// The level stock: resources, quest tools and items, their caps, the event that reports additions,
// the history the objectives count and the resources dropped on the road. Amounts come from
// documents and profiles: sums saturate, and an addition never takes an amount below 0.
#include "game/world/GameLevelScene.h"

#include "game/shell/GameNames.h"
#include "game/shell/GameUtilities.h"
#include "game/shell/LevelConfig.h"
#include "game/world/BuildingNode.h"
#include "game/world/LevelEvents.h"
#include "game/world/StockAmounts.h"

namespace
{
// Each addition of a quest tool sets its stock to exactly this value, whatever amount was added
// and whatever cap is configured.
constexpr s32 kQuestToolAmount = 1000;

// Reads the configured limit for name; any value at or below 0 comes back as 0, which the callers
// treat as no cap.
s32 capOf(NameId name)
{
    const s32 cap = resourceLimits().findValue(name);
    return cap > 0 ? cap : 0;
}
} // namespace

// Computes the new stock without writing it: the saturating sum, raised to 0 only when a negative
// amount took it below 0, then cut to the cap if one is set. Example: stock 7, amount -10 gives
// -3, then 0; stock 45, amount 10, cap 50 gives 55, then 50.
s32 GGameLevelScene::addedAmount(NameId name, s32 amount) const
{
    s32 result = addSaturated(stock.findValue(name), amount);
    if (amount < 0 && result < 0)
        result = 0;
    const s32 cap = capOf(name);
    if (cap > 0 && result > cap)
        result = cap;
    return result;
}

s32 GGameLevelScene::getResourceAmount(NameId name) const
{
    // Guests have no stock entry: their amount is the served guests that recalculate counts plus
    // the extra guests.
    if (name == GameNames::Guests)
        return addSaturated(servedGuests, extraGuests);
    return stock.findValue(name);
}

s32 GGameLevelScene::getLevelGuests() const
{
    // totalGuests already holds the served guests besides the others.
    return addSaturated(totalGuests, extraGuests);
}

bool GGameLevelScene::hasResource(NameId name, s32 amount) const
{
    return getResourceAmount(name) >= amount;
}

bool GGameLevelScene::hasResources(const Map<NameId, s32>& cost) const
{
    // An empty cost passes; the first short entry ends the check.
    for (const auto& entry : cost)
    {
        if (!hasResource(entry.key, entry.value))
            return false;
    }
    return true;
}

// Does not check hasResources: each entry is subtracted in 64 bits and clamped to 0..2147483647,
// so spending 10 from 4 leaves 0 and a negative cost adds.
void GGameLevelScene::spendResources(const Map<NameId, s32>& cost)
{
    for (const auto& entry : cost)
    {
        s32& amount = stock[entry.key];
        const s64 left = s64(amount) - s64(entry.value);
        amount = left <= 0 ? 0 : s32(left > s64(0x7FFFFFFF) ? s64(0x7FFFFFFF) : left);
    }
    stockChanged = true;
    recalculate();
}

void GGameLevelScene::addResource(NameId name, s32 amount)
{
    if (isQuestToolItem(name))
        stock[name] = kQuestToolAmount;
    else
        stock[name] = addedAmount(name, amount);
    // The event reports the requested amount, cut to the cap, not the change actually made: adding
    // 80 from stock 40 with cap 50 reports 50 while the stock rises by 10. Negative amounts are
    // reported as they are, and unlike addResources no recalculate follows.
    Map<NameId, s32> gained;
    gained[name] = amount;
    const s32 cap = capOf(name);
    if (cap > 0 && amount > cap)
        gained[name] = cap;
    queueToParent(new GResourcesAddedEvent(gained));
    stockChanged = true;
}

void GGameLevelScene::addResources(const Map<NameId, s32>& amounts)
{
    for (const auto& entry : amounts)
    {
        // Names of the level's personages and characters never enter the stock, but they are still
        // part of the reported event.
        if (isQuestToolItem(entry.key))
            stock[entry.key] = kQuestToolAmount;
        else if (!isCharacterName(entry.key))
            stock[entry.key] = addedAmount(entry.key, entry.value);
    }
    // A map whose positive counts sum to 0 or less, such as one of spends only, posts no event,
    // sets no flag and does not recalculate; the stock writes above still stand.
    if (sumPositiveCounts(amounts) <= 0)
        return;
    queueToParent(new GResourcesAddedEvent(amounts));
    stockChanged = true;
    recalculate();
}

bool GGameLevelScene::isCharacterName(NameId name) const
{
    // Without a level config no name counts as a character; the isEmpty checks keep an empty name
    // from matching an unset character.
    if (!levelConfig)
        return false;
    for (const PersonageCount& personage : levelConfig->initialPersonages)
    {
        if (personage.personage == name)
            return true;
    }
    return (!levelConfig->playerCharacter.isEmpty() && name == levelConfig->playerCharacter) ||
           (!levelConfig->workerCharacter.isEmpty() && name == levelConfig->workerCharacter);
}

Map<NameId, s32> GGameLevelScene::getStockItems() const
{
    Map<NameId, s32> items;
    // Without an office nothing can be told apart from resources, so the result is empty.
    if (!majorOffice)
        return items;
    for (const auto& entry : stock)
    {
        // Items are the positive stock entries the office does not name as resources and that are
        // not quest tools.
        if (entry.value > 0 && !majorOffice->isResourceName(entry.key) && !isQuestToolItem(entry.key))
            items[entry.key] = entry.value;
    }
    return items;
}

void GGameLevelScene::addHistoryAction(NameId name, s32 amount)
{
    // Empty names are not counted; counts add with saturation.
    if (name.isEmpty())
        return;
    s32& count = historyCounters[name];
    count = addSaturated(count, amount);
}

void GGameLevelScene::addSpawnedResource(BaseNode* node)
{
    if (!node)
        return;
    // The scene takes its own reference on the node while it sits in spawnedResources; a null node
    // is ignored.
    node->grab();
    spawnedResources.append(node);
}
