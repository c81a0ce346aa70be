// The panels for giving orders on the kit's play screen over the fixture level (level number 3):
// build lists from the tabs document, new-building markers remembered in the profile, the order
// buttons by problem and level, the information panel, the progress shown for a task, the worker
// offers behind list items, and the building events that refresh the panels.
#include "tests/game/gameplay/GamePlayTestSupport.h"
#include "tests/support/XmlTestSupport.h"

#include "engine/content/SoundCue.h"
#include "engine/content/TextDictionary.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/ListEvents.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/scene/ControlEvents.h"
#include "game/nodes/BuildingInfoNode.h"
#include "game/objectives/HintsNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/LockButton.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameTask.h"
#include "game/world/ObjectiveEvents.h"
#include "tests/support/FakeAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Eight apartments of which six fit the page; a commercial type of a later level; a forbidden
// service; a treasury, a shop and a level-4 house with its two unique upgrades of a later level; an
// office with a guests upgrade.
const char* const kDescriptions = R"(<ObjectsConfiguration>
  <Building><Name Value="Hut1"/><Type Value="Apartment"/><Level Value="1"/><ButtonTemplate Value="HutButton"/>
    <Build><Gold Value="10"/></Build></Building>
  <Building><Name Value="Hut2"/><Type Value="Apartment"/><Level Value="1"/>
    <Build><Gold Value="100000"/></Build></Building>
  <Building><Name Value="Hut3"/><Type Value="Apartment"/><Level Value="1"/></Building>
  <Building><Name Value="Hut4"/><Type Value="Apartment"/><Level Value="1"/></Building>
  <Building><Name Value="Hut5"/><Type Value="Apartment"/><Level Value="1"/></Building>
  <Building><Name Value="Hut6"/><Type Value="Apartment"/><Level Value="1"/></Building>
  <Building><Name Value="Hut7"/><Type Value="Apartment"/><Level Value="1"/></Building>
  <Building><Name Value="Hut8"/><Type Value="Apartment"/><Level Value="1"/></Building>
  <Building><Name Value="Shop9"/><Type Value="Commercial"/><Level Value="1"/><AllowedFromLevel Value="9"/></Building>
  <Building><Name Value="Well1"/><Type Value="Service"/><Level Value="1"/></Building>
  <Building><Name Value="Treasury1"/><Type Value="Commercial"/><Level Value="1"/><IncomeGold Value="6172835"/></Building>
  <Building><Name Value="Shop1"/><Type Value="Commercial"/><Level Value="1"/><GuestsBonus Value="0.5"/>
    <ProduceItems><Item><ProducedResource Name="Food" Value="1"/></Item></ProduceItems></Building>
  <Building><Name Value="HireOffice"/><Type Value="MajorOffice"/><Level Value="1"/>
    <ProduceItems><Item Button="HireOne"><Workers Value="1"/><RequiredResource Name="Gold" Value="10"/></Item>
      <Item Button="HireMany"><Workers Value="1"/><RequiredResource Name="Gold" Value="100000"/></Item></ProduceItems></Building>
  <Building><Name Value="EmptyPlace"/><Type Value="BuildingPlace"/><Level Value="0"/></Building>
  <Building><Name Value="Rubble"/><Type Value="BuildingPlace"/><Level Value="0"/><IsDebris Value="true"/></Building>
  <Building><Name Value="Villa4"/><Type Value="Apartment"/><Level Value="4"/></Building>
  <UniqUpgrade><Name Value="VillaUp1"/><Type Value="Up1"/><AllowedFromLevel Value="1"/><BuildingTypes Value="Villa4"/></UniqUpgrade>
  <UniqUpgrade><Name Value="VillaUp2"/><Type Value="Up2"/><AllowedFromLevel Value="7"/><BuildingTypes Value="Villa4"/></UniqUpgrade>
  <UniqUpgrade><Name Value="OfficeUp2"/><Type Value="Up2"/><BuildingTypes Value="HireOffice"/>
    <UniqUpGuestsBonus Value="5"/></UniqUpgrade>
</ObjectsConfiguration>)";

// Tabs are listed in the order Apartment, Commercial, Service and Municipal, matching build lists
// 0 to 3. Service names a building the objects configuration lacks, and Municipal lists nothing.
const char* const kTabs = R"(<TabsConfiguration>
  <Tab Type="Apartment"><Button Template="Hut1"/><Button Template="Hut2"/><Button Template="Hut3"/>
    <Button Template="Hut4"/><Button Template="Hut5"/><Button Template="Hut6"/><Button Template="Hut7"/>
    <Button Template="Hut8"/></Tab>
  <Tab Type="Commercial"><Button Template="Shop9"/></Tab>
  <Tab Type="Service"><Button Template="Well1"/><Button Template="NoSuchBuilding"/></Tab>
  <Tab Type="Municipal"></Tab>
</TabsConfiguration>)";

// A lock button whose marker plays the states.
const char* const kMarkedButton = R"(<SceneNode Type="GLockButton"><Properties><string Name="Name" Value="Item"/></Properties>
  <SceneNode Type="BaseNode"><Properties><string Name="Name" Value="Marker"/></Properties>
  <States><State Name="FirstShow"/><State Name="Hide"/><State Name="Hidden"/></States></SceneNode></SceneNode>)";

// Reads the state name of the button's Marker child through stateOf.
NameId markerOf(const BaseNode* button)
{
    return stateOf(button->findChild(NameId("Marker"), 1));
}

