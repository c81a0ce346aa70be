// The spawner in a scene, driven by its scene's scheduler and the engine's seeded generator: spawn
// rates with the time carried between ticks, the start delay, hostile rates, what each copy gets,
// the template names and collections, leaving the scene, and the scene-file keys.
#include "engine/nodes/SpawnerNode.h"
#include "NodeWorld.h"

#include "engine/core/Random.h"
#include "engine/property/PropertyContainers.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/NodeEvents.h"

#include <gtest/gtest.h>

namespace
{
// A template class with the life time the spawner hands over.
class LifeNode : public BaseNode
{
public:
    using BaseNode::BaseNode;
    const PropertyTable& getPropertyTable() const override
    {
        static const PropertyTable table =
            buildPropertyTable(BaseNode::getPropertyTable(), {makeFieldRow<&LifeNode::LifeTime>("LifeTime")});
        return table;
    }
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* manager) const override
    {
        return cloneNodeAs<LifeNode>(this, parent, manager);
    }
    void copyFrom(const BaseNode* other) override
    {
        BaseNode::copyFrom(other);
        if (auto* life = dynamic_cast<const LifeNode*>(other))
            LifeTime = life->LifeTime;
    }
    s32 LifeTime = 0;
};

class SpawnerNodeTest : public ControlWorld
{
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        getSharedRandom()->seed(2024);
        addTemplate<LifeNode>("Leaf");
        addTemplate<LifeNode>("Petal");
        spawner = add<SpawnerNode>(scene, "spawner", Vector3(50.0f, 50.0f, 0.0f));
        spawner->setTemplateNames(String("Leaf"));
    }

    // Draws a frame (where the spawner joins the scheduler) and runs ticks of ms.
    std::vector<u32> run(u32 ticks, u32 ms = 30)
    {
        Array<RenderEntry> list;
        scene->collectRenderables(list);
        std::vector<u32> counts;
        for (u32 i = 0; i < ticks; ++i)
        {
            manager->getSceneScheduler(scene)->update(ms);
            counts.push_back(spawner->getChildCount());
        }
        return counts;
    }

    SpawnerNode* spawner = nullptr;
};
} // namespace

TEST_F(SpawnerNodeTest, SpawnsAtItsRateCarryingTheRemainder)
{
    show();
    struct Case
    {
        Vector2 rate, delay;
        u32 ticks;
        std::vector<u32> counts; // children after each tick
    } cases[] = {
        {{10, 10}, {0, 0}, 10, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3}}, // at 120, 210 and 300 ms
        {{100, 100}, {0, 0}, 3, {3, 6, 9}},
        {{10, 10}, {100, 100}, 8, {0, 0, 0, 0, 0, 0, 1, 1}},
        {{0, 0}, {0, 0}, 5, {0, 0, 0, 0, 0}},     // no rate: nothing
        {{-5, -5}, {0, 0}, 5, {0, 0, 0, 0, 0}},   // nor a negative one
        {{1e30f, 1e30f}, {0, 0}, 2, {64, 128}}, // capped per tick, the rest dropped
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate.x);
        spawner->removeAllChildren();
        spawner->ObjectsPerSecRange = c.rate;
        spawner->ObjectsSpawnStartDelayRange = c.delay;
        spawner->setEnabled(false);
        spawner->setEnabled(true);
        EXPECT_EQ(run(c.ticks), c.counts);
        EXPECT_GE(spawner->getAccumulator(), -c.delay.x);
        EXPECT_LT(spawner->getAccumulator(), 1000.0f);
    }
    // Off: unscheduled, and nothing more.
    spawner->setEnabled(false);
    EXPECT_EQ(spawner->getScheduler(), nullptr);
    EXPECT_EQ(run(3).back(), 128u);
}

