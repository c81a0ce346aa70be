// The building node: binding of its template's children (each missing one turning its feature
// off), arrival and look points, descriptions and the saved upgrade state, previews, input states.
#include "engine/core/Event.h"
#include "engine/nodes/ProgressBarNode.h"
#include "engine/scene/NodeState.h"
#include "game/shell/ObjectsConfig.h"
#include "game/shell/UniqUpgradeDescription.h"
#include "tests/game/world/BuildingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Description of a level 1 apartment named House1; tests pass describe(kHouse) to give together
// with the House1 template name.
const char* kHouse = "<Name Value=\"House1\"/><Type Value=\"Apartment\"/><Level Value=\"1\"/>";

// A hit-able square of the given side in a template.
void addHitArea(BaseNode* parent, f32 side)
{
    // The square is named HitArea below; the press test relies on a side of 40 covering (10, 10)
    // and (12, 12) while (500, 500) lies outside.
    PolygonNode* area = BuildingWorld::addPolygon(parent, side);
    area->setName(NameId("HitArea"));
}

// Counts each click() before handing it to the building, so a test can tell a release that clicks
// from one that only ends the press.
struct ClickCounting : GBuildingNode
{
    using GBuildingNode::GBuildingNode;
    bool click() override
    {
        ++clicks;
        return GBuildingNode::click();
    }
    int clicks = 0;
};
} // namespace

TEST(BuildingNodeTest, BindingTakesWhatTheTemplatesHold)
{
    // Runs once with and once without the separate WorkersText, GoldBurst, UnreachableMarker and
    // License templates: the children of House1 bind in both passes, while the workers text, the
    // burst, the unreachable marker and both license markers exist only when their templates do.
    for (bool withTemplates : {true, false})
    {
        BuildingWorld world;
        BaseNode* house = world.addTemplate("House1");
        BuildingWorld::addChild(house, "Selector");
        BuildingWorld::addChild(house, "StarIcons");
        BuildingWorld::addChild(house, "ServeAreaMarker");
        // The marker's offset is added to the building's position: (5, 6) on a building at (100,
        // 200) gives the resource appear point (105, 206) checked below.
        BuildingWorld::addChild(house, "ResourceAppearPosition", Vector3(5, 6, 0));
        // A real ProgressBarNode, so the bound bar can be checked as present and hidden after
        // binding.
        auto* bar = new ProgressBarNode(ContentRef(), house, nullptr);
        bar->drop();
        bar->setName(NameId("ProgressBar"));
        if (withTemplates)
        {
            BuildingWorld::addChild(world.addTemplate("WorkersText"), "Text");
            world.addTemplate("GoldBurst");
            world.addTemplate("UnreachableMarker");
            world.addTemplate("License");
        }
        GBuildingNode* building = world.add("B", Vector3(100, 200, 0));
        world.bind();
        world.give(building, describe(kHouse), "House1");

        SCOPED_TRACE(withTemplates);
        EXPECT_NE(nullptr, building->getSelector());
        EXPECT_NE(nullptr, building->getStarIcons());
        EXPECT_NE(nullptr, building->getServeAreaMarker());
        ASSERT_NE(nullptr, building->getProgressBar());
        EXPECT_FALSE(building->getProgressBar()->isVisible());
        // A level 1 description with no upgrades and no offer gives the star state Star1.
        EXPECT_EQ(NameId("Star1"), building->getStarIconsState());
        EXPECT_EQ(Vector3(105, 206, 0), building->getResourceAppearPoint());
        EXPECT_EQ(withTemplates, building->getWorkersText() != nullptr);
        EXPECT_EQ(withTemplates, building->getGoldBurst() != nullptr);
        EXPECT_EQ(withTemplates, building->getUnreachableMarker() != nullptr);
        // Both license markers come from the one License template.
        EXPECT_EQ(withTemplates, building->getLicenseMarker(0) != nullptr);
        EXPECT_EQ(withTemplates, building->getLicenseMarker(1) != nullptr);
        // Features without their node do nothing.
        building->showWorkersCount(3);
        building->updateLicenseMarker(0);
        if (withTemplates)
        {
            EXPECT_TRUE(building->getWorkersText()->isVisible());
            EXPECT_FALSE(building->getGoldBurst()->isVisible());
            // The building was never set reachable, so its unreachable marker shows, parented to
            // the template root.
            EXPECT_TRUE(building->getUnreachableMarker()->isVisible()) << "not reachable";
            EXPECT_EQ(building->getTemplateRoot(), building->getUnreachableMarker()->getParent());
            // License marker 0 is not hit-able after updateLicenseMarker(0).
            EXPECT_FALSE(building->getLicenseMarker(0)->getCanBeHit());
        }
        // A second binding clones the gold burst and licences no more.
        BaseNode* burst = building->getGoldBurst();
        building->setTemplateName(NameId("House1"));
        EXPECT_EQ(burst, building->getGoldBurst());
    }
}