// Prepares a started kit level over the fixture data. The tabs file, the objects configuration and
// the optional template collection are all put in place before startKitLevel, so the level starts
// with them.
struct BuildInfoLevel
{
    // With the kit's templates the lists make their rows from the kit's row template.
    explicit BuildInfoLevel(bool kitTemplates = false)
    {
        play.stage.folder.write("assets/scenes/TabsConfiguration.xml", kTabs);
        // Reads the descriptions into the game's objects configuration before the level starts.
        play.stage.game->getObjectsConfig()->read(readerOver(kDescriptions).get());
        if (kitTemplates)
        {
            copyKitFiles(play.stage, {"scenes/TemplateCollection.qscn"});
            RefPtr<BaseNode> root(loadSceneNode(play.stage.game->getContentManager(),
                                                StringW(u"scenes/TemplateCollection.qscn"), false));
            // If the kit file does not load as a template collection, the scene manager is simply
            // left without one.
            if (TemplateCollectionNode* collection = nodeCast<TemplateCollectionNode>(root.get()))
                play.stage.game->getSceneManager()->setTemplateCollection(collection);
        }
        scene = play.startKitLevel();
        started = bool(scene);
        house = nodeCast<GBuildingNode>(play.level->findChild(NameId("Place2")));
        place = nodeCast<GBuildingNode>(play.level->findChild(NameId("Place1")));
        // Tests ASSERT started first, so house, place and the major office are non-null after that
        // check.
        started = started && house && place && play.level->getMajorOffice();
    }
    BuildingDescription* description(const char* name) const
    {
        return play.stage.game->getObjectsConfig()->findBuilding(NameId(name));
    }
    BaseNode* hotelButtons() const { return scene->getTab(3)->findChild(NameId("HotelButtonsNode"), 1); }
    template <class T> T* hotelButton(const char* name) const
    {
        return nodeCast<T>(hotelButtons()->findChild(NameId(name), 1));
    }
    // Each call parses a new button, so its marker starts with no state played. The shared
    // reference keeps the button alive after the local root goes away.
    RefPtr<GLockButton> markedButton()
    {
        RefPtr<BaseNode> root = parseSceneText(kMarkedButton);
        return RefPtr<GLockButton>::shared(nodeCast<GLockButton>(root.get()));
    }
    // The profile's list of seen building types, separated by semicolons as in "Hut9;Hut1".
    std::string seenTypes() { return play.player()->getText(SettingKey::AlreadyAllowedBuildings).c_str(); }
    // The destructor body runs before the members are destroyed, so play.stage is still alive
    // here. The template collection is detached so the scene manager does not keep the one this
    // fixture loaded.
    ~BuildInfoLevel()
    {
        if (!play.stage.game)
            return;
        play.stage.game->getSceneManager()->setTemplateCollection(nullptr);
        // An event the level queued to the overlay manager holds the manager until it is delivered.
        if (SceneManager* overlay = play.stage.game->getOverlaySceneManager())
            overlay->flushEvents();
    }

    PlayStage play;
    RefPtr<GGamePlayScene> scene;
    // Plain pointers into the level's tree; they stay valid only as long as play owns the level.
    GBuildingNode* house = nullptr;
    GBuildingNode* place = nullptr;
    bool started = false;
};
} // namespace

TEST(BuildInfoTest, BuildListsFillSixItemsAndLockWhatTheLevelDoesNotAllow)
{
    BuildInfoLevel run;
    ASSERT_TRUE(run.started);
    // Forbidding Well1 takes effect only at the next fillBuildLists, which is why it comes first.
    run.play.level->getLevelConfig()->forbiddenBuildings.append(NameId("Well1"));
    run.scene->fillBuildLists();

    ListNode* apartments = run.scene->getBuildList(0);
    // All eight apartments get items, but only the first six carry their description as user data.
    ASSERT_EQ(apartments->getItemsCount(), 8);
    for (s32 i = 0; i < 8; ++i)
    {
        EXPECT_EQ(apartments->getItemUserData(i) != nullptr, i < 6) << i;
    }
    // The item's template comes from Hut1's ButtonTemplate.
    EXPECT_EQ(apartments->getItemTemplate(0), NameId("HutButton"));

    const struct
    {
        s32 list;
        const char* button;
        bool open;
    } groups[] = {{0, "ApartmentButton", true}, {1, "CommercialButton", false}, {2, "ServiceButton", false}};
    for (const auto& g : groups)
    {
        ListNode* list = run.scene->getBuildList(u32(g.list));
        EXPECT_EQ(list->getItemEnabled(0), g.open) << g.button;
        EXPECT_EQ(list->getItemUserData(0) != nullptr, g.open) << g.button;
        ButtonNode* button = nodeCast<ButtonNode>(run.scene->getTab(5)->findChild(NameId(g.button), 1));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isEnabled(), g.open) << g.button;
    }
    // A name the objects configuration lacks leaves its item empty.
    EXPECT_EQ(run.scene->getBuildList(2)->getItemsCount(), 2);
    // NoSuchBuilding has no description, so the second Service item holds no user data.
    EXPECT_EQ(run.scene->getBuildList(2)->getItemUserData(1), nullptr);

    // On an empty place the open items follow what the office can pay.
    ASSERT_TRUE(apartments->getItemEnabled(1));
    run.play.level->setSelectedBuilding(run.place);
    // With the empty place selected, refreshing list 0 disables Hut2, whose 100000 gold the office
    // cannot pay. The item still keeps Hut2's description as user data.
    run.scene->refreshBuildList(0);
    EXPECT_FALSE(apartments->getItemEnabled(1));
    EXPECT_EQ(apartments->getItemUserData(1), run.description("Hut2"));
}

