// Building kinds by template name, the buildings a server covers, who lies in a serve area, the
// bonus of one serve area and when the income task starts.
#include "game/world/ServeAreas.h"
#include "game/world/GameTask.h"
#include "tests/game/world/RandomTown.h"

#include <gtest/gtest.h>

namespace
{
// Joins the node names with commas in the order the array holds them, so each expected string also
// checks the order `getServedBuildings` returns, and an empty array gives an empty string.
std::string servedNames(const Array<GBuildingNode*>& nodes)
{
    std::string text;
    for (const GBuildingNode* node : nodes)
        text += (text.empty() ? "" : ",") + std::string(node->getName().getName().c_str());
    return text;
}

// A server at the origin whose template's polygon is the square (0, 0) .. (side, side).
struct ServeLayout : BuildingWorld
{
    // Registers the Tavern1 template with a 20 x 20 root, plus the House1 and HeadquartersHeroes
    // templates. It then adds "Server" as a level 1 Service building whose "Inn" serve area
    // carries IncomeBonus 3 and GuestsAddBonus 2.
    explicit ServeLayout(f32 side = 100.0f)
    {
        BaseNode* serverTemplate = addTemplate("Tavern1", Vector3(20, 20, 0));
        // The polygon hangs under the template root, as the corner test later checks through
        // `getParent`.
        addPolygon(serverTemplate, side);
        addTemplate("House1");
        addTemplate("HeadquartersHeroes");
        server = add("Server");
        give(server,
             describe("<Name Value=\"Tavern1\"/><Type Value=\"Service\"/><Level Value=\"1\"/>"
                      "<ServeName Value=\"Inn\"/>" +
                      serveAreaXml("Inn", "IncomeBonus=\"3\" GuestsAddBonus=\"2\"")),
             "Tavern1");
    }
    // Each house is a level 1 Apartment on the House1 template, which has no polygon, so a house
    // never serves anyone. It is returned so a test can hide or disable it.
    GBuildingNode* house(const char* name, const Vector3& position)
    {
        GBuildingNode* building = add(name, position);
        give(building, describe("<Name Value=\"House1\"/><Type Value=\"Apartment\"/><Level Value=\"1\"/>"),
             "House1");
        return building;
    }
    GBuildingNode* server = nullptr;
};
} // namespace

// Each case pairs one accepted template name with one refused name. "smithy1" is refused where
// "Smithy1" is accepted, so matching is case-sensitive, and a bare prefix such as "FastFood" or
// "QuestElement" is refused.
TEST(ServeAreasTest, TemplateNamePredicates)
{
    struct Case
    {
        bool (*predicate)(NameId);
        const char* yes;
        const char* no;
    };
    const Case cases[] = {
        {&isTreasuryType, "Treasury1", "Treasury2"},
        {&isFastFoodType, "FastFood1", "FastFood"},
        {&isTentMiraclesType, "TentMiracles1", "TentMiracles2"},
        {&isFarmType, "Farm1", "Farm2"},
        {&isLumberMillType, "LumberMill2", "LumberMill3"},
        {&isSmithyType, "Smithy1", "smithy1"},
        {&isHeadquartersHeroesType, "HeadquartersHeroes", "Headquarters"},
        {&isMarketType, "Market1", "Market2"},
        {&isQuestElementType, "QuestElementWater", "QuestElement"},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(c.predicate(NameId(c.yes))) << c.yes;
        EXPECT_FALSE(c.predicate(NameId(c.no))) << c.no;
        // The empty NameId is refused by every predicate; the message prints the accepted name so
        // a failure shows which case it was.
        EXPECT_FALSE(c.predicate(NameId())) << c.yes;
    }
    EXPECT_TRUE(isLumberMillType(NameId("LumberMill1")));
    EXPECT_TRUE(isQuestElementType(NameId("QuestElementEarth")));
    // The node-level forms take a building pointer and return false for null.
    for (bool (*node)(const GBuildingNode*) :
         {&isTreasury, &isFarm, &isLumberMill, &isSmithy, &isMarket, &isQuestElement})
        EXPECT_FALSE(node(nullptr));

    BuildingWorld world;
    GBuildingNode* mill = world.add("Mill");
    // Only the template name is set here, and the node predicates go by it: "LumberMill2" makes
    // the node a lumber mill and not a farm.
    mill->setTemplateName(NameId("LumberMill2"));
    EXPECT_TRUE(isLumberMill(mill));
    EXPECT_FALSE(isFarm(mill));
}

