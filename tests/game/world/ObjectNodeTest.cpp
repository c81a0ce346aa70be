// The object node: its own stock (with sums that saturate), the screen rectangle of its render
// rectangle child, and which names count as resources of the level.
#include "game/world/ObjectNode.h"
#include "game/world/StockAmounts.h"
#include "tests/game/support/LevelHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

// The s32 limits that saturating sums stop at instead of wrapping round.
constexpr s32 kS32Max = std::numeric_limits<s32>::max();
constexpr s32 kS32Min = std::numeric_limits<s32>::min();

// A child node of the given name and bounds under parent.
BaseNode* child(BaseNode* parent, const char* childName, const Vector3& position = Vector3(),
                const Vector3& bounds = Vector3(100, 100, 0))
{
    // The node is made under parent, and the reference from new is dropped at once; the returned
    // pointer is only used while the object that holds the tree is alive.
    BaseNode* node = new BaseNode(ContentRef(), parent, nullptr);
    node->setName(NameId(childName));
    node->setPosition(position);
    node->setBounds(bounds);
    node->drop();
    return node;
}
} // namespace

// Covers the type checks, the default interval of 30, and how reading, adding, testing and handing
// over stock treat missing, zero and negative entries.
TEST(ObjectNodeTest, StockCountsAddsAndHandsOverItems)
{
    RefPtr<GObjectNode> object(new GObjectNode(ContentRef(), nullptr, nullptr));
    EXPECT_TRUE(object->isKindOf(GAME_TYPE_OBJECT_NODE));
    EXPECT_TRUE(object->isKindOf(ControlNode::TypeId));
    EXPECT_FALSE(object->isKindOf(SceneNode::TypeId));
    EXPECT_EQ(object->getInterval(), 30u);

    // Reading a name that is not in the stock gives 0.
    EXPECT_EQ(object->getItemCount(NameId("Gold")), 0);
    EXPECT_EQ(object->getStock().getSize(), 0u) << "reading creates no entry";
    // Adding 0 creates an entry, yet the stock still counts as empty, so isStockEmpty goes by the
    // amounts and not by the number of entries.
    object->addItem(NameId("Gold"), 0);
    EXPECT_EQ(object->getStock().getSize(), 1u);
    EXPECT_TRUE(object->isStockEmpty());

    // The stock is now Gold 3, Stone 7.
    object->addItems(nameCounts({{"Gold", 3}, {"Stone", 7}}));
    const Map<NameId, s32> wanted = nameCounts({{"Gold", 10}, {"Stone", 5}});
    // hasAnyItem is true if one wanted entry is met: Stone 7 >= 5 here, though Gold 3 < 10. After
    // Stone drops to 4, neither is met. An empty wish is never met.
    EXPECT_TRUE(object->hasAnyItem(wanted));
    object->addItem(NameId("Stone"), -3);
    EXPECT_FALSE(object->hasAnyItem(wanted));
    EXPECT_FALSE(object->hasAnyItem(Map<NameId, s32>()));

    Map<NameId, s32> target = nameCounts({{"Gold", 1}});
    // takeAllItems adds the own counts onto target and zeroes them: Gold 1+3 = 4, Stone 0+4 = 4.
    EXPECT_TRUE(object->takeAllItems(target));
    EXPECT_EQ(target.findValue(NameId("Gold")), 4);
    EXPECT_EQ(target.findValue(NameId("Stone")), 4);
    EXPECT_EQ(object->getStock().getSize(), 2u) << "the own entries stay at 0";
    EXPECT_TRUE(object->isStockEmpty());
    // With every own entry at 0, a second hand-over leaves target as it was.
    object->takeAllItems(target);
    EXPECT_EQ(target.findValue(NameId("Gold")), 4);

    // A clone keeps the stock.
    object->addItem(NameId("Food"), 2);
    // The clone is made with no parent, and the stock it keeps is read through a cast back to the
    // object node type.
    RefPtr<BaseNode> copy(object->clone(nullptr, nullptr));
    EXPECT_EQ(nodeCast<GObjectNode>(copy.get())->getItemCount(NameId("Food")), 2);
}

