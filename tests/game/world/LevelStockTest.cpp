// The level stock: quest tools, caps, characters, "Guests", spending, and what an addition reports to
// the level's parent; additions from documents never wrap and never take an amount below 0.
#include "LevelTestSupport.h"

#include "game/world/LevelEvents.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The two ends of s32; the tables add and spend them to check that amounts saturate instead of
// wrapping.
constexpr s32 kMax = std::numeric_limits<s32>::max();
constexpr s32 kMin = std::numeric_limits<s32>::min();

NameId name(const char* text)
{
    return NameId(text);
}

// The fixture level shown and placed under its owner, configurations bound, nothing queued yet.
struct StockLevel : PlacedLevel
{
    // The order matters: configurations are bound before the level is shown and placed. The flush
    // delivers the setup's queued events, so clearing the record and the stock-changed flag
    // afterwards leaves each test with nothing recorded.
    StockLevel()
    {
        bind();
        show();
        placeUnderOwner();
        flush();
        owner->events.clear();
        level->setStockChanged(false);
    }
};
} // namespace

TEST(LevelStockTest, AddingOneResource)
{
    // One addResource call: the starting amount, the amount given, the amount expected afterwards,
    // and the value the single added event carries for that name.
    struct Case
    {
        const char* what;
        const char* resource;
        s32 before;
        s32 added;
        s32 after;
        s32 reported;
    };
    // Worked rows: 9999990 + 50 stops at the gold cap 9999999 yet reports 50, while 20000000 from
    // 0 reports the cap itself; 3 - 10 stops at 0 but reports -10; a quest tool becomes 1000
    // whatever is given; kMax - 1 + kMax stays kMax.
    const Case cases[] = {
        {"plain", "Stone", 10, 5, 15, 5},
        {"quest tool", "QuestAxe", 0, 5, 1000, 5},
        {"quest tool again", "QuestAxe", 1000, 5, 1000, 5},
        {"gold at its cap", "Gold", 9999990, 50, 9999999, 50},
        {"gold past its cap in one go", "Gold", 0, 20000000, 9999999, 9999999},
        {"negative stops at 0", "Stone", 3, -10, 0, -10},
        {"saturates", "Apple", kMax - 1, kMax, kMax, kMax},
        {"most negative", "Apple", 7, kMin, 0, kMin},
    };
    for (const Case& c : cases)
    {
        StockLevel placed;
        GGameLevelScene* level = placed.level.get();
        // Spending never goes below 0, so a cost of kMax empties the starting Gold (150) and
        // Materials; for Gold, the row's before amount then becomes the whole stock.
        level->spendResources(nameCounts({{"Gold", kMax}, {"Materials", kMax}}));
        level->addResources(nameCounts({{c.resource, c.before}}));
        // The seeding's own event and flag are delivered and cleared here, so only the addition
        // under test is observed.
        placed.flush();
        placed.owner->events.clear();
        level->setStockChanged(false);

        level->addResource(name(c.resource), c.added);
        EXPECT_EQ(level->getResourceAmount(name(c.resource)), c.after) << c.what;
        EXPECT_TRUE(level->isStockChanged()) << c.what;
        EXPECT_TRUE(placed.owner->events.empty()) << "queued until the flush: " << c.what;
        placed.flush();
        const std::vector<GResourcesAddedEvent*> added = placed.owner->all<GResourcesAddedEvent>();
        ASSERT_EQ(added.size(), 1u) << c.what;
        EXPECT_EQ(added[0]->amounts.findValue(name(c.resource)), c.reported) << c.what;
        // The one recorded event is the added event, so a single addResource call queues no second
        // event, unlike a reported addResources call.
        EXPECT_EQ(placed.owner->typeIds(), std::vector<s32>{4127}) << "no recalculation: " << c.what;
    }
}