TEST(ServeAreasTest, ServedBuildingsByCorners)
{
    ServeLayout layout;
    // Top-left outside, bottom-right inside.
    layout.house("Corner", Vector3(-30, -20, 0));
    layout.house("Inside", Vector3(50, 50, 0));
    layout.house("Far", Vector3(300, 300, 0));
    // Hidden and Disabled stand at (10, 10), inside the 100 x 100 square, yet are left out of the
    // expected list, so invisible and disabled buildings are not served.
    GBuildingNode* hidden = layout.house("Hidden", Vector3(10, 10, 0));
    hidden->setVisible(false);
    GBuildingNode* disabled = layout.house("Disabled", Vector3(10, 10, 0));
    disabled->setEnabled(false);
    layout.bind();

    // The server's own template root (20 x 20 at the origin) lies in its polygon.
    EXPECT_EQ("Server,Corner,Inside", servedNames(getServedBuildings(layout.level.get(), layout.server)));
    // A null level or a null server gives an empty list rather than a fault.
    EXPECT_TRUE(getServedBuildings(nullptr, layout.server).isEmpty());
    EXPECT_TRUE(getServedBuildings(layout.level.get(), nullptr).isEmpty());
    GBuildingNode* far = nodeCast<GBuildingNode>(layout.buildings->findChild(NameId("Far")));
    GBuildingNode* corner = nodeCast<GBuildingNode>(layout.buildings->findChild(NameId("Corner")));
    // `isInServeArea` agrees with the served list: Corner is covered by the server, while Far at
    // (300, 300) is not.
    EXPECT_TRUE(isInServeArea(layout.level.get(), corner));
    EXPECT_FALSE(isInServeArea(layout.level.get(), far));
    EXPECT_FALSE(isInServeArea(layout.level.get(), nullptr));
    EXPECT_TRUE(getServedBuildings(layout.level.get(), far).isEmpty()) << "no polygon";
    // A building showing a preview is not served.
    GBuildingNode* inside = nodeCast<GBuildingNode>(layout.buildings->findChild(NameId("Inside")));
    RefPtr<BuildingDescription> preview = describe("<Name Value=\"HeadquartersHeroes\"/>");
    inside->showLevelPreview(preview.get());
    // The test refreshes absolute transforms after each preview change and before querying again.
    layout.level->updateAbsoluteTransform();
    EXPECT_EQ("Server,Corner", servedNames(getServedBuildings(layout.level.get(), layout.server)));
    // Clearing the preview and refreshing restores the layout for the checks that follow.
    inside->showLevelPreview(nullptr);
    layout.level->updateAbsoluteTransform();

    // A polygon scaled to nothing cannot be inverted: nobody is served.
    ASSERT_TRUE(layout.server->getServeAreaPolygon());
    EXPECT_EQ(layout.server->getTemplateRoot(), layout.server->getServeAreaPolygon()->getParent());
    layout.server->getServeAreaPolygon()->setScale(Vector3(0, 0, 1));
    layout.level->updateAbsoluteTransform();
    EXPECT_TRUE(getServedBuildings(layout.level.get(), layout.server).isEmpty());
    // `isInServeArea` also turns false, so it sees the same degenerate polygon.
    EXPECT_FALSE(isInServeArea(layout.level.get(), corner));
}

// Once the server's template is renamed HeadquartersHeroes, "Hidden" is served despite being
// invisible and standing at (900, 900), far outside the polygon.
TEST(ServeAreasTest, HeadquartersServeEveryActiveBuilding)
{
    ServeLayout layout;
    GBuildingNode* hidden = layout.house("Hidden", Vector3(900, 900, 0));
    hidden->setVisible(false);
    layout.bind();
    layout.server->setTemplateName(NameId("HeadquartersHeroes"));
    EXPECT_EQ("Server,Hidden", servedNames(getServedBuildings(layout.level.get(), layout.server)));
}

TEST(ServeAreasTest, AreaBonusesFollowTheBuildingsState)
{
    ServeAreaDescription area;
    area.incomeBonus = 5;
    area.brokenIncomeBonus = 1;
    area.guestsAddBonus = 4;
    area.brokenGuestsAddBonus = 2;
    BuildingWorld world;
    GBuildingNode* building = world.add("B");
    struct Case
    {
        s32 state;
        s32 problem;
        s32 income;
        s32 guests;
    };
    // Each case is state, problem, expected income, expected guests. State 0 with problem 0 gives
    // the full bonuses 5 and 4. State 0 with problem 1 gives the broken bonuses 1 and 2. State 1
    // and state 8 both give 0.
    for (const Case& c : {Case{0, 0, 5, 4}, Case{0, 1, 1, 2}, Case{1, 1, 0, 0}, Case{8, 0, 0, 0}})
    {
        building->setActionState(c.state, nullptr);
        // Every case sets both the state and the problem, including 0, so the values of the
        // previous case do not carry over.
        building->setProblem(c.problem, true);
        EXPECT_EQ(c.income, serveAreaIncomeBonus(building, area)) << c.state << "/" << c.problem;
        EXPECT_EQ(c.guests, serveAreaGuestsBonus(building, area)) << c.state << "/" << c.problem;
    }
    EXPECT_EQ(0, serveAreaIncomeBonus(nullptr, area));
}