TEST(ObjectNodeTest, AmountsFromDocumentsSaturate)
{
    // Past either end the sum stays at that end; inside the range, 5 + -7 is the plain -2.
    EXPECT_EQ(addSaturated(kS32Max, 1), kS32Max);
    EXPECT_EQ(addSaturated(kS32Min, -1), kS32Min);
    EXPECT_EQ(addSaturated(5, -7), -2);

    RefPtr<GObjectNode> object(new GObjectNode(ContentRef(), nullptr, nullptr));
    // Max plus max would overflow, so the stored count stays at max.
    object->addItem(NameId("Gold"), kS32Max);
    object->addItem(NameId("Gold"), kS32Max);
    EXPECT_EQ(object->getItemCount(NameId("Gold")), kS32Max);
    object->addItem(NameId("Debt"), kS32Min);
    object->addItem(NameId("Debt"), -5);
    EXPECT_EQ(object->getItemCount(NameId("Debt")), kS32Min);

    // The hand-over into target saturates as well: 10 + max stays at max.
    Map<NameId, s32> target = nameCounts({{"Gold", 10}});
    object->takeAllItems(target);
    EXPECT_EQ(target.findValue(NameId("Gold")), kS32Max);

    // A and B together overflow s32, and the total stops at the cap; C is a negative count.
    EXPECT_EQ(sumPositiveCounts(nameCounts({{"A", kS32Max}, {"B", kS32Max}, {"C", -4}})), kS32Max);
}

// Preference order: RenderRect over Bg even when Bg comes first, Bg over bg. A match is found two
// levels down but not three, and with no match nothing is bound.
TEST(ObjectNodeTest, RenderRectangleComesFromTheNearestNamedChild)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<const char*>> chains; // each a path of children from the object
        const char* expected;                         // name of the bound child, null for none
    };
    const Case cases[] = {
        {"RenderRect first", {{"Bg"}, {"RenderRect"}}, "RenderRect"},
        {"Bg without RenderRect", {{"bg"}, {"Bg"}}, "Bg"},
        {"bg last", {{"bg"}}, "bg"},
        {"two levels down", {{"Holder", "RenderRect"}}, "RenderRect"},
        {"three levels down is too deep", {{"Holder", "Inner", "RenderRect"}}, nullptr},
        {"none", {{"Other"}}, nullptr},
    };
    // Each case builds a fresh object, so no binding carries over from the case before.
    for (const Case& c : cases)
    {
        RefPtr<GObjectNode> object(new GObjectNode(ContentRef(), nullptr, nullptr));
        for (const auto& chain : c.chains)
        {
            // Every chain starts at the object, and each link is nested under the one before it.
            BaseNode* parent = object.get();
            for (const char* link : chain)
                parent = child(parent, link);
        }
        // Adding children binds nothing by itself; the binding is made here and then read back.
        object->bindRenderRect();
        BaseNode* bound = object->getRenderRectNode();
        if (!c.expected)
            EXPECT_EQ(bound, nullptr) << c.what;
        else
            EXPECT_TRUE(bound && bound->getName() == NameId(c.expected)) << c.what;
    }
}

