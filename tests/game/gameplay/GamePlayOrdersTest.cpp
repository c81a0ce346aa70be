// The order panel on the fixture level: the page a selection opens, the produce page with its quest
// tools, the market page with the dirigible's offers, and the orders of list items, pressed or
// reached through the last hovered item.
#include "tests/game/gameplay/GamePlayTestSupport.h"
#include "tests/game/world/LevelTestSupport.h"

#include "engine/content/TextDictionary.h"
#include "engine/core/TextConversions.h"
#include "engine/nodes/BaseProgressBarNode.h"
#include "engine/nodes/ListEvents.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/ProgressBarNode.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/nodes/ProgressBarWithSignNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/objectives/HintsNode.h"
#include "game/shell/GameNames.h"
#include "game/shell/GlobalConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/DirigibleNode.h"
#include "game/world/GameTask.h"
#include "game/world/LevelEvents.h"
#include "tests/support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Produce buildings on top of the fixture's: a lumber mill with two tools, a plain item, an item
// the player cannot afford, one without a button and one not offered; a market; a farm with a
// next level.
const char* kProduceBuildings = R"(<?xml version="1.0"?>
<ObjectsConfiguration>
  <Worker><Name Value="Worker1"/></Worker>
  <Building>
    <Name Value="LumberMill1"/><Type Value="Produce"/><Level Value="1"/>
    <ProduceItems>
      <Item Button="Game_AxeButton"><Workers Value="1"/><Time Value="1000"/>
        <RequiredResource Name="Gold" Value="10"/><ProducedResource Name="QuestAxe" Value="1"/></Item>
      <Item Button="Game_PickAxeButton"><Workers Value="1"/><Time Value="1000"/>
        <RequiredResource Name="Gold" Value="20"/><ProducedResource Name="QuestPickAxe" Value="1"/></Item>
      <Item Button="Game_PlanksButton"><Workers Value="1"/><Time Value="1000"/>
        <RequiredResource Name="Gold" Value="30"/><ProducedResource Name="Materials" Value="40"/></Item>
      <Item Button="Game_BeamsButton"><Workers Value="1"/><Time Value="1000"/>
        <RequiredResource Name="Gold" Value="900"/><ProducedResource Name="Materials" Value="50"/></Item>
      <Item><Workers Value="1"/><RequiredResource Name="Gold" Value="1"/><ProducedResource Name="Materials" Value="1"/></Item>
    </ProduceItems>
  </Building>
  <Building><Name Value="Market1"/><Type Value="Produce"/><Level Value="1"/></Building>
  <Market>
    <BuyItems><Item Resource="Materials" Range="10;50" Price="2" ButtonsTemplates="Game_OfferButton"/></BuyItems>
    <SaleItems><Item Resource="Materials" Range="10;50" Price="1" ButtonsTemplates="Game_OfferButton"/></SaleItems>
  </Market>
  <Building>
    <Name Value="Farm1"/><Type Value="Produce"/><Level Value="1"/>
    <Upgrades><NextLevelName Value="Farm2"/></Upgrades>
  </Building>
  <Building>
    <Name Value="Farm2"/><Type Value="Produce"/><Level Value="2"/>
    <Build><Gold Value="100"/></Build>
  </Building>
</ObjectsConfiguration>
)";

// The market page of the kit with the texts, the progress bar and the states the page plays.
std::string marketVariant()
{
    // Builds the market page variant from the kit's scene text in two string replacements. Tests
    // that read CantBuyText, CantSellText, DirigibleProgressBar or the page's Buy and Sell states
    // need this variant, passed to the OrdersLevel constructor.
    std::string text = kitText("scenes/GamePlayScene.qscn");
    // The anchor is the opening of the BuyList node as written in the kit's text, indentation and
    // line breaks included. The extra nodes are put in front of it, so they sit beside the list in
    // the same parent.
    const std::string buyList = "          <SceneNode Type=\"ListNode\">\n            <Properties>\n"
                                "              <string Name=\"Name\" Value=\"BuyList\"/>";
    const std::string extra = R"(          <SceneNode Type="TextNode"><Properties><string Name="Name" Value="CantBuyText"/></Properties></SceneNode>
          <SceneNode Type="TextNode"><Properties><string Name="Name" Value="CantSellText"/></Properties></SceneNode>
          <SceneNode Type="ProgressBarNode"><Properties><string Name="Name" Value="DirigibleProgressBar"/></Properties></SceneNode>
)";
    text = replaced(text, buyList, extra + buyList);
    std::string states;
    // The four states go in front of the Market state. The market tests expect the page at tab 6
    // to play "Sell" when sales are listed and "NoSell" when none are.
    for (const char* state : {"Buy", "NoBuy", "Sell", "NoSell"})
        states += std::string("<State Name=\"") + state + "\"/>";
    return replaced(text, "<State Name=\"Market\">", states + "<State Name=\"Market\">");
}

