// The game events of the level world: ids, kinds and names, and which way the two events sharing
// id 4109 travel.
#include "LevelTestSupport.h"

#include "game/world/LevelEvents.h"

#include <gtest/gtest.h>

// Each case pairs a newly built event with the type id it must report; GSelectionChangedEvent and
// GStageEndedEvent both report 4109.
TEST(LevelEventsTest, IdsKindsAndNames)
{
    // The Gold value of 5 is read again at the end, to show that the event changed only its own
    // map.
    Map<NameId, s32> amounts;
    amounts[NameId("Gold")] = 5;
    struct Case
    {
        RefPtr<CEvent> event;
        s32 id;
    };
    const Case cases[] = {
        {RefPtr<CEvent>(new GLevelRestartedEvent()), 4100},
        {RefPtr<CEvent>(new GSelectionChangedEvent(nullptr, nullptr)), 4109},
        {RefPtr<CEvent>(new GStageEndedEvent(true)), 4109},
        {RefPtr<CEvent>(new GLevelChangedEvent()), 4111},
        {RefPtr<CEvent>(new GMagicEvent(nullptr, nullptr)), 4117},
        {RefPtr<CEvent>(new GResourcesAddedEvent(amounts)), 4127},
    };
    // Each event must also count as kind 4096 and kind 0, and must not match a second id: 4109 for
    // the 4111 event and 4111 for all the others.
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.event->getTypeId(), c.id);
        EXPECT_EQ(c.event->getCategoryMask(), u32(EVENT_CATEGORY_GAME));
        EXPECT_TRUE(c.event->isKindOf(c.id) && c.event->isKindOf(4096) && c.event->isKindOf(0)) << c.id;
        EXPECT_FALSE(c.event->isKindOf(c.id == 4111 ? 4109 : 4111)) << c.id;
        // All six classes must return the same literal class name, so the name cannot tell them
        // apart.
        EXPECT_TRUE(c.event->getClassName() == u"#thisClassName") << c.id;
    }
    // The event keeps its own copy of the amounts.
    RefPtr<GResourcesAddedEvent> added(new GResourcesAddedEvent(amounts));
    added->amounts[NameId("Gold")] = 9;
    // The test drops its reference before it reads the caller's map, so the check also covers the
    // time after the event is released.
    added = RefPtr<GResourcesAddedEvent>();
    EXPECT_EQ(amounts.findValue(NameId("Gold")), 5);
}

TEST(LevelEventsTest, ASelectionChangeGoesUpAndAStageEndDown)
{
    PlacedLevel placed;
    ASSERT_TRUE(placed.level);
    placed.show();
    placed.placeUnderOwner();
    placed.flush();
    // Clearing the owner's record after setup keeps the events from show, placement and flush out
    // of the counts below.
    placed.owner->events.clear();
    // A child of the level that records what reaches it.
    RefPtr<RecordingOwner> child(new RecordingOwner(ContentRef(), nullptr, nullptr));
    placed.level->getWorkerLayer()->addChild(child.get());
    child->setSceneLinks(placed.overlay(), placed.level.get());

    RefPtr<CEvent> selection(new GSelectionChangedEvent(placed.level->getMajorOffice(), nullptr));
    // The selection change leaves the level on the way up, so only the owner should record it and
    // the child should not.
    placed.level->queueEventToParent(DELIVER_HANDLE_THEN_UP, selection.get());
    RefPtr<CEvent> stageEnd(new GStageEndedEvent(false));
    // The stage end is sent down from the worker layer, so it reaches the recording child and
    // never the owner.
    placed.level->getWorkerLayer()->queueEventToChildren(DELIVER_HANDLE_THEN_DOWN, stageEnd.get());
    // Both events are only queued, so every check comes after this flush.
    placed.flush();

    // Both carry 4109: the receivers tell them apart by class.
    ASSERT_EQ(placed.owner->events.size(), 1u);
    EXPECT_EQ(placed.owner->all<GStageEndedEvent>().size(), 0u);
    ASSERT_EQ(placed.owner->all<GSelectionChangedEvent>().size(), 1u);
    EXPECT_EQ(placed.owner->all<GSelectionChangedEvent>()[0]->newSelection, placed.level->getMajorOffice());
    ASSERT_EQ(child->events.size(), 1u);
    EXPECT_EQ(child->all<GSelectionChangedEvent>().size(), 0u);
    EXPECT_EQ(child->all<GStageEndedEvent>().size(), 1u);
    placed.level->getWorkerLayer()->removeChild(child.get());
}