TEST(BuildInfoTest, TheKitsBuildListRowsShowALockedTypeAndANewOne)
{
    BuildInfoLevel run(true);
    ASSERT_TRUE(run.started);
    run.play.level->getLevelConfig()->forbiddenBuildings.append(NameId("Well1"));
    run.scene->fillBuildLists();
    run.play.level->setSelectedBuilding(run.place);
    run.scene->refreshBuildList(0);
    // Runs frames so the rows play their lock and marker states before visibility is read.
    runGameFor(run.play.stage, 40);
    // Null-safe: a missing row or a missing part both count as not shown.
    const auto part = [](BaseNode* row, const char* name) {
        BaseNode* node = row ? row->findChild(NameId(name), 1) : nullptr;
        return node && node->isVisible();
    };

    // The forbidden well: a locked row with its lock showing.
    GLockButton* well = nodeCast<GLockButton>(run.scene->getBuildList(2)->getItemNode(0));
    ASSERT_NE(well, nullptr) << "the kit's build-list row is a lock button";
    EXPECT_TRUE(well->isLocked());
    EXPECT_TRUE(part(well, "Lock"));
    EXPECT_FALSE(part(well, "NewMark"));

    // The first hut, never seen: open, marked new.
    GLockButton* hut = nodeCast<GLockButton>(run.scene->getBuildList(0)->getItemNode(0));
    ASSERT_NE(hut, nullptr);
    EXPECT_FALSE(hut->isLocked());
    EXPECT_FALSE(part(hut, "Lock"));
    EXPECT_TRUE(part(hut, "NewMark"));

    // Once the pointer has left it the marker fades away for good.
    run.scene->updateNewMarker(hut, NameId());
    // An empty type name acts as the pointer leaving, and the frames let the fade-out finish.
    runGameFor(run.play.stage, 400);
    EXPECT_FALSE(part(hut, "NewMark"));
    // Looking at the row records Hut1 in the profile, so the refresh below must not bring the
    // marker back.
    EXPECT_EQ(run.seenTypes(), "Hut1");
    run.scene->refreshBuildList(0);
    runGameFor(run.play.stage, 40);
    EXPECT_FALSE(part(hut, "NewMark"));
}

TEST(BuildInfoTest, ARefusedBuildOrderLightsWhatIsMissingTheWorkersTooAndSoundsTheRefusal)
{
    BuildInfoLevel run(true);
    ASSERT_TRUE(run.started);
    // Registers the refusal cue so its play can be seen in the fake audio log.
    run.play.registerCues("RefusalCues", {"ButtonMissed"});
    // The stock pays for the hut, but it takes more workers than the office has.
    run.description("Hut1")->build.workers = 50;
    run.scene->fillBuildLists();
    run.play.level->setSelectedBuilding(run.place);
    run.scene->refreshBuildList(0);
    ListNode* list = run.scene->getBuildList(0);
    GBaseHintsNode* hint = nodeCast<GBaseHintsNode>(run.scene->getBuildingHint());
    ASSERT_TRUE(hint);
    const NameId worker = run.play.level->getMajorOffice()->getLevelWorkerName();

    // Pressed on the row (its press hides the hints), or through the list after the row was hovered.
    for (bool onRow : {true, false})
    {
        SCOPED_TRACE(onRow);
        // The hover comes first in both passes, because the press through the list acts on the row
        // hovered last.
        RefPtr<CListItemHoverEvent> hovered(new CListItemHoverEvent(list, 0));
        run.scene->onEvent(hovered.get());
        // Clears the log so each pass checks only its own sounds.
        FakeSound::playLog().clear();
        if (onRow)
        {
            RefPtr<CListItemPressedEvent> pressed(new CListItemPressedEvent(list, 0, NameId("Element")));
            EXPECT_TRUE(run.scene->onEvent(pressed.get()));
        }
        else
            pressControl(run.scene.get(), list);
        // The order was refused, so the place did not start any action.
        EXPECT_EQ(run.place->getActionState(), BuildingAction_Idle);
        EXPECT_NE(playedNames().find("ButtonMissed;"), std::string::npos) << playedNames();
        ASSERT_FALSE(hint->isHidden());
        // The hint's cell for the worker resource must exist, hold parts, and have every part in
        // the Highlight state.
        BaseNode* cell = hint->getItemNode(worker);
        ASSERT_TRUE(cell);
        ASSERT_FALSE(cell->getChildren().isEmpty());
        for (BaseNode* part : cell->getChildren())
            EXPECT_EQ(stateOf(part).getName(), NameId("Highlight").getName()) << part->getName().getName().c_str();
        // The unhover resets the hint before the next pass.
        RefPtr<CUnhoveredEvent> left(new CUnhoveredEvent(list, nullptr));
        run.scene->onEvent(left.get());
    }
}