// One started fixture level per test. The constructor does all the setup and records in started
// whether it got through, so each test asserts started before touching the scene, the level or the
// buildings.
struct OrdersLevel
{
    explicit OrdersLevel(const std::string& sceneText = std::string())
    {
        // The written scene must be in place before loadKitScene below reads it. With the default
        // empty text, the kit's own scene is loaded.
        if (!sceneText.empty())
            play.stage.folder.write("assets/scenes/GamePlayScene.qscn", sceneText);
        // The game's configuration, read before the start: the level's workers come with it.
        objects = RefPtr<GObjectsConfig>::shared(play.stage.game->getObjectsConfig());
        // The fixture's configuration is read first, then kProduceBuildings on top of it. Both go
        // into the game's own configuration object, which objects shares, so later changes to
        // descriptions made through objects are what the game sees.
        objects->read(readerOverFixture("level/ObjectsConfiguration.xml").get());
        objects->read(readerOver(kProduceBuildings).get());
        scene = play.loadKitScene();
        // The && chain stops at the first failure: no level starts without a scene, and the scene
        // manager gets nothing if the level did not start.
        started = scene && scene->startLevel(StringW(u"levels/test/"), play.level.get()) &&
                  play.stage.game->getSceneManager()->replaceScenes(scene.get());
        // 200 ms of game time pass before the level's nodes are looked up.
        runGameFor(play.stage, 200);
        level = play.level.get();
        office = level->getMajorOffice();
        house = nodeCast<GBuildingNode>(level->findChild(NameId("Place2")));
        place = nodeCast<GBuildingNode>(level->findChild(NameId("Place1")));
        // A house without a description also fails the fixture, since becomes and several tests
        // read it. On failure the constructor returns before any template collection is handed to
        // the overlay manager.
        started = started && office && house && place && house->getDescription();
        if (!started)
            return;
        // Plain templates for the buildings, and "Construction" for the build task.
        const auto add = [](BaseNode* parent, const char* name) {
            BaseNode* node = new ControlNode(ContentRef(), parent, nullptr);
            node->drop();
            node->setName(NameId(name));
            node->setBounds(Vector3(40, 30, 0));
            return node;
        };
        // The names match the descriptions the tests switch the house to, plus the office, the
        // place and the worker. This way every building here finds a template by name.
        for (const char* name : {"BuildingPlace", "Office", "House1", "Debris1", "LumberMill1", "Market1", "Farm1",
                                 "Farm2", "Worker1"})
            add(collection.get(), name);
        BaseNode* construction = add(collection.get(), "Construction");
        add(construction, "Scaffold");
        add(construction, "ProgressBar");
        // postLoad runs once all templates and their children exist, before the collection is
        // given to the overlay manager.
        collection->postLoad();
        play.stage.game->getOverlaySceneManager()->setTemplateCollection(collection.get());
        // The office (with the level's three workers at home); the empty place and the house reachable on the road.
        office->setLevelDescription(objects->findBuilding(NameId("Office")), false, false);
        // Arrival points lie along one road at y 48: the office at x 16, the empty place at 128
        // and the house at 240. The road block used later, at x 176, falls between the place and
        // the house.
        const std::pair<GBuildingNode*, f32> arrivals[] = {{office, 16.0f}, {place, 128.0f}, {house, 240.0f}};
        for (const auto& [building, x] : arrivals)
        {
            BaseNode* arrival = new ControlNode(ContentRef(), building, nullptr);
            arrival->drop();
            arrival->setName(NameId("WorkerArrivalPosition"));
            arrival->setPosition(Vector3(x, 48, 0));
            // Each of the three buildings goes through the same steps in this order: shown,
            // enabled, transform updated, then template instantiated.
            building->setVisible(true);
            building->setEnabled(true);
            building->updateAbsoluteTransform();
            building->instantiateTemplate();
        }
        office->setArrivalPoint(Vector2(16, 48));
        // Walkability is rebuilt once, after all three arrival points exist. Only then is each
        // building's reachability refreshed.
        level->refreshWalkability();
        for (const auto& [building, x] : arrivals)
            building->refreshReachability();
    }
    // The house becomes a building of that description.
    GBuildingNode* becomes(const char* name)
    {
        // The description and the template name are set from the same name, so the building takes
        // the template of that name from the collection. The same house node is reused, so if it
        // is selected it stays selected under its new description.
        house->setLevelDescription(objects->findBuilding(NameId(name)), false, false);
        house->setTemplateName(NameId(name));
        house->setVisible(true);
        house->setEnabled(true);
        return house;
    }
    void select(GBuildingNode* building)
    {
        // Mirrors what the level does on a click. The selection is set first, then the change
        // event carrying the new and the previous building goes to the scene, which is expected to
        // handle it.
        GBuildingNode* previous = level->getSelectedBuilding();
        level->setSelectedBuilding(building);
        RefPtr<GSelectionChangedEvent> changed(new GSelectionChangedEvent(building, previous));
        EXPECT_TRUE(scene->onEvent(changed.get()));
    }
    ~OrdersLevel()
    {
        // A fixture whose game never came up has nothing to undo.
        SceneManager* overlay = play.stage.game ? play.stage.game->getOverlaySceneManager() : nullptr;
        if (!overlay)
            return;
        // An event an order queued to the overlay manager holds the manager until delivered.
        overlay->flushEvents();
        // The collection member is destroyed before play when the fixture goes, so the overlay
        // manager is cleared of it here first.
        overlay->setTemplateCollection(nullptr);
    }
    // Pages seen in these tests: 1 for the office and the lumber mill, 2 for a building, 3 with
    // nothing selected, 4 for the empty place, 5 for the market.
    s32 page() const { return scene->getActionsTabScene()->getActiveTabIndex(); }
    s32 resourcesPage() const { return scene->getResourcesTabScene()->getActiveTabIndex(); }
    // The press carries the element name "Element". The return value tells whether the scene
    // handled the event.
    bool pressItem(ListNode* list, s32 index)
    {
        RefPtr<CListItemPressedEvent> pressed(new CListItemPressedEvent(list, index, NameId("Element")));
        return scene->onEvent(pressed.get());
    }
    // The handled flag is not checked. The last-hovered test shows that a hover also decides which
    // item a later plain press on the list orders.
    void hoverItem(ListNode* list, s32 index)
    {
        RefPtr<CListItemHoverEvent> hovered(new CListItemHoverEvent(list, index));
        scene->onEvent(hovered.get());
    }
    // The empty place selected, and the group's build list with the house and an item of nothing.
    ListNode* houseOnBuildList(u32 group)
    {
        // Selecting the place is what brings up the build list page. The list is then given two
        // items by hand: item 0 carries the House1 description, item 1 carries none.
        select(place);
        ListNode* list = scene->getBuildList(group);
        list->setItemsCount(2);
        list->setItemUserData(0, objects->findBuilding(NameId("House1")));
        return list;
    }
    // Returns the level's stock of a resource. In the fixture level gold starts at 150, as the
    // tests that expect it untouched assert.
    s32 stock(NameId name) const { return level->getResourceAmount(name); }
    // The market page is looked up here as tab 6, while page() reports it as 5.
    BaseNode* marketNode(const char* name) const { return scene->getTab(6)->findChild(NameId(name)); }

    PlayStage play;
    RefPtr<GGamePlayScene> scene;
    RefPtr<GObjectsConfig> objects;
    RefPtr<TemplateCollectionNode> collection{new TemplateCollectionNode(ContentRef(), nullptr, nullptr)};
    GGameLevelScene* level = nullptr;
    GMajorOfficeNode* office = nullptr;
    GBuildingNode* house = nullptr;
    GBuildingNode* place = nullptr;
    bool started = false;
};