// The building has no parent, so setTemplateName finds no scene and leaves the selector and
// template root null, even though the manager holds House1 with a Selector.
TEST(BuildingNodeTest, NothingIsBoundOutsideAScene)
{
    BuildingWorld world;
    BuildingWorld::addChild(world.addTemplate("House1"), "Selector");
    RefPtr<GBuildingNode> loose(new GBuildingNode(ContentRef(), nullptr, world.manager.get()));
    loose->setTemplateName(NameId("House1"));
    EXPECT_EQ(nullptr, loose->getSelector());
    EXPECT_EQ(nullptr, loose->getTemplateRoot());
}

TEST(BuildingNodeTest, ArrivalPointsAndLookPoint)
{
    struct Case
    {
        std::vector<Vector3> markers;
        std::vector<Vector2> expected;
    };
    // Markers are offset by the building's position (100, 200), and a marker closer than 3 units
    // to an earlier kept one is dropped: 12.9 lies 2.9 from 10 and goes while 13 stays, and (11,
    // 11) lies about 1.41 from (10, 10) and goes while (40, 10) stays. With no marker the single
    // point is (126, 240), on the bottom edge of the 51 x 40 bounds.
    const Case cases[] = {
        {{}, {Vector2(126, 240)}},
        {{Vector3(10, 10, 0), Vector3(12.9f, 10, 0)}, {Vector2(110, 210)}},
        {{Vector3(10, 10, 0), Vector3(13, 10, 0)}, {Vector2(110, 210), Vector2(113, 210)}},
        {{Vector3(10, 10, 0), Vector3(40, 10, 0), Vector3(11, 11, 0)},
         {Vector2(110, 210), Vector2(140, 210)}},
    };
    for (const Case& c : cases)
    {
        BuildingWorld world;
        BaseNode* house = world.addTemplate("House1");
        for (const Vector3& marker : c.markers)
            BuildingWorld::addChild(house, "WorkerArrivalPosition", marker);
        GBuildingNode* building = world.add("B", Vector3(100, 200, 0));
        building->setBounds(Vector3(51, 40, 0));
        world.bind();
        world.give(building, describe(kHouse), "House1");
        const Array<Vector2>& points = building->getArrivalPositions();
        ASSERT_EQ(c.expected.size(), points.getSize());
        for (u32 i = 0; i < points.getSize(); ++i)
        {
            EXPECT_NEAR(c.expected[i].x, points[i].x, 1e-4f) << i;
            EXPECT_NEAR(c.expected[i].y, points[i].y, 1e-4f) << i;
        }
        // Without a look marker: the middle of the template content (40 x 30).
        EXPECT_EQ(Vector2(120, 215), building->getLookPoint());
    }

    // No look marker and no template content: the look point stays.
    BuildingWorld bare(false);
    GBuildingNode* building = bare.add("B", Vector3(100, 200, 0));
    building->setTemplateName(NameId("House1"));
    EXPECT_EQ(Vector2(0, 0), building->getLookPoint());
}

TEST(BuildingNodeTest, BuildWorkerNamesAndCopies)
{
    BuildingWorld world;
    GBuildingNode* building = world.add("B");
    // Names are split at ';', trimmed, and empty or repeated ones skipped: " Mason ;;Mason; Smith
    // " yields Mason and Smith with value 1 each, while getBuildWorkerText returns the string
    // unchanged.
    building->setBuildWorkerName(StringW(u" Mason ;;Mason; Smith "));
    EXPECT_EQ(2u, building->getBuildWorkerMap().getSize());
    EXPECT_EQ(1, building->getBuildWorkerMap().findValue(NameId("Mason")));
    EXPECT_EQ(1, building->getBuildWorkerMap().findValue(NameId("Smith")));
    EXPECT_EQ(StringW(u" Mason ;;Mason; Smith "), building->getBuildWorkerText());

    RefPtr<BuildingDescription> house = describe(kHouse);
    building->setLevelDescription(house.get(), false, false);
    // The clone points at the same description object as the source.
    RefPtr<BaseNode> copy(building->clone(nullptr, nullptr));
    EXPECT_EQ(house.get(), nodeCast<GBuildingNode>(copy.get())->getDescription()) << "shared, not copied";
}