TEST(BuildInfoTest, TheKitsGroupButtonsShowTheirLockWhileTheirGroupIsClosed)
{
    BuildInfoLevel run(true);
    ASSERT_TRUE(run.started);
    GLevelConfig* config = run.play.level->getLevelConfig();
    config->forbiddenBuildings.append(NameId("Well1"));
    const auto groupButton = [&](const char* name) {
        return nodeCast<GLockButton>(run.scene->getTab(5)->findChild(NameId(name), 1));
    };
    const auto lockShown = [&](const char* name) {
        // Null-safe: a missing button or lock both read as not shown.
        BaseNode* lock = groupButton(name) ? groupButton(name)->findChild(NameId("Lock"), 1) : nullptr;
        return lock && lock->isVisible();
    };

    // Shops of a later level and a forbidden well: only the houses are open.
    const auto fill = [&] {
        run.scene->fillBuildLists();
        // Runs frames after filling so the lock children play their states.
        runGameFor(run.play.stage, 40);
    };
    fill();
    const struct
    {
        const char* button;
        bool locked;
    } groups[] = {{"ApartmentButton", false}, {"CommercialButton", true}, {"ServiceButton", true}};
    for (const auto& g : groups)
    {
        GLockButton* button = groupButton(g.button);
        ASSERT_NE(button, nullptr) << g.button << " is a lock button";
        ASSERT_NE(button->findChild(NameId("Lock"), 1), nullptr) << g.button << " has a locked look";
        EXPECT_EQ(button->isLocked(), g.locked) << g.button;
        EXPECT_EQ(lockShown(g.button), g.locked) << g.button;
    }
    // A group whose tab lists nothing stays as the page starts it: closed, with the locked look.
    GLockButton* town = groupButton("MunicipalButton");
    ASSERT_NE(town, nullptr);
    // The empty Municipal tab is never filled, so its button keeps the disabled, locked look the
    // page starts with.
    EXPECT_FALSE(town->isEnabled());
    EXPECT_TRUE(lockShown("MunicipalButton"));

    // Hovering a locked group keeps its lock; the group opening takes it away.
    GLockButton* service = groupButton("ServiceButton");
    service->setHovered(true);
    runGameFor(run.play.stage, 40);
    // Hovering must not hide the lock of a closed group.
    EXPECT_TRUE(lockShown("ServiceButton"));
    service->setHovered(false);
    // With nothing forbidden, the Service group opens on the next fill. Commercial stays locked
    // because Shop9 belongs to a later level.
    config->forbiddenBuildings.clear();
    fill();
    EXPECT_FALSE(service->isLocked());
    EXPECT_TRUE(service->isEnabled());
    EXPECT_FALSE(lockShown("ServiceButton"));
    EXPECT_TRUE(lockShown("CommercialButton"));
}

TEST(BuildInfoTest, ANewTypeShowsOnceAndIsRememberedWhenLookedAt)
{
    BuildInfoLevel run;
    ASSERT_TRUE(run.started);
    // Seeds the profile with one seen type, so appends can be checked against it.
    run.play.player()->setString(SettingKey::AlreadyAllowedBuildings, "Hut9");
    RefPtr<GLockButton> item = run.markedButton();
    ASSERT_TRUE(item);

    run.scene->updateNewMarker(item.get(), NameId("Hut1"));
    EXPECT_EQ(markerOf(item.get()), NameId("FirstShow"));
    // Marks the marker as played out by hand. The next call with the same unseen type must leave
    // it Hidden and not restart it.
    item->findChild(NameId("Marker"), 1)->setState(NameId("Hidden"), nullptr, NameId());
    run.scene->updateNewMarker(item.get(), NameId("Hut1"));
    EXPECT_EQ(markerOf(item.get()), NameId("Hidden")) << "shown once only";

    run.scene->updateNewMarker(item.get(), NameId());
    // The pointer left the item, so Hut1 is recorded after the seeded Hut9 and the marker goes to
    // Hide.
    EXPECT_EQ(markerOf(item.get()), NameId("Hide"));
    EXPECT_EQ(run.seenTypes(), "Hut9;Hut1");
    // Seen: a later refresh neither shows nor hides it again, and the name is kept once.
    run.scene->updateNewMarker(item.get(), NameId("Hut1"));
    run.scene->updateNewMarker(item.get(), NameId());
    EXPECT_EQ(markerOf(item.get()), NameId("Hide"));
    EXPECT_EQ(run.seenTypes(), "Hut9;Hut1");

    // Types that are not new: seen already, of a later level, forbidden.
    run.play.level->getLevelConfig()->forbiddenBuildings.append(NameId("Well1"));
    for (const char* type : {"Hut9", "Shop9", "Well1"})
    {
        RefPtr<GLockButton> other = run.markedButton();
        run.scene->updateNewMarker(other.get(), NameId(type));
        EXPECT_EQ(markerOf(other.get()), NameId("Hidden")) << type;
        // Hut9 was seen already, Shop9 belongs to a later level, and Well1 is forbidden, so none
        // of them counts as new.
        EXPECT_FALSE(run.scene->isNewBuildingType(NameId(type))) << type;
    }
}

TEST(BuildInfoTest, AGroupButtonShowsWhileItsListHoldsANewType)
{
    BuildInfoLevel run;
    ASSERT_TRUE(run.started);
    run.scene->fillBuildLists();
    RefPtr<GLockButton> button = run.markedButton();
    run.scene->updateGroupNewMarker(button.get(), run.scene->getBuildList(0));
    // List 0 holds huts the profile has not seen, so its group marker shows.
    EXPECT_EQ(markerOf(button.get()), NameId("FirstShow"));
    RefPtr<GLockButton> closed = run.markedButton();
    run.scene->updateGroupNewMarker(closed.get(), run.scene->getBuildList(1));
    // List 1 holds only Shop9 of a later level, so nothing in it counts as new.
    EXPECT_EQ(markerOf(closed.get()), NameId("Hidden"));
}

