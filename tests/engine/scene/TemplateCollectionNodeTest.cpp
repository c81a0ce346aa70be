/*
 * Tests a collection node that indexes its children by name and copies a chosen child's content
 * into another node. Each test builds children with addNamed and calls postLoad before querying
 * getTemplate or instantiate. The clone check shows that the copy's index points at the copy's own
 * children. The instantiate test shows which properties of the target are replaced and which are
 * kept.
 */
#include "SceneTestSupport.h"

#include "engine/io/ContentTypes.h"
#include "engine/scene/TemplateCollectionNode.h"

namespace
{
// Creates a plain node under parent and drops the creation reference at once, so the returned
// pointer stays usable only while the parent still holds the child.
BaseNode* addNamed(BaseNode* parent, const char* name)
{
    auto* node = new BaseNode(ContentRef(), parent, nullptr);
    node->drop();
    node->setName(NameId(name));
    return node;
}
} // namespace

// Two children share the name T. The index keeps the first of them, and a name with no child gives
// null.
TEST(TemplateCollectionNode, IndexesTheFirstChildOfEachName)
{
    RefPtr<TemplateCollectionNode> collection(new TemplateCollectionNode(ContentRef(), nullptr, nullptr));
    BaseNode* first = addNamed(collection.get(), "T");
    addNamed(collection.get(), "T");
    BaseNode* other = addNamed(collection.get(), "U");
    collection->postLoad();
    EXPECT_EQ(first, collection->getTemplate(NameId("T")));
    EXPECT_EQ(other, collection->getTemplate(NameId("U")));
    EXPECT_EQ(nullptr, collection->getTemplate(NameId("V")));
    EXPECT_EQ(ContentSharing::Shared, collection->getFlags());
    EXPECT_EQ(22, collection->getTypeId());
    EXPECT_TRUE(collection->isKindOf(0));
    EXPECT_FALSE(collection->isKindOf(6));

    // A clone indexes its own cloned children.
    RefPtr<BaseNode> copy(collection->clone(nullptr, nullptr));
    // nodeCast gives null when the clone is not a TemplateCollectionNode, so the assert stops the
    // test before any dereference.
    auto* copied = nodeCast<TemplateCollectionNode>(copy.get());
    ASSERT_NE(nullptr, copied);
    ASSERT_NE(nullptr, copied->getTemplate(NameId("T")));
    // The entry is a different node from first, so the clone indexed its own copied children
    // rather than sharing the original's.
    EXPECT_NE(first, copied->getTemplate(NameId("T")));
}

TEST(TemplateCollectionNode, InstantiateEmptiesThenFillsTheTarget)
{
    RefPtr<TemplateCollectionNode> collection(new TemplateCollectionNode(ContentRef(), nullptr, nullptr));
    BaseNode* face = addNamed(collection.get(), "Face");
    face->setBounds(Vector3(40.0f, 20.0f, 1.0f));
    face->setPosition(Vector3(7.0f, 7.0f, 0.0f));
    addNamed(face, "part1");
    addNamed(face, "part2");
    giveState(face, makeState("Normal", {}));
    collection->postLoad();

    RefPtr<BaseNode> target(new BaseNode(ContentRef(), nullptr, nullptr));
    target->setPosition(Vector3(1.0f, 2.0f, 0.0f));
    target->setTintColor(Color(0x80808080u));
    addNamed(target.get(), "old");

    // A null target is refused with false.
    EXPECT_FALSE(collection->instantiate(NameId("Face"), nullptr));
    ASSERT_TRUE(collection->instantiate(NameId("Face"), target.get()));
    // The target's old child is gone, and only part1 and part2 remain, in template order.
    ASSERT_EQ(2u, target->getChildCount());
    EXPECT_EQ(NameId("part1"), target->getChildren()[0]->getName());
    EXPECT_NE(nullptr, target->getState(NameId("Normal")));
    EXPECT_EQ(Vector3(40.0f, 20.0f, 1.0f), target->getBounds());
    EXPECT_TRUE(target->isTransformDirty());
    // Position and tint stay the target's own, while bounds come from the template; the template's
    // position 7,7,0 is not copied.
    EXPECT_EQ(Vector3(1.0f, 2.0f, 0.0f), target->getPosition());
    EXPECT_EQ(Color(0x80808080u), target->getTintColor());
    EXPECT_EQ(2u, face->getChildCount()); // the template keeps its own

    // An unknown name returns false but still empties the target, removing both its children and
    // the Normal state.
    EXPECT_FALSE(collection->instantiate(NameId("Missing"), target.get()));
    EXPECT_EQ(0u, target->getChildCount());
    EXPECT_EQ(nullptr, target->getState(NameId("Normal")));

    collection->instantiate(NameId("Face"), target.get());
    // An empty NameId returns true and leaves the target with no children.
    EXPECT_TRUE(collection->instantiate(NameId(), target.get()));
    EXPECT_EQ(0u, target->getChildCount());
}
