// The sprite proxy's image path resolved against the folder it was created under, and the batching
// node's switch of its direct sprites to batched drawing.
#include "game/nodes/SpriteBatchingNode.h"
#include "game/nodes/SpriteProxyNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/content/PropertyContentValues.h"
#include "engine/property/PropertySet.h"

#include <gtest/gtest.h>

namespace
{
// A content manager whose atlas frames come from its cache alone.
struct ProxyWorld
{
    // Built with null arguments; the tests rely on cached entries, so every image that loads here
    // is one of the two frames below.
    RefPtr<CContentManager> manager{new CContentManager(nullptr, nullptr, nullptr)};
    RefPtr<CAtlasTexture> levelImage = frame("scenes/level/img");
    // Two atlases named "img" in different folders, so the one a node gets shows which folder it
    // resolved against.
    RefPtr<CAtlasTexture> menuImage = frame("scenes/menu/img");

    // Empties the cache in the destructor body, before the manager and the atlas members are
    // destroyed.
    ~ProxyWorld() { manager->clearCache(); }

    RefPtr<CAtlasTexture> frame(const char* path)
    {
        // Caching under the full path lets a later load of that path return this atlas.
        const ContentRef ref(manager.get(), StringW(path));
        RefPtr<CAtlasTexture> atlas(new CAtlasTexture(ref, nullptr, Rectf(0, 0, 1, 1), Vector2(), Vector2()));
        manager->cacheAs(ref, atlas.get());
        return atlas;
    }

    // Made while a scene file of the folder is being read.
    RefPtr<GSpriteProxyNode> proxyUnder(const char* sceneFile)
    {
        // The prefix is current only while the node is constructed, so the node has to record it
        // then.
        manager->pushPathPrefix(StringW(sceneFile));
        RefPtr<GSpriteProxyNode> node(
            new GSpriteProxyNode(ContentRef(manager.get(), StringW(sceneFile)), nullptr, nullptr));
        manager->popPathPrefix();
        return node;
    }
};
} // namespace

TEST(SpriteProxyNodeTest, PathSetLaterResolvesAgainstTheCreationFolder)
{
    ProxyWorld world;
    RefPtr<GSpriteProxyNode> node = world.proxyUnder("scenes/level/Level.qscn");
    // The stored prefix is the scene file path itself, not just its folder.
    EXPECT_EQ(node->getPathPrefix(), StringW("scenes/level/Level.qscn"));
    EXPECT_EQ(node->getAtlasTexture(), nullptr);
    // No scene is loading any more, and a different folder is current.
    world.manager->pushPathPrefix(StringW("scenes/menu/Menu.qscn"));
    // The path is set while the menu scene's prefix is current, yet "img" resolves against the
    // level folder recorded at creation.
    node->setProxyAtlasTexture(StringW("img"));
    world.manager->popPathPrefix();
    EXPECT_EQ(node->getAtlasTexture(), world.levelImage.get());
    // Every push here has its pop, leaving no current prefix.
    EXPECT_EQ(world.manager->getTopPathPrefix(), StringW());

    // A path that does not load clears the image but is kept.
    node->setProxyAtlasTexture(StringW("missing"));
    // The failed load clears the image, but the path stays for saving and for later copies.
    EXPECT_EQ(node->getAtlasTexture(), nullptr);
    EXPECT_EQ(node->getProxyAtlasTexture(), StringW("missing"));
}

TEST(SpriteProxyNodeTest, ProxyBeatsAtlasTextureAndEmptyIsNotSaved)
{
    ProxyWorld world;
    RefPtr<GSpriteProxyNode> node = world.proxyUnder("scenes/level/Level.qscn");
    RefPtr<CPropertySet> saved(new CPropertySet());
    node->saveProperties(saved.get());
    // An empty proxy path is not written.
    EXPECT_LT(saved->indexOf("ProxyAtlasTexture"), 0);

    RefPtr<CPropertySet> values(new CPropertySet());
    values->set("AtlasTexture", makeAtlasTextureValue(world.menuImage.get()));
    values->setStringW("ProxyAtlasTexture", StringW("img"));
    // Both rows are loaded and the proxy path wins, so the level image replaces the menu image
    // given as AtlasTexture.
    node->loadProperties(values.get());
    EXPECT_EQ(node->getAtlasTexture(), world.levelImage.get());

    RefPtr<CPropertySet> again(new CPropertySet());
    node->saveProperties(again.get());
    // The proxy path is written back as given, not as the resolved full path.
    EXPECT_EQ(propertyToWideText(again->get("ProxyAtlasTexture").get()), StringW("img"));

    // Through the property row as well.
    EXPECT_TRUE(node->setPropertyByName("ProxyAtlasTexture", makeStringWValue(StringW("missing"))));
    // Setting the row loads at once, and a path that does not load clears the image.
    EXPECT_EQ(node->getAtlasTexture(), nullptr);
}

