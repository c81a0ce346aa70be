// Income, guests and service: the income and guests formulas, serve income, served guests, the
// servers a building registers with, the bonuses serve areas give and the highlight counter.
#include "game/shell/LevelConfig.h"
#include "game/shell/UniqUpgradeDescription.h"
#include "tests/game/world/BuildingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Describes a level 1 service building named Tavern1 with serve name Inn; the caller appends one
// or more serve area elements built by serveAreaXml.
std::string tavernXml(const std::string& area)
{
    return "<Name Value=\"Tavern1\"/><Type Value=\"Service\"/><Level Value=\"1\"/><ServeName "
           "Value=\"Inn\"/>" +
           area;
}

// Servers at the origin with a 200 x 200 polygon, houses placed by the test, a level configuration
// whose guests factor the test sets.
struct IncomeLayout : BuildingWorld
{
    // The Tavern1 template carries a 200-unit polygon at (10, 10, 0); the tests place inside
    // houses at points such as (50, 50) and outside ones at (500, 500) or (600, 20). The fresh
    // level configuration lets a test set its guests factor.
    IncomeLayout()
    {
        addPolygon(addTemplate("Tavern1", Vector3(10, 10, 0)), 200);
        addTemplate("House");
        config = RefPtr<GLevelConfig>(new GLevelConfig());
        level->setLevelConfig(config.get());
    }
    GBuildingNode* server(const char* name, const RefPtr<BuildingDescription>& description)
    {
        GBuildingNode* building = add(name, Vector3(0, 0, 0));
        give(building, description, "Tavern1");
        // No office here: the binding finds it unreachable.
        building->setReachable(true);
        return building;
    }
    GBuildingNode* house(const char* name, const Vector3& position, const std::string& xml)
    {
        GBuildingNode* building = add(name, position);
        give(building, describe(xml), "House");
        building->setReachable(true);
        return building;
    }
    RefPtr<GLevelConfig> config;
};
} // namespace

TEST(BuildingIncomeTest, IncomeInsideAndOutsideServeAreas)
{
    struct Case
    {
        s32 incomeGold;
        s32 level;
        bool inside;
        s32 income;
    };
    // Expected income: 7 gold at level 1 gives 7 inside an area and only 1 outside; 2 gold outside
    // gives 0; level 0 or a negative amount gives 0 even inside.
    for (const Case& c : {Case{7, 1, true, 7}, Case{7, 1, false, 1}, Case{2, 1, false, 0},
                          Case{7, 0, true, 0}, Case{-5, 1, true, 0}})
    {
        IncomeLayout layout;
        layout.server("Tavern", describe(tavernXml(serveAreaXml("Inn"))));
        GBuildingNode* house =
            layout.house("House", c.inside ? Vector3(50, 50, 0) : Vector3(500, 500, 0),
                         "<Type Value=\"Apartment\"/><Level Value=\"" + std::to_string(c.level) +
                             "\"/><IncomeGold Value=\"" + std::to_string(c.incomeGold) + "\"/>");
        layout.bind();
        EXPECT_EQ(c.income, house->computeIncome()) << c.incomeGold << " " << c.level << " " << c.inside;
    }
}

TEST(BuildingIncomeTest, GuestsScaleForApartmentsOnly)
{
    struct Case
    {
        const char* type;
        f32 factor;
        s32 guests;
    };
    // For apartments the factor scales the base plus the upgrade bonus: (5 + 2) x 1.5 = 10.5 is
    // expected as 11. A commercial building keeps 7 at any factor, a factor of 1 keeps 7, and a
    // negative factor gives 0.
    for (const Case& c : {Case{"Apartment", 1.5f, 11}, Case{"Commercial", 1.5f, 7},
                          Case{"Apartment", 1.0f, 7}, Case{"Apartment", -1.0f, 0}})
    {
        IncomeLayout layout;
        layout.config->settings.guestsCountFactor = c.factor;
        GBuildingNode* building = layout.house("B", Vector3(),
                                               std::string("<Type Value=\"") + c.type +
                                                   "\"/><Level Value=\"1\"/><GuestsCount Value=\"5\"/>");
        RefPtr<UniqUpgradeDescription> upgrade(new UniqUpgradeDescription());
        upgrade->name = NameId("Porch");
        upgrade->guestsBonus = 2;
        building->applyUniqUpgrade(upgrade.get());
        EXPECT_EQ(c.guests, building->getGuestsCount()) << c.type << " " << c.factor;
    }
}

