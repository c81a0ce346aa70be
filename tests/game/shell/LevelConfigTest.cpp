// The level configuration, the level modifiers and the tabs configuration.
#include "tests/game/support/GameHarness.h"

#include "engine/core/Logger.h"
#include "game/shell/GameNames.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/LevelModifierList.h"
#include "game/shell/ObjectsConfig.h"
#include "game/shell/RequestList.h"
#include "game/shell/TabsConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Wraps body in a Level element and reads it into a fresh config, so an empty body yields the
// constructor defaults.
RefPtr<GLevelConfig> readLevel(const std::string& body)
{
    RefPtr<GLevelConfig> config(new GLevelConfig());
    ReadLevelConfig(*config, *readerOver("<Level>" + body + "</Level>"));
    return config;
}

NameId name(const char* text)
{
    return NameId(text);
}
} // namespace

TEST(LevelConfigTest, EmptyLevelGivesTheDefaults)
{
    RefPtr<GLevelConfig> c = readLevel("");
    EXPECT_EQ(c->dayLength, 60);
    EXPECT_EQ(c->workersLimitBase, 99);
    EXPECT_EQ(c->guestsPerExtraWorker, 10);
    EXPECT_TRUE(c->workerCharacter.isEmpty());
    EXPECT_TRUE(c->playerCharacter.isEmpty());
    EXPECT_TRUE(c->ratingShown && c->clockShown && c->buildingLevelShown && c->serveAreasVisible);
    EXPECT_FALSE(c->noBrokenBuildingsToComplete || c->noDirtyBuildingsToComplete);
    EXPECT_TRUE(c->destroyingAllowed);
    EXPECT_TRUE(c->initialResources.isEmpty() && c->forbiddenBuildings.isEmpty() && c->collectedItemSets.isEmpty());
    EXPECT_EQ(c->getRandomEvents().getSize(), 0u);
    EXPECT_FLOAT_EQ(c->settings.buildTimeFactor, 1.0f);
}

TEST(LevelConfigTest, ValuesAndTheirDefaultsWhenAbsent)
{
    // Elements without Value: WorkersIncreaseGuestsStep reads as 1, InitWorkersLimit keeps 99,
    // DayLength becomes 0, and IsRatingOn hides the rating. IsClockOn with "True" also leaves the
    // clock hidden.
    RefPtr<GLevelConfig> c = readLevel(
        "<WorkersIncreaseGuestsStep/><InitWorkersLimit/><DayLength/><IsClockOn Value=\"True\"/><IsRatingOn/>"
        "<AllowDestroy Value=\"false\"/><ForbiddenBuildings Value=\" Mill ;; Tower;\"/>"
        "<Workers Name=\"Worker1\" Value=\"4\"/><Player Name=\"Hero\"/><AfterDestroyBonus Value=\"30\"/>"
        "<InitPersonages><Cat Value=\"1\"/></InitPersonages><InitPersonages><Dog Value=\"2\"/><Owl/></InitPersonages>"
        "<InitResources><Gold Value=\"100\"/><Gold Value=\"120\"/></InitResources>"
        "<InitResources><Stone Value=\"5\"/></InitResources>"
        "<Description Value=\"first\"/><Description Value=\"last\"/>");
    EXPECT_EQ(c->guestsPerExtraWorker, 1);
    EXPECT_EQ(c->workersLimitBase, 99);
    EXPECT_EQ(c->dayLength, 0);
    EXPECT_FALSE(c->clockShown);
    EXPECT_FALSE(c->ratingShown);
    EXPECT_FALSE(c->destroyingAllowed);
    // The list is split on ';', trimmed, and empty entries are dropped: " Mill ;; Tower;" gives
    // Mill and Tower.
    ASSERT_EQ(c->forbiddenBuildings.getSize(), 2u);
    EXPECT_EQ(c->forbiddenBuildings[0], name("Mill"));
    EXPECT_EQ(c->forbiddenBuildings[1], name("Tower"));
    EXPECT_EQ(c->workerCharacter, name("Worker1"));
    EXPECT_EQ(c->startingWorkers, 4);
    EXPECT_EQ(c->playerCharacter, name("Hero"));
    EXPECT_EQ(c->afterDestroyBonus, 30);
    // The second InitPersonages block replaces the first. Cat is gone, Dog is first, and Owl
    // without Value counts 0.
    ASSERT_EQ(c->initialPersonages.getSize(), 2u);
    EXPECT_EQ(c->initialPersonages[0].personage, name("Dog"));
    EXPECT_EQ(c->initialPersonages[1].count, 0);
    // Within the first InitResources the later Gold 120 overrides 100. The result holds only Gold;
    // Stone from the second block is not in it.
    EXPECT_EQ(c->initialResources.getSize(), 1u);
    EXPECT_EQ(c->initialResources.findValue(GameNames::Gold), 120);
    // Of repeated Description elements the last one wins.
    EXPECT_EQ(c->description, u"last");
}