TEST(BuildInfoTest, OrderButtonsFollowTheProblemAndTheLevel)
{
    BuildInfoLevel run;
    ASSERT_TRUE(run.started);
    BaseNode* panel = run.hotelButtons();
    GLockButton* upgrade = run.hotelButton<GLockButton>("UpgradeButton");
    GLockButton* up1 = run.hotelButton<GLockButton>("UniqUp1Button");
    GLockButton* up2 = run.hotelButton<GLockButton>("UniqUp2Button");
    ASSERT_TRUE(panel && upgrade && up1 && up2);

    // Broken: the repair state, the upgrade buttons left as they were.
    upgrade->setLocked(true);
    // Problem 1 puts the panel into the Broken state without touching the upgrade button's lock.
    run.house->setProblem(1, true);
    run.scene->fillOrderButtons(run.house, panel);
    EXPECT_EQ(stateOf(panel), NameId("Broken"));
    EXPECT_TRUE(upgrade->isLocked());

    // The repair, fire and load buttons share one spot: only the problem's own button shows.
    const char* const services[] = {"RepairButton", "FireButton", "NeedLoadButton"};
    for (s32 problem = 0; problem <= 3; ++problem)
    {
        run.house->setProblem(problem, true);
        run.scene->fillOrderButtons(run.house, panel);
        for (s32 i = 0; i < 3; ++i)
        {
            BaseNode* button = run.hotelButton<BaseNode>(services[i]);
            ASSERT_NE(button, nullptr) << services[i];
            // Button i shows only for problem i+1. For example, problem 2 shows only FireButton,
            // and problem 0 shows none of the three.
            EXPECT_EQ(button->isVisible(), problem == i + 1) << services[i] << " with problem " << problem;
        }
    }
    // Restores the broken state before it is cleared below.
    run.house->setProblem(1, true);
    run.scene->fillOrderButtons(run.house, panel);

    // Level 4: nothing further to build; upgrades of a later level: one choice, both hidden.
    run.house->setProblem(0, true);
    // With Villa4, the level-4 house, the upgrade button turns disabled and upgraded, and the
    // panel takes the single-upgrade state.
    run.house->setLevelDescription(run.description("Villa4"), false, false);
    run.scene->fillOrderButtons(run.house, panel);
    EXPECT_FALSE(upgrade->isEnabled());
    EXPECT_TRUE(upgrade->isUpgraded());
    EXPECT_EQ(stateOf(panel), NameId("SingleUpgrade"));
    EXPECT_FALSE(up1->isVisible());
    EXPECT_FALSE(up2->isVisible());

    // Destroying needs its level (5 by default) and its flag.
    ButtonNode* destroy = run.hotelButton<ButtonNode>("DestroyButton");
    ASSERT_NE(destroy, nullptr);
    // Destroying is not allowed in this level, so the button stays visible but disabled.
    EXPECT_FALSE(run.scene->isDestroyAllowedInLevel());
    EXPECT_FALSE(destroy->isEnabled());
    EXPECT_TRUE(destroy->isVisible());

    // The other buildings' destroy button: shown for a built level or for debris only.
    ButtonNode* joyDestroy = nodeCast<ButtonNode>(
        run.scene->getTab(3)->findChild(NameId("JoyButtonsNode"), 1)->findChild(NameId("DestroyButton"), 1));
    ASSERT_NE(joyDestroy, nullptr);
    const struct
    {
        const char* description;
        bool visible;
    } cases[] = {{"Hut1", true}, {"EmptyPlace", false}, {"Rubble", true}};
    for (const auto& c : cases)
    {
        ASSERT_NE(run.description(c.description), nullptr) << c.description;
        run.house->setLevelDescription(run.description(c.description), false, false);
        // The destroy button is filled through its parent panel, not through the button itself.
        run.scene->fillDestroyButton(run.house, joyDestroy->getParent());
        EXPECT_EQ(joyDestroy->isVisible(), c.visible) << c.description;
    }
}

