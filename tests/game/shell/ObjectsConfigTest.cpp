// The objects configuration: building kinds, building and upgrade descriptions, workers, the market
// and the loading of the three documents.
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/GameTestSupport.h"

#include "engine/core/Logger.h"
#include "engine/io/FileSystem.h"
#include "game/shell/GameNames.h"
#include "game/shell/LevelModifierList.h"
#include "game/shell/ObjectsConfig.h"
#include "game/shell/TabsConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
// Wraps the body in the ObjectsConfiguration root, reads it into a new config and, when asked,
// passes read's result out through ended. The config is returned even when read returns false, so
// a test can still look at what was taken before the read stopped.
RefPtr<GObjectsConfig> readObjects(const std::string& body, bool* ended = nullptr)
{
    // Each call starts from an empty config: a config keeps the first description of a name, so a
    // reused one would hide what a later read brings.
    RefPtr<GObjectsConfig> config(new GObjectsConfig());
    RefPtr<IXMLReader> reader = readerOver("<ObjectsConfiguration>" + body + "</ObjectsConfiguration>");
    const bool result = config->read(reader.get());
    if (ended)
        *ended = result;
    return config;
}

// Reads one building named "B" with the given children and returns its description. The config
// goes out through holder so that it stays alive while the test uses the returned pointer. Giving
// holder a new config drops the old one, so a pointer from an earlier call must be fetched again
// before it is used.
BuildingDescription* readBuilding(RefPtr<GObjectsConfig>& holder, const std::string& children)
{
    holder = readObjects("<Building><Name Value=\"B\"/>" + children + "</Building>");
    return holder->findBuilding(NameId("B"));
}

// Short form used to compare name fields with expected texts.
NameId idOf(const char* text)
{
    return NameId(text);
}
} // namespace

TEST(BuildingKindTest, KindIsTheFirstNameThatBeginsTheText)
{
    // A text that begins with a kind name takes that kind, so "Apartment2" is an apartment.
    // "Apart" is only part of a kind name, "apartment" differs in case and the empty text matches
    // nothing, and all three fall back to BuildingPlace.
    const struct
    {
        const char16_t* text;
        BuildingKind kind;
    } cases[] = {{u"BuildingPlace", BuildingKind_BuildingPlace}, {u"Apartment", BuildingKind_Apartment},
                 {u"Apartment2", BuildingKind_Apartment},        {u"Commercial", BuildingKind_Commercial},
                 {u"Service", BuildingKind_Service},             {u"Produce", BuildingKind_Produce},
                 {u"OnRoad", BuildingKind_OnRoad},               {u"MajorOffice", BuildingKind_MajorOffice},
                 {u"Uniq", BuildingKind_Uniq},                   {u"Apart", BuildingKind_BuildingPlace},
                 {u"apartment", BuildingKind_BuildingPlace},     {u"", BuildingKind_BuildingPlace}};
    // The text goes into the failure message, so a failing case can be told apart from the others.
    for (const auto& c : cases)
        EXPECT_EQ(buildingKindFromName(StringW(c.text)), c.kind) << String(c.text).c_str();
}

TEST(BuildingDescriptionTest, NameAndTypeOnlyGiveTheDefaults)
{
    RefPtr<GObjectsConfig> holder;
    BuildingDescription* b = readBuilding(holder, "<Type Value=\"Tavern\"/>");
    ASSERT_NE(b, nullptr);
    // Neither the name nor the type "Tavern" gives a kind here, so the kind is the BuildingPlace
    // fallback seen in the kind test.
    EXPECT_EQ(b->kind, BuildingKind_BuildingPlace);
    EXPECT_EQ(b->typeName, idOf("Tavern"));
    EXPECT_EQ(b->level, 0);
    // The level defaults to 0, but the level a building is allowed from defaults to 1.
    EXPECT_EQ(b->allowedFromLevel, 1);
    // All five actions start alike: 5000 for the time, one worker and no costs.
    for (const BuildingActionDescription* action : {&b->build, &b->repair, &b->load, &b->destroy, &b->putOutFire})
    {
        EXPECT_EQ(action->time, 5000);
        EXPECT_EQ(action->workers, 1);
        EXPECT_TRUE(action->costs.isEmpty());
    }
    EXPECT_FLOAT_EQ(b->guestsBonus, 1.0f);
    EXPECT_TRUE(b->canBeDestroyed);
    // With no WorkerWorkStates element the list still holds eight states, and the last of them is
    // "Stand".
    ASSERT_EQ(b->workerWorkStates.getSize(), 8u);
    EXPECT_EQ(b->workerWorkStates[7], idOf("Stand"));
    // Without a LevelModifiers element the pointer stays null. The fixture test shows the other
    // case: the element is present and the list is empty.
    EXPECT_EQ(b->getLevelModifiers(), nullptr);
}