TEST(LevelConfigTest, CollectedItemSets)
{
    RefPtr<GLevelConfig> c = readLevel("<CollectedItem Name=\"Amulet\" Value=\"-2\">"
                                       "<Item Name=\"Stone\" Value=\"0\"/><Item Name=\"Shell\" Value=\"3\"/></CollectedItem>"
                                       "<CollectedItem Name=\"Crown\" Time=\"5000\" Value=\"2\"/>"
                                       "<Item Name=\"Loose\"/><DayLength Value=\"7\"/>");
    ASSERT_EQ(c->collectedItemSets.getSize(), 2u);
    const CollectedItemSet& amulet = c->collectedItemSets.findValue(name("Amulet"));
    // Amulet has no Time, so 0. Its Value of -2 reads as 1, and its Stone item's Value of 0 reads
    // as 1.
    EXPECT_EQ(amulet.time, 0);
    EXPECT_EQ(amulet.value, 1);
    ASSERT_EQ(amulet.items.getSize(), 2u);
    EXPECT_EQ(amulet.counts[0], 1);
    EXPECT_EQ(amulet.counts[1], 3);
    // The empty-form set has no items and leaves what follows to the level reader.
    const CollectedItemSet& crown = c->collectedItemSets.findValue(name("Crown"));
    EXPECT_EQ(crown.time, 5000);
    EXPECT_EQ(crown.value, 2);
    EXPECT_TRUE(crown.items.isEmpty());
    // The Item outside any CollectedItem adds nothing, and the DayLength after it is still read.
    EXPECT_EQ(c->dayLength, 7);
}

// Each element written in the empty form, followed by one the level reader must still see.
TEST(LevelConfigTest, EmptyFormElementsLeaveTheNextElement)
{
    for (const char* element : {"<InitPersonages/>", "<InitResources/>", "<CollectedItem Name=\"A\"/>", "<RandomEvents/>",
                                "<Objectives/>"})
    {
        // If reading the empty-form element consumed the following elements, dayLength would stay
        // at its default or the weather event would be missing.
        RefPtr<GLevelConfig> c = readLevel(std::string(element) + "<DayLength Value=\"9\"/>"
                                                                  "<RandomEvents><Event Type=\"RegularWeatherEffectRequest\"/>"
                                                                  "</RandomEvents>");
        EXPECT_EQ(c->dayLength, 9) << element;
        EXPECT_EQ(c->getRandomEvents().getSize(), 1u) << element;
    }
}

// The objectives' resources and requests belong to their stages and groups, not to the level.
TEST(LevelConfigTest, ObjectivesAreNotReadAsLevelData)
{
    RefPtr<GLevelConfig> c(new GLevelConfig());
    ReadLevelConfig(*c, *readerOverFixture("LevelConfiguration.xml"));
    EXPECT_EQ(c->initialResources.getSize(), 2u);
    EXPECT_EQ(c->initialResources.findValue(GameNames::Gold), 150);
    ASSERT_EQ(c->getRandomEvents().getSize(), 1u);
    // The one random event must be the weather request, not a request from the objectives.
    EXPECT_NE(dynamic_cast<GRegularWeatherEffectRequest*>(c->getRandomEvents().get(0)), nullptr);
    EXPECT_EQ(c->startingWorkers, 3);
}

TEST(LevelConfigTest, WorkersAndPersonagesStayWithinAThousand)
{
    CLogCapture log;
    RefPtr<GLevelConfig> c = readLevel("<Workers Name=\"W\" Value=\"900\"/>"
                                       "<InitPersonages><Cat Value=\"50\"/><Dog Value=\"2147483647\"/><Owl Value=\"9\"/>"
                                       "</InitPersonages>");
    // 900 workers plus 50 cats fill the room up to 1000 to exactly 50. Dog's INT_MAX is therefore
    // cut to 50, and Owl, coming after the room is used up, gets 0.
    EXPECT_EQ(c->startingWorkers, 900);
    EXPECT_EQ(c->initialPersonages[0].count, 50);
    EXPECT_EQ(c->initialPersonages[1].count, 50);
    EXPECT_EQ(c->initialPersonages[2].count, 0);
    EXPECT_TRUE(log.contains("Workers: workers and personages above 1000"));

    // A worker count alone above the limit is cut to 1000.
    c = readLevel("<Workers Value=\"5000000\"/>");
    EXPECT_EQ(c->startingWorkers, 1000);
}