TEST(BuildInfoTest, TheInformationPanelShowsIncomeGuestsAndTheCommercialLines)
{
    BuildInfoLevel run;
    ASSERT_TRUE(run.started);
    GBuildingInfoNode* info = nodeCast<GBuildingInfoNode>(run.scene->getTab(3)->findChild(NameId("BuildingInfoNode"), 1));
    ASSERT_NE(info, nullptr);
    // Gives null for a missing line; callers dereference the result directly.
    const auto line = [&](const char* name) -> const BuildingInfoLine* {
        for (const BuildingInfoLine& l : info->getLines())
            if (l.name == NameId(name))
                return &l;
        return nullptr;
    };
    // Sets the global delimiter to a comma so the expected text is fixed; the old value is
    // restored at the end.
    const wchar delimiter = thousandsDelimiter;
    thousandsDelimiter = u',';
    run.house->setReachable(true);

    run.house->setLevelDescription(run.description("Treasury1"), false, false);
    run.house->setTemplateName(NameId("Treasury1"));
    ASSERT_EQ(run.house->getTemplateName(), NameId("Treasury1"));
    run.scene->fillBuildingInfo(info, run.house->getDescription(), run.house, nullptr);
    // The income in groups of three from the right.
    const s32 income = run.house->computeIncome();
    ASSERT_EQ(income, 1234567);
    // Digits are grouped by threes from the right: 1234567 becomes 1 | 234 | 567, printed as
    // "1,234,567".
    EXPECT_EQ(StringW(line("Gold")->text), StringW(u"1,234,567"));
    EXPECT_TRUE(line("Crystal")->visible);
    EXPECT_EQ(StringW(line("Crystal")->text), StringW(u" +10%"));
    EXPECT_EQ(info->getLines()[0].name, NameId("Guests"));

    // Another shop: the level's guests, and what they bring at its bonus.
    run.play.level->addExtraGuests(7);
    run.house->setLevelDescription(run.description("Shop1"), false, false);
    run.house->setTemplateName(NameId("Shop1"));
    // Clears the problem and the action state so the shop's normal lines are shown.
    run.house->setProblem(0, true);
    run.house->setActionState(0, nullptr);
    run.scene->fillBuildingInfo(info, run.house->getDescription(), run.house, nullptr);
    const s32 guests = run.play.level->getResourceAmount(NameId("Guests"));
    EXPECT_EQ(StringW(line("Guests")->text), StringW(guests));
    EXPECT_TRUE(line("Guests")->visible);
    // Food rounds half up, for example 7 guests give floor(7 × 0.5 + 0.5) = 4.
    EXPECT_EQ(StringW(line("Food")->text), StringW(s32(std::floor(guests * 0.5 + 0.5))));

    // A problem shows only its message.
    run.house->setProblem(1, true);
    // With problem 1 set, every line must be hidden.
    run.scene->fillBuildingInfo(info, run.house->getDescription(), run.house, nullptr);
    for (const BuildingInfoLine& l : info->getLines())
    {
        EXPECT_FALSE(l.visible) << l.name.getName().c_str();
    }
    thousandsDelimiter = delimiter;
}

TEST(BuildInfoTest, RestingOnAUniqueUpgradePreviewsItInTheBuildingPanelUntilThePointerLeaves)
{
    BuildInfoLevel run;
    ASSERT_TRUE(run.started);
    BaseNode* info = run.scene->getTab(3)->findChild(NameId("BuildingInfoNode"), 1);
    GBuildingInfoNode* panel = nodeCast<GBuildingInfoNode>(info);
    GLockButton* up2 = run.hotelButton<GLockButton>("UniqUp2Button");
    BaseNode* back = run.scene->getTab(5)->findChild(NameId("BackToBuildingButton"), 1);
    ASSERT_TRUE(panel && up2 && back);
    // Renders the Guests line as "hidden", as its text with " up" when the arrow is set, or as
    // "none" when there is no such line.
    const auto guests = [&]() -> std::string {
        for (const BuildingInfoLine& l : panel->getLines())
            if (l.name == NameId("Guests"))
            {
                if (!l.visible)
                    return "hidden";
                return std::string(l.text.c_str(), l.text.c_str() + l.text.length()) + (l.arrow ? " up" : "");
            }
        return "none";
    };
    // Sends a hover or unhover event for the button to the scene and returns what onEvent reports.
    const auto hover = [&](BaseNode* button, bool entered) {
        RefPtr<CEvent> event(entered ? static_cast<CEvent*>(new CHoveredEvent(button, button))
                                     : static_cast<CEvent*>(new CUnhoveredEvent(button, nullptr)));
        return run.scene->onEvent(event.get());
    };
    // The office: the only building of the fixture with a road to it.
    GMajorOfficeNode* office = run.play.level->getMajorOffice();
    office->setLevelDescription(run.description("HireOffice"), false, false);
    run.play.level->setSelectedBuilding(office);
    run.scene->getActionsTabScene()->selectTab(2, false);
    // With the office selected and tab 2 of the actions scene active, the refresh leaves the
    // Guests line hidden.
    run.scene->refreshOrderPanel();
    ASSERT_EQ(guests(), "hidden");

    EXPECT_TRUE(hover(up2, true));
    EXPECT_TRUE(run.scene->isUpgradeOffered());
    EXPECT_EQ(office->getPreviewGuestsBonus(), 5);
    // OfficeUp2's guests bonus of 5 is previewed on the office and shown with the up arrow.
    EXPECT_EQ(guests(), "5 up");
    // The panel keeps the preview while the order panel is refreshed under it.
    run.scene->refreshOrderPanel();
    EXPECT_EQ(guests(), "5 up");

    EXPECT_TRUE(hover(up2, false));
    EXPECT_FALSE(run.scene->isUpgradeOffered());
    // -1 means no preview is held.
    EXPECT_EQ(office->getPreviewGuestsBonus(), -1);
    EXPECT_EQ(guests(), "hidden");

    // The way back from the place page shows the building's own figures again.
    panel->clearTexts();
    EXPECT_TRUE(hover(back, true));
    // After the texts are cleared, hovering the back button must fill the header again.
    EXPECT_FALSE(panel->getHeaderNode()->getText().empty());

    // A building that took its unique upgrade is offered no other.
    GObjectsConfig* objects = run.play.stage.game->getObjectsConfig();
    // Applies the Up2 upgrade to the office, after which hovering it again must offer nothing.
    office->applyUniqUpgrade(objects->findUniqUpgrade(NameId("Up2"), NameId("HireOffice")));
    EXPECT_TRUE(hover(up2, true));
    EXPECT_FALSE(run.scene->isUpgradeOffered());
    EXPECT_EQ(office->getPreviewGuestsBonus(), -1);
    // The previews queue the level's change event: delivered before the stage goes.
    runGameFor(run.play.stage, 40);
}