TEST(BuildingNodeTest, UpgradeBonusesSurviveSaveAndRestoreExactly)
{
    BuildingWorld world(false);
    GBuildingNode* building = world.add("B");
    RefPtr<BuildingDescription> house = describe(kHouse);
    RefPtr<BuildingDescription> place = describe("<Name Value=\"BuildingPlace\"/>");
    world.give(building, house, "House1");

    RefPtr<UniqUpgradeDescription> both(new UniqUpgradeDescription());
    both->name = NameId("Garden");
    both->type = NameId("Up2");
    both->incomeBonus = 3;
    both->guestsBonus = 4;
    // Applying the same upgrade twice adds its bonuses once: income 3 and guests 4, not 6 and 8.
    building->applyUniqUpgrade(both.get());
    building->applyUniqUpgrade(both.get());
    EXPECT_EQ(3, building->getUpgradeIncomeBonus()) << "applied once";
    EXPECT_EQ(4, building->getUpgradeGuestsBonus());

    // A destroy that is cancelled brings back both bonuses.
    building->saveUpgradeState();
    // Clears the upgrades only after saveUpgradeState; the saved copy is what the later restore
    // reads.
    building->clearUpgradesAndProblem();
    building->setLevelDescription(place.get(), false, false);
    // The true flag restores the saved state: both bonuses and the Garden upgrade come back after
    // the round trip through the place.
    building->setLevelDescription(house.get(), true, false);
    EXPECT_EQ(3, building->getUpgradeIncomeBonus());
    EXPECT_EQ(4, building->getUpgradeGuestsBonus());
    EXPECT_TRUE(building->hasUniqUpgrade(NameId("Garden")));

    // Guests only: destroyed, rebuilt without the upgrade, a second destroy cancelled.
    RefPtr<UniqUpgradeDescription> guests(new UniqUpgradeDescription());
    guests->name = NameId("Roof");
    guests->type = NameId("Up2");
    guests->guestsBonus = 4;
    building->clearUpgradesAndProblem();
    building->applyUniqUpgrade(guests.get());
    building->saveUpgradeState();
    building->clearUpgradesAndProblem();
    building->setLevelDescription(place.get(), false, false);
    // Rebuilt with false: nothing is restored, so the house comes back without Roof.
    building->setLevelDescription(house.get(), false, false);
    // This second save overwrites the first with the upgrade-free state, so the cancelled destroy
    // that follows restores zero bonuses rather than the Roof's 4 guests.
    building->saveUpgradeState();
    building->setLevelDescription(place.get(), false, false);
    building->setLevelDescription(house.get(), true, false);
    EXPECT_EQ(0, building->getUpgradeGuestsBonus()) << "no stale bonus without its upgrade";
    EXPECT_EQ(0, building->getUpgradeIncomeBonus());
    EXPECT_FALSE(building->hasUniqUpgrade(NameId()));
}