// What the readers mend in a level's or the objects' documents is logged, once, naming the
// document and the element; a value the game takes as it is logs nothing.
TEST(LevelConfigTest, MendedValuesAreLoggedOnceEach)
{
    const struct
    {
        const char* name;
        bool objects; // the objects configuration, else a level's
        const char* body;
        const char* logged; // null: nothing
    } cases[] = {
        {"workers below 0", false, "<Workers Name=\"W\" Value=\"-3\"/>", "Level configuration: Workers: below 0, read as 0"},
        {"a personage below 0", false, "<InitPersonages><Cat Value=\"-2\"/></InitPersonages>",
         "Level configuration: Cat: below 0, read as 0"},
        {"a starting resource below 0", false, "<InitResources><Gold Value=\"-5\"/></InitResources>",
         "Level configuration: Gold: below 0, read as 0"},
        {"a request time below 0", false,
         "<RandomEvents><Event Type=\"OneTimeBrokenBuildingRequest\" TimeRange=\"-10;5\"/></RandomEvents>",
         "Level configuration: Event: TimeRange below 0 or reversed, read as 0;5"},
        {"a reversed request period", false,
         "<RandomEvents><Event Type=\"RegularWeatherEffectRequest\" PeriodRange=\"9;2\"/></RandomEvents>",
         "Level configuration: Event: PeriodRange below 0 or reversed, read as 2;9"},
        {"an endless wait", false,
         "<RandomEvents><Event Type=\"OneTimeResourcesRequest\" WaitTimeRange=\"1e40;2\"/></RandomEvents>",
         "Level configuration: Event: WaitTimeRange below 0, not finite or reversed, mended"},
        {"a market range reversed", true,
         "<Market><SaleItems><Item Resource=\"Stone\" Range=\"30-10\" Price=\"4\" ButtonsTemplates=\"Sell\"/>"
         "</SaleItems></Market>",
         "Objects configuration: Item: Range below 0 or reversed, read as 10;30"},
        {"a random resource below 0", true,
         "<Building><Name Value=\"B\"/><RandomResource><MaterialsRange Value=\"-4;-9\"/></RandomResource></Building>",
         "Objects configuration: MaterialsRange: Value below 0 or reversed, read as 0;0"},
        {"usable values", false,
         "<Workers Name=\"W\" Value=\"0\"/><InitResources><Gold Value=\"0\"/></InitResources>"
         "<RandomEvents><Event Type=\"OneTimeResourcesRequest\" TimeRange=\"5\" GoldRange=\"1-3\" WaitTimeRange=\"0;2.5\"/>"
         "</RandomEvents>",
         nullptr},
    };
    for (const auto& c : cases)
    {
        CLogCapture log;
        if (c.objects)
        {
            RefPtr<GObjectsConfig> config(new GObjectsConfig());
            // Objects cases go through GObjectsConfig::read, level cases through readLevel. Only
            // the log text is checked here.
            config->read(readerOver("<ObjectsConfiguration>" + std::string(c.body) + "</ObjectsConfiguration>").get());
        }
        else
            readLevel(c.body);
        const std::string text = log.getText();
        if (!c.logged)
        {
            EXPECT_EQ(text, "") << c.name;
            continue;
        }
        // Worked mends: TimeRange -10;5 becomes 0;5, PeriodRange 9;2 is swapped to 2;9, the dash
        // form 30-10 becomes 10;30, and -4;-9 becomes 0;0.
        const size_t at = text.find(c.logged);
        EXPECT_NE(at, std::string::npos) << c.name << "\n" << text;
        // The first newline being the last character means exactly one line was logged.
        EXPECT_EQ(text.find('\n'), text.size() - 1) << c.name << ": one line\n" << text;
    }
    // The mended values.
    EXPECT_EQ(readLevel("<Workers Value=\"-3\"/>")->startingWorkers, 0);
    EXPECT_EQ(readLevel("<InitResources><Gold Value=\"-5\"/></InitResources>")->initialResources.findValue(GameNames::Gold), 0);
    EXPECT_EQ(readLevel("<InitPersonages><Cat Value=\"-2\"/></InitPersonages>")->initialPersonages[0].count, 0);
}