TEST(ObjectNodeTest, ScreenRectangleKeepsTheTransformedCornersInOrder)
{
    RefPtr<GObjectNode> object(new GObjectNode(ContentRef(), nullptr, nullptr));
    // With no render rectangle child, the object's own position and bounds give left 100, top 50,
    // right 100+40 = 140, bottom 50+20 = 70.
    object->setPosition(Vector3(100, 50, 0));
    object->setBounds(Vector3(40, 20, 0));
    object->bindRenderRect();
    ScreenRect rect = object->getRenderRect();
    EXPECT_FLOAT_EQ(rect.left, 100);
    EXPECT_FLOAT_EQ(rect.top, 50);
    EXPECT_FLOAT_EQ(rect.right, 140);
    EXPECT_FLOAT_EQ(rect.bottom, 70);

    // The render rectangle child's own bounds and place.
    child(object.get(), "Bg", Vector3(10, 5, 0), Vector3(30, 10, 0));
    // The new child is only used after binding again. Its offset (10,5) and bounds (30,10) give
    // left 110, top 55, right 110+30 = 140, bottom 55+10 = 65.
    object->bindRenderRect();
    rect = object->getRenderRect();
    EXPECT_FLOAT_EQ(rect.left, 110);
    EXPECT_FLOAT_EQ(rect.top, 55);
    EXPECT_FLOAT_EQ(rect.right, 140);
    EXPECT_FLOAT_EQ(rect.bottom, 65);

    // Turned half round: the corners swap sides and are kept as they fall, not re-ordered.
    RefPtr<GObjectNode> turned(new GObjectNode(ContentRef(), nullptr, nullptr));
    turned->setPosition(Vector3(100, 50, 0));
    turned->setBounds(Vector3(40, 20, 0));
    // Turning 180 degrees about z takes the far corner from (+40,+20) to (-40,-20) about the
    // position: right 100-40 = 60, bottom 50-20 = 30, while left and top stay at the origin
    // corner.
    turned->setRotation(Vector3(0, 0, 180));
    turned->bindRenderRect();
    rect = turned->getRenderRect();
    EXPECT_NEAR(rect.left, 100, 1e-3);
    EXPECT_NEAR(rect.top, 50, 1e-3);
    EXPECT_NEAR(rect.right, 60, 1e-3);
    EXPECT_NEAR(rect.bottom, 30, 1e-3);
}

// Resource names come from a fixed list plus the names the level configuration supplies, such as
// its worker and player.
TEST(ObjectNodeTest, ResourceNamesIncludeTheLevelsCharacters)
{
    GameStage stage;
    RefPtr<GGameLevelScene> level = loadFixtureLevel(stage);
    ASSERT_TRUE(level);
    RefPtr<GLevelConfig> config = readFixtureLevelConfig();
    RefPtr<GObjectNode> object(new GObjectNode(ContentRef(), nullptr, nullptr));
    // With no level scene, only the fixed names count: Crystal does, Worker1 does not.
    EXPECT_FALSE(object->isResourceName(NameId("Worker1"))) << "no level yet";
    EXPECT_TRUE(object->isResourceName(NameId("Crystal")));

    // The configuration is read when the scene is set. The level had none yet, so none is seen
    // here, even after the level gets one below.
    object->setLevelScene(level.get());
    EXPECT_EQ(object->getLevelConfig(), nullptr) << "the configuration as the level had it then";
    level->setLevelConfig(config.get());
    // Setting the scene again, after the null was ignored, picks up the configuration the level
    // has now.
    object->setLevelScene(nullptr);
    EXPECT_EQ(object->getLevelScene(), level.get()) << "null changes nothing";
    object->setLevelScene(level.get());
    EXPECT_EQ(object->getLevelConfig(), config.get());

    for (const char* resource : {"Materials", "Gold", "Money", "Hero", "Worker1", "Guests", "BurstMoney",
                                 "Stone", "Food", "Crystal", "BurstGold", "Fairy"})
        EXPECT_TRUE(object->isResourceName(NameId(resource))) << resource;
    // Items that are neither fixed resources nor names from the configuration.
    for (const char* item : {"Apple", "QuestHammer"})
        EXPECT_FALSE(object->isResourceName(NameId(item))) << item;
    EXPECT_EQ(object->getLevelWorkerName(), NameId("Worker1"));
    EXPECT_EQ(object->getLevelPlayerName(), NameId("Hero"));
}
