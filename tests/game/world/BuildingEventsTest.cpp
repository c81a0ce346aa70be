// The game events of buildings and tasks: identity, payload copies and the way each travels.
#include "game/world/BuildingEvents.h"
#include "tests/game/world/BuildingTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// A node that records the game events offered to it and handles them when told to.
struct Recorder : BaseNode
{
    // handles is what onEvent returns for game events, so each test decides whether the recorder
    // stops an event or lets it travel on.
    Recorder(BaseNode* parent, bool handling) : BaseNode(ContentRef(), parent, nullptr), handles(handling) {}
    bool onEvent(CEvent* event) override
    {
        // Events outside the game category go to the base node's handling unrecorded, so ids holds
        // only game event type ids, in the order they arrived.
        if (!(event->getCategoryMask() & EVENT_CATEGORY_GAME))
            return BaseNode::onEvent(event);
        ids.push_back(event->getTypeId());
        return handles;
    }
    bool handles;
    std::vector<s32> ids;
};

// Drops the reference from new at once, so the test holds none of its own; the returned pointer is
// used only while the parent still holds the node.
Recorder* recorder(BaseNode* parent, bool handles)
{
    Recorder* node = new Recorder(parent, handles);
    node->drop();
    return node;
}
} // namespace

TEST(BuildingEventsTest, IdentityAndPayloads)
{
    RefPtr<GBuildingNode> building(new GBuildingNode(ContentRef(), nullptr, nullptr));
    GBuildingNode* b = building.get();
    Map<NameId, s32> amounts;
    amounts[NameId("Gold")] = 5;
    struct Case
    {
        s32 id;
        std::function<CEvent*()> make;
    };
    // Each case pairs the type id the test expects with a maker; make runs inside the loop, so
    // every event is freshly built and held by a single RefPtr.
    const Case cases[] = {
        {4108, [&] { return new GOfficeIncomeEvent(b); }},
        {4112, [&] { return new GResourcesEarnedEvent(b, amounts); }},
        {4113, [&] { return new GWorkersTrainedEvent(3); }},
        {4114, [&] { return new GWorkerEnteredEvent(b, nullptr); }},
        {4116, [&] { return new GWorkerLeftEvent(b, nullptr); }},
        {4118, [&] { return new GBuildTaskDoneEvent(b, nullptr); }},
        {4119, [&] { return new GBuildingBuiltEvent(b, nullptr); }},
        {4120, [&] { return new GOnRoadLocationBuiltEvent(b, nullptr, amounts); }},
        {4126, [&] { return new GOnRoadLocationRefreshEvent(b); }},
        {4130, [&] { return new GRoadResourceDroppedEvent(b, NameId("OnRoadGold")); }},
        {4131, [&] { return new GBuildingRepairedEvent(b); }},
        {4132, [&] { return new GFireExtinguishedEvent(b); }},
        {4133, [&] { return new GBuildingLoadedEvent(b); }},
        {4134, [&] { return new GBuildingCleanedEvent(b); }},
        {4137, [&] { return new GBuildingDestroyedEvent(b); }},
        {4138, [&] { return new GDestroyOrderedEvent(b); }},
    };
    for (const Case& c : cases)
    {
        RefPtr<CEvent> event(c.make());
        EXPECT_EQ(c.id, event->getTypeId());
        EXPECT_TRUE(event->isKindOf(c.id));
        EXPECT_TRUE(event->isKindOf(4096));
        EXPECT_TRUE(event->isKindOf(0));
        // A sibling id must not match: the 4119 case checks against 4118 and every other case
        // against 4119, so no event claims another event's kind.
        EXPECT_FALSE(event->isKindOf(c.id == 4119 ? 4118 : 4119)) << c.id;
        EXPECT_EQ(EVENT_CATEGORY_GAME, event->getCategoryMask());
        // The RefPtr is expected to take over the reference from new rather than add one, which
        // leaves a count of 1.
        EXPECT_EQ(1, event->getRefCount());
        EXPECT_EQ(StringW(u"#thisClassName"), event->getClassName());
    }
    RefPtr<GResourcesEarnedEvent> earned(new GResourcesEarnedEvent(b, amounts));
    RefPtr<GOnRoadLocationBuiltEvent> built(new GOnRoadLocationBuiltEvent(b, nullptr, amounts));
    // Changing the caller's map after both events exist shows that each event kept the 5 it was
    // given at construction.
    amounts[NameId("Gold")] = 9;
    EXPECT_EQ(5, earned->resources.findValue(NameId("Gold"))) << "the event's own copy";
    EXPECT_EQ(5, built->reward.findValue(NameId("Gold")));
    EXPECT_EQ(b, earned->building);
}