TEST(BuildInfoTest, TheProgressShownStaysWithinTheBar)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    const struct
    {
        f32 progress, shown;
    } cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {2.0f, 1.0f}, {nan, 1.0f}, {inf, 1.0f}, {-inf, 1.0f}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(GGamePlayScene::shownProgress(c.progress), c.shown) << c.progress;
    }
}

TEST(BuildInfoTest, WorkerOffersAreReadOnlyWhereTheListHoldsThem)
{
    BuildInfoLevel run;
    ASSERT_TRUE(run.started);
    ListNode* workers = run.scene->getWorkersList();
    ASSERT_NE(workers, nullptr);
    RefPtr<ProduceItemData> offer(new ProduceItemData());
    // Two items, with an offer only on the first.
    workers->setItemsCount(2);
    workers->setItemObject(0, offer.get());
    EXPECT_EQ(GGamePlayScene::produceItemAt(workers, 0), offer.get());
    // An item without an offer, an index past the end, no list.
    EXPECT_EQ(GGamePlayScene::produceItemAt(workers, 1), nullptr);
    EXPECT_EQ(GGamePlayScene::produceItemAt(workers, 2), nullptr);
    EXPECT_EQ(GGamePlayScene::produceItemAt(nullptr, 0), nullptr);

    // Workers cannot be bought in this group: the offers go.
    run.play.level->setSelectedBuilding(run.play.level->getMajorOffice());
    // With no group activation sent, the office selection removes every offer from the list.
    run.scene->fillWorkerOffers();
    EXPECT_EQ(workers->getItemsCount(), 0);
    EXPECT_EQ(GGamePlayScene::produceItemAt(workers, 0), nullptr);
}

TEST(BuildInfoTest, BuildingEventsOnTheSelectionRefreshItsPanels)
{
    BuildInfoLevel run;
    ASSERT_TRUE(run.started);
    run.play.level->setSelectedBuilding(run.house);
    GBuildingRepairedEvent repaired(run.house);
    // The event is not consumed, yet the order panel of the selected house moves to Repaired.
    EXPECT_FALSE(run.scene->onEvent(&repaired));
    EXPECT_EQ(stateOf(run.hotelButtons()), NameId("Repaired"));

    // A cleaned selection is an empty place again: the build-group page.
    run.house->setActionState(5, nullptr);
    GBuildingCleanedEvent cleaned(run.house);
    EXPECT_FALSE(run.scene->onEvent(&cleaned));
    // The cleaned event resets the action state from 5 to 0 and switches the actions tab scene to
    // page 4.
    EXPECT_EQ(run.house->getActionState(), 0);
    EXPECT_EQ(run.scene->getActionsTabScene()->getActiveTabIndex(), 4);

    // Events of other buildings change nothing.
    run.scene->getActionsTabScene()->selectTab(3, false);
    GBuildingCleanedEvent other(run.place);
    run.scene->onEvent(&other);
    // An event for the unselected place leaves the chosen page 3 in place.
    EXPECT_EQ(run.scene->getActionsTabScene()->getActiveTabIndex(), 3);
}

TEST(BuildInfoTest, WorkerOffersFollowTheGroupTheStockAndTheHiring)
{
    BuildInfoLevel run;
    ASSERT_TRUE(run.started);
    GMajorOfficeNode* office = run.play.level->getMajorOffice();
    office->setLevelDescription(run.description("HireOffice"), false, false);
    run.play.level->setSelectedBuilding(office);
    // A group activation with the workers flag makes workers purchasable before the offers are
    // filled.
    GGroupActivatedEvent activated;
    activated.workers = true;
    run.scene->onEvent(&activated);
    ASSERT_TRUE(run.scene->isWorkersPurchasable());

    ListNode* workers = run.scene->getWorkersList();
    run.scene->fillWorkerOffers();
    ASSERT_EQ(workers->getItemsCount(), 2);
    // One item for each of HireOffice's produce items, with the template taken from the Button
    // attribute.
    EXPECT_EQ(workers->getItemTemplate(1), NameId("HireMany"));
    run.scene->refreshWorkerOffers();
    EXPECT_TRUE(workers->getItemEnabled(0));
    // HireOne costs 10 gold and is enabled, while HireMany's 100000 is more than the stock holds.
    EXPECT_FALSE(workers->getItemEnabled(1)) << "the stock cannot pay";

    // While workers are being hired nothing more is offered.
    ASSERT_TRUE(office->startWorkersPurchase(GGamePlayScene::produceItemAt(workers, 0)));
    run.scene->refreshWorkerOffers();
    EXPECT_FALSE(workers->getItemEnabled(0));
    // The purchase queues the level's change event until the next frame: delivered here, so that
    // nothing is left queued when the stage goes.
    runGameFor(run.play.stage, 40);
}