TEST(LevelModifierTest, ResetAndEachKind)
{
    GLevelSettings reset;
    reset.workerSpeedFactor = 3.0f;
    reset.buildingsCanBreak = false;
    // reset restores every field to its default, undoing the changed speed factor and permission.
    reset.reset();
    EXPECT_FLOAT_EQ(reset.workerSpeedFactor, 1.0f);
    EXPECT_TRUE(reset.buildingsCanBreak);
    EXPECT_FLOAT_EQ(reset.workersCostAddend, 0.0f);
    EXPECT_FALSE(reset.incomeDeliverySuspended);

    const struct
    {
        const char16_t* kind;
        // A pointer to member lets one loop check each time factor against its modifier kind.
        f32 GLevelSettings::*factor;
    } factors[] = {{u"MaterialDeliveryTimeM", &GLevelSettings::materialDeliveryTimeFactor},
                   {u"WorkerDeliveryTimeM", &GLevelSettings::workerDeliveryTimeFactor},
                   {u"WorkerSpeedM", &GLevelSettings::workerSpeedFactor},
                   {u"GuestsCountM", &GLevelSettings::guestsCountFactor},
                   {u"BuildTimeM", &GLevelSettings::buildTimeFactor},
                   {u"IncomeDeliveryTimeM", &GLevelSettings::incomeDeliveryTimeFactor},
                   {u"RandomResourceAppearTimeM", &GLevelSettings::randomResourceAppearTimeFactor}};
    for (const auto& c : factors)
    {
        RefPtr<GLevelConfig> config(new GLevelConfig());
        RefPtr<GLevelModifier> modifier(createLevelModifier(StringW(c.kind)));
        ASSERT_NE(modifier.get(), nullptr);
        modifier->setValue(1.5f);
        modifier->apply(*config);
        // Applying twice compounds the factor: 1 * 1.5 * 1.5 = 2.25.
        modifier->apply(*config);
        EXPECT_FLOAT_EQ(config->settings.*c.factor, 2.25f) << String(c.kind).c_str();
        // Values that cannot scale time are passed over; 0 is kept (the tutorial sends it).
        for (f32 bad : {-1.0f, std::numeric_limits<f32>::infinity(), std::numeric_limits<f32>::quiet_NaN()})
        {
            modifier->setValue(bad);
            modifier->apply(*config);
        }
        EXPECT_FLOAT_EQ(config->settings.*c.factor, 2.25f);
        modifier->setValue(0.0f);
        modifier->apply(*config);
        EXPECT_FLOAT_EQ(config->settings.*c.factor, 0.0f);
    }

    const struct
    {
        const char16_t* kind;
        bool GLevelSettings::*permission;
    } permissions[] = {{u"CanBuildingsBroke", &GLevelSettings::buildingsCanBreak},
                       {u"CanBuildingsFire", &GLevelSettings::buildingsCanCatchFire},
                       {u"CanIncomeDeliverySuspendB", &GLevelSettings::incomeDeliverySuspended}};
    for (const auto& c : permissions)
    {
        RefPtr<GLevelConfig> config(new GLevelConfig());
        RefPtr<GLevelModifier> modifier(createLevelModifier(StringW(c.kind)));
        // A permission is granted only when the value is above 0: 0 and -2 deny it, 0.001 and 1
        // grant it.
        for (auto [value, expected] : {std::pair{0.0f, false}, {0.001f, true}, {-2.0f, false}, {1.0f, true}})
        {
            modifier->setValue(value);
            modifier->apply(*config);
            EXPECT_EQ(config->settings.*c.permission, expected) << String(c.kind).c_str() << " " << value;
        }
    }

    // Kind names must match exactly, so a lower-case first letter or an empty name gives no
    // modifier.
    EXPECT_EQ(createLevelModifier(StringW(u"workerSpeedM")), nullptr);
    EXPECT_EQ(createLevelModifier(StringW(u"")), nullptr);
}

TEST(LevelModifierTest, FactorThatWouldOverflowKeepsTheOldOne)
{
    RefPtr<GLevelConfig> config(new GLevelConfig());
    RefPtr<GLevelModifier> modifier(createLevelModifier(StringW(u"BuildTimeM")));
    modifier->setValue(1e30f);
    modifier->apply(*config);
    // 1e30 * 1e30 exceeds the float range, so the second apply keeps 1e30.
    modifier->apply(*config);
    EXPECT_FLOAT_EQ(config->settings.buildTimeFactor, 1e30f);
}

TEST(LevelModifierTest, WorkersCostAddendStaysWithinAThousand)
{
    RefPtr<GLevelConfig> config(new GLevelConfig());
    RefPtr<GLevelModifier> modifier(createLevelModifier(StringW(u"WorkersCostA")));
    modifier->setValue(1.5f);
    modifier->apply(*config);
    EXPECT_FLOAT_EQ(config->settings.workersCostAddend, 1.5f);
    modifier->setValue(999.0f);
    modifier->apply(*config);
    modifier->apply(*config);
    // Addends accumulate: 1.5 + 999 + 999 passes 1000 and is held at 1000. Infinity is then passed
    // over.
    EXPECT_FLOAT_EQ(config->settings.workersCostAddend, 1000.0f);
    modifier->setValue(std::numeric_limits<f32>::infinity());
    modifier->apply(*config);
    EXPECT_FLOAT_EQ(config->settings.workersCostAddend, 1000.0f);
}