TEST(BuildingEventsTest, BuiltReachesTheBuildingWhateverTheLevelDid)
{
    // Runs once with the recorder above the level stopping the built event and once letting it
    // pass; the building must hide its preview in both runs.
    for (bool handledAbove : {true, false})
    {
        BuildingWorld world;
        world.addTemplate("House");
        world.addTemplate("House2");
        // The recorder has no parent; taking the level as a child puts it where events that travel
        // up from the level arrive.
        RefPtr<Recorder> above(new Recorder(nullptr, handledAbove));
        above->addChild(world.level.get());
        GBuildingNode* building = world.add("B");
        world.bind();
        RefPtr<BuildingDescription> house = describe("<Name Value=\"House\"/><Level Value=\"1\"/>");
        RefPtr<BuildingDescription> next = describe("<Name Value=\"House2\"/><Level Value=\"2\"/>");
        world.give(building, house, "House");
        // The next level's preview has to be showing first, so the test can see the built event
        // clear it.
        building->showLevelPreview(next.get());
        ASSERT_TRUE(building->isPreviewShown());

        postBuildingBuilt(world.level.get(), new GBuildingBuiltEvent(building, next.get()));
        EXPECT_EQ(std::vector<s32>{4119}, above->ids) << "up from the level";
        EXPECT_FALSE(building->isPreviewShown()) << handledAbove;
        // Takes the level back out of the recorder before both go out of scope at the end of the
        // pass.
        above->removeChild(world.level.get());
    }
}

TEST(BuildingEventsTest, DeliveryDirections)
{
    BuildingWorld world;
    BuildingWorld::addChild(world.addTemplate("House"), "Content");
    RefPtr<Recorder> above(new Recorder(nullptr, false));
    above->addChild(world.level.get());
    // One recorder under the level and one under the building show which events go down and how
    // far.
    Recorder* levelChild = recorder(world.level.get(), false);
    GBuildingNode* building = world.add("B");
    Recorder* buildingChild = recorder(building, false);
    world.bind();
    world.give(building, describe("<Name Value=\"House\"/><Level Value=\"1\"/>"), "House");

    // 4118 goes down from the level and is never handled.
    postBuildTaskDone(world.level.get(), new GBuildTaskDoneEvent(building, nullptr));
    EXPECT_EQ(std::vector<s32>{4118}, levelChild->ids);
    EXPECT_TRUE(above->ids.empty());
    EXPECT_EQ(std::vector<s32>{4118}, buildingChild->ids) << "down through the buildings";

    // Up from the level.
    levelChild->ids.clear();
    buildingChild->ids.clear();
    postToLevel(world.level.get(), new GBuildingRepairedEvent(building));
    EXPECT_EQ(std::vector<s32>{4131}, above->ids);
    EXPECT_TRUE(levelChild->ids.empty());

    // 4137: the level, then down through the building.
    above->ids.clear();
    postBuildingDestroyed(world.level.get(), new GBuildingDestroyedEvent(building));
    EXPECT_EQ(std::vector<s32>{4137}, above->ids);
    EXPECT_EQ(std::vector<s32>{4137}, buildingChild->ids);

    // 4138: the building's content, then its children; never the level.
    above->ids.clear();
    buildingChild->ids.clear();
    // Posted without the level, so it can reach only the building's side, as the empty list above
    // confirms.
    postDestroyOrdered(new GDestroyOrderedEvent(building));
    EXPECT_TRUE(above->ids.empty());
    EXPECT_EQ(std::vector<s32>{4138}, buildingChild->ids);

    // 4120 up from the level and queued for the location's children; 4126 queued only.
    buildingChild->ids.clear();
    postOnRoadLocationBuilt(world.level.get(),
                            new GOnRoadLocationBuiltEvent(building, nullptr, Map<NameId, s32>()));
    postOnRoadLocationRefresh(new GOnRoadLocationRefreshEvent(building));
    EXPECT_EQ(std::vector<s32>{4120}, above->ids);
    EXPECT_TRUE(buildingChild->ids.empty()) << "not before the flush";
    // Flushing hands the queued events to the building's children in the order they were posted:
    // 4120, then 4126.
    world.manager->flushEvents();
    EXPECT_EQ((std::vector<s32>{4120, 4126}), buildingChild->ids);
    above->removeChild(world.level.get());
}
