// The market's dirigible on the office fixture, the house standing in for the market: its offers
// from the level's stock, its trips in and out on the level's scheduler, and the configuration
// values that would stop a trip or divide by zero.
#include "engine/core/Random.h"
#include "engine/core/SharedService.h"
#include "engine/nodes/ProgressBarNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GlobalConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/DirigibleNode.h"
#include "tests/game/world/OfficeTestSupport.h"
#include "tests/support/FakeAudio.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

namespace
{
// The dock relative to the house; its z is the depth the dirigible is drawn at when docking.
const Vector3 kDock(20, -30, 7);

struct DirigibleLevel
{
    OfficeLevel w;
    GGameLevelScene* level = nullptr;
    GGlobalConfig* settings = nullptr;
    MarketDescription* market = nullptr;
    RefPtr<GDirigibleNode> dirigible;

    DirigibleLevel()
    {
        // If the office fixture fails, the pointers stay null and ready() reports false.
        if (!w.ready())
            return;
        level = w.placed.level.get();
        level->setBounds(Vector3(800, 600, 0));
        // One buy item: 10 to 50 materials at 2 gold each, with three button templates.
        w.placed.objects->read(readerOver("<ObjectsConfiguration><Market><BuyItems>"
                                          "<Item Resource=\"Materials\" Range=\"10;50\" Price=\"2\" "
                                          "ButtonsTemplates=\"Small;Big;Huge\"/></BuyItems></Market>"
                                          "</ObjectsConfiguration>")
                                   .get());
        market = w.placed.objects->getMarket();
        GGameApplication* game = GGameApplication::getInstance();
        // The global configuration comes from the running application and may be absent.
        settings = game ? game->getGlobalConfig() : nullptr;
        if (settings)
        {
            // At 2 the first arrival takes 2000 ms, as the 0.5 progress after 1000 ms shows. Speed
            // is 100 px per second and the wait 1000 ms.
            settings->dirigibleFirstArrivalTime = 2;
            settings->dirigibleSpeed = 100.0f;
            settings->dirigibleDelay = 1000;
        }
        dirigible = RefPtr<GDirigibleNode>(new GDirigibleNode(ContentRef(), nullptr, nullptr));
        dirigible->setName(NameId("Dirigible"));
        dirigible->setPosition(kDock);
        dirigible->setBounds(Vector3(64, 48, 0));
        dirigible->setParent(w.house);
        // Seeding the shared random makes the offer draws repeat from test to test.
        if (CRandom* random = getSharedRandom())
            random->seed(5489);
        // Cleared so cues() counts only this test's sounds.
        FakeSound::playLog().clear();
    }
    bool ready() const { return level && settings && market && dirigible; }
    // Adds the difference, so the stock ends at amount: from 40 gold, 137 adds 97.
    void setStock(NameId name, s32 amount) { level->addResource(name, amount - level->getResourceAmount(name)); }
    void launch()
    {
        dirigible->placeInScene(level, w.house);
        dirigible->startTripIn();
    }
    bool docked(u32 limitMs = 20000)
    {
        return w.runUntil([&] { return dirigible->isDocked(); }, limitMs);
    }
    s32 cues() const
    {
        // Counts every played file whose name contains "Dirigible".
        s32 count = 0;
        for (const std::string& file : FakeSound::playLog())
            count += file.find("Dirigible") != std::string::npos ? 1 : 0;
        return count;
    }
};

// Writes "+N name" for each produced entry, " -N name" for each required one, then the button
// template or "none", for example "+50 Materials -100 Gold Small".
std::string describeOffer(const ProduceItemData* offer)
{
    std::string text;
    for (const auto& entry : offer->produced)
        text += "+" + std::to_string(entry.value) + " " + entry.key.getName().c_str();
    for (const auto& entry : offer->required)
        text += " -" + std::to_string(entry.value) + " " + entry.key.getName().c_str();
    text += std::string(" ") + (offer->buttonTemplate.isEmpty() ? "none" : offer->buttonTemplate.getName().c_str());
    return text;
}

MarketItem marketItem(const char* resource, s32 low, s32 high, s32 price, std::initializer_list<const char*> buttons)
{
    MarketItem item;
    item.resource = NameId(resource);
    item.range = IntPair{low, high};
    item.price = price;
    for (const char* button : buttons)
        item.buttonTemplates.append(NameId(button));
    return item;
}
} // namespace