// The house becomes a market with a dirigible docked on it.
GDirigibleNode* dockDirigible(OrdersLevel& run)
{
    // The house is turned into the market first, so placeInScene puts the dirigible on it.
    GBuildingNode* market = run.becomes("Market1");
    RefPtr<GDirigibleNode> dirigible(new GDirigibleNode(ContentRef(), nullptr, nullptr));
    dirigible->setName(NameId("Dirigible"));
    dirigible->placeInScene(run.level, market);
    // Returns null unless findChild finds this very dirigible by name under the market. Every
    // caller asserts the result.
    return market->findChild(NameId("Dirigible"), 1) == dirigible.get() ? dirigible.get() : nullptr;
}

// The dirigible's usable offers that the market page lists, buy offers (paid in gold) or sales.
Array<const ProduceItemData*> listedOffers(const GDirigibleNode* dirigible, bool buy)
{
    // Mirrors the market page's filter so that counts and texts can be compared. An offer needs a
    // button template, must be available, and must both require and produce something. It is a buy
    // offer exactly when its first required resource is gold.
    Array<const ProduceItemData*> listed;
    for (const ProduceItemData* offer : dirigible->getOrders())
        if (offer->buttonTemplate != NameId() && offer->available && !offer->required.isEmpty() &&
            !offer->produced.isEmpty() && (offer->required.begin()->key == GameNames::Gold) == buy)
            listed.append(offer);
    return listed;
}

StringW grouped(s32 value)
{
    // Amounts are shown grouped with the game's thousands delimiter, so the expected texts are
    // built the same way.
    return formatGroupedInteger(value, thousandsDelimiter);
}
} // namespace

TEST(GamePlayOrdersTest, QuestToolFlagsHoldTheFourToolsUntilReset)
{
    QuestToolFlags tools;
    const char* buttons[] = {"Game_HammerButton", "Game_AxeButton", "Game_PickAxeButton", "Game_GardenScissorsButton"};
    for (const char* button : buttons)
        EXPECT_FALSE(tools.isMarked(NameId(button))) << button;
    tools.mark(NameId("Game_AxeButton"));
    // The planks button is not a tool, so marking it is ignored; toolOf gives an empty NameId for
    // such a button.
    tools.mark(NameId("Game_PlanksButton"));
    EXPECT_TRUE(tools.isMarked(NameId("Game_AxeButton")));
    EXPECT_FALSE(tools.isMarked(NameId("Game_PlanksButton"))) << "only tools are remembered";
    EXPECT_EQ(QuestToolFlags::toolOf(NameId("Game_GardenScissorsButton")), GameNames::QuestGardenScissors);
    EXPECT_EQ(QuestToolFlags::toolOf(NameId("Game_PlanksButton")), NameId());
    // reset clears every mark, as the materials test does to stand for a new stage.
    tools.reset();
    EXPECT_FALSE(tools.isMarked(NameId("Game_AxeButton")));
}

TEST(GamePlayOrdersTest, TheSelectionOpensThePageOfItsBuilding)
{
    const struct
    {
        const char* building; // the house's description; "" the empty place, "-" no selection, "office"
        s32 page;
        s32 resourcesPage; // -1: not checked
    } cases[] = {
        {"-", 3, -1},        {"", 4, -1},           {"office", 1, 1},      {"House1", 2, -1},
        {"Debris1", 2, -1},  {"LumberMill1", 1, 0}, {"Market1", 5, -1},
    };
    // Every case gets its own fixture, so no selection or description carries over between cases.
    for (const auto& c : cases)
    {
        OrdersLevel run;
        ASSERT_TRUE(run.started);
        const std::string which = c.building;
        // "-" selects nothing, "" selects the empty place and "office" the office. Any other name
        // first turns the house into that description.
        GBuildingNode* selection = which == "-" ? nullptr : which.empty() ? run.place
                                 : which == "office"                      ? run.office
                                                                          : run.becomes(c.building);
        // A market opens its page with its offers only when a dirigible is docked, so one is
        // docked before the selection.
        if (which == "Market1")
        {
            ASSERT_TRUE(dockDirigible(run));
        }
        run.select(selection);
        EXPECT_EQ(run.page(), c.page) << c.building;
        // The resources page is checked only where a value is given: 1 at the office, 0 at the
        // lumber mill.
        if (c.resourcesPage >= 0)
        {
            EXPECT_EQ(run.resourcesPage(), c.resourcesPage) << c.building;
        }
    }
}

TEST(GamePlayOrdersTest, TheStageEndSharingTheSelectionsIdIsNotASelection)
{
    OrdersLevel run;
    ASSERT_TRUE(run.started);
    run.select(run.place);
    RefPtr<GStageEndedEvent> ended(new GStageEndedEvent(false));
    // The scene does not handle the stage end event, and the panel stays on the place's page, 4.
    EXPECT_FALSE(run.scene->onEvent(ended.get()));
    EXPECT_EQ(run.page(), 4);
}

TEST(GamePlayOrdersTest, AnIdleProduceBuildingWithANextLevelIsUpgradedWhenChosen)
{
    // Farm1's next level, Farm2, costs 100 gold in the affordable run and 1000 in the other,
    // against the 150 the level holds.
    for (const bool affordable : {true, false})
    {
        OrdersLevel run;
        ASSERT_TRUE(run.started);
        run.objects->findBuilding(NameId("Farm2"))->build.costs[GameNames::Gold] = affordable ? 100 : 1000;
        // Selecting the place first puts the panel on page 4, which makes it visible that choosing
        // the farm does not turn the page.
        run.select(run.place);
        run.select(run.becomes("Farm1"));
        // Worked numbers: 150 - 100 = 50 gold left and the house is building. At a cost of 1000
        // the order is refused, the house stays idle and gold stays at 150.
        EXPECT_EQ(run.house->getActionState(), affordable ? BuildingAction_Building : BuildingAction_Idle);
        EXPECT_EQ(run.stock(GameNames::Gold), affordable ? 50 : 150);
        // The page stays where it was.
        EXPECT_EQ(run.page(), 4);
    }
}