TEST(BuildingNodeTest, PreviewSwitchesTheTemplateAndTint)
{
    BuildingWorld world;
    world.addTemplate("House1");
    world.addTemplate("House2");
    GBuildingNode* building = world.add("B");
    world.bind();
    RefPtr<BuildingDescription> house = describe(kHouse);
    RefPtr<BuildingDescription> upgrade = describe("<Name Value=\"House2\"/><Type Value=\"Apartment\"/>");
    world.give(building, house, "House1");

    // Previewing the description already shown changes nothing: no preview flag, and the tint
    // stays white.
    building->showLevelPreview(house.get());
    EXPECT_FALSE(building->isPreviewShown()) << "the description already shown";
    EXPECT_EQ(Color(0xffffffffu), building->getTemplateRoot()->getTintColor());
    // A different description switches the template to its name and tints the root 0xccffffff;
    // passing nullptr then brings back House1 and white.
    building->showLevelPreview(upgrade.get());
    EXPECT_TRUE(building->isPreviewShown());
    EXPECT_EQ(NameId("House2"), building->getTemplateName());
    EXPECT_EQ(Color(0xccffffffu), building->getTemplateRoot()->getTintColor());
    building->showLevelPreview(nullptr);
    EXPECT_FALSE(building->isPreviewShown());
    EXPECT_EQ(NameId("House1"), building->getTemplateName());
    EXPECT_EQ(Color(0xffffffffu), building->getTemplateRoot()->getTintColor());

    // The preview description is held: the configuration may go while it is set.
    BuildingDescription* held = upgrade.get();
    building->setPreviewDescription(held);
    upgrade = RefPtr<BuildingDescription>();
    EXPECT_EQ(held, building->getPreviewDescription());
    EXPECT_EQ(NameId("House2"), building->getPreviewDescription()->name);
    building->setPreviewDescription(nullptr);
}

// A construction puts up the new building before the description changes: a preview's end gives
// back the look the building's own code gave it last, and only a preview's.
TEST(BuildingNodeTest, PreviewEndKeepsTheLookOfTheBuildingUnderConstruction)
{
    BuildingWorld world;
    for (const char* name : {"Place", "House1", "House2"})
        world.addTemplate(name);
    GBuildingNode* building = world.add("B");
    world.bind();
    RefPtr<BuildingDescription> place = describe("<Name Value=\"Place\"/>");
    RefPtr<BuildingDescription> house = describe(kHouse);
    RefPtr<BuildingDescription> upgrade = describe("<Name Value=\"House2\"/><Type Value=\"Apartment\"/>");
    world.give(building, place, "Place");

    // The build row rests on the place while the order starts: the task shows the place again.
    building->showLevelPreview(house.get());
    // Setting the template while a preview is shown ends the preview and resets the tint on the
    // same root.
    building->setTemplateName(NameId("Place"));
    EXPECT_FALSE(building->isPreviewShown());
    EXPECT_EQ(Color(0xffffffffu), building->getTemplateRoot()->getTintColor()) << "the root outlives the template";
    // The house goes up; the row's leave comes before the description changes.
    building->setTemplateName(NameId("House1"));
    // Ending the preview keeps House1 rather than going back to the description's Place.
    building->showLevelPreview(nullptr);
    EXPECT_EQ(NameId("House1"), building->getTemplateName());
    // A preview over it ends on the house too.
    building->showLevelPreview(upgrade.get());
    EXPECT_EQ(NameId("House2"), building->getTemplateName());
    // house is not the current description (Place), so this is still a preview; ending it returns
    // to House1, the template last set outside a preview.
    building->showLevelPreview(house.get());
    building->showLevelPreview(nullptr);
    EXPECT_EQ(NameId("House1"), building->getTemplateName());
    EXPECT_EQ(Color(0xffffffffu), building->getTemplateRoot()->getTintColor());
    EXPECT_EQ(NameId("Place"), building->getDescription()->name);
}

TEST(BuildingNodeTest, PressEndingOutsideReleasesWithoutAClick)
{
    BuildingWorld world;
    addHitArea(world.addTemplate("House1"), 40);
    ClickCounting* building = world.add<ClickCounting>("B");
    world.bind();
    world.give(building, describe(kHouse), "House1");
    // Brings absolute transforms up to date so the events below are hit-tested against the hit
    // area where the building stands.
    world.level->updateAbsoluteTransform();

    RefPtr<CEvent> down(new CMouseLeftDownEvent(10, 10, 0));
    // A press inside the hit area is taken and marks the building pressed.
    EXPECT_TRUE(building->onMouseLeftDown(down.get()));
    EXPECT_TRUE(building->isPressed());
    RefPtr<CEvent> upOutside(new CMouseLeftUpEvent(500, 500, 0));
    // The release outside is not taken, clears the press and does not click.
    EXPECT_FALSE(building->onMouseLeftUp(upOutside.get()));
    EXPECT_FALSE(building->isPressed());
    EXPECT_EQ(0, building->clicks);

    EXPECT_TRUE(building->onMouseLeftDown(down.get()));
    RefPtr<CEvent> upInside(new CMouseLeftUpEvent(12, 12, 0));
    // A release inside clicks once, yet onMouseLeftUp still returns false.
    EXPECT_FALSE(building->onMouseLeftUp(upInside.get()));
    EXPECT_EQ(1, building->clicks);

    RefPtr<CEvent> missed(new CMouseLeftDownEvent(500, 500, 0));
    // A press outside the hit area is not taken.
    EXPECT_FALSE(building->onMouseLeftDown(missed.get()));
}

