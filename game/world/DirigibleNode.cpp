// GDirigibleNode: identity, placement, the trip states and the offers.
#include "game/world/DirigibleNode.h"

#include "game/shell/BuildingDescription.h"
#include "game/shell/GameNames.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"

#include <algorithm>

GDirigibleNode::GDirigibleNode(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GObjectNode(ref, parentNode, manager)
{
}

GDirigibleNode::~GDirigibleNode()
{
    releaseOffers();
}

void GDirigibleNode::releaseOffers()
{
    for (ProduceItemData* offer : offers)
        offer->drop();
    offers.clear();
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

void GDirigibleNode::placeInScene(GGameLevelScene* level, GBuildingNode* owner)
{
    if (levelScene || !level || !owner)
        return;
    setParent(owner);
    market = owner;
    setLevelScene(level);
}

void GDirigibleNode::startTripIn()
{
    if (market && levelScene)
        tripState = 0;
}

void GDirigibleNode::startTripOut(bool forced)
{
    if (!market || !levelScene || (!forced && !isDocked()))
        return;
    tripState = 1;
}

f32 GDirigibleNode::getTripProgress() const
{
    return isDocked() ? 1.0f : 0.0f;
}

void GDirigibleNode::prepareOffers()
{
    GObjectsConfig* objects = levelScene ? levelScene->getObjectsConfig() : nullptr;
    const MarketDescription* marketItems = objects ? objects->getMarket() : nullptr;
    if (!marketItems || !levelScene->getMajorOffice())
        return;
    releaseOffers();
    // As much as the stock allows, in fives, within each item's range.
    const auto quantity = [](const MarketItem& item, s32 affordable) {
        const s32 q = std::min(item.range.second, affordable) / 5 * 5;
        return q >= item.range.first ? q : 0;
    };
    for (const MarketItem& item : marketItems->buyItems)
        if (const s32 q = item.price > 0 ? quantity(item, levelScene->getResourceAmount(GameNames::Gold) / item.price) : 0)
            addOffer(&item, true, q, q * item.price);
    for (const MarketItem& item : marketItems->saleItems)
        if (const s32 q = quantity(item, levelScene->getResourceAmount(item.resource)))
            addOffer(&item, false, q * item.price, q);
}

void GDirigibleNode::addOffer(const MarketItem* item, bool buy, s32 produced, s32 required)
{
    if (!item)
        return;
    if (required == 0)
        required = 1;
    ProduceItemData* offer = new ProduceItemData();
    if (buy)
    {
        offer->produced[item->resource] = produced;
        offer->required[GameNames::Gold] = required;
    }
    else
    {
        offer->produced[GameNames::Gold] = produced;
        offer->required[item->resource] = required;
    }
    if (!item->buttonTemplates.isEmpty())
    {
        const s32 index = item->range.second / required;
        const u32 last = item->buttonTemplates.getSize() - 1;
        offer->buttonTemplate = item->buttonTemplates[index < 0 || u32(index) > last ? last : u32(index)];
    }
    offers.append(offer);
}

GDirigibleNode* asDirigibleNode(BaseNode* node)
{
    return nodeCast<GDirigibleNode>(node);
}