TEST(LevelModifierTest, ListReadsKnownKindsWithUsableValues)
{
    CLogCapture log;
    GLevelModifierList list;
    RefPtr<IXMLReader> reader = readerOver(
        "<LevelModifiers><Modifier Type=\"WorkerSpeedM\" Value=\"1.5\"/><Modifier Type=\"Nope\" Value=\"2\"/>"
        "<Modifier Type=\"BuildTimeM\"/><Modifier Type=\"GuestsCountM\" Value=\"-1\"/>"
        "<Modifier Type=\"IncomeDeliveryTimeM\" Value=\"1e39\"/><Modifier Value=\"3\"/>"
        "<Modifier Type=\"WorkersCostA\" Value=\"1e9\"/><Modifier Type=\"WorkersCostA\" Value=\"-2\"/>"
        "<Modifier Type=\"CanBuildingsFire\"/><Modifier Type=\"CanBuildingsFire\" Value=\"1\"/>"
        "<Modifier Type=\"WorkerSpeedM\" Value=\"2\"/></LevelModifiers><After/>");
    reader->read();
    list.read(reader.get(), StringW(u"LevelModifiers"));
    // Of the eleven entries, five survive. The others include an unknown type, a missing type, a
    // missing or negative factor, and a WorkersCostA beyond 1000, some of which are logged as
    // checked below.
    ASSERT_EQ(list.getModifiers().getSize(), 5u);
    // The list reader stops at its own closing element, so the next read lands on After.
    reader->read();
    EXPECT_EQ(reader->getNodeName(), u"After");
    EXPECT_TRUE(log.contains("BuildTimeM: factor missing"));
    EXPECT_TRUE(log.contains("GuestsCountM: factor missing"));
    EXPECT_TRUE(log.contains("WorkersCostA: not finite or beyond 1000"));

    // Factors compound, the last permission wins.
    RefPtr<GLevelConfig> config(new GLevelConfig());
    list.applyAll(*config);
    // The two WorkerSpeedM entries compound: 1.5 * 2 = 3. The -2 addend is within range and added
    // to 0.
    EXPECT_FLOAT_EQ(config->settings.workerSpeedFactor, 3.0f);
    EXPECT_FLOAT_EQ(config->settings.workersCostAddend, -2.0f);
    EXPECT_TRUE(config->settings.buildingsCanCatchFire);
    // The BuildTimeM entry without a value was dropped, so the build factor stays at 1.
    EXPECT_FLOAT_EQ(config->settings.buildTimeFactor, 1.0f);
}

TEST(TabsConfigTest, TabsCollectTheirButtons)
{
    GTabsConfig tabs;
    tabs.read(*readerOver("<TabsConfiguration><Tab Type=\"Apartment\"><Button Template=\"Cottage1\"/><Other/>"
                          "<Button/></Tab><Tab Type=\"Service\"/><Tab Type=\"Commercial\"><Button Template=\"Inn1\"/>"
                          "</Tab><Tab Type=\"Apartment\"><Button Template=\"Villa1\"/></Tab></TabsConfiguration>"));
    // A repeated Apartment tab appends to the first one. A Button without Template adds an empty
    // entry, and the Other element adds nothing.
    const Array<NameId>& apartments = tabs.getEntries(name("Apartment"));
    ASSERT_EQ(apartments.getSize(), 3u);
    EXPECT_EQ(apartments[0], name("Cottage1"));
    EXPECT_TRUE(apartments[1].isEmpty());
    EXPECT_EQ(apartments[2], name("Villa1"));
    // The empty-form tab has no entries and leaves the next tab to the reader.
    EXPECT_TRUE(tabs.getEntries(name("Service")).isEmpty());
    // A tab with no buttons is not listed among the tabs, leaving 2.
    EXPECT_FALSE(tabs.getTabs().contains(name("Service")));
    ASSERT_EQ(tabs.getEntries(name("Commercial")).getSize(), 1u);
    EXPECT_EQ(tabs.getTabs().getSize(), 2u);

    // Reading again replaces the previous tabs, so an empty configuration leaves none.
    tabs.read(*readerOver("<TabsConfiguration/>"));
    EXPECT_TRUE(tabs.getTabs().isEmpty());
}