TEST(BuildInfoTest, TheRunningOrderNamesItsWork)
{
    BuildInfoLevel run;
    ASSERT_TRUE(run.started);
    CTextDictionary* texts = CServiceRegistry::getInstance()->getDictionary();
    ASSERT_NE(texts, nullptr);
    // The texts depend on both the state and the description: state 1 reads as building for House1
    // and as upgrade for Villa4. States 0 and 8 leave both texts untouched.
    const struct
    {
        s32 state;
        const char* description;
        const char* key; // null: the texts stay
    } cases[] = {{1, "House1", "InProgress_Building"}, {1, "Villa4", "InProgress_Upgrade"},
                 {2, "House1", "InProgress_Producing"}, {4, "House1", "InProgress_Destroy"},
                 {6, "House1", "InProgress_Repare"},    {7, "House1", "InProgress_Upgrade"},
                 {0, "House1", nullptr},                {8, "House1", nullptr}};
    for (const auto& c : cases)
    {
        run.house->setLevelDescription(run.description(c.description), false, false);
        run.house->setActionState(c.state, nullptr);
        // The "kept" values show whether getProgressTexts wrote anything.
        StringW text(u"kept"), hint(u"kept");
        run.scene->getProgressTexts(run.house, text, hint);
        const String key(c.key ? c.key : "");
        EXPECT_EQ(text, c.key ? texts->lookup(key) : StringW(u"kept")) << c.state << c.description;
        // The hint key is the text key with "Hint" appended.
        EXPECT_EQ(hint, c.key ? texts->lookup(key + "Hint") : StringW(u"kept")) << c.state << c.description;
    }
}

TEST(BuildInfoTest, DestroyAndAbortStopTheSelectionCue)
{
    struct QuietTask : GGameTask
    {
        // The overridden finish does nothing, so the task can be attached to the house without any
        // finishing behaviour.
        void finish() override {}
    };
    BuildInfoLevel run;
    ASSERT_TRUE(run.started);
    run.play.level->setSelectedBuilding(run.house);
    for (const char* button : {"DestroyButton", "AbortButton"})
    {
        // A busy building's cue plays even while its last one fades out.
        RefPtr<GGameTask> task(new QuietTask());
        run.house->setActionState(BuildingAction_Destroying, task.get());
        run.scene->playBuildingSound(run.house);
        ASSERT_NE(run.scene->getPlayingCue(), nullptr) << button;
        // A bare node named like the button is enough; the press is handled by the control's name.
        RefPtr<BaseNode> control(new BaseNode(ContentRef(), nullptr, nullptr));
        control->setName(NameId(button));
        pressControl(run.scene.get(), control.get());
        EXPECT_EQ(run.scene->getPlayingCue(), nullptr) << button;
        // Resets the house before the next button's pass.
        run.house->setActionState(BuildingAction_Idle, nullptr);
    }
}

TEST(BuildInfoTest, TheSelectionCuePlaysOnceAndStopsWhenItsWorkEnds)
{
    BuildInfoLevel run;
    ASSERT_TRUE(run.started);
    run.play.level->setSelectedBuilding(run.house);
    run.house->setProblem(1, true);
    FakeSound::playLog().clear();
    run.scene->playBuildingSound(run.house);
    run.scene->playBuildingSound(run.house);
    // Two calls for the same state play the cue only once.
    EXPECT_EQ(playedNames(), "Broken;");
    ASSERT_NE(run.scene->getPlayingCue(), nullptr);

    // The building's cue changes with its state: the new one replaces it.
    run.house->setProblem(2, true);
    run.scene->playBuildingSound(run.house);
    // A new problem plays its own cue, added after the first.
    EXPECT_EQ(playedNames(), "Broken;Fire;");

    // Income earned by the selection ends its cue; another building's does not matter.
    GResourcesEarnedEvent elsewhere(run.place, Map<NameId, s32>());
    // Income from the other building is not consumed and leaves the cue playing.
    EXPECT_FALSE(run.scene->onEvent(&elsewhere));
    EXPECT_NE(run.scene->getPlayingCue(), nullptr);
    GResourcesEarnedEvent earned(run.house, Map<NameId, s32>());
    EXPECT_FALSE(run.scene->onEvent(&earned));
    EXPECT_EQ(run.scene->getPlayingCue(), nullptr);
}

TEST(BuildInfoTest, LeavingThePlayScreenFadesTheSelectionCueOut)
{
    BuildInfoLevel run;
    ASSERT_TRUE(run.started);
    run.house->setProblem(1, true);
    run.scene->playBuildingSound(run.house);
    // Holds its own reference so the cue can still be checked after the scene is gone.
    RefPtr<SoundCue> cue = RefPtr<SoundCue>::shared(run.scene->getPlayingCue());
    ASSERT_TRUE(cue);
    // Played long enough for a fade.
    runGameFor(run.play.stage, 100);
    // The cue must be in state 2 with no fade running before the scene is left.
    ASSERT_EQ(cue->getState(), 2);
    ASSERT_EQ(cue->getFadeState(), SCF_none);
    // A weak pointer, so the check below can see the scene destroyed.
    NodeWeakPtr<GGamePlayScene> scene(run.scene.get());
    run.play.stage.game->getSceneManager()->replaceScenes(nullptr);
    // Drops the test's own reference; otherwise the scene could not be destroyed.
    run.scene = nullptr;
    runGameFor(run.play.stage, 20);
    ASSERT_EQ(scene.get(), nullptr);
    // The scene going away starts a fade-out on the cue with a duration of 1000.
    EXPECT_EQ(cue->getFadeState(), SCF_out);
    EXPECT_EQ(cue->getFadeDuration(), 1000);
}