namespace
{
struct CountingTask : GGameTask
{
    // The counter is `inline static`, so it needs no separate definition; each case resets it
    // before starting.
    static inline int made = 0;
};

// Ignores its arguments; it counts the call and returns a fresh task, so the test can see whether
// `startIncomeTask` reached the factory.
GGameTask* makeIdleIncomeTask(GGameLevelScene*, GBuildingNode*, BuildingDescription*)
{
    ++CountingTask::made;
    return new CountingTask();
}
} // namespace

TEST(ServeAreasTest, IncomeTaskStartsForQualifyingBuildings)
{
    setIncomeTaskFactory(&makeIdleIncomeTask);
    struct Case
    {
        const char* type;
        const char* templateName;
        s32 level;
        bool reachable;
        s32 state;
        s32 problem;
        bool enabled;
        bool starts;
    };
    // Apartment, MajorOffice, Commercial and the Farm1 Produce start; Mine1 Produce and Service do
    // not. Against the first row, a level of 0, an unreachable building, state 1, problem 4 or a
    // disabled building each blocks the start on its own.
    const Case cases[] = {
        {"Apartment", "House1", 1, true, 0, 0, true, true},
        {"MajorOffice", "Office", 1, true, 2, 0, true, true},
        {"Commercial", "Shop1", 1, true, 8, 0, true, true},
        {"Produce", "Farm1", 1, true, 0, 0, true, true},
        {"Produce", "Mine1", 1, true, 0, 0, true, false},
        {"Service", "Tavern1", 1, true, 0, 0, true, false},
        {"Apartment", "House1", 0, true, 0, 0, true, false},
        {"Apartment", "House1", 1, false, 0, 0, true, false},
        {"Apartment", "House1", 1, true, 1, 0, true, false},
        {"Apartment", "House1", 1, true, 0, 4, true, false},
        {"Apartment", "House1", 1, true, 0, 0, false, false},
    };
    for (const Case& c : cases)
    {
        BuildingWorld world(false);
        GBuildingNode* building = world.add("B");
        world.give(building,
                   describe(std::string("<Type Value=\"") + c.type + "\"/><Level Value=\"" +
                            std::to_string(c.level) + "\"/>"),
                   c.templateName);
        building->setReachable(c.reachable);
        building->setActionState(c.state, nullptr);
        building->setProblem(c.problem, true);
        building->setEnabled(c.enabled);
        // Reset per case so `made` counts only this case's call.
        CountingTask::made = 0;
        EXPECT_EQ(c.starts, startIncomeTask(world.level.get(), building)) << c.type << " " << c.templateName;
        EXPECT_EQ(c.starts ? 1 : 0, CountingTask::made);
        if (c.starts)
        {
            // A started task leaves the building in action state 8, holding the only reference to
            // the factory's task.
            EXPECT_EQ(8, building->getActionState());
            ASSERT_NE(nullptr, building->getTask());
            EXPECT_EQ(1, building->getTask()->getRefCount()) << "the building holds the only reference";
        }
    }
    EXPECT_FALSE(startIncomeTask(nullptr, nullptr));
    // The factory is global, so the test clears it to keep later tests from using the counting
    // one.
    setIncomeTaskFactory(nullptr);
}

TEST(ServeAreasTest, CachedPassesMatchTheWalk)
{
    for (u32 seed : {1u, 2u, 3u, 4u})
    {
        RandomTown town(seed, 40, 8);
        for (int round = 0; round < 3; ++round)
        {
            // The same level is recalculated by walking and then through the cache; the two
            // results must match, and the cache must be closed afterwards.
            std::vector<s32> walked = recalculationPass(town.level.get(), false);
            std::vector<s32> cached = recalculationPass(town.level.get(), true);
            EXPECT_EQ(walked, cached) << "seed " << seed << " round " << round;
            EXPECT_FALSE(town.level->getServedCache().isOpen());
            // Shuffling between rounds makes each of the three rounds compare a different layout
            // of the same town.
            town.shuffle();
        }
        // Something was served at all.
        s32 bonuses = 0;
        for (GBuildingNode* building : town.all)
            bonuses += building->getIncomeBonus();
        // A positive bonus sum shows the matching passes actually served buildings and did not
        // simply agree on nothing.
        EXPECT_GT(bonuses, 0) << seed;
    }
}