namespace
{
// Records the states the building gives itself.
struct StateRecording : GBuildingNode
{
    using GBuildingNode::GBuildingNode;
    // Records the names of both recursive and single state changes in call order, then passes each
    // on to the building.
    void setStateRecursive(NameId name, StateFallback fallback, s32 depth) override
    {
        states += std::string(name.getName().c_str()) + ";";
        GBuildingNode::setStateRecursive(name, fallback, depth);
    }
    void setState(NameId name, StateFallback fallback, NameId reported) override
    {
        states += std::string(name.getName().c_str()) + ";";
        GBuildingNode::setState(name, fallback, reported);
    }
    std::string states;
};
} // namespace

TEST(BuildingNodeTest, PausedLevelKeepsHoverAndFocusStates)
{
    for (bool paused : {true, false})
    {
        BuildingWorld world;
        world.addTemplate("House1");
        StateRecording* building = world.add<StateRecording>("B");
        world.bind();
        world.give(building, describe(kHouse), "House1");
        world.level->setPaused(paused);
        building->states.clear();
        // On a paused level neither call sets a state; otherwise they set NormalKillHover and then
        // KillFocus.
        building->updateHoverVisual();
        building->applyFocusState();
        // Both are group states: the template's parts take them.
        EXPECT_EQ(paused ? "" : "NormalKillHover;KillFocus;", building->states) << paused;
    }
}

TEST(BuildingNodeTest, ProducingPlaysItsStateOnce)
{
    BuildingWorld world;
    StateRecording* building = world.add<StateRecording>("B");
    // The repeated true records StartProduce once: only a change of the producing flag sets a
    // state.
    building->setProducing(true);
    building->setProducing(true);
    building->setProducing(false);
    EXPECT_EQ("StartProduce;StopProduce;", building->states);
}

TEST(BuildingNodeTest, ResetToTypeReturnsToThePlace)
{
    BuildingWorld world;
    world.addTemplate("House1");
    world.addTemplate("BuildingPlace");
    world.addTemplate("RepairIcon");
    // A configuration holding only a BuildingPlace description, which resetToType looks up by
    // name.
    RefPtr<GObjectsConfig> objects(new GObjectsConfig());
    objects->read(readerOver("<ObjectsConfiguration><Building><Name Value=\"BuildingPlace\"/></Building>"
                             "</ObjectsConfiguration>")
                      .get());
    world.level->setObjectsConfig(objects.get());
    GBuildingNode* building = world.add("B");
    world.bind();
    world.give(building, describe(kHouse), "House1");
    building->setProblem(1, true);
    building->setActionState(6, nullptr);
    RefPtr<UniqUpgradeDescription> upgrade(new UniqUpgradeDescription());
    upgrade->name = NameId("Roof");
    upgrade->guestsBonus = 2;
    building->applyUniqUpgrade(upgrade.get());
    building->setEnabled(false);

    // An empty name leaves the House1 description in place.
    building->resetToType(NameId());
    EXPECT_EQ(NameId("House1"), building->getDescription()->name) << "-1 changes nothing";
    // Going to BuildingPlace drops the previous description, action state 6, problem 1 with its
    // icon and the Roof's guests bonus, and enables the building again.
    building->resetToType(NameId("BuildingPlace"));
    EXPECT_EQ(NameId("BuildingPlace"), building->getDescription()->name);
    EXPECT_EQ(nullptr, building->getPreviousDescription());
    EXPECT_EQ(NameId("BuildingPlace"), building->getTemplateName());
    EXPECT_EQ(0, building->getActionState());
    EXPECT_EQ(0, building->getProblem());
    EXPECT_EQ(nullptr, building->getProblemIcon());
    EXPECT_EQ(0, building->getUpgradeGuestsBonus());
    EXPECT_TRUE(building->isEnabled());
    EXPECT_TRUE(building->getStageFlag());
    // Detaches the configuration from the level before objects goes out of scope.
    world.level->setObjectsConfig(nullptr);
}