TEST(GamePlayOrdersTest, TheMaterialsPageListsUsableItemsAndToolsOwnedShowPresent)
{
    OrdersLevel run;
    ASSERT_TRUE(run.started);
    // One pick axe in stock makes that tool present before the mill is chosen.
    run.level->addResource(GameNames::QuestPickAxe, 1);
    run.select(run.becomes("LumberMill1"));
    ListNode* list = run.scene->getMaterialsList();
    CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
    // Four items have a button; the one without is not listed.
    ASSERT_EQ(list->getItemsCount(), 4);
    const struct
    {
        const char* button;
        const char* price; // "": emptied for a tool that is present
        const char* made;  // "": a tool shows no amount
        bool enabled;
    } rows[] = {
        {"Game_AxeButton", "10", "", true},
        {"Game_PickAxeButton", "", "", false}, // the level holds it
        {"Game_PlanksButton", "30", "40", true},
        {"Game_BeamsButton", "900", "50", false}, // the stock cannot pay
    };
    // For each row, column 0 is the price formatted through the dictionary and column 1 is the
    // amount made. Beams is disabled because 900 exceeds the 150 gold; the pick axe row is
    // disabled because the level holds one.
    for (s32 i = 0; i < 4; ++i)
    {
        const auto& row = rows[i];
        EXPECT_EQ(list->getItemTemplate(i), NameId(row.button)) << i;
        const StringW price = *row.price ? dictionary->format(StringW(u"%MoneyDollar%"), StringW(row.price)) : StringW();
        EXPECT_EQ(list->getItemText(i, 0), price) << i;
        EXPECT_EQ(list->getItemText(i, 1), StringW(row.made)) << i;
        EXPECT_EQ(list->getItemEnabled(i), row.enabled) << i;
    }

    // The axe is ordered: it counts as present before it arrives, until the next stage.
    EXPECT_TRUE(run.pressItem(list, 0));
    EXPECT_EQ(run.house->getActionState(), BuildingAction_Producing);
    EXPECT_EQ(run.page(), 2);
    EXPECT_TRUE(run.scene->isQuestToolOwned(NameId("Game_AxeButton")));
    EXPECT_EQ(run.stock(GameNames::QuestAxe), 0);
    // Back to idle and refreshed, the axe row is disabled with its price emptied, because the mark
    // still holds. The planks row is enabled again.
    run.house->setActionState(BuildingAction_Idle, nullptr);
    run.scene->refreshMaterialsPage();
    EXPECT_FALSE(list->getItemEnabled(0));
    EXPECT_EQ(list->getItemText(0, 0), StringW());
    EXPECT_TRUE(list->getItemEnabled(2));
    // Resetting the marks makes the axe orderable again.
    run.scene->getQuestTools().reset();
    run.scene->refreshMaterialsPage();
    EXPECT_TRUE(list->getItemEnabled(0));
}

TEST(GamePlayOrdersTest, ARefusedToolOrderLeavesTheToolToOrderAgain)
{
    OrdersLevel run;
    ASSERT_TRUE(run.started);
    run.select(run.becomes("LumberMill1"));
    ListNode* list = run.scene->getMaterialsList();
    // Affordable, but the building is at work and takes no order.
    run.house->setActionState(BuildingAction_Building, nullptr);
    // The press is still handled. What the test checks is that no mark is set and no gold is
    // spent, so the tool can be ordered again once the building is free.
    EXPECT_TRUE(run.pressItem(list, 0));
    EXPECT_FALSE(run.scene->getQuestTools().isMarked(NameId("Game_AxeButton")));
    EXPECT_EQ(run.stock(GameNames::Gold), 150);
}

TEST(GamePlayOrdersTest, TheMarketShowsTheDockedDirigiblesOffersAndTradesThem)
{
    OrdersLevel run(marketVariant());
    ASSERT_TRUE(run.started);
    GDirigibleNode* dirigible = dockDirigible(run);
    ASSERT_TRUE(dirigible);
    // Chosen, the market has its dirigible prepare the offers.
    run.select(run.house);
    ASSERT_EQ(run.page(), 5);
    const Array<const ProduceItemData*> buys = listedOffers(dirigible, true);
    const Array<const ProduceItemData*> sales = listedOffers(dirigible, false);
    ASSERT_FALSE(buys.isEmpty());
    ASSERT_FALSE(sales.isEmpty());
    ListNode* buy = run.scene->getBuyList();
    ListNode* sell = run.scene->getSellList();
    // The lists must match the filtered offers one for one.
    ASSERT_EQ(buy->getItemsCount(), s32(buys.getSize()));
    ASSERT_EQ(sell->getItemsCount(), s32(sales.getSize()));
    const ProduceItemData* bought = buys[0];
    // A buy row shows the amount received in column 0 and the gold price in column 1, both
    // grouped.
    EXPECT_EQ(buy->getItemText(0, 0), grouped(bought->produced.begin()->value));
    EXPECT_EQ(buy->getItemText(0, 1), grouped(bought->required.begin()->value));
    EXPECT_EQ(sell->getItemText(0, 0), grouped(sales[0]->produced.begin()->value));
    EXPECT_EQ(sell->getItemTemplate(0), NameId("Game_OfferButton"));
    EXPECT_FALSE(run.marketNode("CantBuyText")->isVisible());
    EXPECT_FALSE(run.marketNode("CantSellText")->isVisible());
    // With sales listed, the page plays Sell and neither refusal text is shown.
    EXPECT_EQ(stateOf(run.scene->getTab(6)), NameId("Sell"));

    // The materials for the sale are gone: only what is missing lights up.
    run.level->spendResources(nameCounts({{"Materials", 40}}));
    // The refused sale leaves the stock as it was, 0 materials and 150 gold. It lights the
    // materials amount on the upper panel and keeps the dirigible docked.
    EXPECT_TRUE(run.pressItem(sell, 0));
    EXPECT_EQ(run.stock(GameNames::Materials), 0);
    EXPECT_EQ(run.stock(GameNames::Gold), 150);
    EXPECT_EQ(stateOf(run.scene->getUpperPanel()->findChild(NameId("MaterialsAmountText"), 1)),
              NameId("MaterialsHighlight"));
    EXPECT_TRUE(dirigible->isDocked());

    // The purchase is paid, and the dirigible leaves: the page shows its trip.
    const s32 price = bought->required.begin()->value;
    const s32 amount = bought->produced.begin()->value;
    EXPECT_TRUE(run.pressItem(buy, 0));
    // Worked numbers: gold drops from 150 by the price, and materials rise from 0 to the amount
    // bought.
    EXPECT_EQ(run.stock(GameNames::Gold), 150 - price);
    EXPECT_EQ(run.stock(GameNames::Materials), amount);
    // The purchase sends the dirigible off. The bar shows its trip, and both lists stay empty
    // meanwhile.
    EXPECT_FALSE(dirigible->isDocked());
    EXPECT_TRUE(run.marketNode("DirigibleProgressBar")->isVisible());
    EXPECT_EQ(buy->getItemsCount(), 0);
    EXPECT_EQ(sell->getItemsCount(), 0);
}