TEST(BuildingDescriptionTest, ActionsKeepTheirMinimumsAndCollectCosts)
{
    RefPtr<GObjectsConfig> holder;
    // Two Build elements fill the same action. The second one names only Materials and Gold, so
    // the fields it leaves out keep what the first one set.
    BuildingDescription* b = readBuilding(holder, "<Build><Time Value=\"50\"/><Workers Value=\"0\"/>"
                                                  "<Gold Value=\"300\"/><WorkersTemplate Value=\"Crew\"/></Build>"
                                                  "<Build><Materials Value=\"20\"/><Gold Value=\"10\"/></Build>"
                                                  "<Repair><Time Value=\"7000\"/><Workers Value=\"3\"/></Repair>");
    // The time of 50 is raised to 100 and 0 workers are raised to 1. Uniq upgrades keep 0 for both
    // (see the lookup test), so these floors belong to building actions.
    EXPECT_EQ(b->build.time, 100);
    EXPECT_EQ(b->build.workers, 1);
    // Costs from repeated elements are merged by resource: the later Gold of 10 replaces the
    // earlier 300, and Materials of 20 is added next to it.
    EXPECT_EQ(b->build.costs.findValue(GameNames::Gold), 10);
    EXPECT_EQ(b->build.costs.findValue(GameNames::Materials), 20);
    // The template set by the first Build survives the second Build, which does not name it.
    EXPECT_EQ(b->build.workersTemplate, idOf("Crew"));
    EXPECT_EQ(b->repair.time, 7000);
    EXPECT_EQ(b->repair.workers, 3);
}

TEST(BuildingDescriptionTest, LoadStepPercentOutsideOneToHundredIsHundred)
{
    const struct
    {
        const char* attributes;
        s32 after;
        s32 percent;
    } cases[] = {{"AfterStep=\"3\" AddPercent=\"25\"", 3, 25}, {"AddPercent=\"0\"", 0, 100},
                 {"AddPercent=\"150\"", 0, 100},               {"AfterStep=\"2\"", 2, 100}};
    for (const auto& c : cases)
    {
        RefPtr<GObjectsConfig> holder;
        // Each case gets a new config, so the cases cannot affect one another.
        BuildingDescription* b = readBuilding(holder, std::string("<LoadStep ") + c.attributes + "/>");
        EXPECT_EQ(b->loadAfterStep, c.after) << c.attributes;
        EXPECT_EQ(b->loadAddPercent, c.percent) << c.attributes;
    }
}

TEST(BuildingDescriptionTest, WorkStatesFollowTheWalkDirections)
{
    RefPtr<GObjectsConfig> holder;
    BuildingDescription* b = readBuilding(holder, "<WorkerWorkStates Value=\"Hammer\"/>");
    // The value "Hammer" gives nine states: "Work" followed by the direction and then the value.
    // Right, Up, Left and Down each come twice, in that order, and Right comes once more as the
    // ninth state.
    const char* expected[] = {"WorkRightHammer", "WorkRightHammer", "WorkUpHammer",   "WorkUpHammer",   "WorkLeftHammer",
                              "WorkLeftHammer",  "WorkDownHammer",  "WorkDownHammer", "WorkRightHammer"};
    ASSERT_EQ(b->workerWorkStates.getSize(), 9u);
    for (u32 i = 0; i < 9; ++i)
        EXPECT_EQ(b->workerWorkStates[i], idOf(expected[i])) << i;

    // Reading again gives holder a new config, and b is pointed at the new description before it
    // is used. With SingleState the list has eight entries; the first and the last are checked and
    // hold the bare value.
    b = readBuilding(holder, "<WorkerWorkStates Value=\"Hammer\" SingleState=\"true\"/>");
    ASSERT_EQ(b->workerWorkStates.getSize(), 8u);
    EXPECT_EQ(b->workerWorkStates[0], idOf("Hammer"));
    EXPECT_EQ(b->workerWorkStates[7], idOf("Hammer"));
}