TEST(BuildingIncomeTest, ServeIncomeAndServedGuests)
{
    IncomeLayout layout;
    RefPtr<BuildingDescription> tavern =
        describe(tavernXml(serveAreaXml("Inn", "ServeIncome=\"2\" ServeIncomeGold=\"0.5\"")));
    GBuildingNode* server = layout.server("Tavern", tavern);
    const std::string house = "<Type Value=\"Apartment\"/><Level Value=\"1\"/><GuestsCount Value=\"4\"/>";
    // Three houses inside the area at x 20, 60 and 100 and one far outside at x 600, each with 4
    // guests.
    GBuildingNode* idle = layout.house("Idle", Vector3(20, 20, 0), house);
    GBuildingNode* earning = layout.house("Earning", Vector3(60, 20, 0), house);
    GBuildingNode* broken = layout.house("Broken", Vector3(100, 20, 0), house);
    layout.house("Far", Vector3(600, 20, 0), house);
    layout.bind();
    earning->setActionState(8, nullptr);
    // The broken house counts for neither serve income nor served guests: the 8 served guests are
    // the idle and earning houses' 4 each.
    broken->setProblem(1, true);

    // Only the idle house pays serve income: 4 guests x 2 money, x 0.5 gold.
    Map<NameId, s32> income = server->computeServeIncome(tavern.get());
    EXPECT_EQ(8, income.findValue(NameId("Money")));
    EXPECT_EQ(2, income.findValue(NameId("Gold")));
    // Without a description the map comes back empty.
    EXPECT_TRUE(server->computeServeIncome(nullptr).isEmpty());
    // Served guests count action state 8 as well.
    EXPECT_EQ(8, server->getServedGuests(tavern.get()));

    // Another building registered as the idle house's server takes it away.
    GBuildingNode* rival = layout.server("Rival", tavern);
    // The rival, at the same spot, claims the houses first, so findServer on the idle house names
    // it at indexes 0 and 2.
    rival->claimServedBuildings();
    EXPECT_EQ(rival, idle->findServer(0, NameId("Inn")));
    EXPECT_EQ(rival, idle->findServer(2, NameId("Inn")));
    server->claimServedBuildings();
    EXPECT_EQ(rival, idle->findServer(1, NameId("Inn"))) << "the first registration stays";
    // With the houses claimed by the rival, the first server earns nothing and serves no guests.
    EXPECT_EQ(0, server->computeServeIncome(tavern.get()).findValue(NameId("Gold")));
    EXPECT_EQ(0, server->getServedGuests(tavern.get()));
    // Releasing leaves the idle house with no server at index 0, and the first server counts both
    // houses again (4 + 4).
    rival->releaseServedBuildings();
    EXPECT_EQ(nullptr, idle->findServer(0, NameId("Inn")));
    EXPECT_EQ(8, server->getServedGuests(tavern.get()));
}

TEST(BuildingIncomeTest, EachServeAreaGivesItsBonusOnce)
{
    IncomeLayout layout;
    RefPtr<BuildingDescription> tavern =
        describe(tavernXml(serveAreaXml("Inn", "IncomeBonus=\"3\" GuestsAddBonus=\"2\"") +
                           serveAreaXml("Yard", "IncomeBonus=\"1\"")));
    // Two servers share one description, so the house lies within each area twice; each area's
    // bonus is still expected to count only once.
    GBuildingNode* first = layout.server("First", tavern);
    GBuildingNode* second = layout.server("Second", tavern);
    GBuildingNode* house =
        layout.house("House", Vector3(50, 50, 0), "<Type Value=\"Apartment\"/><Level Value=\"1\"/>");
    GBuildingNode* place = layout.house("Place", Vector3(80, 50, 0), "<Type Value=\"BuildingPlace\"/>");
    layout.bind();
    // As the level's set-up does: the first server of a serve name is the registered one.
    first->claimServedBuildings();
    second->claimServedBuildings();
    RefPtr<UniqUpgradeDescription> upgrade(new UniqUpgradeDescription());
    upgrade->name = NameId("Sign");
    upgrade->incomeBonus = 10;
    house->applyUniqUpgrade(upgrade.get());

    // House: Inn 3 + Yard 1 + upgrade 10 = 14 income and Inn's 2 guests; the place gets the areas'
    // 3 + 1 = 4 income but no guests.
    house->recomputeBonuses();
    EXPECT_EQ(3 + 1 + 10, house->getIncomeBonus());
    EXPECT_EQ(2, house->getGuestsBonus());
    place->recomputeBonuses();
    EXPECT_EQ(4, place->getIncomeBonus());
    EXPECT_EQ(0, place->getGuestsBonus()) << "a place of level 0 gets no guests";

    // A busy or broken house gets nothing from the areas.
    house->setActionState(1, nullptr);
    house->recomputeBonuses();
    EXPECT_EQ(10, house->getIncomeBonus());
}

TEST(BuildingIncomeTest, HighlightCounter)
{
    BuildingWorld world(false);
    GBuildingNode* building = world.add("B");
    // Lowering the count at zero is expected to return true and leave the building unhighlighted.
    EXPECT_TRUE(building->adjustHighlightCount(false));
    EXPECT_FALSE(building->isHighlighted());
    // Two raises and one lowering leave it highlighted; only the second lowering clears it, so the
    // state follows a count, not the last call.
    building->adjustHighlightCount(true);
    building->adjustHighlightCount(true);
    building->adjustHighlightCount(false);
    EXPECT_TRUE(building->isHighlighted());
    building->adjustHighlightCount(false);
    EXPECT_FALSE(building->isHighlighted());
}
