// The office's displays on the fixture road: the workers text, a hire stepped once a frame by the
// delivery factor, the income queue, the teleport that waits for its workers, the quest tools and
// the collected item sets.
#include "engine/nodes/TextNode.h"
#include "game/shell/BuildingDescription.h"
#include "tests/game/world/OfficeTestSupport.h"
#include "tests/support/FakeAudio.h"

#include <gtest/gtest.h>

namespace
{

// "WorkersAmount" > "Text" and "IncomeWorkersText", "ObjectsIncomeControl" > "Text" on the office.
struct OfficeTexts
{
    // Texts bound under the office; each is null until the constructor makes it.
    TextNode* workers = nullptr;
    TextNode* hired = nullptr;
    TextNode* income = nullptr;

    // The children are added first and the template is instantiated afterwards, so the office
    // binds the text nodes made here.
    explicit OfficeTexts(GMajorOfficeNode* office)
    {
        BaseNode* amount = OfficeLevel::addNode(office, "WorkersAmount");
        workers = text(amount, "Text");
        hired = text(amount, "IncomeWorkersText");
        income = text(OfficeLevel::addNode(office, "ObjectsIncomeControl"), "Text");
        office->instantiateTemplate();
    }
    // The creating reference is dropped right away; the parent node holds the text node from then
    // on.
    static TextNode* text(BaseNode* parent, const char* name)
    {
        auto* node = new TextNode(ContentRef(), parent, nullptr);
        node->drop();
        node->setName(NameId(name));
        return node;
    }
    // Narrows each wide character to a char, which only reads right for ASCII such as digits, '/',
    // '+' and ','.
    static std::string shown(const TextNode* node)
    {
        std::string out;
        for (const wchar* c = node->getText().c_str(); *c; ++c)
            out += char(*c);
        return out;
    }
};

// A hire that takes time ms, gives workers new workers and costs gold Gold.
ProduceItemData hireItem(s32 time, s32 workers, s32 gold)
{
    ProduceItemData item;
    item.time = time;
    item.workers = workers;
    item.required[GameNames::Gold] = gold;
    return item;
}

// The office's hook as the level's scheduler runs it, in frames of that many ms.
void frames(OfficeLevel& w, s32 count, u32 ms)
{
    for (s32 i = 0; i < count; ++i)
        w.office->update(ms);
}
} // namespace

// The text shows workers at home over all workers: 5/5, then 3/5 once two are sent out to the
// house.
TEST(OfficeDisplaysTest, WorkersTextCountsTheWorkersAtHome)
{
    OfficeLevel w(ConstructionKind::Usable, 5);
    ASSERT_TRUE(w.ready());
    OfficeTexts texts(w.office);
    EXPECT_EQ("5/5", OfficeTexts::shown(texts.workers));
    ASSERT_TRUE(w.office->requestWorkers(w.house, Map<NameId, s32>(), nameCounts({{"Worker1", 2}})));
    EXPECT_EQ("3/5", OfficeTexts::shown(texts.workers));
}

// With a 1000 ms hire and 100 ms frames, factor 1 finishes on frame 11. Factor 0.5 doubles the
// time to 2000 ms, so frame 21. Factors that are tiny or negative are treated as 1, so frame 11.
TEST(OfficeDisplaysTest, HireStepsOncePerFrameByTheDeliveryFactor)
{
    struct Case
    {
        f32 factor;
        s32 framesToHire; // 100 ms frames for a 1000 ms hire
    };
    for (const Case& c : {Case{0.5f, 21}, Case{1.0f, 11}, Case{0.001f, 11}, Case{-1.0f, 11}})
    {
        OfficeLevel w;
        ASSERT_TRUE(w.ready());
        OfficeTexts texts(w.office);
        // The factor is set both before and after starting the purchase, so it holds whenever the
        // office reads it.
        w.placed.config->settings.workerDeliveryTimeFactor = c.factor;
        const ProduceItemData item = hireItem(1000, 2, 30);
        ASSERT_TRUE(w.office->startWorkersPurchase(&item));
        // The fixture's 150 gold less the 30 the hire costs.
        EXPECT_EQ(120, w.stock(GameNames::Gold)) << "paid at once";
        w.placed.config->settings.workerDeliveryTimeFactor = c.factor;
        frames(w, c.framesToHire - 1, 100);
        // One frame short, the three workers are all there still are. The last frame adds the two
        // hired, and the timer goes back to -1 for idle.
        EXPECT_EQ(3, w.office->getDefaultKindWorkerCount()) << c.factor;
        FakeSound::playLog().clear();
        frames(w, 1, 100);
        EXPECT_EQ(5, w.office->getDefaultKindWorkerCount()) << c.factor;
        EXPECT_EQ(-1, w.office->getHireTimer());
        // find returning 0 means the first cue played after the log was cleared.
        EXPECT_EQ(0u, playedNames().find("WorkersTrained;")) << "then the new workers walk in";
        EXPECT_EQ("+2", OfficeTexts::shown(texts.hired));
    }
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    // 151 is one more than the 150 in stock, so the purchase is refused, nothing is paid and no
    // timer starts.
    const ProduceItemData dear = hireItem(1000, 2, 151);
    EXPECT_FALSE(w.office->startWorkersPurchase(&dear));
    EXPECT_EQ(150, w.stock(GameNames::Gold));
    EXPECT_EQ(-1, w.office->getHireTimer());
}