TEST(BuildingDescriptionTest, ServeAreasRandomResourceAndProduceItems)
{
    RefPtr<GObjectsConfig> holder;
    BuildingDescription* b = readBuilding(
        holder, "<ServeArea Name=\"Ring\" IncomeBonus=\"5\"><Area Value=\"0;0\"/><Area Value=\"100;0\"/>"
                "<Area Value=\"50;80\"/></ServeArea><ServeArea Name=\"Red\" Color=\"Red\"></ServeArea>"
                "<RandomResource><TimeRange Value=\"9000\"/><GoldRange Value=\"5-10\"/><MaterialsRange Value=\"-4;-9\"/>"
                "<Template Value=\"Chest\"/></RandomResource>"
                "<ProduceItems><Item><Workers Value=\"2\"/><Time Value=\"1500\"/>"
                "<RequiredResource Name=\"Gold\" Value=\"40\"/><ProducedResource Name=\"Food\" Value=\"3\"/></Item>"
                "<Item Button=\"Hire\"></Item></ProduceItems>");
    ASSERT_EQ(b->serveAreas.getSize(), 2u);
    // The first area names no Color and gets Blue; the second names Red and keeps it.
    EXPECT_EQ(b->serveAreas[0].color, idOf("Blue"));
    EXPECT_EQ(b->serveAreas[0].incomeBonus, 5);
    // Each Area is an "x;y" pair, kept in document order, so the third point is 50 and 80.
    ASSERT_EQ(b->serveAreas[0].points.getSize(), 3u);
    EXPECT_EQ(b->serveAreas[0].points[2].first, 50);
    EXPECT_EQ(b->serveAreas[0].points[2].second, 80);
    EXPECT_EQ(b->serveAreas[1].color, idOf("Red"));

    // Ranges of amounts and times: one number is both ends, "5-10" is 5 to 10, never negative.
    EXPECT_EQ(b->randomResource.timeRange.first, 9000);
    EXPECT_EQ(b->randomResource.timeRange.second, 9000);
    EXPECT_EQ(b->randomResource.gold.first, 5);
    EXPECT_EQ(b->randomResource.gold.second, 10);
    // The semicolon works as a separator as well as the dash, and here both ends, -4 and -9, read
    // as 0.
    EXPECT_EQ(b->randomResource.materials.first, 0);
    EXPECT_EQ(b->randomResource.materials.second, 0);
    EXPECT_EQ(b->randomResource.templateName, idOf("Chest"));

    // Produce items are kept in document order. The second item has nothing but a Button attribute
    // and is still created.
    ASSERT_EQ(b->getProduceItems().getSize(), 2u);
    const ProduceItemData* item = b->getProduceItems()[0];
    EXPECT_EQ(item->workers, 2);
    EXPECT_EQ(item->time, 1500);
    // An item with no Button attribute has an empty button template.
    EXPECT_TRUE(item->buttonTemplate.isEmpty());
    EXPECT_EQ(item->required.findValue(GameNames::Gold), 40);
    EXPECT_EQ(item->produced.findValue(GameNames::Food), 3);
    EXPECT_EQ(b->getProduceItems()[1]->buttonTemplate, idOf("Hire"));
    EXPECT_TRUE(item->isKindOf(3076));
    EXPECT_TRUE(item->isKindOf(CBaseUserData::TypeId));
    EXPECT_FALSE(item->isKindOf(0));
    EXPECT_EQ(item->getClassName(), u"ProduceItemData");
}

