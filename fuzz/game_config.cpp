// Reads arbitrary bytes through each game configuration reader (objects, level, tabs, and a request
// list and a modifier list from the first element) and checks what the game relies on afterwards:
// ranges ordered and not negative, action minimums, usable market items and worker speeds, capped
// counts and finite floats.
#include "DiscardLog.h"
#include "FuzzXmlInput.h"
#include "engine/core/RefCounted.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/XMLReader.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/LevelModifierList.h"
#include "game/shell/ObjectsConfig.h"
#include "game/shell/RequestList.h"
#include "game/shell/TabsConfig.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// The reader moved onto the first element; false when there is none.
bool toFirstElement(IXMLReader& reader)
{
    // Skips non-element nodes and stops on the first element or at the end of input.
    while (reader.read())
        if (reader.getNodeType() == XmlNodeType::Element)
            return true;
    return false;
}

void checkRange(const IntPair& range)
{
    // A range holds when its low end is 0 or more and not above the high end. For example, (0,0)
    // and (2,5) pass, while (3,1) and (-1,4) fail.
    check(range.first >= 0 && range.first <= range.second);
}

void checkAction(const BuildingActionDescription& action)
{
    check(action.time >= BuildingActionDescription::kMinimumTime && action.workers >= 1);
}

void checkBuilding(const BuildingDescription& b)
{
    // The five actions and the seven random-resource ranges are each checked the same way through
    // a list of pointers.
    for (const BuildingActionDescription* action : {&b.build, &b.repair, &b.load, &b.destroy, &b.putOutFire})
        checkAction(*action);
    for (const IntPair* range : {&b.randomResource.timeRange, &b.randomResource.materials, &b.randomResource.gold,
                                 &b.randomResource.stone, &b.randomResource.money, &b.randomResource.food,
                                 &b.randomResource.crystal})
        checkRange(*range);
    check(b.workers <= kMaxCreatedCount);
    check(b.loadAddPercent >= 0 && b.loadAddPercent <= 100); // 0 without a "LoadStep"
    check(std::isfinite(b.income) && std::isfinite(b.guestsBonus));
    for (const ServeAreaDescription& area : b.serveAreas)
        check(std::isfinite(area.serveIncome) && std::isfinite(area.serveIncomeGold) && !area.color.isEmpty());
    for (const ProduceItemData* item : b.getProduceItems())
        check(item->workers <= kMaxCreatedCount && item->time >= 0);
}

void checkMarketItems(const Array<MarketItem>& items)
{
    for (const MarketItem& item : items)
    {
        checkRange(item.range);
        check(item.price > 0 && !item.buttonTemplates.isEmpty());
        // Computed in 64 bits so the check itself can't overflow. For example, price 100000 with a
        // high end of 30000 gives 3000000000, above the s32 maximum, and fails.
        check(s64(item.price) * item.range.second <= std::numeric_limits<s32>::max());
    }
}

void checkObjects(IXMLReader& reader)
{
    RefPtr<GObjectsConfig> config(new GObjectsConfig());
    config->read(&reader);
    for (const auto& entry : config->getBuildings())
        checkBuilding(*entry.value);
    for (const auto& entry : config->getWorkers())
    {
        const WorkerDescription& worker = *entry.value;
        check(worker.velocity >= 1 && worker.minimumVelocity >= 1);
        check(worker.minimumVelocity <= worker.maximumVelocity);
    }
    if (MarketDescription* market = config->getMarket())
    {
        checkMarketItems(market->buyItems);
        checkMarketItems(market->saleItems);
    }
}

void checkSettings(const GLevelSettings& s)
{
    // Each of the seven listed factors must be finite and not negative.
    for (f32 factor : {s.materialDeliveryTimeFactor, s.workerDeliveryTimeFactor, s.workerSpeedFactor,
                       s.incomeDeliveryTimeFactor, s.buildTimeFactor, s.guestsCountFactor,
                       s.randomResourceAppearTimeFactor})
        check(std::isfinite(factor) && factor >= 0.0f);
    check(std::fabs(s.workersCostAddend) <= GLevelSettings::kWorkersCostLimit);
}