TEST(SpriteProxyNodeTest, ACopyLoadsFromTheSourcesFolder)
{
    ProxyWorld world;
    RefPtr<GSpriteProxyNode> node = world.proxyUnder("scenes/level/Level.qscn");
    node->setProxyAtlasTexture(StringW("img"));
    RefPtr<GSpriteProxyNode> other = world.proxyUnder("scenes/menu/Menu.qscn");
    // copyFrom takes the source's prefix, so "img" resolves to the level image even though the
    // target was created under the menu folder.
    other->copyFrom(node.get());
    EXPECT_EQ(other->getPathPrefix(), node->getPathPrefix());
    EXPECT_EQ(other->getAtlasTexture(), world.levelImage.get());

    RefPtr<BaseNode> copy(node->clone(nullptr, nullptr));
    ASSERT_TRUE(nodeCast<GSpriteProxyNode>(copy.get()));
    EXPECT_EQ(nodeCast<GSpriteProxyNode>(copy.get())->getAtlasTexture(), world.levelImage.get());

    // A source with an "AtlasTexture" only: the copy shows the same image.
    RefPtr<GSpriteProxyNode> plainImage = world.proxyUnder("scenes/level/Level.qscn");
    // With only an image set, clone copies the image itself and leaves the proxy path empty.
    plainImage->setAtlasTexture(world.menuImage.get());
    RefPtr<BaseNode> imageCopy(plainImage->clone(nullptr, nullptr));
    EXPECT_EQ(nodeCast<GSpriteProxyNode>(imageCopy.get())->getAtlasTexture(), world.menuImage.get());
    EXPECT_EQ(nodeCast<GSpriteProxyNode>(imageCopy.get())->getProxyAtlasTexture(), StringW());

    // Without a content manager only the path is kept.
    RefPtr<GSpriteProxyNode> plain(new GSpriteProxyNode(ContentRef(), nullptr, nullptr));
    // With no manager nothing can load; the path is stored anyway.
    plain->setProxyAtlasTexture(StringW("img"));
    EXPECT_EQ(plain->getProxyAtlasTexture(), StringW("img"));
    EXPECT_EQ(plain->getAtlasTexture(), nullptr);
}

TEST(SpriteBatchingNodeTest, PostLoadBatchesOnlyTheDirectSpritesThereAtTheTime)
{
    for (bool flag : {true, false})
    {
        RefPtr<GSpriteBatchingNode> node(new GSpriteBatchingNode(ContentRef(), nullptr, nullptr));
        node->setUseBatchingForChildren(flag);
        SpriteNode* direct = new SpriteNode(ContentRef(), node.get(), nullptr);
        direct->drop();
        BaseNode* group = new BaseNode(ContentRef(), node.get(), nullptr);
        group->drop();
        SpriteNode* grandchild = new SpriteNode(ContentRef(), group, nullptr);
        grandchild->drop();
        // postLoad marks only the direct SpriteNode children present at the call: the grandchild
        // sits under a plain BaseNode, and the later sprite arrives afterwards.
        node->postLoad();
        SpriteNode* later = new SpriteNode(ContentRef(), node.get(), nullptr);
        later->drop();
        EXPECT_EQ(direct->isBatched(), flag);
        EXPECT_FALSE(grandchild->isBatched());
        EXPECT_FALSE(later->isBatched());

        // Switching off afterwards unmarks nothing.
        node->setUseBatchingForChildren(false);
        // A second postLoad with the flag off leaves earlier marks as they are.
        node->postLoad();
        EXPECT_EQ(direct->isBatched(), flag);

        RefPtr<CPropertySet> saved(new CPropertySet());
        node->saveProperties(saved.get());
        // The saved row reads false, matching the flag as last set.
        EXPECT_FALSE(getBoolValue(saved->get("UseBatchingForChildren").get()));
    }
}

TEST(SpriteBatchingNodeTest, FlagIsLoadedCopiedAndCloned)
{
    RefPtr<GSpriteBatchingNode> node(new GSpriteBatchingNode(ContentRef(), nullptr, nullptr));
    RefPtr<CPropertySet> values(new CPropertySet());
    values->setBool("UseBatchingForChildren", false);
    node->loadProperties(values.get());
    EXPECT_FALSE(node->getUseBatchingForChildren());
    node->setUseBatchingForChildren(true);
    values->setInt("UseBatchingForChildren", 1);
    // An int row is not a bool and loads as false, overriding the true set just before.
    node->loadProperties(values.get());
    EXPECT_FALSE(node->getUseBatchingForChildren());

    // A clone of a batching node with its sprite batches the cloned sprite.
    node->setUseBatchingForChildren(true);
    (new SpriteNode(ContentRef(), node.get(), nullptr))->drop();
    // Cloning a batching node with its sprite marks the copied sprite as batched.
    RefPtr<BaseNode> copy(node->clone(nullptr, nullptr));
    ASSERT_EQ(copy->getChildCount(), 1u);
    EXPECT_TRUE(nodeCast<SpriteNode>(copy->getChildren()[0])->isBatched());
}