// An element written in the empty form has no end tag: its reader takes its own attributes and
// leaves the next element to the building reader (which, before the mend, it swallowed).
TEST(BuildingDescriptionTest, EmptyFormElementsLeaveTheNextElementToTheBuilding)
{
    // Each case puts an empty-form element right before IncomeGold 12. Finding 12 on the building
    // shows that the element's reader stopped at its own tag. The last case nests an empty-form
    // Item inside a full ProduceItems.
    const struct
    {
        const char* emptyElement;
    } cases[] = {{"<ServeArea Name=\"Yard\"/>"}, {"<Build/>"},        {"<Upgrades/>"}, {"<ProduceItems/>"},
                 {"<RandomResource/>"},          {"<LevelModifiers/>"}, {"<ProduceItems><Item Button=\"Hire\"/></ProduceItems>"}};
    for (const auto& c : cases)
    {
        RefPtr<GObjectsConfig> holder;
        BuildingDescription* b = readBuilding(holder, std::string(c.emptyElement) + "<IncomeGold Value=\"12\"/>");
        ASSERT_NE(b, nullptr) << c.emptyElement;
        EXPECT_EQ(b->incomeGold, 12) << c.emptyElement;
    }
    // The empty form still records its attributes: the serve area keeps its name, and both of two
    // empty Items become produce items.
    RefPtr<GObjectsConfig> holder;
    BuildingDescription* b = readBuilding(holder, "<ServeArea Name=\"Yard\"/><IncomeGold Value=\"1\"/>");
    ASSERT_EQ(b->serveAreas.getSize(), 1u);
    EXPECT_EQ(b->serveAreas[0].name, idOf("Yard"));
    b = readBuilding(holder, "<ProduceItems><Item Button=\"Hire\"/><Item Button=\"Fire\"/></ProduceItems>");
    ASSERT_EQ(b->getProduceItems().getSize(), 2u);
    EXPECT_EQ(b->getProduceItems()[0]->buttonTemplate, idOf("Hire"));
}

TEST(BuildingDescriptionTest, CountsThatBecomeNodesAreCappedAndNegativeTimesReadZero)
{
    // The capture collects the log lines written during the test, so the reader's warnings can be
    // checked.
    CLogCapture log;
    RefPtr<GObjectsConfig> holder;
    BuildingDescription* b = readBuilding(
        holder, "<Workers Value=\"5000\"/><ProduceItems><Item><Workers Value=\"2000000\"/><Time Value=\"-300\"/>"
                "</Item></ProduceItems>");
    // The building's 5000 workers and the item's 2000000 are both cut to 1000, and the item's time
    // of -300 reads as 0. Each case writes a line that names its element.
    EXPECT_EQ(b->workers, 1000);
    EXPECT_EQ(b->getProduceItems()[0]->workers, 1000);
    EXPECT_EQ(b->getProduceItems()[0]->time, 0);
    EXPECT_TRUE(log.contains("Workers: more than 1000"));
    EXPECT_TRUE(log.contains("Time: below 0"));
}

// A negative cost would be paid out instead; the game reads it as 0 and says so.
TEST(BuildingDescriptionTest, NegativeCostsReadZeroWithALine)
{
    CLogCapture log;
    // Negative costs are placed in a building's Build and Repair and in an upgrade's Build, next
    // to positive costs in the same elements.
    RefPtr<GObjectsConfig> config = readObjects(
        "<Building><Name Value=\"B\"/><Build><Gold Value=\"-1000\"/><Materials Value=\"20\"/></Build>"
        "<Repair><Stone Value=\"-2\"/></Repair></Building>"
        "<UniqUpgrade><Name Value=\"CostUp\"/><Build><Crystal Value=\"-5\"/><Gold Value=\"50\"/></Build></UniqUpgrade>");
    const BuildingDescription* b = config->findBuilding(idOf("B"));
    ASSERT_NE(b, nullptr);
    // Kept as a cost of nothing: the order still names the resource.
    EXPECT_TRUE(b->build.costs.contains(GameNames::Gold));
    EXPECT_EQ(b->build.costs.findValue(GameNames::Gold), 0);
    EXPECT_EQ(b->build.costs.findValue(GameNames::Materials), 20);
    // The same rule holds outside Build: the -2 Stone of the repair reads as 0.
    EXPECT_EQ(b->repair.costs.findValue(GameNames::Stone), 0);
    const UniqUpgradeDescription* up = config->getUniqUpgrades().findValue(idOf("CostUp"));
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->buildCosts.findValue(GameNames::Crystal), 0);
    EXPECT_EQ(up->buildCosts.findValue(GameNames::Gold), 50);
    // Each negative cost writes its own line with the resource name after the "Objects
    // configuration:" prefix.
    for (const char* line : {"Objects configuration: Gold: below 0, read as 0",
                             "Objects configuration: Stone: below 0, read as 0",
                             "Objects configuration: Crystal: below 0, read as 0"})
        EXPECT_TRUE(log.contains(line)) << line << "\n" << log.getText();
    // A valid cost writes nothing, so no line mentions Materials.
    EXPECT_FALSE(log.contains("Materials")) << log.getText();
}