TEST(GamePlayOrdersTest, AMarketOfGoldOffersOnlyHasNothingToSell)
{
    OrdersLevel run(marketVariant());
    ASSERT_TRUE(run.started);
    GDirigibleNode* dirigible = dockDirigible(run);
    ASSERT_TRUE(dirigible);
    // Nothing in stock to sell: every offer is paid in gold.
    run.level->spendResources(nameCounts({{"Materials", 40}}));
    run.select(run.house);
    ASSERT_FALSE(dirigible->getOrders().isEmpty());
    // The buy rows still match the gold-paid offers. No sale row appears, CantSellText shows and
    // the page plays NoSell.
    EXPECT_EQ(run.scene->getBuyList()->getItemsCount(), s32(listedOffers(dirigible, true).getSize()));
    EXPECT_EQ(run.scene->getSellList()->getItemsCount(), 0);
    EXPECT_FALSE(run.marketNode("CantBuyText")->isVisible());
    EXPECT_TRUE(run.marketNode("CantSellText")->isVisible());
    EXPECT_EQ(stateOf(run.scene->getTab(6)), NameId("NoSell"));
}

TEST(GamePlayOrdersTest, TheMarketPageFollowsItsDirigibleUntilTheOffersCome)
{
    OrdersLevel run(marketVariant());
    ASSERT_TRUE(run.started);
    GGlobalConfig* settings = run.play.stage.game->getGlobalConfig();
    // A short first arrival time lets the trip in fit within the few seconds of game time the test
    // runs.
    settings->dirigibleFirstArrivalTime = 2;
    GBuildingNode* market = run.becomes("Market1");
    RefPtr<GDirigibleNode> dirigible(new GDirigibleNode(ContentRef(), nullptr, nullptr));
    dirigible->setName(NameId("Dirigible"));
    dirigible->placeInScene(run.level, market);
    // The trip starts before the selection, so the page opens on an undocked dirigible with empty
    // lists.
    dirigible->startTripIn();
    run.select(market);
    ASSERT_EQ(run.page(), 5);
    EXPECT_EQ(run.scene->getBuyList()->getItemsCount(), 0);
    auto* bar = nodeCast<BaseProgressBarNode>(run.marketNode("DirigibleProgressBar"));
    ASSERT_TRUE(bar);

    // On its way the bar follows the trip.
    runGameFor(run.play.stage, 1000);
    ASSERT_FALSE(dirigible->isDocked());
    // After 1000 ms the bar is past 0.2 and within 0.05 of the trip progress, while no offers are
    // listed yet.
    EXPECT_GT(bar->getValue(), 0.2f);
    EXPECT_NEAR(dirigible->getTripProgress(), bar->getValue(), 0.05f);
    EXPECT_EQ(run.scene->getBuyList()->getItemsCount(), 0);

    // Docked, its offers fill the page at the next update.
    for (u32 ms = 0; ms < 3000 && !dirigible->isDocked(); ms += 20)
        runGameFor(run.play.stage, 20);
    ASSERT_TRUE(dirigible->isDocked());
    // 40 ms more allow the page update that fills the lists from the docked dirigible's offers.
    runGameFor(run.play.stage, 40);
    EXPECT_EQ(run.scene->getBuyList()->getItemsCount(), s32(listedOffers(dirigible.get(), true).getSize()));
    EXPECT_EQ(run.scene->getSellList()->getItemsCount(), s32(listedOffers(dirigible.get(), false).getSize()));
    // At least one offer must be listed, so the count comparisons above cannot pass on two empty
    // lists.
    EXPECT_GT(run.scene->getBuyList()->getItemsCount() + run.scene->getSellList()->getItemsCount(), 0);
    EXPECT_EQ(stateOf(run.scene->getTab(6)), NameId("Sell"));
}

TEST(GamePlayOrdersTest, TheRouteToAnUnreachableBuildingFadesAfterThePointerLeaves)
{
    OrdersLevel run;
    ASSERT_TRUE(run.started);
    // The route's time counts once the level runs.
    pressControl(run.scene.get(), run.scene->getStartLevelButton());
    runGameFor(run.play.stage, 40);
    ASSERT_EQ(run.scene->getStartMode(), 0);
    // A location on the road between the empty place and the house cuts the house off.
    RefPtr<RoadBlockLocation> block(new RoadBlockLocation(ContentRef(), run.level->getSceneNode(), nullptr));
    // x 176 lies between the place at 128 and the house at 240 on the road at y 48. Once
    // walkability is rebuilt, only the house is cut off.
    block->points.append(Vector2(176, 48));
    run.level->getBuildingPlaces().append(block.get());
    run.level->refreshWalkability();
    ASSERT_FALSE(run.house->isReachable());
    // Selecting the unreachable house highlights its route and shows the block as impending. The
    // timer reads 0 while no countdown has begun.
    run.select(run.house);
    ASSERT_TRUE(run.scene->isPathHighlighted());
    EXPECT_TRUE(block->isImpendingShown());
    EXPECT_EQ(run.scene->getPathHighlightTimer(), 0);

    // It stays while nothing is left; the pointer leaving a control starts its time.
    runGameFor(run.play.stage, 500);
    EXPECT_TRUE(run.scene->isPathHighlighted());
    RefPtr<CUnhoveredEvent> left(new CUnhoveredEvent(run.house, run.house));
    run.scene->onEvent(left.get());
    // The leave sets the timer to exactly the configured hold time. The test needs that time to be
    // above 100 ms.
    const s32 hold = run.play.stage.game->getGlobalConfig()->higlightImpendingTime;
    ASSERT_GT(hold, 100);
    EXPECT_EQ(run.scene->getPathHighlightTimer(), hold);
    // Worked numbers: at hold - 100 ms the route and the block are still shown; 200 ms later, 100
    // ms past the hold, both are gone.
    runGameFor(run.play.stage, u32(hold - 100));
    EXPECT_TRUE(run.scene->isPathHighlighted());
    EXPECT_TRUE(block->isImpendingShown());
    runGameFor(run.play.stage, 200);
    EXPECT_FALSE(run.scene->isPathHighlighted());
    EXPECT_FALSE(block->isImpendingShown());
    // The block is taken out of the level's places before the test's reference to it goes.
    run.level->getBuildingPlaces().erase(run.level->getBuildingPlaces().linearSearch(block.get()));
}