TEST(BuildingNodeTest, ServeAreaMarkerAppearsForTheSelectedServer)
{
    for (bool withPolygon : {false, true})
    {
        BuildingWorld world;
        BaseNode* house = world.addTemplate("House1");
        BaseNode* marker = BuildingWorld::addChild(house, "ServeAreaMarker");
        // Gives the marker the Idle, Appear, Disappear and Hide states the checks below move it
        // between.
        for (const char* name : {"Idle", "Appear", "Disappear", "Hide"})
        {
            CNodeState* state = new CNodeState(NameId(name));
            marker->addState(state);
            state->drop();
        }
        if (withPolygon)
            BuildingWorld::addPolygon(house, 100);
        GBuildingNode* building = world.add("B");
        world.bind();
        world.give(building, describe(kHouse), "House1");
        BaseNode* bound = building->getServeAreaMarker();
        ASSERT_NE(nullptr, bound);
        auto current = [bound]
        {
            return bound->getCurrentState()
                       ? std::string(bound->getCurrentState()->getName().getName().c_str())
                       : std::string();
        };
        // With no current state, making the marker visible sets none.
        building->setServeAreaMarkerVisible(true);
        EXPECT_EQ("", current()) << "no current state: nothing";
        bound->setState(NameId("Idle"), nullptr, NameId());
        // Not selected: the marker moves to Appear only when the template has no polygon; with the
        // 100-side polygon it stays Idle.
        building->setServeAreaMarkerVisible(true);
        EXPECT_EQ(withPolygon ? "Idle" : "Appear", current()) << withPolygon;
        world.level->setSelectedBuilding(building);
        // As the level's selected building it moves to Appear with or without the polygon, and
        // hiding it moves it to Disappear.
        building->setServeAreaMarkerVisible(true);
        EXPECT_EQ("Appear", current());
        building->setServeAreaMarkerVisible(false);
        EXPECT_EQ("Disappear", current());
        world.level->setSelectedBuilding(nullptr);
    }
}

TEST(BuildingNodeTest, LicenseMarkerShowsWhereNoTowerServes)
{
    struct Case
    {
        const char* xml;
        s32 state;
        bool tower;
        bool visible;
        const char* marker;
    };
    // Marker 1 appears only for an idle BuildingPlace that no tower serves or an idle level 1
    // apartment; a serving tower, action state 1 or 4, or a Commercial description leaves it
    // hidden on Disappear.
    const Case cases[] = {
        {"<Name Value=\"BuildingPlace\"/>", 0, false, true, "Appear"},
        {"<Name Value=\"BuildingPlace\"/>", 0, true, false, "Disappear"},
        {"<Name Value=\"BuildingPlace\"/>", 1, false, false, "Disappear"},
        {kHouse, 0, false, true, "Appear"},
        {kHouse, 4, false, false, "Disappear"},
        {"<Type Value=\"Commercial\"/><Level Value=\"1\"/>", 0, false, false, "Disappear"},
    };
    for (const Case& c : cases)
    {
        BuildingWorld world;
        world.addTemplate("House1");
        BaseNode* license = world.addTemplate("License");
        for (const char* name : {"Appear", "Disappear"})
        {
            CNodeState* state = new CNodeState(NameId(name));
            license->addState(state);
            state->drop();
        }
        GBuildingNode* building = world.add("B");
        world.bind();
        if (c.tower)
        {
            // Added after bind and before the building gets its description.
            GBuildingNode* tower = world.add("Tower");
            world.give(tower, describe("<Name Value=\"House1\"/><ServeName Value=\"Tower\"/>"), "House1");
            // Its polygon-less template serves nobody: registered by hand.
            tower->setTemplateName(NameId("HeadquartersHeroes"));
            tower->claimServedBuildings();
        }
        world.give(building, describe(c.xml), "House1");
        building->setActionState(c.state, nullptr);
        building->updateLicenseMarker(0);
        BaseNode* marker = building->getLicenseMarker(1);
        ASSERT_NE(nullptr, marker);
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(c.visible, marker->isVisible());
        EXPECT_EQ(NameId(c.marker), marker->getCurrentState()->getName());
        // Marker 0 ends on Disappear in every case.
        EXPECT_EQ(NameId("Disappear"), building->getLicenseMarker(0)->getCurrentState()->getName());
    }
}