TEST(BuildingDescriptionTest, EndlessFloatsKeepTheirDefaults)
{
    CLogCapture log;
    RefPtr<GObjectsConfig> holder;
    // 1e39 and -1e39 lie beyond the float range. The fields keep their defaults: 0 for income and
    // serve income, 1.0 for the guests bonus.
    BuildingDescription* b = readBuilding(holder, "<Income Value=\"1e39\"/><GuestsBonus Value=\"-1e39\"/>"
                                                  "<ServeArea ServeIncome=\"1e40\" ServeIncomeGold=\"2.5\"/>");
    EXPECT_FLOAT_EQ(b->income, 0.0f);
    EXPECT_FLOAT_EQ(b->guestsBonus, 1.0f);
    EXPECT_FLOAT_EQ(b->serveAreas[0].serveIncome, 0.0f);
    // On the same element, the valid ServeIncomeGold of 2.5 is still read while ServeIncome is
    // dropped. The serve area is created without a Name.
    EXPECT_FLOAT_EQ(b->serveAreas[0].serveIncomeGold, 2.5f);
    EXPECT_TRUE(log.contains("Income: value not finite"));
    EXPECT_TRUE(log.contains("ServeArea: value not finite"));
}

TEST(ObjectsConfigTest, FirstDescriptionOfANameStays)
{
    RefPtr<GObjectsConfig> config = readObjects("<Building><Name Value=\"Twin\"/><Level Value=\"1\"/></Building>"
                                                "<Building><Name Value=\"Twin\"/><Level Value=\"2\"/></Building>");
    ASSERT_NE(config->findBuilding(idOf("Twin")), nullptr);
    // The level is 1, from the first description of "Twin"; the second one is left out.
    EXPECT_EQ(config->findBuilding(idOf("Twin"))->level, 1);
    // A second document adds to what is held, its duplicates left out as well.
    config->read(readerOver("<ObjectsConfiguration><Building><Name Value=\"Twin\"/><Level Value=\"3\"/></Building>"
                            "<Building><Name Value=\"Other\"/></Building></ObjectsConfiguration>")
                     .get());
    EXPECT_EQ(config->findBuilding(idOf("Twin"))->level, 1);
    EXPECT_NE(config->findBuilding(idOf("Other")), nullptr);
    // A name that was never read gives null.
    EXPECT_EQ(config->findBuilding(idOf("Missing")), nullptr);
}