TEST_F(SpawnerNodeTest, EachCopyGetsPropertiesLifeTimeOffsetAndRotation)
{
    RefPtr<CPropertySet> properties(new CPropertySet());
    properties->setColor("TintColor", Color(0x80FF0000u));
    properties->setBool("Visible", false); // the copy is made visible all the same
    spawner->setObjectsProperties(properties.get());
    spawner->setTemplateNames(String(" Leaf ; ;Petal;Missing "));
    EXPECT_EQ(spawner->getTemplateNames(), String("Leaf;Petal;Missing"));
    show();
    ASSERT_EQ(spawner->getTemplates().getSize(), 2u); // the missing name is skipped
    spawner->ObjectsLifeTimeRange = Vector2(500.0f, 1500.0f);
    spawner->ObjectsXDeltaRange = Vector2(-10.0f, 10.0f);
    spawner->ObjectsYDeltaRange = Vector2(5.0f, 6.0f);
    spawner->ObjectsRotationDeltaRange = Vector2(0.0f, 90.0f);
    spawner->spawn(40);
    ASSERT_EQ(spawner->getChildCount(), 40u);
    s32 leaves = 0;
    for (BaseNode* child : spawner->getChildren())
    {
        auto* copy = dynamic_cast<LifeNode*>(child);
        ASSERT_NE(copy, nullptr);
        leaves += copy->getName() == NameId("Leaf") ? 1 : 0;
        EXPECT_TRUE(copy->isVisible());
        EXPECT_TRUE(copy->isGhost());
        EXPECT_EQ(copy->getTintColor().color, 0x80FF0000u);
        EXPECT_GE(copy->LifeTime, 500);
        EXPECT_LE(copy->LifeTime, 1500);
        EXPECT_GE(copy->getPosition().x, -10.0f);
        EXPECT_LE(copy->getPosition().x, 10.0f);
        EXPECT_GE(copy->getPosition().y, 5.0f);
        EXPECT_LE(copy->getPosition().y, 6.0f);
        EXPECT_GE(copy->getRotation().z, 0.0f);
        EXPECT_LE(copy->getRotation().z, 90.0f);
    }
    EXPECT_GT(leaves, 5); // both templates are chosen
    EXPECT_LT(leaves, 35);

    // Ghost copies are neither saved nor cloned; without the flag they are ordinary children.
    RefPtr<BaseNode> copy(spawner->clone(nullptr, nullptr));
    EXPECT_EQ(copy->getChildCount(), 0u);
    spawner->IsSpawnedObjectGhost = false;
    spawner->spawn(1);
    EXPECT_FALSE(spawner->getChildren().getLast()->isGhost());
}

TEST_F(SpawnerNodeTest, FollowsTheTemplateCollectionAndLeavesWithItsScene)
{
    show();
    ASSERT_EQ(spawner->getTemplates().getSize(), 1u);
    // The loading scene announces "no collection": the spawner holds none and spawns nothing.
    RefPtr<CEvent> none(new CTemplateCollectionChangedEvent(nullptr));
    EXPECT_FALSE(spawner->onEvent(none.get()));
    EXPECT_TRUE(spawner->getTemplates().isEmpty());
    spawner->spawn(3);
    EXPECT_EQ(spawner->getChildCount(), 0u);
    RefPtr<CEvent> reapply(new CReapplyTemplateEvent(manager));
    EXPECT_FALSE(spawner->onEvent(reapply.get()));
    EXPECT_EQ(spawner->getTemplates().getSize(), 1u);

    run(1);
    EXPECT_NE(spawner->getScheduler(), nullptr);
    // Taken out of its scene it stops; put back, it starts again at the next frame.
    RefPtr<BaseNode> hold = RefPtr<BaseNode>::shared(spawner);
    spawner->setParent(nullptr);
    EXPECT_EQ(spawner->getScheduler(), nullptr);
    scene->addChild(spawner);
    run(1);
    EXPECT_NE(spawner->getScheduler(), nullptr);
}

TEST_F(SpawnerNodeTest, SceneFileKeys)
{
    RefPtr<CPropertySet> defaults(new CPropertySet());
    RefPtr<SpawnerNode> plain(new SpawnerNode(ContentRef(), nullptr, nullptr));
    plain->saveProperties(defaults.get());
    EXPECT_EQ(defaults->getCount(), 0u);

    RefPtr<CPropertySet> objects(new CPropertySet());
    objects->setInt("LifeTime", 7);
    spawner->setObjectsProperties(objects.get());
    spawner->ObjectsPerSecRange = Vector2(2.0f, 3.0f);
    spawner->ObjectsSpawnStartDelayRange = Vector2(400.0f, 400.0f);
    spawner->IsSpawnedObjectGhost = false;
    spawner->setEnabled(false);
    RefPtr<CPropertySet> saved(new CPropertySet());
    spawner->saveProperties(saved.get());
    EXPECT_EQ(saved->getText("ObjTemplate"), String("Leaf"));
    EXPECT_FALSE(saved->getBool("Enabled"));
    EXPECT_LT(saved->indexOf("ObjectsLifeTimeRange"), 0);

    plain->loadProperties(saved.get());
    EXPECT_EQ(plain->getTemplateNames(), String("Leaf"));
    EXPECT_FALSE(plain->isEnabled());
    EXPECT_FALSE(plain->IsSpawnedObjectGhost);
    EXPECT_EQ(plain->ObjectsPerSecRange, Vector2(2.0f, 3.0f));
    EXPECT_EQ(plain->getObjectsProperties(), objects.get());
    // Enabled again: the start delay is drawn anew.
    plain->setEnabled(true);
    EXPECT_FLOAT_EQ(plain->getAccumulator(), -400.0f);
    // A properties key of another type holds none.
    RefPtr<CPropertySet> wrong(new CPropertySet());
    wrong->setInt("ObjectsProperties", 3);
    plain->loadProperties(wrong.get());
    EXPECT_EQ(plain->getObjectsProperties(), nullptr);
}