TEST(GamePlayOrdersTest, AListPressOrdersOnlyTheItemLastHoveredInThatList)
{
    OrdersLevel run;
    ASSERT_TRUE(run.started);
    run.select(run.office);
    ListNode* workers = run.scene->getWorkersList();
    ListNode* materials = run.scene->getMaterialsList();
    // A hire offer of one worker for 4000 ms and 30 gold, set on item 1 only; item 0 has no
    // object.
    RefPtr<ProduceItemData> hire(new ProduceItemData());
    hire->workers = 1;
    hire->time = 4000;
    hire->required[GameNames::Gold] = 30;
    workers->setItemsCount(2);
    workers->setItemObject(1, hire.get());

    // An item hovered in another list gives the workers list no item.
    materials->setItemsCount(3);
    // The last hover is in the materials list, so the press on the workers list has no item to
    // order. The hire timer stays negative, which is how the test reads "no hire".
    run.hoverItem(materials, 1);
    pressControl(run.scene.get(), workers);
    EXPECT_LT(run.office->getHireTimer(), 0);
    // An item without its offer orders nothing.
    run.hoverItem(workers, 0);
    pressControl(run.scene.get(), workers);
    EXPECT_LT(run.office->getHireTimer(), 0);
    // Emptied after the hover, the list has no such item any more.
    run.hoverItem(workers, 1);
    // The list shrinks after the hover, so index 1 no longer exists when the press comes.
    workers->setItemsCount(0);
    pressControl(run.scene.get(), workers);
    EXPECT_LT(run.office->getHireTimer(), 0);
    // None of the three refused presses spent gold.
    EXPECT_EQ(run.stock(GameNames::Gold), 150);

    workers->setItemsCount(2);
    workers->setItemObject(1, hire.get());
    run.hoverItem(workers, 1);
    pressControl(run.scene.get(), workers);
    // Worked numbers: the hire runs 4000 ms and costs 30 of the 150 gold, leaving 120. The list is
    // hidden and the workers bar, scaled to 4000, is shown.
    EXPECT_EQ(run.office->getHireTimer(), 4000);
    EXPECT_EQ(run.stock(GameNames::Gold), 120);
    EXPECT_FALSE(workers->isVisible());
    GProgressBarWithSignNode* bar = run.scene->getWorkersProgressBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getMaxValue(), 4000.0f);
}

TEST(GamePlayOrdersTest, ABuildListItemBuildsOnTheEmptyPlace)
{
    OrdersLevel run;
    ASSERT_TRUE(run.started);
    ListNode* list = run.houseOnBuildList(0);
    BuildingDescription* house = run.objects->findBuilding(NameId("House1"));
    // House1 at 1000 gold is beyond the 150 held.
    house->build.costs[GameNames::Gold] = 1000;
    // Too dear: the gold lights up and nothing is built.
    EXPECT_TRUE(run.pressItem(list, 0));
    EXPECT_EQ(run.place->getActionState(), BuildingAction_Idle);
    EXPECT_EQ(stateOf(run.scene->getUpperPanel()->findChild(NameId("GoldAmountText"), 1)), NameId("GoldHighlight"));
    // An item without a description does nothing.
    EXPECT_TRUE(run.pressItem(list, 1));
    EXPECT_EQ(run.place->getActionState(), BuildingAction_Idle);

    // At 50 gold the order goes through: the place starts building and the panel turns to page 2.
    house->build.costs[GameNames::Gold] = 50;
    EXPECT_TRUE(run.pressItem(list, 0));
    EXPECT_EQ(run.place->getActionState(), BuildingAction_Building);
    EXPECT_EQ(run.page(), 2);
}

TEST(GamePlayOrdersTest, TheBuildingPagesBarShowsTheTaskProgressWithinItsRange)
{
    // A task whose progress is whatever it is told.
    class FixedTask : public GGameTask
    {
    public:
        // Returns whatever the test stores in progress, NaN and infinity included.
        f32 getProgress() const override { return progress; }
        f32 progress = 0.0f;
    };
    OrdersLevel run;
    ASSERT_TRUE(run.started);
    BaseNode* progress = run.scene->getProgressNode();
    ASSERT_TRUE(progress);
    // The bar is named ProgressBar and placed under the scene's progress node, where the building
    // page looks for it. Its max of 100 is expected to be replaced.
    RefPtr<ProgressBarNode> bar(new ProgressBarNode(ContentRef(), progress, nullptr));
    bar->setName(NameId("ProgressBar"));
    bar->setMaxValue(100.0f);
    run.select(run.house);
    RefPtr<FixedTask> task(new FixedTask());
    run.house->setActionState(BuildingAction_Building, task.get());
    const struct
    {
        f32 progress;
        f32 shown;
    } cases[] = {{0.25f, 0.25f}, {-3.0f, 0.0f}, {7.0f, 1.0f}, {std::nanf(""), 1.0f}, {INFINITY, 1.0f}};
    for (const auto& c : cases)
    {
        task->progress = c.progress;
        run.scene->refreshBuildingPage();
        EXPECT_TRUE(progress->isVisible());
        EXPECT_EQ(bar->getMaxValue(), 1.0f);
        EXPECT_EQ(bar->getValue(), c.shown) << c.progress;
    }
    // The house is set back to idle with no task before the local task reference goes.
    run.house->setActionState(BuildingAction_Idle, nullptr);
}