TEST(ObjectsConfigTest, UniqUpgradesAndTheirLookup)
{
    // "UpB" is interned before "UpA": the lookup follows the order of the names' first use.
    const NameId first = idOf("ObjectsTestUpB");
    const NameId second = idOf("ObjectsTestUpA");
    RefPtr<GObjectsConfig> config = readObjects(
        "<UniqUpgrade><Name Value=\"ObjectsTestUpA\"/><Type Value=\"Up1\"/><BuildingTypes Value=\"Cottage; Inn\"/>"
        "<Build><Time Value=\"0\"/><Workers Value=\"0\"/><Gold Value=\"50\"/></Build>"
        "<UniqUpIncomeBonus Value=\"15\"/></UniqUpgrade>"
        "<UniqUpgrade><Name Value=\"ObjectsTestUpB\"/><Type Value=\"Up2\"/><BuildingTypes Value=\"Inn\"/>"
        "<AllowedFromLevel/></UniqUpgrade>"
        "<UniqUpgrade><Name Value=\"ObjectsTestUpC\"/></UniqUpgrade>");
    // The BuildingTypes value is a list separated by semicolons, and the space after the semicolon
    // is not part of "Inn". Asking for type Up1 with Cottage finds the first upgrade.
    UniqUpgradeDescription* a = config->findUniqUpgrade(GameNames::Up1, idOf("Cottage"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, second);
    // An upgrade keeps a time and a worker count of 0, unlike the floors on building actions.
    EXPECT_EQ(a->buildTime, 0);
    EXPECT_EQ(a->buildWorkers, 0);
    EXPECT_EQ(a->buildCosts.findValue(GameNames::Gold), 50);
    EXPECT_EQ(a->incomeBonus, 15);
    // With no AllowedFromLevel element the level is 1. The empty AllowedFromLevel element on the
    // second upgrade reads as 0.
    EXPECT_EQ(a->allowedFromLevel, 1);
    // An empty type matches upgrades of any type. Both the first and the second upgrade list Inn,
    // and the lookup gives the second.
    EXPECT_EQ(config->findUniqUpgrade(NameId(), idOf("Inn"))->name, first);
    EXPECT_EQ(config->findUniqUpgrade(NameId(), idOf("Inn"))->allowedFromLevel, 0);
    // Up2 is the second upgrade's type, but that upgrade does not list Cottage, so nothing is
    // found.
    EXPECT_EQ(config->findUniqUpgrade(GameNames::Up2, idOf("Cottage")), nullptr);
    // An upgrade without BuildingTypes lists no building types.
    EXPECT_FALSE(config->getUniqUpgrades().findValue(idOf("ObjectsTestUpC"))->hasBuildingType(idOf("Inn")));
}

TEST(ObjectsConfigTest, WorkerSpeedsStayUsable)
{
    CLogCapture log;
    RefPtr<GObjectsConfig> config = readObjects(
        "<Worker><Name Value=\"Plain\"/></Worker>"
        "<Worker><Name Value=\"Stalled\"/><Velocity/><MaximumVelocity Value=\"0\"/><MinimumVelocity Value=\"-3\"/></Worker>"
        "<Worker><Name Value=\"Reversed\"/><MinimumVelocity Value=\"400\"/><MaximumVelocity Value=\"150\"/></Worker>");
    const struct
    {
        const char* name;
        s32 velocity, minimum, maximum;
    } cases[] = {{"Plain", 260, 100, 300}, {"Stalled", 260, 100, 300}, {"Reversed", 260, 150, 400}};
    for (const auto& c : cases)
    {
        WorkerDescription* worker = config->findWorker(idOf(c.name));
        ASSERT_NE(worker, nullptr) << c.name;
        EXPECT_EQ(worker->velocity, c.velocity) << c.name;
        EXPECT_EQ(worker->minimumVelocity, c.minimum) << c.name;
        EXPECT_EQ(worker->maximumVelocity, c.maximum) << c.name;
    }
    EXPECT_TRUE(log.contains("Velocity: speed below 1"));
    EXPECT_TRUE(log.contains("MaximumVelocity: speed below 1"));
}

TEST(ObjectsConfigTest, MarketKeepsItemsTheDirigibleCanOffer)
{
    CLogCapture log;
    RefPtr<GObjectsConfig> config = readObjects(
        "<Market><BuyItems><Item Resource=\"Stone\"/></BuyItems></Market>"
        "<Market><BuyItems>"
        "<Item Resource=\"Materials\" Range=\"10;50\" Price=\"2\" ButtonsTemplates=\"Small; Big;\"/>"
        "<Item Resource=\"Food\" Range=\"20\" Price=\"0\" ButtonsTemplates=\"Small\"/>"
        "<Item Resource=\"Food\" Range=\"20\" Price=\"3\"/>"
        "<Item Resource=\"Crystal\" Range=\"5;2000000\" Price=\"2000\" ButtonsTemplates=\"Small\"/>"
        "</BuyItems><SaleItems><Item Resource=\"Stone\" Range=\"30-10\" Price=\"4\" ButtonsTemplates=\"Sell\"/>"
        "</SaleItems></Market>");
    MarketDescription* market = config->getMarket();
    ASSERT_NE(market, nullptr);
    // Only the Materials item survives. Each rejected item writes its reason: Food has a price of
    // 0, then Food has no button templates, and Crystal's price of 2000 times its top amount of
    // 2000000 is too large.
    ASSERT_EQ(market->buyItems.getSize(), 1u);
    const MarketItem& item = market->buyItems[0];
    EXPECT_EQ(item.resource, GameNames::Materials);
    EXPECT_EQ(item.range.first, 10);
    EXPECT_EQ(item.range.second, 50);
    EXPECT_EQ(item.price, 2);
    // "Small; Big;" gives two templates: the trailing separator adds no empty entry.
    ASSERT_EQ(item.buttonTemplates.getSize(), 2u);
    EXPECT_EQ(item.buttonTemplates[1], idOf("Big"));
    ASSERT_EQ(market->saleItems.getSize(), 1u);
    // The range "30-10" is read in order as 10 to 30.
    EXPECT_EQ(market->saleItems[0].range.first, 10);
    EXPECT_EQ(market->saleItems[0].range.second, 30);
    EXPECT_TRUE(log.contains("price not above 0"));
    EXPECT_TRUE(log.contains("no button templates"));
    EXPECT_TRUE(log.contains("price times range too large"));
}

TEST(ObjectsConfigTest, ReadReportsWhetherTheEndTagCame)
{
    bool ended = false;
    // read returns true once the ObjectsConfiguration end tag comes.
    readObjects("<Building><Name Value=\"A\"/></Building>", &ended);
    EXPECT_TRUE(ended);
    RefPtr<GObjectsConfig> config(new GObjectsConfig());
    // Under another root the read returns false but still takes the Building it holds. The result
    // reports only whether the end tag came, not whether anything was read.
    EXPECT_FALSE(config->read(readerOver("<Other><Building><Name Value=\"Lone\"/></Building></Other>").get()));
    EXPECT_NE(config->findBuilding(idOf("Lone")), nullptr);
    // A null reader gives false.
    EXPECT_FALSE(config->read(nullptr));
}

TEST(ObjectsConfigTest, FixtureBuildingsDocument)
{
    RefPtr<GObjectsConfig> config(new GObjectsConfig());
    ASSERT_TRUE(config->read(readerOverFixture("BuildingsConfiguration.xml").get()));
    BuildingDescription* cottage = config->findBuilding(idOf("TestCottage1"));
    ASSERT_NE(cottage, nullptr);
    EXPECT_EQ(cottage->kind, BuildingKind_Apartment);
    EXPECT_EQ(cottage->incomeGold, 12);
    EXPECT_EQ(cottage->guestsCount, 4);
    ASSERT_EQ(cottage->getProduceItems().getSize(), 2u);
    // The fixture's second produce item has a time of 0. Its LevelModifiers element is present but
    // empty, so the pointer is set and the list is empty.
    EXPECT_EQ(cottage->getProduceItems()[1]->time, 0);
    ASSERT_NE(cottage->getLevelModifiers(), nullptr);
    EXPECT_TRUE(cottage->getLevelModifiers()->getModifiers().isEmpty());
    EXPECT_NE(config->findUniqUpgrade(GameNames::Up1, idOf("TestCottage1")), nullptr);
}

// The loading scene's and the developer reload's one load function, with each document missing.
TEST(ObjectsConfigTest, LoadReportsMissingDocuments)
{
    // The load opens levels/common/... relative to the current folder, so each case switches to
    // its own temporary folder. The checks until the folder is restored are EXPECTs, which do not
    // return early, so the restore is reached.
    const std::filesystem::path previousFolder = std::filesystem::current_path();
    RefPtr<CFileSystem> files(new CFileSystem());
    const std::string buildings = readTextFile(gameTestDataPath("BuildingsConfiguration.xml"));
    const std::string workers = "<ObjectsConfiguration><Worker><Name Value=\"Worker1\"/></Worker></ObjectsConfiguration>";
    const std::string market = "<ObjectsConfiguration><Market/></ObjectsConfiguration>";
    const struct
    {
        bool withBuildings, withWorkers, withMarket;
        const char* expectedLine;
    } cases[] = {{false, true, true, "ERR: Objects configuration missing: levels/common/BuildingsConfiguration.xml"},
                 {true, false, true, "WRN: Objects configuration missing: levels/common/WorkersConfiguration.xml"},
                 {true, true, false, "WRN: Objects configuration missing: levels/common/MarketConfiguration.xml"}};
    for (const auto& c : cases)
    {
        TempFolder folder;
        if (c.withBuildings)
            folder.write("levels/common/BuildingsConfiguration.xml", buildings);
        if (c.withWorkers)
            folder.write("levels/common/WorkersConfiguration.xml", workers);
        if (c.withMarket)
            folder.write("levels/common/MarketConfiguration.xml", market);
        std::filesystem::current_path(folder.path);
        RefPtr<GObjectsConfig> config(new GObjectsConfig());
        CLogCapture log;
        // Passing false loads all three documents.
        loadObjectsConfiguration(*config, files.get(), false);
        EXPECT_TRUE(log.contains(c.expectedLine)) << log.getText();
        EXPECT_EQ(config->findBuilding(idOf("TestCottage1")) != nullptr, c.withBuildings);
        EXPECT_EQ(config->findWorker(idOf("Worker1")) != nullptr, c.withWorkers);
        EXPECT_EQ(config->getMarket() != nullptr, c.withMarket);
    }

    // The reload reads the buildings document only; one ending early is reported.
    TempFolder folder;
    // The document stops before its closing tags. The building "Cut" is still taken, and a warning
    // reports the early end.
    folder.write("levels/common/BuildingsConfiguration.xml", "<ObjectsConfiguration><Building><Name Value=\"Cut\"/>");
    std::filesystem::current_path(folder.path);
    RefPtr<GObjectsConfig> config(new GObjectsConfig());
    CLogCapture log;
    // Passing true is the reload, which reads only the buildings document, so no line mentions the
    // workers document.
    loadObjectsConfiguration(*config, files.get(), true);
    std::filesystem::current_path(previousFolder);
    EXPECT_TRUE(log.contains("WRN: Objects configuration ends before its end tag")) << log.getText();
    EXPECT_FALSE(log.contains("WorkersConfiguration"));
    EXPECT_NE(config->findBuilding(idOf("Cut")), nullptr);
}

// The kit's documents load without a line in the log, the major office hires through a button,
// and every tab lists at most six buildings that exist.
TEST(ObjectsConfigTest, KitDocumentsReadCleanly)
{
    const std::filesystem::path previousFolder = std::filesystem::current_path();
    // The kit's assets become the current folder so that the relative paths of all the documents
    // resolve. The tabs reader is created while that folder is current and is read only after the
    // folder is restored.
    std::filesystem::current_path(std::string(QRN_SOURCE_DIR) + "/assets");
    RefPtr<CFileSystem> files(new CFileSystem());
    RefPtr<GObjectsConfig> config(new GObjectsConfig());
    CLogCapture log;
    loadObjectsConfiguration(*config, files.get(), false);
    GTabsConfig tabs;
    RefPtr<IXMLReader> tabsReader(files->createXMLReader(StringW(u"scenes/TabsConfiguration.xml")));
    std::filesystem::current_path(previousFolder);
    // An empty log means the load wrote no warning or error at all.
    EXPECT_EQ(log.getText(), "");

    const BuildingDescription* office = config->findBuilding(idOf("MajorOffice"));
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->kind, BuildingKind_MajorOffice);
    ASSERT_FALSE(office->getProduceItems().isEmpty());
    EXPECT_FALSE(office->getProduceItems()[0]->buttonTemplate.isEmpty());
    EXPECT_EQ(config->findBuilding(idOf("BuildingPlace"))->kind, BuildingKind_BuildingPlace);
    const BuildingDescription* cottage = config->findBuilding(idOf("Cottage1"));
    ASSERT_NE(cottage, nullptr);
    ASSERT_EQ(cottage->upgrades.getSize(), 1u);
    // The cottage's single upgrade names another building, which must exist and be an apartment of
    // a higher level.
    const BuildingDescription* upgraded = config->findBuilding(cottage->upgrades[0]);
    ASSERT_NE(upgraded, nullptr);
    EXPECT_EQ(upgraded->kind, BuildingKind_Apartment);
    EXPECT_GT(upgraded->level, cottage->level);
    EXPECT_GT(cottage->incomeGold, 0);
    EXPECT_GT(cottage->guestsCount, 0);
    EXPECT_FALSE(cottage->build.costs.isEmpty());
    EXPECT_FALSE(cottage->repair.costs.isEmpty());
    EXPECT_NE(config->findWorker(idOf("Worker1")), nullptr);
    EXPECT_EQ(config->getMarket(), nullptr); // the sample levels have no market yet

    ASSERT_NE(tabsReader.get(), nullptr);
    tabs.read(*tabsReader);
    // In each of the four tabs, every entry must be a known building and there may be at most six
    // entries. The Apartment tab must also have at least one.
    for (const char* type : {"Apartment", "Commercial", "Service", "Municipal"})
    {
        const Array<NameId>& entries = tabs.getEntries(idOf(type));
        EXPECT_LE(entries.getSize(), 6u) << type;
        for (const NameId& entry : entries)
            EXPECT_NE(config->findBuilding(entry), nullptr) << type << " " << entry.getName().c_str();
    }
    EXPECT_FALSE(tabs.getEntries(idOf("Apartment")).isEmpty());
}
