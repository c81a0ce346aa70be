// GDirigibleNode: the market's trips in and out, the offers it brings and its trip progress.
#include "game/world/DirigibleNode.h"

#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SharedService.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameNames.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
template <class T, bool (T::*Method)(CEvent*)> EventMapEntry dirigibleEntry(u32 typeId)
{
    // Routes events of typeId to the given member through callEventMethod.
    return EventMapEntry{typeId, &callEventMethod<T, Method>};
}

// The game's values, or the defaults before the game has read its configuration.
const GGlobalConfig& dirigibleSettings()
{
    if (const GGlobalConfig* config = globalConfig())
        return *config;
    static const RefPtr<GGlobalConfig> defaults(new GGlobalConfig());
    return *defaults;
}

f32 planarDistance(const Vector3& a, const Vector3& b)
{
    // Only x and y are used; z is ignored.
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool positiveFinite(f32 value)
{
    return std::isfinite(value) && value > 0.0f;
}

// A wait below 0 would wrap to weeks in the unsigned counter.
u32 returnDelay()
{
    return u32(std::max(dirigibleSettings().dirigibleDelay, 0));
}

s32 randomPick(s32 count)
{
    CRandom* random = getSharedRandom();
    // Falls back to index 0 when there is no shared random source.
    return random ? random->nextIntInRange(0, count - 1) : 0;
}

// How far beyond the level's edge a trip starts or ends, in the dirigible's own sizes.
f32 tripRandomFactor()
{
    CRandom* random = getSharedRandom();
    return random ? random->nextFloatInRange(1.0f, 4.0f) : 1.0f;
}

u32 randomMWC()
{
    CRandom* random = getSharedRandom();
    return random ? random->nextMWC() : 0u;
}

// One (quantity, unit price) choice of an offer.
struct OfferVariant
{
    s32 quantity;
    s32 unitPrice;
};

struct ItemSpares
{
    const MarketItem* item = nullptr;
    Array<OfferVariant> variants;
};

// What a variant costs or pays; a market document's price can make the product pass the int range,
// which then stands at its limit.
s32 totalPrice(const OfferVariant& variant)
{
    // For example, quantity 1000000 at unit price 5000 gives 5000000000, which stands at
    // 2147483647.
    const s64 total = s64(variant.quantity) * variant.unitPrice;
    return s32(std::clamp<s64>(total, std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max()));
}
} // namespace

GDirigibleNode::GDirigibleNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GObjectNode(ref, parentNode, manager)
{
    // The hook interval is set at construction, but the scheduler itself is only attached once a
    // trip starts (registerHook).
    setInterval(kHookInterval);
}

GDirigibleNode::~GDirigibleNode()
{
    // The node leaves the scheduler before its offers are dropped.
    setScheduler(nullptr);
    releaseOffers();
}

BaseNode* GDirigibleNode::clone(BaseNode* parentNode, BaseNode* manager) const
{
    return cloneNodeAs<GDirigibleNode>(this, parentNode, manager);
}

const StringW& GDirigibleNode::getTypeName() const
{
    static const StringW name(u"GDirigibleNode");
    return name;
}

const StringW& GDirigibleNode::getClassName() const
{
    return getTypeName();
}

s32 GDirigibleNode::getTypeId() const
{
    return TypeId;
}

bool GDirigibleNode::isKindOf(s32 id) const
{
    return id == TypeId || GObjectNode::isKindOf(id);
}

const EventMap& GDirigibleNode::getEventMap()
{
    using D = GDirigibleNode;
    static const EventMap map =
        buildEventMap(&ControlNode::getEventMap(), {dirigibleEntry<D, &D::onDestroyOrdered>(4138),
                                                    dirigibleEntry<D, &D::departNow>(4137)});
    return map;
}