TEST(GamePlayOrdersTest, RestingOnABuildListItemPreviewsItOnTheEmptyPlaceUntilThePointerLeaves)
{
    OrdersLevel run;
    ASSERT_TRUE(run.started);
    // This test uses the build list of group 1; the other build-list tests use group 0.
    ListNode* list = run.houseOnBuildList(1);
    BuildingDescription* house = run.objects->findBuilding(NameId("House1"));

    // Hovering the House1 row previews it on the selected empty place. The preview is recorded on
    // both the scene and the place.
    run.hoverItem(list, 0);
    EXPECT_EQ(run.scene->getPreviewBuilding(), run.place);
    EXPECT_EQ(run.scene->getPreviewDescription(), house);
    EXPECT_EQ(run.place->getPreviewDescription(), house);
    EXPECT_TRUE(run.place->isPreviewShown());

    RefPtr<CListItemUnhoverEvent> left(new CListItemUnhoverEvent(list, 0));
    // The scene does not handle the row's leave, yet the leave clears the place's preview
    // description.
    EXPECT_FALSE(run.scene->onEvent(left.get()));
    EXPECT_EQ(run.place->getPreviewDescription(), nullptr);

    // An item without a building drops the preview.
    run.hoverItem(list, 1);
    EXPECT_EQ(run.scene->getPreviewBuilding(), nullptr);
    EXPECT_EQ(run.scene->getPreviewDescription(), nullptr);
    EXPECT_FALSE(run.place->isPreviewShown());

    // Nothing is previewed while the level is paused.
    run.level->setPaused(true);
    run.hoverItem(list, 0);
    EXPECT_EQ(run.scene->getPreviewBuilding(), nullptr);
}

TEST(GamePlayOrdersTest, LeavingABuildListGivesThePlaceItsOwnLookAgain)
{
    OrdersLevel run;
    ASSERT_TRUE(run.started);
    ListNode* list = run.houseOnBuildList(0);
    // The place's own description name is the template it must return to.
    const NameId own = run.place->getDescription()->name;
    run.hoverItem(list, 0);
    ASSERT_TRUE(run.place->isPreviewShown());
    // During the preview, the place wears another template.
    ASSERT_NE(run.place->getTemplateName(), own);
    // Leaving the row alone keeps the preview while the pointer is still over the list.
    RefPtr<CListItemUnhoverEvent> row(new CListItemUnhoverEvent(list, 0));
    run.scene->onEvent(row.get());
    EXPECT_TRUE(run.place->isPreviewShown());

    // The list's own leave, as the control that lost the hover sends it.
    RefPtr<CUnhoveredEvent> left(new CUnhoveredEvent(list, nullptr));
    EXPECT_TRUE(run.scene->onEvent(left.get()));
    EXPECT_FALSE(run.place->isPreviewShown());
    EXPECT_EQ(run.place->getTemplateName(), own);
    EXPECT_EQ(run.scene->getPreviewBuilding(), nullptr);
    EXPECT_EQ(run.scene->getPreviewDescription(), nullptr);

    // Another selection afterwards finds the place as it is.
    run.select(run.house);
    EXPECT_FALSE(run.place->isPreviewShown());
    EXPECT_EQ(run.place->getTemplateName(), own);
}

TEST(GamePlayOrdersTest, AnAcceptedOrderTakesItsHintsAwayAndEndsItsOffer)
{
    const struct
    {
        const char* button;
        const char* house; // the house's description
        s32 problem;
        s32 state; // the action state of the accepted order
    } cases[] = {
        {"RepairButton", "House1", BuildingProblem_Broken, BuildingAction_Servicing},
        {"FireButton", "House1", BuildingProblem_OnFire, BuildingAction_Servicing},
        {"DestroyButton", "House1", BuildingProblem_None, BuildingAction_Destroying},
        {"DestroyButton", "Debris1", BuildingProblem_None, BuildingAction_Cleaning},
        {"UpgradeButton", "House1", BuildingProblem_None, BuildingAction_Building},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.button) + " " + c.house);
        OrdersLevel run;
        ASSERT_TRUE(run.started);
        GBuildingNode* house = run.becomes(c.house);
        // Every case's house gets Farm2 as an upgrade, so the upgrade button has a next level to
        // build.
        house->getDescription()->upgrades.append(NameId("Farm2"));
        // The problem decides which order a button gives: repair for Broken, fire for OnFire.
        house->setProblem(c.problem, true);
        run.select(house);
        RefPtr<BaseNode> button(new BaseNode(ContentRef(), nullptr, nullptr));
        button->setName(NameId(c.button));
        // Hovering the button shows the building hint, which the accepted order must hide.
        RefPtr<CHoveredEvent> entered(new CHoveredEvent(nullptr, button.get()));
        run.scene->onEvent(entered.get());
        GBaseHintsNode* hint = nodeCast<GBaseHintsNode>(run.scene->getBuildingHint());
        ASSERT_TRUE(hint);
        ASSERT_FALSE(hint->isHidden());

        // Per case: repair and fire service the house, destroy demolishes a house but cleans
        // debris, and upgrade builds.
        EXPECT_TRUE(pressControl(run.scene.get(), button.get()));
        EXPECT_EQ(house->getActionState(), c.state);
        EXPECT_TRUE(hint->isHidden());
        // The upgrade's offer ends with it: the page turns, so no leave comes.
        EXPECT_EQ(run.scene->getOfferedDescription(), nullptr);
        EXPECT_EQ(run.scene->getPreviewBuilding(), nullptr);
        EXPECT_EQ(house->getOfferedLevel(), 0);
        // The task is finished and queued overlay events delivered before the next case's fixture
        // replaces this one.
        house->finishTask();
        run.play.stage.game->getOverlaySceneManager()->flushEvents();
    }
}

