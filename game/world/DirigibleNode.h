// The market's dirigible: a child "Dirigible" of the market's template that flies in once the
// market is built, docks with a set of offers (buy offers paid in gold, sale offers paid for in
// gold) and flies out after a deal to come back with new ones. The play screen's market page
// shows its offers while it is docked and its trip progress while it flies.
#pragma once

#include "engine/core/Array.h"
#include "game/world/ObjectNode.h"

class GBuildingNode;
class ProduceItemData;
struct MarketItem;

class GDirigibleNode : public GObjectNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_DIRIGIBLE_NODE;

    GDirigibleNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GDirigibleNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;

    // Moves under the market and joins the level; only while it has no level.
    void placeInScene(GGameLevelScene* level, GBuildingNode* market);
    void startTripIn();
    // Unless forced, only a docked dirigible leaves.
    void startTripOut(bool forced);
    bool isDocked() const { return tripState == 2; }
    // From 0 at departure to about 1 at the return.
    f32 getTripProgress() const;
    // New offers from the market description and the level's stock.
    void prepareOffers();
    const Array<ProduceItemData*>& getOrders() const { return offers; }

private:
    // A buy offer gives `produced` of the item's resource for `required` gold; a sale the reverse.
    void addOffer(const MarketItem* item, bool buy, s32 produced, s32 required);
    void releaseOffers();

    GBuildingNode* market = nullptr; // the parent once placed
    Array<ProduceItemData*> offers;  // one reference each
    s32 tripState = 2;               // 0 flying in, 1 flying out, 2 docked
};

// The node when it is a dirigible, else null.
GDirigibleNode* asDirigibleNode(BaseNode* node);
