// Clicks on the level's field and the route points: selecting, re-selecting and clearing with the
// selection-changed events they queue, the first click ending the wait for the start, the
// celebration and a teleporting office taking no clicks; the route drawn from the walk path's own points when the spacing is
// unusable, capped, and not at all without the "Point" template.
#include "tests/game/world/LevelTestSupport.h"

#include "engine/scene/ControlEvents.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/shell/GlobalConfig.h"
#include "game/world/LevelEvents.h"
#include "game/world/WorkerNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The completed press of a control (after its press look), the event the level selects on.
bool click(GGameLevelScene* level, BaseNode* control)
{
    RefPtr<CControlPressedEvent> clicked(new CControlPressedEvent(control));
    return level->onEvent(clicked.get());
}

struct ClickLevel : PlacedLevel
{
    ClickLevel()
    {
        bind();
        show();
        placeUnderOwner();
        flush();
        owner->events.clear();
    }
    GBuildingNode* building(const char* name)
    {
        return nodeCast<GBuildingNode>(level->findChild(NameId(name)));
    }
    GSelectionChangedEvent* lastSelection()
    {
        flush();
        std::vector<GSelectionChangedEvent*> changes = owner->all<GSelectionChangedEvent>();
        return changes.empty() ? nullptr : changes.back();
    }
};
} // namespace

TEST(LevelSelectionTest, ClicksSelectReselectAndClearWithTheirEvents)
{
    ClickLevel placed;
    GGameLevelScene* level = placed.level.get();
    GBuildingNode* house = placed.building("Place2");
    ASSERT_TRUE(house);
    ASSERT_TRUE(level->isWaitingForStart());

    // The click that starts a press look is not the level's: nothing is selected before it ends.
    RefPtr<CClickedEvent> started(new CClickedEvent(house));
    EXPECT_FALSE(level->onEvent(started.get()));
    EXPECT_EQ(level->getSelectedBuilding(), nullptr);
    EXPECT_TRUE(level->isWaitingForStart());
    placed.flush();
    EXPECT_TRUE(placed.owner->all<GSelectionChangedEvent>().empty());

    // Nothing selected, the field clicked: both ends null, not handled; the wait for the start ends.
    EXPECT_FALSE(click(level, level->getSceneNode()));
    EXPECT_FALSE(level->isWaitingForStart());
    GSelectionChangedEvent* change = placed.lastSelection();
    ASSERT_TRUE(change);
    EXPECT_EQ(change->newSelection, nullptr);
    EXPECT_EQ(change->previousSelection, nullptr);

    EXPECT_TRUE(click(level, house));
    EXPECT_EQ(level->getSelectedBuilding(), house);
    EXPECT_TRUE(house->isFocused());
    change = placed.lastSelection();
    ASSERT_TRUE(change);
    EXPECT_EQ(change->newSelection, house);
    EXPECT_EQ(change->previousSelection, nullptr);

    // The same building again: still an event, with it on both ends.
    EXPECT_TRUE(click(level, house));
    change = placed.lastSelection();
    EXPECT_EQ(change->newSelection, house);
    EXPECT_EQ(change->previousSelection, house);

    EXPECT_FALSE(click(level, level->getSceneNode()));
    EXPECT_EQ(level->getSelectedBuilding(), nullptr);
    EXPECT_FALSE(house->isFocused());
    change = placed.lastSelection();
    EXPECT_EQ(change->newSelection, nullptr);
    EXPECT_EQ(change->previousSelection, house);

    // Other nodes and an event without a control are not this handler's.
    const size_t before = placed.owner->all<GSelectionChangedEvent>().size();
    EXPECT_FALSE(click(level, level->getWorkerLayer()));
    EXPECT_FALSE(click(level, nullptr));
    placed.flush();
    EXPECT_EQ(placed.owner->all<GSelectionChangedEvent>().size(), before);
}

TEST(LevelSelectionTest, AMagicClickOnALocationStaysWithTheLevel)
{
    ClickLevel placed;
    GGameLevelScene* level = placed.level.get();
    const Array<GOnRoadLocationNode*>& road = level->getOnRoadGroups().findValue(NameId("Road1"));
    ASSERT_FALSE(road.isEmpty());
    GOnRoadLocationNode* location = road[0];
    // Without a waiting worker the location's press goes on to the play screen.
    EXPECT_FALSE(click(level, location));

    // A worker waiting for its target, with a load the location does not take: the magic fails, and
    // the press still ends here, so the play screen never orders at the location.
    RefPtr<GWorkerNode> worker(new GWorkerNode(ContentRef(), nullptr, level->getSceneManager()));
    Map<NameId, s32> load;
    load[NameId("NoSuchLoad")] = 1;
    worker->addItems(load);
    RefPtr<CEvent> magic(new GMagicEvent(nullptr, worker.get()));
    level->onMagic(magic.get());
    ASSERT_EQ(level->getMagicWorker(), worker.get());
    EXPECT_TRUE(click(level, location));
    EXPECT_EQ(level->getMagicWorker(), nullptr);
    EXPECT_EQ(level->getSelectedBuilding(), nullptr);
    placed.flush();
}