TEST(DirigibleNodeTest, OffersFollowTheStockAndTheMarket)
{
    const MarketItem materials = marketItem("Materials", 10, 50, 2, {"Small", "Big", "Huge"});
    const MarketItem tooBig = marketItem("Food", 500, 600, 1, {"Small"});
    const MarketItem stone = marketItem("Stone", 10, 30, 4, {"Sell"});
    struct Case
    {
        const char* name;
        s32 gold;
        std::vector<MarketItem> buys;
        std::vector<MarketItem> sales;
        u32 count;
        bool available;
        std::set<std::string> seen; // every single offer met over the draws; empty: not checked
    };
    // With 18 gold, the minimum of 10 materials at 2 gold costs 20, so nothing is offered. A price
    // at the int top makes each sale's gold stop at 2147483647.
    const Case cases[] = {
        {"137 gold: the four variants, a free one asks 1 gold, buttons by price", 137, {materials}, {}, 1, true,
         {"+50 Materials -100 Gold Small", "+50 Materials -50 Gold Big", "+25 Materials -25 Gold Huge",
          "+25 Materials -1 Gold Huge"}},
        {"18 gold: too little for the minimum, nothing offered or marked", 18, {materials}, {}, 0, true, {}},
        {"only the second item qualifies: it fills the list from its spares", 137, {tooBig, materials}, {}, 2, true,
         {}},
        {"one qualifying of five: four offers, none available", 137, {tooBig, tooBig, tooBig, tooBig, materials}, {}, 4,
         false, {}},
        {"sales of 25 stone at the four prices", 0, {}, {stone}, 1, true,
         {"+100 Gold -25 Stone Sell", "+50 Gold -25 Stone Sell", "+24 Gold -12 Stone Sell",
          "+12 Gold -12 Stone Sell"}},
        {"a price of 0 is skipped", 137, {marketItem("Materials", 0, 50, 0, {"Small"})}, {}, 0, true, {}},
        {"a price that makes every sale pass the int range pays the most an int holds", 0, {},
         {marketItem("Stone", 10, 30, std::numeric_limits<s32>::max(), {"Sell"})}, 1, true,
         {"+2147483647 Gold -25 Stone Sell", "+2147483647 Gold -12 Stone Sell"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DirigibleLevel d;
        ASSERT_TRUE(d.ready());
        d.setStock(GameNames::Gold, c.gold);
        // 27 stone are in stock for the sale offers.
        d.setStock(GameNames::Stone, 27);
        d.market->buyItems.clear();
        d.market->saleItems.clear();
        for (const MarketItem& item : c.buys)
            d.market->buyItems.append(item);
        for (const MarketItem& item : c.sales)
            d.market->saleItems.append(item);
        // Placing it in the scene lets prepareOffers read the level's stock.
        d.dirigible->placeInScene(d.level, d.w.house);
        std::set<std::string> seen;
        // 60 draws give every random variant a chance to appear in the seen set.
        for (s32 draw = 0; draw < 60; ++draw)
        {
            d.dirigible->prepareOffers();
            const Array<ProduceItemData*>& offers = d.dirigible->getOrders();
            ASSERT_EQ(c.count, offers.getSize());
            for (const ProduceItemData* offer : offers)
            {
                EXPECT_EQ(c.available, offer->available) << describeOffer(offer);
                seen.insert(describeOffer(offer));
                // In the two-item case the first item is too big, so every offer must come from
                // the materials item.
                if (c.buys.size() == 2)
                {
                    EXPECT_GT(offer->produced.findValue(GameNames::Materials), 0) << "both from the second item";
                }
            }
            if (c.count == 2)
            {
                EXPECT_NE(describeOffer(offers[0]), describeOffer(offers[1])) << "a spare is taken once";
            }
        }
        if (!c.seen.empty())
        {
            EXPECT_EQ(c.seen, seen);
        }
    }
}

TEST(DirigibleNodeTest, TripsInAndOutOnTheLevelsScheduler)
{
    DirigibleLevel d;
    ASSERT_TRUE(d.ready());
    d.launch();
    GDirigibleNode* dirigible = d.dirigible.get();
    // Launching starts the trip in on the level's scheduler.
    EXPECT_EQ(GDirigibleNode::FlyingIn, dirigible->getTripState());
    EXPECT_EQ(d.level->getScheduler(), dirigible->getScheduler());
    EXPECT_LT(dirigible->getPosition().x, kDock.x) << "from beyond the upper left";
    EXPECT_LT(dirigible->getPosition().y, kDock.y);
    d.w.run(1000);
    // 1000 ms of a 2000 ms first arrival gives a progress of 0.5.
    EXPECT_NEAR(0.5f, dirigible->getTripProgress(), 0.02f) << "elapsed over the first-arrival time";
    ASSERT_TRUE(d.docked(1200));
    EXPECT_EQ(kDock, dirigible->getPosition());
    EXPECT_EQ(1, d.cues());
    EXPECT_FALSE(dirigible->getOrders().isEmpty());
    // Docking leaves the scheduler, so the docked dirigible gets no updates.
    EXPECT_EQ(nullptr, dirigible->getScheduler()) << "no updates while docked";

    // A deal sends it out beyond the upper right; it waits and comes back with new offers.
    dirigible->startTripOut(false);
    ASSERT_EQ(GDirigibleNode::FlyingOut, dirigible->getTripState());
    EXPECT_GT(dirigible->getTripTarget().x, kDock.x);
    EXPECT_LT(dirigible->getTripTarget().y, kDock.y);
    // The planned time is the distance at 100 px per second in ms, plus the 1000 ms wait.
    const f32 tripMs = dirigible->getDistance() / 100.0f * 1000.0f + 1000.0f;
    ASSERT_TRUE(d.w.runUntil([&] { return dirigible->getTripState() == GDirigibleNode::FlyingIn; }));
    EXPECT_EQ(1000u, dirigible->getStartDelay());
    f32 lastProgress = 0.0f;
    u32 ms = 0;
    // Samples the progress every 10 ms for up to 60 s; lastProgress keeps the value from the step
    // before docking.
    while (!dirigible->isDocked() && ms < 60000)
    {
        lastProgress = dirigible->getTripProgress();
        d.w.run(10);
        ms += 10;
    }
    ASSERT_TRUE(dirigible->isDocked());
    EXPECT_NEAR(1.0f, lastProgress, 0.25f) << "about 1 when back, " << tripMs << " ms planned";
    EXPECT_EQ(kDock, dirigible->getPosition());
    // The second docking plays a second cue.
    EXPECT_EQ(2, d.cues());
}

TEST(DirigibleNodeTest, SlowsDownAndDescendsBeforeDockingFromTheSecondTrip)
{
    DirigibleLevel d;
    ASSERT_TRUE(d.ready());
    d.launch();
    ASSERT_TRUE(d.docked());
    d.dirigible->startTripOut(false);
    ASSERT_TRUE(d.w.runUntil([&] { return d.dirigible->getTripState() == GDirigibleNode::FlyingIn; }));
    // Runs until within 20 px of the dock on the second trip in.
    ASSERT_TRUE(d.w.runUntil([&] {
        const Vector3 p = d.dirigible->getPosition();
        return std::hypot(p.x - kDock.x, p.y - kDock.y) < 20.0f;
    }));
    // Near the dock getSpeed(false) gives a third of the configured speed, while getSpeed(true)
    // gives the full speed.
    EXPECT_FLOAT_EQ(100.0f / 3.0f, d.dirigible->getSpeed(false));
    EXPECT_FLOAT_EQ(100.0f, d.dirigible->getSpeed(true));
    EXPECT_EQ(kDock.z, d.dirigible->getPosition().z) << "drawn at the docking depth";
}

TEST(DirigibleNodeTest, LeavesForGoodWhenTheMarketGoes)
{
    DirigibleLevel d;
    ASSERT_TRUE(d.ready());
    d.launch();
    d.w.run(500);
    RefPtr<CEvent> ordered(new GDestroyOrderedEvent(d.w.house));
    // A destroy order alone is handled but changes nothing.
    EXPECT_TRUE(d.dirigible->onEvent(ordered.get()));
    EXPECT_EQ(GDirigibleNode::FlyingIn, d.dirigible->getTripState()) << "the order alone changes nothing";
    RefPtr<CEvent> destroyed(new GBuildingDestroyedEvent(d.w.house));
    // The destroyed event turns it out at once and marks it as leaving; it later leaves its parent
    // and the scheduler without a cue.
    EXPECT_TRUE(d.dirigible->onEvent(destroyed.get()));
    EXPECT_EQ(GDirigibleNode::FlyingOut, d.dirigible->getTripState()) << "turns back at once";
    EXPECT_TRUE(d.dirigible->isLeaving());
    ASSERT_TRUE(d.w.runUntil([&] { return d.dirigible->getParent() == nullptr; }));
    EXPECT_EQ(nullptr, d.dirigible->getScheduler());
    EXPECT_EQ(0, d.cues());
}

TEST(DirigibleNodeTest, ValuesThatCannotTimeATripEndItAtOnce)
{
    struct Case
    {
        const char* name;
        s32 firstArrival;
        f32 speed;
        s32 delay;
    };
    const Case cases[] = {
        {"zero first arrival", 0, 100.0f, 1000},
        {"negative first arrival", -3, 100.0f, 1000},
        {"zero speed", 2, 0.0f, 1000},
        {"negative speed", 2, -50.0f, 1000},
        {"negative delay", 2, 100.0f, -5000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DirigibleLevel d;
        ASSERT_TRUE(d.ready());
        d.settings->dirigibleFirstArrivalTime = c.firstArrival;
        d.settings->dirigibleSpeed = c.speed;
        d.settings->dirigibleDelay = c.delay;
        d.launch();
        // A first arrival of 0 or below sets the progress to 1 at once and docks on the first
        // update.
        if (c.firstArrival <= 0)
        {
            EXPECT_FLOAT_EQ(1.0f, d.dirigible->getTripProgress());
            ASSERT_TRUE(d.docked(100)) << "ends at the first update";
            continue;
        }
        ASSERT_TRUE(d.docked(3000));
        d.dirigible->startTripOut(false);
        // A speed of 0 or below sets the progress to 1, so out, wait and in all finish within 1200
        // ms without moving.
        if (c.speed <= 0.0f)
        {
            EXPECT_FLOAT_EQ(1.0f, d.dirigible->getTripProgress());
            ASSERT_TRUE(d.docked(1200)) << "out, the wait, and in without moving";
            continue;
        }
        ASSERT_TRUE(d.w.runUntil([&] { return d.dirigible->getTripState() == GDirigibleNode::FlyingIn; }));
        // A negative delay counts as no wait.
        EXPECT_EQ(0u, d.dirigible->getStartDelay()) << "below 0 counts as no wait";
        EXPECT_TRUE(d.docked());
    }
}

TEST(DirigibleNodeTest, DetachedByARestartItStopsFlying)
{
    DirigibleLevel d;
    ASSERT_TRUE(d.ready());
    // The house becomes the market, which binds its dirigible.
    OfficeLevel::addNode(d.w.collection.get(), "Market1");
    d.w.placed.objects->read(readerOver("<ObjectsConfiguration><Building><Name Value=\"Market1\"/>"
                                        "<Type Value=\"Commercial\"/></Building></ObjectsConfiguration>")
                                 .get());
    d.w.house->setLevelDescription(d.w.find("Market1"), false, false);
    d.w.house->setTemplateName(NameId("Market1"));
    ASSERT_EQ(d.dirigible.get(), d.w.house->getDirigibleNode().get());
    d.launch();
    d.w.run(300);
    // Resetting the house to another type detaches the dirigible mid-flight; it then keeps its
    // trip state but has no scheduler.
    d.w.house->resetToType(NameId("House1"));
    EXPECT_EQ(nullptr, d.dirigible->getParent());
    d.w.run(5000);
    EXPECT_EQ(nullptr, d.dirigible->getScheduler());
    EXPECT_EQ(GDirigibleNode::FlyingIn, d.dirigible->getTripState()) << "stopped where it was";
    EXPECT_EQ(0, d.cues());
}

TEST(DirigibleNodeTest, TheMarketsBarFollowsItsTrip)
{
    DirigibleLevel d;
    ASSERT_TRUE(d.ready());
    BaseNode* market = OfficeLevel::addNode(d.w.collection.get(), "Market1");
    // The market template gets a "ProgressBar" child; the collection's postLoad follows so the
    // house can find the bar through the template.
    auto* bar = new ProgressBarNode(ContentRef(), market, nullptr);
    bar->drop();
    bar->setName(NameId("ProgressBar"));
    d.w.collection->postLoad();
    GBuildingNode* house = d.w.house;
    house->setTemplateName(NameId("Market1"));
    BaseProgressBarNode* shown = house->getProgressBar();
    ASSERT_TRUE(shown);
    ASSERT_EQ(d.dirigible.get(), house->getDirigibleNode().get());
    // Hidden before the launch.
    EXPECT_FALSE(shown->isVisible());

    d.launch();
    d.w.run(1000);
    // A house update shows the bar with the dirigible's trip progress, and hides it again once
    // docked.
    house->update(50);
    EXPECT_TRUE(shown->isVisible()) << "while it flies";
    EXPECT_NEAR(d.dirigible->getTripProgress(), shown->getValue(), 1e-6f);
    EXPECT_GT(shown->getValue(), 0.3f);
    ASSERT_TRUE(d.docked(1200));
    house->update(50);
    EXPECT_FALSE(shown->isVisible()) << "docked";
}
