/*
 * Checks that CNodeFactory makes nodes and animation items only for names that match exactly,
 * where case and a trailing space count. Once a name has a maker, later registrations under it are
 * ignored, and a null maker registers nothing. BaseNode, PolygonNode and the KeyFrame, SetProps
 * and SetStates items are known without being registered.
 */
#include "engine/scene/NodeFactory.h"
#include "NodeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class GameNode : public BaseNode
{
public:
    static constexpr s32 TypeId = 2100;
    using BaseNode::BaseNode;
    s32 getTypeId() const override { return TypeId; }
    // The check goes on to BaseNode, so a GameNode also counts as a BaseNode.
    bool isKindOf(s32 id) const override { return id == TypeId || BaseNode::isKindOf(id); }
};

class OtherNode : public GameNode
{
public:
    using GameNode::GameNode;
    // A type id of its own (2101) shows which of the two makers registered under one name was
    // kept.
    s32 getTypeId() const override { return 2101; }
};
} // namespace

TEST(NodeFactoryTest, MakesRegisteredClassesByExactName)
{
    CNodeFactory factory;
    ContentRef ref(nullptr, s32(7));
    RefPtr<BaseNode> base(factory.createNode(StringW("BaseNode"), ref));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->getTypeId(), 0);
    // The factory hands back a node holding one reference, and the RefPtr takes that reference
    // over without adding another.
    EXPECT_EQ(base->getRefCount(), 1);
    EXPECT_EQ(base->getParent(), nullptr);
    EXPECT_EQ(base->getSceneManager(), nullptr);
    // The content reference passed in is kept as the node's source.
    EXPECT_EQ(base->getSource(), ref);

    // Lower case, a trailing space, the empty name and names no maker was registered for all give
    // null.
    for (const char* unknown : {"basenode", "BaseNode ", "", "MessageBoxNode", "SceneManager"})
        EXPECT_EQ(factory.createNode(StringW(unknown), ref), nullptr) << unknown;
}

TEST(NodeFactoryTest, FirstRegistrationWins)
{
    CNodeFactory factory;
    factory.registerNodeClass(StringW("GGameNode"), &createNodeOf<GameNode>);
    factory.registerNodeClass(StringW("GGameNode"), &createNodeOf<OtherNode>);
    // BaseNode is built in, so this later registration is ignored and the node below still has
    // type id 0.
    factory.registerNodeClass(StringW("BaseNode"), &createNodeOf<GameNode>);
    // A null maker leaves the name unregistered, as hasNodeClass shows below.
    factory.registerNodeClass(StringW("GNull"), nullptr);
    RefPtr<BaseNode> game(factory.createNode(StringW("GGameNode"), ContentRef()));
    EXPECT_EQ(game->getTypeId(), 2100);
    RefPtr<BaseNode> base(factory.createNode(StringW("BaseNode"), ContentRef()));
    EXPECT_EQ(base->getTypeId(), 0);
    EXPECT_FALSE(factory.hasNodeClass(StringW("GNull")));
}

TEST(NodeFactoryTest, MakesAnimationItemsByName)
{
    CNodeFactory factory;
    EXPECT_EQ(factory.createAnimationItem(StringW("Test"), ContentRef()), nullptr);
    factory.registerAnimationItem(StringW("Test"), &createAnimationItemOf<TestItem>);
    // Ignored because "Test" already has a maker; otherwise the item below would be null.
    factory.registerAnimationItem(StringW("Test"), []() -> Base* { return nullptr; });
    Base* item = factory.createAnimationItem(StringW("Test"), ContentRef());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getRefCount(), 1);
    EXPECT_EQ(item->getInterval(), 20u);
    EXPECT_EQ(item->getTypeId(), 0);
    EXPECT_EQ(factory.createAnimationItem(StringW("test"), ContentRef()), nullptr);
    // The raw item comes with one reference, released here.
    item->drop();
}

TEST(NodeFactoryTest, KnowsThePolygonNodeAndTheAnimationItems)
{
    CNodeFactory factory;
    RefPtr<BaseNode> polygon(factory.createNode(StringW("PolygonNode"), ContentRef()));
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->getTypeId(), 5);

    const struct
    {
        const char* name;
        s32 typeId;
    } items[] = {{"KeyFrame", 1}, {"SetProps", 2}, {"SetStates", 3}};
    for (const auto& item : items)
    {
        Base* made = factory.createAnimationItem(StringW(item.name), ContentRef());
        ASSERT_NE(made, nullptr) << item.name;
        EXPECT_EQ(made->getTypeId(), item.typeId) << item.name;
        made->drop();
    }
    // A lower-case "f" is enough to miss.
    EXPECT_EQ(factory.createAnimationItem(StringW("Keyframe"), ContentRef()), nullptr);
}