TEST(LevelSelectionTest, TheCelebrationTakesTheClicks)
{
    ClickLevel placed;
    GGameLevelScene* level = placed.level.get();
    level->setEndLevelHappy(true);
    if (!level->isEndLevelHappy())
        GTEST_SKIP() << "the level has no celebration time configured";
    EXPECT_TRUE(click(level, placed.building("Place2")));
    EXPECT_EQ(level->getSelectedBuilding(), nullptr);
    EXPECT_TRUE(level->isWaitingForStart());
}

TEST(LevelSelectionTest, ATeleportingOfficeTakesTheClicksUntilItIsReady)
{
    ClickLevel placed;
    GGameLevelScene* level = placed.level.get();
    GMajorOfficeNode* office = level->getMajorOffice();
    ASSERT_TRUE(office);
    office->teleportOut();
    ASSERT_FALSE(office->isTeleportReady());
    EXPECT_TRUE(click(level, placed.building("Place2")));
    EXPECT_EQ(level->getSelectedBuilding(), nullptr);
    EXPECT_TRUE(level->isWaitingForStart());

    office->resetState();
    EXPECT_TRUE(click(level, placed.building("Place2")));
    EXPECT_EQ(level->getSelectedBuilding(), placed.building("Place2"));
}

TEST(LevelSelectionTest, RoutePointsFollowTheWalkPathAndNeedTheirTemplate)
{
    ClickLevel placed;
    GGameLevelScene* level = placed.level.get();
    ASSERT_TRUE(level->getPointLayer());
    // Along the fixture's road.
    const Vector2 from(16, 48);
    const Vector2 to(240, 48);
    Array<Vector2> raw;
    ASSERT_TRUE(level->findPath(from, to, raw));
    ASSERT_GT(raw.getSize(), 1u);
    GGlobalConfig* config = placed.stage.game->getGlobalConfig();
    const NameId state("PointNorm");

    // Without a "Point" template no route is drawn, whatever the spacing.
    config->distanceImpendingPoinPath = 0.0f;
    level->drawPointPath(from, to, state, true);
    EXPECT_EQ(level->getPointLayer()->getChildCount(), 0u);

    RefPtr<TemplateCollectionNode> templates(new TemplateCollectionNode(ContentRef(), nullptr, nullptr));
    BaseNode* point = new BaseNode(ContentRef(), templates.get(), nullptr);
    point->setName(NameId("Point"));
    point->drop();
    templates->postLoad();
    placed.overlay()->setTemplateCollection(templates.get());

    const f32 spacings[] = {0.0f, -5.0f, std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity()};
    for (f32 spacing : spacings)
    {
        config->distanceImpendingPoinPath = spacing;
        level->drawPointPath(from, to, state, true);
        ASSERT_EQ(level->getPathPoints().getSize(), raw.getSize()) << spacing;
        EXPECT_EQ(level->getVisiblePathPoints(), s32(raw.getSize())) << spacing;
        u32 visible = 0;
        for (BaseNode* child : level->getPointLayer()->getChildren())
            visible += child->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, raw.getSize()) << spacing;
    }
    // A tiny spacing over a long route: the points stop at the cap.
    config->distanceImpendingPoinPath = 0.001f;
    level->drawPointPath(from, to, state, true);
    EXPECT_EQ(level->getPathPoints().getSize(), GGameLevelScene::kMaxPathPoints);
    // A second part goes on from the last point.
    config->distanceImpendingPoinPath = 0.0f;
    level->drawPointPath(from, to, state, true);
    level->drawPointPath(to, from, NameId("PointDisable"), false);
    EXPECT_EQ(level->getPathPoints().getSize(), 2 * raw.getSize());
    placed.overlay()->setTemplateCollection(nullptr);
}

namespace
{
// The state of a route point's look.
NameId lookOf(const BaseNode* point)
{
    const BaseNode* look = point->getChildCount() ? point->getChildren()[0] : nullptr;
    return look && look->getCurrentState() ? look->getCurrentState()->getName() : NameId();
}
} // namespace

