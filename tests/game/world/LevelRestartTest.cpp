// The stage snapshot and its restart on the office fixture: descriptions, stock, workers and the
// on-road locations' properties come back; what was dropped on the road since, the highlights and
// the selection of a released node go.
#include "game/shell/BuildingDescription.h"
#include "game/world/LevelEvents.h"
#include "game/world/ObjectiveEvents.h"
#include "tests/game/world/OfficeTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Its reset posts the stage pre-start again, as the objectives do: the level's own handler
// retakes the snapshot at the next flush.
class StageObjective : public FakeObjective
{
public:
    Array<NameId> stageOnRoadGroups() const override { return onRoad; }
    void reset() override
    {
        ++resets;
        if (level)
        {
            RefPtr<CEvent> preStart(new GStagePreStartEvent());
            level->queueEvent(level, DELIVER_HANDLE_THEN_UP, preStart.get());
        }
    }
    GGameLevelScene* level = nullptr;
    Array<NameId> onRoad;
    s32 resets = 0;
};

s32 workerCount(const GMajorOfficeNode* office)
{
    s32 count = 0;
    for (const auto& kind : office->getWorkersByKind())
        count += s32(kind.value.getSize());
    return count;
}

std::map<s32, s32> amounts(const Map<NameId, s32>& stock)
{
    std::map<s32, s32> plain;
    for (const auto& entry : stock)
        plain[entry.key.getId()] = entry.value;
    return plain;
}

NameId typeOf(const GBuildingNode* building)
{
    return building->getDescription() ? building->getDescription()->name : NameId();
}
} // namespace

TEST(LevelRestartTest, RestartTwiceBringsBackTheSnapshot)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    GGameLevelScene* level = w.placed.level.get();
    RefPtr<StageObjective> objective(new StageObjective());
    objective->level = level;
    objective->onRoad.append(NameId("Road1"));
    level->setLevelObjective(objective.get());
    GOnRoadLocationNode* stone = nodeCast<GOnRoadLocationNode>(level->findChild(NameId("Stone1")));
    ASSERT_TRUE(stone);
    stone->setPosition(Vector3(100, 40, 0));
    level->saveInitialState(NameId());
    const std::map<s32, s32> snapshot = amounts(level->getStock());
    ASSERT_EQ(3, level->getSavedWorkers().findValue(NameId("Worker1")));

    // The stage is played on: an upgrade finished, a build under way, a pick-up dropped and
    // selected, a location moved and shown, a highlight queued.
    ASSERT_TRUE(w.office->orderUpgrade(w.house, w.find("House2")));
    ASSERT_TRUE(w.runUntil([&] { return typeOf(w.house) == NameId("House2"); }));
    ASSERT_TRUE(w.runUntil([&] { return w.atHome() == 3; }, 5000));
    ASSERT_TRUE(w.office->orderBuild(w.place, w.find("House1")));
    w.run(200);
    RefPtr<GOnRoadLocationNode> pickUp(
        new GOnRoadLocationNode(ContentRef(), level->getOnRoadLocationsNode(), nullptr));
    level->addSpawnedResource(pickUp.get());
    level->addSpawnedResource(pickUp.get());
    level->setSelectedBuilding(pickUp.get());
    stone->setPosition(Vector3(7, 8, 0));
    stone->setVisible(true);
    level->queueHighlight(1, w.house);
    level->addResource(GameNames::Gold, 500);
    ASSERT_NE(snapshot, amounts(level->getStock()));

    for (s32 round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        level->restoreInitialState();
        EXPECT_EQ(NameId("House1"), typeOf(w.house));
        EXPECT_EQ(NameId("BuildingPlace"), typeOf(w.place));
        EXPECT_EQ(snapshot, amounts(level->getStock()));
        EXPECT_TRUE(level->isStockChanged());
        EXPECT_EQ(3, workerCount(w.office));
        EXPECT_EQ(3u, level->getWorkerLayer()->getChildren().getSize());
        EXPECT_EQ(Vector3(100, 40, 0), stone->getPosition());
        EXPECT_FALSE(stone->isVisible()) << "hidden as its group was at the snapshot";
        EXPECT_EQ(nullptr, pickUp->getParent());
        EXPECT_EQ(nullptr, level->getSelectedBuilding());
        EXPECT_EQ(0u, level->getHighlightQueueSize());
        EXPECT_TRUE(level->getHistory().isEmpty());
        EXPECT_EQ(round, objective->resets);
        // The retaken snapshot gives the next restart its workers.
        EXPECT_TRUE(level->getSavedWorkers().isEmpty());
        w.placed.flush();
        EXPECT_EQ(3, level->getSavedWorkers().findValue(NameId("Worker1")));
        // Play goes on after a restart.
        w.run(500);
        EXPECT_TRUE(w.office->orderBuild(w.place, w.find("House1")));
        w.run(200);
        level->addResource(GameNames::Gold, 500);
        stone->setPosition(Vector3(1, 2, 0));
    }
    EXPECT_EQ(1, pickUp->getRefCount()) << "both of the level's references released";
    level->setLevelObjective(nullptr);
}

TEST(LevelRestartTest, SnapshotNeedsAnObjectiveAndFollowsTheAppearGroups)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    GGameLevelScene* level = w.placed.level.get();
    level->saveInitialState(NameId());
    EXPECT_TRUE(level->getSavedWorkers().isEmpty()) << "no objective, no snapshot";
    EXPECT_TRUE(level->getSavedBuildingTypes().isEmpty());

    RefPtr<StageObjective> objective(new StageObjective());
    level->setLevelObjective(objective.get());
    level->saveInitialState(NameId("Group1"));
    // The main buildings with a description and the group's buildings.
    EXPECT_EQ(NameId("House1"), level->getSavedBuildingTypes().findValue(w.house));
    GBuildingNode* grouped = nodeCast<GBuildingNode>(level->findChild(NameId("G1a")));
    ASSERT_TRUE(grouped);
    EXPECT_TRUE(level->getSavedBuildingTypes().contains(grouped));
    EXPECT_TRUE(level->getSavedLocationProperties().isEmpty()) << "the stage shows no on-road group";

    // A group that names itself (through its property) is walked once.
    GOnRoadLocationNode* stone = nodeCast<GOnRoadLocationNode>(level->findChild(NameId("Stone1")));
    ASSERT_TRUE(stone);
    Array<NameId> reached;
    level->collectAppearGroups(NameId("Road1"), reached);
    level->collectAppearGroups(NameId("NoSuchGroup"), reached);
    EXPECT_TRUE(reached.isEmpty()) << "no location names a group to show";
    objective->onRoad.append(NameId("Road1"));
    level->saveInitialState(NameId());
    ASSERT_EQ(1u, level->getSavedLocationProperties().getSize());
    const auto& saved = level->getSavedLocationProperties().find(stone)->value;
    EXPECT_EQ(stone->getPropertyTable().getSize(), saved.getSize()) << "every row of the table, in order";
    EXPECT_EQ(String("Name"), saved[0].name);
    level->setLevelObjective(nullptr);
}