void checkRequests(const GRequestList& list)
{
    for (const GRequest* request : list.getRequests())
    {
        // The casts are separate ifs, not else-ifs, so a request whose type derives from several
        // of these classes gets every matching check.
        if (const auto* oneTime = dynamic_cast<const GOneTimeRequest*>(request))
            checkRange(oneTime->getTimeRange());
        if (const auto* regular = dynamic_cast<const GRegularRequest*>(request))
            checkRange(regular->getPeriodRange());
        const RequestTargets* targets = nullptr;
        if (const auto* r = dynamic_cast<const GOneTimeResourcesRequest*>(request))
            targets = &r->targets;
        if (const auto* r = dynamic_cast<const GRegularResourcesRequest*>(request))
            targets = &r->targets;
        if (const auto* weather = dynamic_cast<const GRegularWeatherEffectRequest*>(request))
            checkRange(weather->durationRange);
        // Requests without resource targets are done once their range checks pass.
        if (!targets)
            continue;
        for (const auto& entry : targets->resourceRanges)
            checkRange(entry.value);
        check(std::isfinite(targets->waitTimeMin) && std::isfinite(targets->waitTimeMax));
        check(targets->waitTimeMin >= 0.0f && targets->waitTimeMin <= targets->waitTimeMax);
    }
}

void checkLevel(IXMLReader& reader)
{
    RefPtr<GLevelConfig> config(new GLevelConfig());
    ReadLevelConfig(*config, reader);
    check(config->guestsPerExtraWorker >= 1);
    // Counted in 64 bits with negatives taken as 0. For example, 5 starting workers and personage
    // counts 3 and -2 make 8, which must not exceed kMaxCreatedCount.
    s64 created = std::max(config->startingWorkers, 0);
    for (const PersonageCount& entry : config->initialPersonages)
        created += std::max(entry.count, 0);
    check(created <= kMaxCreatedCount);
    for (const auto& entry : config->collectedItemSets)
    {
        // Each collected set must be worth at least 1 and must pair every item with a count of at
        // least 1.
        check(entry.value.value >= 1 && entry.value.items.getSize() == entry.value.counts.getSize());
        for (s32 count : entry.value.counts)
            check(count >= 1);
    }
    checkRequests(config->getRandomEvents());
}

void checkModifiers(IXMLReader& reader)
{
    // The modifier list reads from an element, so input without one is skipped.
    if (!toFirstElement(reader))
        return;
    RefPtr<GLevelModifierList> list(new GLevelModifierList());
    list->read(&reader, reader.getNodeName());
    for (const GLevelModifier* modifier : list->getModifiers())
        check(std::isfinite(modifier->getValue()));
    RefPtr<GLevelConfig> config(new GLevelConfig());
    // Applying the list four times to one config lets repeated modifiers compound. The resulting
    // settings must still be finite, not negative, and within the workers-cost limit.
    for (u32 pass = 0; pass < 4; ++pass)
        list->applyAll(*config);
    checkSettings(config->settings);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Log lines are dropped for the whole run before any input is read.
    discardLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each reader gets its own reader over the same bytes, since reading consumes it. The tabs
    // reader is only required to finish without a crash or abort.
    checkObjects(*readerOver(data, size));
    checkLevel(*readerOver(data, size));
    {
        GTabsConfig tabs;
        tabs.read(*readerOver(data, size));
    }
    {
        RefPtr<IXMLReader> reader = readerOver(data, size);
        // The request list is read from the first element, and only if there is one.
        if (toFirstElement(*reader))
        {
            RefPtr<GRequestList> list(new GRequestList());
            list->read(*reader);
            checkRequests(*list);
        }
    }
    checkModifiers(*readerOver(data, size));
    return 0;
}