TEST(LevelSelectionTest, TheRouteRunsOnPastAnUnbuiltLocation)
{
    ClickLevel placed;
    GGameLevelScene* level = placed.level.get();
    GMajorOfficeNode* office = level->getMajorOffice();
    ASSERT_TRUE(office && level->getPointLayer());
    office->setArrivalPoint(Vector2(16, 48));
    // The road's cells are 32 wide: the location stands on the fourth, the route ends on the eighth.
    RefPtr<RoadBlockLocation> block(new RoadBlockLocation(ContentRef(), level->getSceneNode(), nullptr));
    block->points.append(Vector2(112, 48));
    block->setArrivalPoint(Vector2(112, 48));
    level->getBuildingPlaces().append(block.get());
    level->refreshWalkability();
    const Vector2 target(240, 48);
    Array<Vector2> path;
    ASSERT_FALSE(level->findPath(office->getArrivalPoint(), target, path)) << "the location blocks the road";

    // A point with a look that takes either state.
    RefPtr<TemplateCollectionNode> templates(new TemplateCollectionNode(ContentRef(), nullptr, nullptr));
    BaseNode* point = new BaseNode(ContentRef(), templates.get(), nullptr);
    point->setName(NameId("Point"));
    point->drop();
    BaseNode* look = new BaseNode(ContentRef(), point, nullptr);
    look->drop();
    for (const char* name : {"PointDisable", "PointNorm"})
    {
        RefPtr<CNodeState> state(new CNodeState(NameId(name)));
        look->addState(state.get());
    }
    templates->postLoad();
    placed.overlay()->setTemplateCollection(templates.get());
    placed.stage.game->getGlobalConfig()->distanceImpendingPoinPath = 0.0f;

    level->showImpendingPath(target);
    // One point per cell: four from the target back to the location, greyed, then the location's
    // own and three more to the office, walkable.
    const Array<Vector2>& points = level->getPathPoints();
    ASSERT_EQ(9u, points.getSize());
    EXPECT_EQ(target, points[0]);
    EXPECT_EQ(office->getArrivalPoint(), points[8]);
    EXPECT_EQ(9, level->getVisiblePathPoints());
    const Array<BaseNode*>& shown = level->getPointLayer()->getChildren();
    ASSERT_GE(shown.getSize(), 9u);
    for (u32 i = 0; i < 9; ++i)
    {
        EXPECT_TRUE(shown[i]->isVisible()) << i;
        EXPECT_EQ(NameId(i < 4 ? "PointDisable" : "PointNorm"), lookOf(shown[i])) << i;
    }
    EXPECT_TRUE(block->isImpendingShown());
    // The search freed the location's cell for itself only.
    EXPECT_FALSE(level->findPath(office->getArrivalPoint(), target, path));
    placed.overlay()->setTemplateCollection(nullptr);
}

TEST(LevelSelectionTest, OnRoadGroupsComeIntoPlayAndNamedPlacesLeaveIt)
{
    ClickLevel placed;
    GGameLevelScene* level = placed.level.get();
    const Array<GOnRoadLocationNode*>& road = level->getOnRoadGroups().findValue(NameId("Road1"));
    const Array<BaseNode*>& objects = level->getOnRoadGroupObjects().findValue(NameId("Road1"));
    ASSERT_EQ(road.getSize(), 1u);
    ASSERT_EQ(objects.getSize(), 1u);
    GOnRoadLocationNode* stone = road[0];
    const u32 before = level->getBuildingPlaces().getSize();
    stone->setVisible(false);
    stone->setCanBeHit(false);
    objects[0]->setVisible(false);

    level->showOnRoadGroup(NameId(), false);
    EXPECT_EQ(level->getBuildingPlaces().getSize(), before) << "no group, nothing";

    level->showOnRoadGroup(NameId("Road1"), false);
    ASSERT_EQ(level->getBuildingPlaces().getSize(), before + 1);
    EXPECT_EQ(level->getBuildingPlaces()[before], stone);
    EXPECT_TRUE(stone->isVisible());
    EXPECT_TRUE(stone->getCanBeHit());
    EXPECT_TRUE(objects[0]->isVisible());
    EXPECT_FALSE(objects[0]->getCanBeHit()) << "the group's other nodes are only seen";
    level->showOnRoadGroup(NameId("Road1"), true);
    EXPECT_EQ(level->getBuildingPlaces().getSize(), before + 1) << "shown again, still one entry";

    Array<NameId> names;
    names.append(NameId("NoSuchPlace"));
    names.append(NameId("Stone1"));
    level->hideObjects(names);
    EXPECT_FALSE(stone->isVisible());
    EXPECT_FALSE(stone->isEnabled());
}

namespace
{
// A resource dropped on the road that the player picks up: a source wherever it lies.
class PickUp : public GOnRoadLocationNode
{
public:
    explicit PickUp(BaseNode* parent) : GOnRoadLocationNode(ContentRef(), parent, nullptr) {}
    bool getIsPickUp() const override { return true; }
};
} // namespace

TEST(LevelSelectionTest, MissingResourcesLightTheSourcesThatHoldThem)
{
    ClickLevel placed;
    GGameLevelScene* level = placed.level.get();
    RefPtr<PickUp> stone(new PickUp(level->getSceneNode()));
    stone->addItem(NameId("Stone"), 3);
    level->addSpawnedResource(stone.get());

    Map<NameId, s32> cost;
    cost[NameId("Stone")] = 2;
    level->addResource(NameId("Stone"), 5);
    level->showMissingResources(cost);
    EXPECT_EQ(level->getHighlightQueueSize(), 0u) << "the stock covers the cost";

    level->addResource(NameId("Stone"), -5);
    cost[NameId("Gold")] = 0; // not asked for: no source needed
    level->showMissingResources(cost);
    EXPECT_EQ(level->getHighlightQueueSize(), 1u);

    // A source without what is missing is not lit; neither is a hidden one.
    Map<NameId, s32> food;
    food[NameId("Food")] = 1;
    level->showMissingResources(food);
    EXPECT_EQ(level->getHighlightQueueSize(), 0u);
    stone->setVisible(false);
    level->showMissingResources(cost);
    EXPECT_EQ(level->getHighlightQueueSize(), 0u);
}