bool GDirigibleNode::onEvent(CEvent* event)
{
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

void GDirigibleNode::copyFrom(const BaseNode* other)
{
    GObjectNode::copyFrom(other);
    if (const GDirigibleNode* dirigible = nodeCast<GDirigibleNode>(other))
    {
        // The trip flags and market pointer are copied, but not the positions, timers or offers.
        market = dirigible->market;
        firstArrival = dirigible->firstArrival;
        leaving = dirigible->leaving;
        tripState = dirigible->tripState;
    }
}

GDirigibleNode* asDirigibleNode(BaseNode* node)
{
    return nodeCast<GDirigibleNode>(node);
}

void GDirigibleNode::placeInScene(GGameLevelScene* level, GBuildingNode* marketNode)
{
    // Placement happens once: a node that already has a level, or a call without a level, is
    // ignored.
    if (levelScene || !level)
        return;
    if (marketNode && getParent() != marketNode)
    {
        // Holds a reference to the node while it is moved under the market.
        RefPtr<BaseNode> self = RefPtr<BaseNode>::shared(this);
        setParent(marketNode);
    }
    market = marketNode;
    setLevelScene(level);
}

bool GDirigibleNode::onDestroyOrdered(CEvent*)
{
    // The event is marked handled and nothing else is done.
    return true;
}

bool GDirigibleNode::departNow(CEvent*)
{
    // With leaving set, the end of this trip detaches the dirigible instead of turning back.
    // Passing true skips the docked check.
    leaving = true;
    startTripOut(true);
    return true;
}

BaseNode* GDirigibleNode::findSceneAnchor() const
{
    static const NameId sceneName("Scene");
    return levelScene ? levelScene->findChild(sceneName, 1) : nullptr;
}

Vector3 GDirigibleNode::toMarketSpace(const Vector3& world) const
{
    Matrix4 inverse;
    // A transform that cannot be inverted falls back to a zeroed matrix.
    if (!market->getAbsoluteTransform().getInverse2D(inverse))
        std::fill(std::begin(inverse.m), std::end(inverse.m), 0.0f);
    Vector3 point = world;
    inverse.transformVector(point);
    return point;
}

f32 GDirigibleNode::boundsLength() const
{
    // The length of the bounds vector serves as the "near the dock" distance in getSpeed and
    // update.
    return getBounds().getLength();
}

void GDirigibleNode::registerHook()
{
    if (levelScene && getScheduler() != levelScene->getScheduler())
        setScheduler(levelScene->getScheduler());
}

void GDirigibleNode::startTripIn()
{
    BaseNode* anchor = findSceneAnchor();
    if (!market || !anchor)
        return;
    // On the first arrival the current position is the dock, and the trip starts off the scene's
    // corner, 1 to 4 dirigible sizes out. Later arrivals start from the reentry point chosen on
    // the way out.
    if (firstArrival)
    {
        target = getPosition();
        const Vector3 s = anchor->getAbsoluteTransform().getTranslation();
        start = toMarketSpace(s - getBounds() * tripRandomFactor());
    }
    else
        start = reentry;
    direction = target - start;
    direction.z = 0.0f;
    // distance is measured only on the first arrival; later ones keep the out-and-back total from
    // startTripOut.
    if (firstArrival)
        distance = direction.getLength();
    direction.normalize();
    setPosition(start);
    tripState = FlyingIn;
    delayCounter = 0;
    // Only return trips wait out the configured delay. The first trip registers the hook instead;
    // a return trip follows a trip out, which already registered it.
    if (!firstArrival)
        startDelay = returnDelay();
    else
        registerHook();
}

void GDirigibleNode::startTripOut(bool forced)
{
    BaseNode* anchor = findSceneAnchor();
    if (!market || !anchor || (!forced && !isDocked()))
        return;
    const Vector3 s = anchor->getAbsoluteTransform().getTranslation();
    const Vector3 own = getBounds();
    start = getPosition();
    const f32 across = tripRandomFactor();
    const f32 up = tripRandomFactor();
    // The target lies beyond the level's right edge and above the anchor, each by 1 to 4 dirigible
    // sizes.
    target = toMarketSpace(Vector3(s.x + levelScene->getBounds().x + across * own.x, s.y - up * own.y, s.z));
    direction = target - start;
    direction.z = 0.0f;
    direction.normalize();
    setPosition(start);
    tripState = FlyingOut;
    reentry = toMarketSpace(s - own * tripRandomFactor());
    // The distance covers the out leg plus the way back from reentry to the dock, since after the
    // trip out start and target are swapped.
    distance = planarDistance(target, start) + planarDistance(start, reentry);
    startDelay = 0;
    registerHook();
}

f32 GDirigibleNode::tripSeconds() const
{
    const GGlobalConfig& settings = dirigibleSettings();
    if (firstArrival)
        return f32(settings.dirigibleFirstArrivalTime);
    if (!positiveFinite(settings.dirigibleSpeed))
        return 0.0f;
    // For example, a distance of 1200 at speed 100 with a 3000 ms delay gives 12 + 3 = 15 seconds.
    return distance / settings.dirigibleSpeed + f32(returnDelay()) * 0.001f;
}

f32 GDirigibleNode::getTripProgress() const
{
    const f32 seconds = tripSeconds();
    if (!positiveFinite(seconds))
        return 1.0f;
    // elapsed is in milliseconds, so 7500 ms of a 15-second trip gives 0.5. The result is not
    // clamped.
    return f32(elapsed) * 0.001f / seconds;
}

f32 GDirigibleNode::getSpeed(bool plain) const
{
    const GGlobalConfig& settings = dirigibleSettings();
    if (firstArrival)
        return settings.dirigibleFirstArrivalTime > 0 ? distance / f32(settings.dirigibleFirstArrivalTime) : 0.0f;
    f32 speed = settings.dirigibleSpeed;
    // Within one bounds length of the dock on the way in, the speed drops to a third (90 becomes
    // 30), unless plain is asked.
    if (!plain && tripState == FlyingIn && planarDistance(getPosition(), target) < boundsLength())
        speed /= 3.0f;
    return speed;
}

bool GDirigibleNode::update(u32 elapsedMs)
{
    // Taken off its market (a restart, a new description): it leaves the level's scheduler.
    if (!market || getParent() != market)
    {
        market = nullptr;
        return false;
    }
    // elapsed also counts the waiting time, matching tripSeconds, which includes the delay.
    elapsed += elapsedMs;
    if (delayCounter < startDelay)
    {
        delayCounter += elapsedMs;
        return true;
    }
    const f32 remaining = planarDistance(getPosition(), target);
    const f32 speed = getSpeed(false);
    // A trip that cannot take time (no speed, no first-arrival time) ends at once.
    const bool canFly = positiveFinite(speed) && (!firstArrival || positiveFinite(tripSeconds()));
    const f32 step = speed * f32(elapsedMs) * 0.001f;
    // The node only moves while more than a pixel would remain after the step. Otherwise it snaps
    // to the target below.
    if (canFly && step + 1.0f < remaining)
    {
        Vector3 position = getPosition() + direction * step;
        position.z = (tripState == FlyingIn && boundsLength() > remaining) ? target.z : 3000.0f;
        setPosition(position);
        return true;
    }
    setPosition(target);
    // Any arrival ends the first-arrival timing.
    firstArrival = false;
    if (tripState == FlyingIn)
    {
        elapsed = 0;
        prepareOffers();
        tripState = Docked;
        static const NameId cue("Dirigible");
        playWorldCue(cue);
        // Docking returns false, as a detached dirigible does; startTripOut registers the hook
        // again.
        return false;
    }
    if (tripState == FlyingOut)
    {
        if (leaving)
        {
            RefPtr<BaseNode> self = RefPtr<BaseNode>::shared(this);
            setParent(nullptr);
            market = nullptr;
            return false;
        }
        // After the swap, target is the dock again for startTripIn.
        std::swap(start, target);
        startTripIn();
        return true;
    }
    return false;
}

void GDirigibleNode::releaseOffers()
{
    for (ProduceItemData* offer : offers)
        offer->drop();
    offers.clear();
}

void GDirigibleNode::addOffer(const MarketItem* item, bool buy, s32 produced, s32 required)
{
    if (!item)
        return;
    // required is forced to at least 1, which also keeps the template index below from dividing by
    // zero.
    if (required == 0)
        required = 1;
    ProduceItemData* offer = new ProduceItemData();
    offers.append(offer);
    if (buy)
    {
        // A buy offer produces the resource for gold; a sale produces gold for the resource.
        offer->produced[item->resource] = produced;
        offer->required[GameNames::Gold] = required;
    }
    else
    {
        offer->produced[GameNames::Gold] = produced;
        offer->required[item->resource] = required;
    }
    const Array<NameId>& templates = item->buttonTemplates;
    if (templates.isEmpty())
        return;
    // For example, range.second 100 with required 40 gives index 2, which is then limited to the
    // last template.
    const s32 index = std::max(item->range.second / required, 0);
    offer->buttonTemplate = templates[std::min(u32(index), templates.getSize() - 1)];
}

void GDirigibleNode::prepareOffers()
{
    if (!levelScene || !levelScene->getMajorOffice())
        return;
    GObjectsConfig* objects = levelScene->getObjectsConfig();
    MarketDescription* marketDescription = objects ? objects->getMarket() : nullptr;
    if (!marketDescription)
        return;
    // Offers are only replaced when a market description exists; otherwise the old ones stay.
    releaseOffers();

    // The four choices of an item that can offer q units: its price, half its price, and half
    // the amount at half and a quarter of the price.
    auto variantsOf = [](s32 quantity, s32 price) {
        Array<OfferVariant> variants;
        variants.append(OfferVariant{quantity, price});
        variants.append(OfferVariant{quantity, price / 2});
        variants.append(OfferVariant{quantity / 2, price / 2});
        variants.append(OfferVariant{quantity / 2, price / 4});
        return variants;
    };
    auto takeVariant = [](Array<OfferVariant>& variants, u32 index) {
        const OfferVariant taken = variants[index];
        variants.erase(index);
        return taken;
    };

    // Buys: resources for gold.
    const Array<MarketItem>& buyItems = marketDescription->buyItems;
    ItemSpares buySpares;
    for (const MarketItem& item : buyItems)
    {
        // A price of 0 or below would divide by zero; the reader leaves such items out.
        if (item.price <= 0)
            continue;
        const s32 gold = levelScene->getResourceAmount(GameNames::Gold);
        // The quantity is what the gold can pay for, capped by the range and rounded down to a
        // multiple of 5. For example, 1000 gold at price 7 with a cap of 200 gives 142, rounded to
        // 140. Its variants are then (140,7), (140,3), (70,3), (70,1).
        s32 quantity = std::min(item.range.second, gold / item.price) / 5 * 5;
        if (quantity < item.range.first)
            continue;
        Array<OfferVariant> variants = variantsOf(quantity, item.price);
        const OfferVariant picked = takeVariant(variants, u32(randomPick(s32(variants.getSize()))));
        addOffer(&item, true, picked.quantity, totalPrice(picked));
        // Each item overwrites the spares, so only the last offered item's three leftover variants
        // remain for filling.
        buySpares = ItemSpares{&item, variants};
    }
    // Extra offers are drawn from those spares until there are as many buy offers as buy items, or
    // the spares run out.
    while (buySpares.item && offers.getSize() < buyItems.getSize() && !buySpares.variants.isEmpty())
    {
        const OfferVariant picked =
            takeVariant(buySpares.variants, randomMWC() % buySpares.variants.getSize());
        addOffer(buySpares.item, true, picked.quantity, totalPrice(picked));
    }
    // If the count still falls short, every buy offer is marked unavailable. This includes the
    // case where none were made, when the loop below has nothing to mark.
    if (offers.getSize() != buyItems.getSize())
        for (ProduceItemData* offer : offers)
            offer->available = false;

    // Sales: gold for resources.
    const u32 firstSale = offers.getSize();
    const Array<MarketItem>& saleItems = marketDescription->saleItems;
    ItemSpares saleSpares;
    for (const MarketItem& item : saleItems)
    {
        if (item.price <= 0)
            continue;
        s32 quantity = std::min(item.range.second, levelScene->getResourceAmount(item.resource)) / 5 * 5;
        if (quantity < item.range.first)
            continue;
        Array<OfferVariant> variants = variantsOf(quantity, item.price);
        // The index is taken modulo 4 because variantsOf always returns exactly four variants.
        const OfferVariant picked = takeVariant(variants, randomMWC() % 4);
        addOffer(&item, false, totalPrice(picked), picked.quantity);
        saleSpares = ItemSpares{&item, variants};
    }
    while (saleSpares.item && offers.getSize() - firstSale < saleItems.getSize() &&
           !saleSpares.variants.isEmpty())
    {
        const OfferVariant picked =
            takeVariant(saleSpares.variants, randomMWC() % saleSpares.variants.getSize());
        addOffer(saleSpares.item, false, totalPrice(picked), picked.quantity);
    }
    const u32 sales = offers.getSize() - firstSale;
    // Unlike buys, sales are only marked unavailable when at least one sale exists and the count
    // falls short.
    if (sales > 0 && sales != saleItems.getSize())
        for (u32 i = firstSale; i < offers.getSize(); ++i)
            offers[i]->available = false;

    // Buys and sales are shuffled together, so their final order mixes both kinds.
    if (CRandom* random = getSharedRandom())
        shuffleArray(offers, *random);
}