TEST(GamePlayOrdersTest, ABuiltMarketSendsItsDirigibleAndABuiltMillOpensItsMaterials)
{
    OrdersLevel run(marketVariant());
    ASSERT_TRUE(run.started);
    GBuildingNode* market = run.becomes("Market1");
    ASSERT_TRUE(market->getTemplateRoot());
    RefPtr<GDirigibleNode> dirigible(new GDirigibleNode(ContentRef(), market->getTemplateRoot(), nullptr));
    dirigible->setName(NameId("Dirigible"));
    dirigible->setVisible(false);
    // The market is selected directly, without a change event, so any page turn comes from the
    // built event alone.
    run.level->setSelectedBuilding(market);
    RefPtr<GBuildingBuiltEvent> built(new GBuildingBuiltEvent(market, market->getDescription()));
    // On the built event the market takes the dirigible as its child, shows it and leaves it
    // undocked. The panel shows page 5 with the trip bar and empty lists.
    EXPECT_TRUE(run.scene->onEvent(built.get()));
    EXPECT_EQ(dirigible->getParent(), market);
    EXPECT_TRUE(dirigible->isVisible());
    EXPECT_FALSE(dirigible->isDocked());
    EXPECT_EQ(run.page(), 5);
    EXPECT_TRUE(run.marketNode("DirigibleProgressBar")->isVisible());
    EXPECT_EQ(run.scene->getBuyList()->getItemsCount(), 0);
    EXPECT_EQ(run.scene->getSellList()->getItemsCount(), 0);

    // becomes reuses the selected node, so the built mill is the selected building.
    GBuildingNode* mill = run.becomes("LumberMill1");
    RefPtr<GBuildingBuiltEvent> millBuilt(new GBuildingBuiltEvent(mill, mill->getDescription()));
    EXPECT_TRUE(run.scene->onEvent(millBuilt.get()));
    // A built lumber mill opens page 1, with resources page 0 and its four listed items.
    EXPECT_EQ(run.page(), 1);
    EXPECT_EQ(run.resourcesPage(), 0);
    EXPECT_EQ(run.scene->getMaterialsList()->getItemsCount(), 4);
}

TEST(GamePlayOrdersTest, AClickOnTheFieldReachesThePanelThroughTheLevel)
{
    OrdersLevel run;
    ASSERT_TRUE(run.started);
    // The level queues its selection change up to the play screen.
    for (const auto& [clicked, page] : {std::pair<GBuildingNode*, s32>{run.place, 4}, {run.house, 2}})
    {
        // Each click goes through the level, which queues the change; 100 ms of game time delivers
        // it to the scene.
        RefPtr<CControlPressedEvent> click(new CControlPressedEvent(clicked));
        run.level->onObjectClicked(click.get());
        runGameFor(run.play.stage, 100);
        EXPECT_EQ(run.level->getSelectedBuilding(), clicked);
        // The place opens page 4 and the house page 2, the same pages a direct select gives.
        EXPECT_EQ(run.page(), page);
    }
}

// A refused order lights on the upper panel the costs the town cannot pay and, at the town hall,
// the count of the workers it is short of; a debris's clean too.
TEST(GamePlayOrdersTest, ARefusedOrderLightsTheCostsItCannotPayAndTheWorkersItLacks)
{
    // Which shortage a case sets up: a cost the town cannot pay, or more workers than it has.
    enum Want
    {
        Cost,
        Workers
    };
    const struct
    {
        const char* button; // "" for the build list's row
        const char* house;
        s32 problem;
        Want want;
    } cases[] = {
        {"RepairButton", "House1", BuildingProblem_Broken, Workers},
        {"RepairButton", "House1", BuildingProblem_Broken, Cost},
        {"FireButton", "House1", BuildingProblem_OnFire, Workers},
        {"DestroyButton", "House1", BuildingProblem_None, Workers},
        {"DestroyButton", "Debris1", BuildingProblem_None, Workers}, // its clean
        {"DestroyButton", "Debris1", BuildingProblem_None, Cost},
        {"UpgradeButton", "House1", BuildingProblem_None, Workers},
        {"", "House1", BuildingProblem_None, Workers},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.button) + " " + c.house + (c.want == Cost ? " cost" : " workers"));
        OrdersLevel run;
        ASSERT_TRUE(run.started);
        // What the town hall's count plays when the order lacks workers of the kind.
        const NameId kind = run.house->getWorkerKind();
        // The count node hangs under the office with one state, named after the house's worker
        // kind followed by "Highlight". The refusal is expected to play it only when workers are
        // lacking.
        BaseNode* count = new BaseNode(ContentRef(), run.office, nullptr);
        count->drop();
        const NameId lit((std::string(kind.getName().c_str()) + "Highlight").c_str());
        RefPtr<CNodeState> flare(new CNodeState(lit));
        count->addState(flare.get());

        BuildingDescription* next = run.objects->findBuilding(NameId("Farm2"));
        // 1000 of either workers or Stone goes beyond what the fixture holds, so each order is
        // refused for exactly the chosen shortage.
        const s32 many = 1000;
        GBuildingNode* house = run.becomes(c.house);
        BuildingDescription* description = house->getDescription();
        description->upgrades.append(next->name);
        BuildingDescription* built = run.objects->findBuilding(NameId("House1"));
        // All five actions get the shortage: repair, putting out the fire, destroy (a debris's
        // clean), Farm2's build for the upgrade, and House1's build for the build list row.
        for (BuildingActionDescription* action :
             {&description->repair, &description->putOutFire, &description->destroy, &next->build, &built->build})
        {
            if (c.want == Workers)
                action->workers = many;
            else
                action->costs[NameId("Stone")] = many;
        }
        house->setProblem(c.problem, true);
        // A named button is pressed on the selected house. An empty name presses the House1 row of
        // the place's build list instead.
        if (*c.button)
        {
            run.select(house);
            RefPtr<BaseNode> button(new BaseNode(ContentRef(), nullptr, nullptr));
            button->setName(NameId(c.button));
            EXPECT_TRUE(pressControl(run.scene.get(), button.get()));
            EXPECT_EQ(house->getActionState(), BuildingAction_Idle);
        }
        else
        {
            EXPECT_TRUE(run.pressItem(run.houseOnBuildList(0), 0));
            EXPECT_EQ(run.place->getActionState(), BuildingAction_Idle);
        }
        // Each case lights exactly one thing: the office's worker count for Workers, or the upper
        // panel's stone amount for Cost.
        EXPECT_EQ(count->getCurrentState() == flare.get(), c.want == Workers);
        const BaseNode* stone = run.scene->getUpperPanel()->findChild(NameId("StoneAmountText"), 1);
        EXPECT_EQ(stateOf(stone) == NameId("StoneHighlight"), c.want == Cost);
        // The problem is cleared before the fixture goes.
        house->setProblem(BuildingProblem_None, true);
    }
}
