// The market's dirigible: once the market is built it flies in from beyond the upper left, docks on
// the market with buy and sale offers sized to the level's stock, and after a deal (or the
// market's destruction, for good) flies out beyond the upper right, waits and comes back.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Vector3.h"
#include "game/world/ObjectNode.h"

class GBuildingNode;
class ProduceItemData;
struct MarketItem;

class GDirigibleNode : public GObjectNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_DIRIGIBLE_NODE;
    static constexpr u32 kHookInterval = 30;

    enum TripState : s32
    {
        FlyingIn = 0,
        FlyingOut = 1,
        Docked = 2,
    };

    GDirigibleNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GDirigibleNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override;
    // Then the market, the first-arrival and leaving flags and the trip state.
    void copyFrom(const BaseNode* other) override;

    // Only while no level is set: moves under the market and takes the level.
    virtual void placeInScene(GGameLevelScene* level, GBuildingNode* marketNode);
    // 4138: consumed, nothing else.
    virtual bool onDestroyOrdered(CEvent* event);
    // 4137: leaves for good, turning back at once when flying in.
    virtual bool departNow(CEvent* event);

    void startTripIn();
    // Unless forced, only when docked.
    void startTripOut(bool forced);
    // The 30 ms hook; false once docked, gone or detached.
    bool update(u32 elapsedMs) override;
    void prepareOffers();

    bool isDocked() const { return tripState == Docked; }
    const Array<ProduceItemData*>& getOrders() const { return offers; }
    // 0 at departure to about 1 on arrival; 1 for a trip that cannot take time.
    f32 getTripProgress() const;
    // Pixels per second; plain leaves out the slowing down before docking.
    f32 getSpeed(bool plain) const;

    GBuildingNode* getMarket() const { return market; }
    s32 getTripState() const { return tripState; }
    bool isFirstArrival() const { return firstArrival; }
    bool isLeaving() const { return leaving; }
    u32 getStartDelay() const { return startDelay; }
    u32 getElapsed() const { return elapsed; }
    const Vector3& getTripStart() const { return start; }
    const Vector3& getTripTarget() const { return target; }
    f32 getDistance() const { return distance; }

private:
    // An offer of the item: a buy gives `produced` of its resource for `required` gold, a sale the
    // reverse. Its button by how the required amount divides the item's range maximum.
    void addOffer(const MarketItem* item, bool buy, s32 produced, s32 required);
    void releaseOffers();
    // The level's "Scene" child, or null.
    BaseNode* findSceneAnchor() const;
    // A world point in the market's coordinates; the origin when the market's transform has no
    // inverse.
    Vector3 toMarketSpace(const Vector3& world) const;
    f32 boundsLength() const;
    // The time of the current trip in seconds (with the wait before a return); 0 or below, or not
    // finite, when the trip cannot take time.
    f32 tripSeconds() const;
    void registerHook();

    GBuildingNode* market = nullptr; // the parent once placed
    u32 startDelay = 0;
    u32 elapsed = 0;
    u32 delayCounter = 0;
    bool firstArrival = true;
    bool leaving = false;
    Vector3 start;
    Vector3 target;
    Vector3 reentry;
    f32 distance = 0.0f;
    Vector3 direction;
    Array<ProduceItemData*> offers; // one reference each
    s32 tripState = Docked;
};

// The node when it is a dirigible, else null.
GDirigibleNode* asDirigibleNode(BaseNode* node);