TEST(LevelStockTest, AddingMaps)
{
    // reported drives two checks: whether the stock-changed flag is set, and whether any event
    // reaches the owner after the flush.
    struct Case
    {
        const char* what;
        Map<NameId, s32> added;
        Map<NameId, s32> after; // amounts of the names after the addition
        bool reported;
    };
    // Traced from the seeding below (Gold 100, Apple 5): Gold 100 - 50 gives 50 yet sets no flag;
    // Gold 100 - 500 stops at 0; Crystal 20000 caps at 9999; QuestHammer 2 becomes 1000; Apple 5 +
    // kMax saturates; the characters stay at 0.
    const Case cases[] = {
        {"characters are skipped", nameCounts({{"Worker1", 4}, {"Hero", 1}, {"Fairy", 2}, {"Stone", 1}}),
         nameCounts({{"Worker1", 0}, {"Hero", 0}, {"Fairy", 0}, {"Stone", 1}}), true},
        {"all zero or negative: changed, not reported", nameCounts({{"Gold", -50}, {"Stone", 0}}),
         nameCounts({{"Gold", 50}, {"Stone", 0}}), false},
        {"negative stops at 0", nameCounts({{"Gold", -500}, {"Food", 3}}),
         nameCounts({{"Gold", 0}, {"Food", 3}}), true},
        {"caps and quest tools", nameCounts({{"Crystal", 20000}, {"QuestHammer", 2}}),
         nameCounts({{"Crystal", 9999}, {"QuestHammer", 1000}}), true},
        {"saturates", nameCounts({{"Apple", kMax}, {"Pear", kMax}}),
         nameCounts({{"Apple", kMax}, {"Pear", kMax}}), true},
    };
    for (const Case& c : cases)
    {
        StockLevel placed;
        GGameLevelScene* level = placed.level.get();
        // Gold goes from 150 to 100 and Materials to 0; Apple 5 gives the saturating row an amount
        // to add to.
        level->spendResources(nameCounts({{"Gold", 50}, {"Materials", kMax}}));
        level->addResources(nameCounts({{"Apple", 5}}));
        placed.flush();
        placed.owner->events.clear();
        level->setStockChanged(false);

        level->addResources(c.added);
        for (const auto& entry : c.after)
            EXPECT_EQ(level->getResourceAmount(entry.key), entry.value)
                << c.what << ": " << entry.key.getName().c_str();
        EXPECT_EQ(level->isStockChanged(), c.reported) << c.what;
        placed.flush();
        const std::vector<GResourcesAddedEvent*> added = placed.owner->all<GResourcesAddedEvent>();
        // An unreported addition queues nothing at all, not even the recalculation's event.
        if (!c.reported)
        {
            EXPECT_TRUE(placed.owner->events.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(added.size(), 1u) << c.what;
        // The whole map as given, before any cap; then the recalculation's level change.
        EXPECT_EQ(added[0]->amounts.getSize(), c.added.getSize()) << c.what;
        for (const auto& entry : c.added)
            EXPECT_EQ(added[0]->amounts.findValue(entry.key), entry.value) << c.what;
        EXPECT_EQ(placed.owner->typeIds(), (std::vector<s32>{4127, 4111})) << c.what;
    }
}

TEST(LevelStockTest, SpendingGuestsAndItems)
{
    StockLevel placed;
    GGameLevelScene* level = placed.level.get();
    EXPECT_EQ(level->getResourceAmount(name("Gold")), 150) << "the starting resources";
    EXPECT_EQ(level->getResourceAmount(name("Crystal")), 0) << "a negative starting amount stops at 0";

    // 150 - 30 leaves 120 Gold; Materials cannot cover 60 and stops at 0; Wood still has a stock
    // entry after being spent.
    level->spendResources(nameCounts({{"Gold", 30}, {"Materials", 60}, {"Wood", 1}}));
    EXPECT_EQ(level->getResourceAmount(name("Gold")), 120);
    EXPECT_EQ(level->getResourceAmount(name("Materials")), 0) << "never below 0";
    EXPECT_TRUE(level->getStock().contains(name("Wood")));
    EXPECT_TRUE(level->isStockChanged());
    // 120 + kMax would pass the s32 range, so the amount stops at kMax; kMin below is also a
    // negative cost and likewise leaves kMax.
    level->spendResources(nameCounts({{"Gold", -kMax}}));
    EXPECT_EQ(level->getResourceAmount(name("Gold")), kMax) << "a negative cost adds, saturating";
    level->spendResources(nameCounts({{"Gold", kMin}}));
    EXPECT_EQ(level->getResourceAmount(name("Gold")), kMax);

    // "Guests" reads the served and extra guests; spending takes the stock entry of that name.
    level->addResources(nameCounts({{"Guests", 8}}));
    // The 8 lands in the stock entry, not in the amount read back, which is still 0.
    EXPECT_EQ(level->getResourceAmount(name("Guests")), 0);
    level->addExtraGuests(5);
    EXPECT_EQ(level->getResourceAmount(name("Guests")), 5);
    // Each need is met: 5 guests of 5, 100 Gold of kMax, and a negative need for Stone; an empty
    // map is met too.
    EXPECT_TRUE(level->hasResources(nameCounts({{"Guests", 5}, {"Gold", 100}, {"Stone", -3}})));
    EXPECT_FALSE(level->hasResources(nameCounts({{"Guests", 6}})));
    EXPECT_TRUE(level->hasResources(Map<NameId, s32>()));
    // The stock entry drops from 8 to 5, while the amount read stays the 5 extra guests, so the
    // two fives come from different sources.
    level->spendResources(nameCounts({{"Guests", 3}}));
    EXPECT_EQ(level->getStock().findValue(name("Guests")), 5);
    EXPECT_EQ(level->getResourceAmount(name("Guests")), 5);

    // Items are what is neither a resource, a character nor a quest tool.
    level->addResources(nameCounts({{"Apple", 2}, {"QuestAxe", 1}, {"Pear", 0}, {"Stone", 4}}));
    // Apple 2 is the only item: Stone is a resource and QuestAxe a quest tool, and neither Pear at
    // 0 nor any earlier name appears.
    const Map<NameId, s32> items = level->getStockItems();
    EXPECT_EQ(items.getSize(), 1u);
    EXPECT_EQ(items.findValue(name("Apple")), 2);

    // History counters saturate too: kMax + 3 stays kMax, and a default NameId adds no counter,
    // which leaves one entry.
    level->addHistoryAction(name("Hammered"), kMax);
    level->addHistoryAction(name("Hammered"), 3);
    level->addHistoryAction(NameId(), 3);
    EXPECT_EQ(level->getHistoryCounters().findValue(name("Hammered")), kMax);
    EXPECT_EQ(level->getHistoryCounters().getSize(), 1u);
}

TEST(LevelStockTest, WithoutAnOfficeThereAreNoItems)
{
    // A second fixture file, on which the Apple just added is not an item, though on the first
    // fixture it was the one item.
    PlacedLevel placed(LevelPlayer(), "LevelWithoutScene.qscn");
    placed.bind();
    placed.level->addResources(nameCounts({{"Apple", 2}}));
    EXPECT_EQ(placed.level->getStockItems().getSize(), 0u);
    EXPECT_FALSE(placed.level->isCharacterName(name("Apple")));
    // Character names come from the level config: with it Worker1 is one, and with a null config
    // nothing is.
    EXPECT_TRUE(placed.level->isCharacterName(name("Worker1")));
    placed.level->setLevelConfig(nullptr);
    EXPECT_FALSE(placed.level->isCharacterName(name("Worker1")));
}