TEST(OfficeDisplaysTest, IncomeQueueMergesWaitingResourcesAndKeepsItems)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    OfficeTexts texts(w.office);
    // An amount is shown with a thousands separator: 1200 as 1,200.
    w.office->showIncome(nameCounts({{"Gold", 1200}}));
    // Shown at once; the next gold waits and merges, a zero is dropped, an item is queued.
    EXPECT_EQ("1,200", OfficeTexts::shown(texts.income));
    w.office->showIncome(nameCounts({{"Materials", 3}}));
    w.office->showIncome(nameCounts({{"Materials", 4}, {"Stone", 0}, {"Lantern", 0}}));
    const auto& queue = w.office->getIncomeQueue();
    // Queue: [0] the gold on show, [1] the merged Materials 3+4 = 7 that still waits, [2] Lantern,
    // kept as an item despite its 0 count, while the zero Stone is gone.
    ASSERT_EQ(3u, queue.getSize());
    EXPECT_EQ(GameNames::Materials, queue[1].name);
    EXPECT_EQ(7, queue[1].amount);
    EXPECT_FALSE(queue[1].shown);
    EXPECT_TRUE(queue[2].item);
    // Only Lantern is kept: Gold is a resource, and Rope has a count of 0.
    w.office->setShownItems(nameCounts({{"Lantern", 1}, {"Gold", 5}, {"Rope", 0}}));
    ASSERT_EQ(1u, w.office->getShownItems().getSize());
    EXPECT_EQ(NameId("Lantern"), w.office->getShownItems()[0]);
}

TEST(OfficeDisplaysTest, TeleportInWaitsUntilEveryWorkerIsHome)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    EXPECT_TRUE(w.office->isTeleportReady());
    ASSERT_TRUE(w.office->requestWorkers(w.house, Map<NameId, s32>(), nameCounts({{"Worker1", 1}})));
    // One worker is still out at the house, so the teleport can't go yet and stays pending.
    EXPECT_EQ(1, w.office->teleportIn(true));
    EXPECT_TRUE(w.office->isTeleportPending());
    EXPECT_FALSE(w.office->isTeleportReady());
    // The worker must first reach the house before dismissing sends it home.
    ASSERT_TRUE(w.runUntil([&] { return w.house->getWorkersPresent(kWorker) == 1; }));
    w.house->dismissWorkers(false, false);
    // The hook retries every frame until all are home.
    ASSERT_TRUE(w.runUntil([&] {
        w.office->update(10);
        return !w.office->isTeleportPending();
    }));
    // After the teleport has run, its state stays TeleportIn until resetState clears it and the
    // teleport is ready again.
    EXPECT_EQ(NameId("TeleportIn"), w.office->getTeleportState());
    w.office->resetState();
    EXPECT_TRUE(w.office->isTeleportReady());
}

TEST(OfficeDisplaysTest, QuestToolsFollowTheStock)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    // The office binds a tool display for each child under Tools; QuestHammer has no node, so it
    // stays disabled.
    BaseNode* tools = OfficeLevel::addNode(w.office, "Tools");
    OfficeLevel::addNode(tools, "QuestAxe");
    w.office->instantiateTemplate();
    w.placed.level->addResource(NameId("QuestAxe"), 1);
    w.office->refreshQuestItemDisplays();
    EXPECT_TRUE(w.office->getToolDisplays().isEnabled(NameId("QuestAxe")));
    EXPECT_FALSE(w.office->getToolDisplays().isEnabled(NameId("QuestHammer")));
}

// Cart needs one Wheel and one Axle and takes 300 ms once both are in the level.
TEST(OfficeDisplaysTest, CollectedSetCountsDownOnceThenCrafts)
{
    OfficeLevel w;
    ASSERT_TRUE(w.ready());
    CollectedItemSet set;
    set.items.append(NameId("Wheel"));
    set.items.append(NameId("Axle"));
    set.time = 300;
    w.placed.config->collectedItemSets[NameId("Cart")] = set;
    GGameLevelScene* level = w.placed.level.get();
    level->addResource(NameId("Wheel"), 1);
    w.office->collectCompletedSets();
    EXPECT_FALSE(w.office->getCompletedSets().contains(NameId("Cart"))) << "an item is missing";
    level->addResource(NameId("Axle"), 2);
    // Two 100 ms frames leave 300-200 = 100 ms to go.
    w.office->collectCompletedSets();
    frames(w, 2, 100);
    // Counting down: a second collection does not restart it.
    w.office->collectCompletedSets();
    EXPECT_EQ(100, w.office->getCompletedSets().findValue(NameId("Cart")));
    // The third frame crafts one Cart from one Wheel and one Axle: Wheel 1 to 0, Axle 2 to 1.
    frames(w, 1, 100);
    EXPECT_EQ(1, level->getResourceAmount(NameId("Cart")));
    EXPECT_EQ(0, level->getResourceAmount(NameId("Wheel")));
    EXPECT_EQ(1, level->getResourceAmount(NameId("Axle")));
    // Crafted, the set may complete again.
    level->addResource(NameId("Wheel"), 1);
    w.office->collectCompletedSets();
    // The countdown starts afresh at the full 300 ms.
    EXPECT_EQ(300, w.office->getCompletedSets().findValue(NameId("Cart")));
}
