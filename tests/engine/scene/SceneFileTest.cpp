// Scene files through the content manager: every BaseNode key, used atlases, states with all three
// items, class fallbacks, "File" references (and the loops they can make), the save form and the
// round trip load - save - load.
#include "engine/scene/SceneFile.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/Logger.h"
#include "engine/io/FileSystem.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/KeyFrame.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/PolygonNode.h"
#include "engine/scene/SceneNodeProcessor.h"
#include "engine/scene/SetProps.h"
#include "engine/scene/SetStates.h"
#include "tests/engine/scene/NodeTestSupport.h"
#include "tests/support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Scene files, saved files and the atlas path checked at 360 all sit under this one folder, so
// references written relative to a scene file resolve inside it.
std::string dataPath(const char* name)
{
    return std::string(QRN_TEST_DATA_DIR) + "/scene/" + name;
}

// Stands in for the atlas collections: counts what the scene asked for.
class AtlasCounter : public IContentProcessor
{
public:
    u32 getContentType() const override { return ContentType::AtlasCollection; }
    CContentObject* load(CContentManager*, IReadFile* file, const ContentRef&) override
    {
        // The wide file name is narrowed through String so it compares with the std::string paths
        // from dataPath.
        loaded.push_back(String(file->getFileName().c_str()).c_str());
        return nullptr;
    }
    bool save(CContentManager*, CContentObject*, IWriteFile*, const void*) override { return false; }
    void onCacheEvent(CEvent*, ContentCacheMap&) override {}
    std::vector<std::string> loaded;
};

// One content manager with its own factory, file system and processors; the node class and the
// three animation items must be registered before any scene file is read, or those entries find no
// class.
struct SceneWorld
{
    SceneWorld()
    {
        processors->registerProcessor(atlases.get());
        factory->registerNodeClass(StringW(u"PolygonNode"), &createNodeOf<PolygonNode>);
        factory->registerAnimationItem(StringW(u"KeyFrame"), &createAnimationItemOf<KeyFrame>);
        factory->registerAnimationItem(StringW(u"SetProps"), &createAnimationItemOf<SetProps>);
        factory->registerAnimationItem(StringW(u"SetStates"), &createAnimationItemOf<SetStates>);
        registerSceneNodeProcessor(processors.get(), factory.get());
    }
    // Cached trees are dropped while the manager that holds them still exists.
    ~SceneWorld() { manager->clearCache(); }

    RefPtr<BaseNode> load(const char* name)
    {
        CContentObject* object =
            manager->load(ContentType::SceneNode, StringW(dataPath(name).c_str()), false);
        // An object of another content type is released and the call returns an empty pointer, so
        // a test's ASSERT_TRUE fails instead of using the wrong type.
        if (object && object->getContentType() != ContentType::SceneNode)
        {
            object->drop();
            object = nullptr;
        }
        return RefPtr<BaseNode>(static_cast<BaseNode*>(object));
    }

    // The scene-file text of the tree, as plain ASCII.
    std::string save(BaseNode* root)
    {
        // The memory file starts at 1024 bytes and is named inside the data folder.
        RefPtr<CMemoryFile> file(new CMemoryFile(StringW(dataPath("saved.qscn").c_str()), 1024));
        EXPECT_TRUE(
            processors->getProcessor(ContentType::SceneNode)->save(manager.get(), root, file.get(), nullptr));
        std::string bytes(size_t(file->getSize()), '\0');
        file->seek(0);
        file->read(bytes.data(), s32(bytes.size()));
        std::string text;
        // Starting at byte 2 and stepping by two skips a two-byte lead and keeps the first byte of
        // each two-byte unit; for ASCII text that byte is the character. The bytes 2, 0, '<', 0,
        // 'S', 0 give "<S"; a trailing odd byte is dropped by i + 1 < size.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(bytes[i]);
        return text;
    }

    // A tree read from text through the processor, as if it were the file at name.
    RefPtr<BaseNode> parse(const std::string& text, const char* name = "memory.qscn")
    {
        // The buffer is one byte longer than the text, and that byte is not part of the length
        // handed to the file.
        auto* bytes = new u8[text.size() + 1];
        std::memcpy(bytes, text.data(), text.size());
        RefPtr<IReadFile> file(
            new CMemoryReadFile(bytes, s32(text.size()), StringW(dataPath(name).c_str()), true));
        // The processor is called directly rather than through manager->load.
        CContentObject* object = processors->getProcessor(ContentType::SceneNode)
                                     ->load(manager.get(), file.get(), ContentRef(manager.get(), s32(-1)));
        return RefPtr<BaseNode>(static_cast<BaseNode*>(object));
    }

    RefPtr<AtlasCounter> atlases{new AtlasCounter()};
    RefPtr<CNodeFactory> factory{new CNodeFactory()};
    // Declared before processors and manager, which take its pointer; members are built in
    // declaration order.
    RefPtr<CFileSystem> fileSystem{new CFileSystem()};
    RefPtr<CContentProcessorsManager> processors{new CContentProcessorsManager(nullptr, fileSystem.get())};
    RefPtr<CContentManager> manager{new CContentManager(nullptr, fileSystem.get(), processors.get())};
};

std::string typeOf(const BaseNode* node)
{
    return String(node->getTypeName().c_str()).c_str();
}

// Counts every node of the tree, root included, with an explicit stack instead of recursion. A
// root with two children, one of which has a child, gives 4.
u32 countTree(const BaseNode* root)
{
    u32 count = 0;
    Array<const BaseNode*> open;
    open.append(root);
    while (!open.isEmpty())
    {
        const BaseNode* node = open.getLast();
        open.erase(open.getSize() - 1);
        ++count;
        for (const BaseNode* child : node->getChildren())
            open.append(child);
    }
    return count;
}
} // namespace

TEST(SceneFileTest, LoadsEveryBaseNodeKeyStatesUsesAndChildren)
{
    SceneWorld world;
    RefPtr<BaseNode> root = world.load("tree.qscn");
    ASSERT_TRUE(root);
    EXPECT_EQ(nameOf(root.get()), "garden");
    EXPECT_FALSE(root->isVisible());
    EXPECT_FLOAT_EQ(root->getPosition().z, -5.0f);
    EXPECT_FLOAT_EQ(root->getRotation().z, 45.0f);
    EXPECT_FLOAT_EQ(root->getScale().y, 0.5f);
    EXPECT_FLOAT_EQ(root->getBounds().x, 640.0f);
    EXPECT_FLOAT_EQ(root->getPivotPoint().y, 240.0f);
    EXPECT_FLOAT_EQ(root->getSkew().x, 10.0f);
    EXPECT_EQ(root->getTintColor().color, 0x80FF8000u);
    EXPECT_EQ(root->getNodeLayout(), 3);
    EXPECT_EQ(root->getDefaultState(), NameId("Idle"));
    EXPECT_TRUE(root->isChildrenClipped());
    EXPECT_FALSE(root->getCanBeHit());
    EXPECT_TRUE(root->getBubbleAnimStateEvents());
    // Written when set, never read back.
    EXPECT_FALSE(root->isDebugDataVisible());

    // Only the one atlas the file uses is requested, at a path resolved against the scene's
    // folder.
    ASSERT_EQ(world.atlases->loaded.size(), 1u);
    EXPECT_EQ(world.atlases->loaded[0], dataPath("atlas/garden.atxc"));

    ASSERT_EQ(root->getStates().getSize(), 2u);
    CNodeState* show = root->getState(NameId("Show"));
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->getNextState(), NameId("Idle"));
    ASSERT_EQ(show->getAnimators().getSize(), 1u);
    ASSERT_EQ(show->getStartAnimators().getSize(), 1u);
    ASSERT_EQ(show->getEndAnimators().getSize(), 1u);
    // The cast is only relied on after the kind check on the next line.
    const auto* fade = static_cast<const KeyFrame*>(show->getAnimators()[0]);
    ASSERT_TRUE(fade->isKindOf(KeyFrame::TypeId));
    EXPECT_EQ(fade->getName(), NameId("fade"));
    EXPECT_EQ(fade->getInterval(), 40u);
    EXPECT_EQ(fade->getKeys().getSize(), 2u);
    EXPECT_TRUE(show->getStartAnimators()[0]->isKindOf(SetProps::TypeId));
    EXPECT_TRUE(show->getEndAnimators()[0]->isKindOf(SetStates::TypeId));

    ASSERT_EQ(root->getChildCount(), 3u);
    const PolygonNode* pond = nodeCast<PolygonNode>(root->getChildren()[0]);
    ASSERT_NE(pond, nullptr);
    EXPECT_EQ(pond->getVertices().getSize(), 4u);
    EXPECT_TRUE(pond->isVisibleInGame());
    EXPECT_TRUE(pond->containsPoint(Vector2(20, 15)));
    BaseNode* gate = root->getChildren()[1];
    EXPECT_EQ(nameOf(gate), "gate");
    ASSERT_EQ(gate->getChildCount(), 1u);
    EXPECT_EQ(typeOf(gate->getChildren()[0]), "PolygonNode");
    EXPECT_EQ(typeOf(root->getChildren()[2]), "BaseNode");
    EXPECT_EQ(nameOf(root->getChildren()[2]), "shed");
}

TEST(SceneFileTest, LoadSaveLoadGivesTheSameTree)
{
    SceneWorld world;
    RefPtr<BaseNode> root = world.load("tree.qscn");
    ASSERT_TRUE(root);
    std::string first = world.save(root.get());
    // Keys in their fixed order, "File" expanded, "Uses" and "ClassOverride" gone.
    EXPECT_LT(first.find("Name=\"Name\""), first.find("Name=\"ChildrenClipped\""));
    EXPECT_EQ(first.find("Name=\"DebugDataVisible\""), std::string::npos);
    EXPECT_EQ(first.find("Uses"), std::string::npos);
    EXPECT_EQ(first.find("File="), std::string::npos);
    EXPECT_EQ(first.find("ClassOverride"), std::string::npos);
    // Within a point the coordinates are split by ';' and the points by ','. This value holds the
    // four corners 0,0 / 40,0 / 40,30 / 0,30, which matches the four vertices and the inside point
    // 20,15 checked on load.
    EXPECT_NE(first.find("Value=\"0;0,40;0,40;30,0;30\""), std::string::npos);
    EXPECT_NE(first.find("Value=\"hinge\""), std::string::npos);
    // States come out with Idle before Show.
    EXPECT_LT(first.find("<State Name=\"Idle\""), first.find("<State Name=\"Show\""));

    RefPtr<BaseNode> again = world.parse(first);
    ASSERT_TRUE(again);
    // Saving the reparsed text gives the same text again, so the saved form reads back to the same
    // tree.
    EXPECT_EQ(world.save(again.get()), first);
    EXPECT_EQ(again->getChildCount(), 3u);
    // The node that came from the expanded "File" reference is now an ordinary child in the saved
    // text.
    EXPECT_EQ(nameOf(again->getChildren()[1]->getChildren()[0]), "hinge");

    // A clone of the loaded prototype saves the same.
    RefPtr<BaseNode> copy(root->clone(nullptr, nullptr));
    EXPECT_EQ(world.save(copy.get()), first);
}

TEST(SceneFileTest, DefaultsWriteNoPropertiesAndTheToleranceIsKept)
{
    SceneWorld world;
    // A node with only default values writes no Properties element at all.
    RefPtr<BaseNode> node(new BaseNode(ContentRef(world.manager.get(), s32(-1)), nullptr, nullptr));
    EXPECT_EQ(world.save(node.get()).find("Properties"), std::string::npos);
    // An x of 0.0000005 still counts as the default position and is not written.
    node->setPosition(Vector3(0.0000005f, 0, 0));
    EXPECT_EQ(world.save(node.get()).find("Properties"), std::string::npos);
    // The same small offset on the pivot is written, so the two keys are not compared alike.
    node->setPivotPoint(Vector2(0.0000005f, 0));
    EXPECT_NE(world.save(node.get()).find("Name=\"PivotPoint\""), std::string::npos);
    node->setVisible(false);
    EXPECT_NE(world.save(node.get()).find("<bool Name=\"Visible\" Value=\"false\" />"), std::string::npos);
    // DebugDataVisible is written once set, although loading does not read it.
    node->setDebugDataVisible(true);
    EXPECT_NE(world.save(node.get()).find("<bool Name=\"DebugDataVisible\" Value=\"true\" />"),
              std::string::npos);
}

TEST(SceneFileTest, KeysOfAnUnknownTypeNameAreAbsent)
{
    // "Bool" is not a registered type name: its entries hold no value and change nothing.
    SceneWorld world;
    RefPtr<BaseNode> root = world.parse("<SceneNode Type=\"BaseNode\"><Properties>"
                                        "<Bool Name=\"Visible\" Value=\"false\"/>"
                                        "<Vector3d Name=\"Bounds\" Value=\"1,2,3\"/>"
                                        "<bool Name=\"CanBeHit\" Value=\"false\"/>"
                                        "</Properties>"
                                        "<SceneNode Type=\"ControlNode\"><Properties>"
                                        "<Bool Name=\"Enabled\" Value=\"false\"/>"
                                        "</Properties></SceneNode></SceneNode>");
    ASSERT_TRUE(root);
    // The capitalised type names leave Visible and Bounds at their defaults (bounds 100, 100, 0),
    // while the lower-case "bool" entry does set CanBeHit.
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(root->getBounds(), Vector3(100, 100, 0));
    EXPECT_FALSE(root->getCanBeHit());
    ASSERT_EQ(root->getChildCount(), 1u);
    const ControlNode* control = nodeCast<ControlNode>(root->getChildren()[0]);
    ASSERT_NE(control, nullptr);
    // The unknown type name also leaves the child control enabled.
    EXPECT_TRUE(control->isEnabled());
}

TEST(SceneFileTest, EachNodeReadsItsPropertiesAfresh)
{
    // Siblings' property values follow one another through one reused set: whatever the node
    // before held, a later entry of a name wins, a value of another type reads as that type's
    // zero, and an entry of an unknown type hides an earlier one.
    SceneWorld world;
    RefPtr<BaseNode> root = world.parse(
        "<SceneNode Type=\"BaseNode\">"
        "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"a_rather_long_node_name\"/>"
        "<vector3d Name=\"Position\" Value=\"1;2;3\"/><string Name=\"Name\" Value=\"second\"/>"
        "<color Name=\"TintColor\" Value=\"ff000080\"/></Properties></SceneNode>"
        "<SceneNode Type=\"BaseNode\"><Properties><int Name=\"Scale\" Value=\"7\"/>"
        "<string Name=\"Name\" Value=\"x\"/><vector3d Name=\"Rotation\"/></Properties></SceneNode>"
        "<SceneNode Type=\"BaseNode\"><Properties><vector3d Name=\"Bounds\" Value=\"5;6;7\"/>"
        "<Vector3d Name=\"Bounds\" Value=\"1;1;1\"/><vector3d Name=\"Name\" Value=\"1;2;3\"/>"
        "<bool Name=\"Visible\" Value=\"false\"/><color Name=\"TintColor\"/></Properties></SceneNode>"
        "<SceneNode Type=\"PolygonNode\"><Properties><string Name=\"Vertices\" Value=\"1;2,,3\"/>"
        "<bool Name=\"ShowVertices\" Value=\"true\"/><string Name=\"Name\" Value=\"\"/>"
        "</Properties></SceneNode>"
        "</SceneNode>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->getChildCount(), 4u);
    const BaseNode* first = root->getChildren()[0];
    // The second Name entry replaces the first.
    EXPECT_EQ(nameOf(first), "second");
    EXPECT_EQ(first->getPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(first->getTintColor().color, 0xFF000080u);

    const BaseNode* second = root->getChildren()[1];
    EXPECT_EQ(nameOf(second), "x");
    // Scale given as an int reads as a zero vector; the position of the sibling before is not
    // carried over.
    EXPECT_EQ(second->getScale(), Vector3(0, 0, 0));
    EXPECT_EQ(second->getPosition(), Vector3(0, 0, 0));
    // A vector3d entry with no Value reads as zero; TintColor, never given, stays white.
    EXPECT_EQ(second->getRotation(), Vector3(0, 0, 0));
    EXPECT_EQ(second->getTintColor().color, 0xFFFFFFFFu);

    const BaseNode* third = root->getChildren()[2];
    // A vector3d entry for Name still yields its text as the name.
    EXPECT_EQ(nameOf(third), "1;2;3");
    // The 5;6;7 Bounds is hidden by the later Vector3d entry, whose type is unknown, so the
    // default remains.
    EXPECT_EQ(third->getBounds(), Vector3(100, 100, 0));
    EXPECT_FALSE(third->isVisible());
    // A color entry with no Value reads as 0.
    EXPECT_EQ(third->getTintColor().color, 0u);

    const PolygonNode* polygon = nodeCast<PolygonNode>(root->getChildren()[3]);
    ASSERT_NE(polygon, nullptr);
    EXPECT_TRUE(polygon->getName().isEmpty());
    EXPECT_TRUE(polygon->getShowVertices());
    // "1;2,,3" splits into three points. The empty middle one is 0,0, the lone "3" is x 3 with y
    // 0, and z is 0 throughout.
    ASSERT_EQ(polygon->getVertices().getSize(), 3u);
    EXPECT_EQ(polygon->getVertices()[0].pos, Vector3(1, 2, 0));
    EXPECT_EQ(polygon->getVertices()[1].pos, Vector3(0, 0, 0));
    EXPECT_EQ(polygon->getVertices()[2].pos, Vector3(3, 0, 0));
}

TEST(SceneFileTest, SelfReferenceIsRefusedWithALogLine)
{
    SceneWorld world;
    CLogCapture log;
    RefPtr<BaseNode> root = world.load("self.qscn");
    ASSERT_TRUE(root);
    // The node after the self-reference still loads.
    EXPECT_TRUE(log.contains("ERR: Scene file refers to itself through \"File\""));
    ASSERT_EQ(root->getChildCount(), 1u);
    EXPECT_EQ(nameOf(root->getChildren()[0]), "after");
    // No file is left on the list of files being read once loading ends.
    EXPECT_TRUE(CSceneFile::getFilesBeingRead().isEmpty());
}

TEST(SceneFileTest, ReferenceLoopThroughAnotherFileEnds)
{
    SceneWorld world;
    CLogCapture log;
    RefPtr<BaseNode> a = world.load("ring_a.qscn");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->getChildCount(), 1u);
    BaseNode* b = a->getChildren()[0];
    EXPECT_EQ(nameOf(b), "b");
    // b's reference back to the first file is refused, so b keeps no children.
    EXPECT_EQ(b->getChildCount(), 0u);
    EXPECT_TRUE(log.contains("refers to itself"));
}

TEST(SceneFileTest, FileElementWithContentFeedsTheEnclosingNode)
{
    SceneWorld world;
    RefPtr<BaseNode> outer = world.load("file_with_content.qscn");
    ASSERT_TRUE(outer);
    // The reference's content renamed the holder and its closing tag closed the holder, so "late"
    // went to the outer node.
    ASSERT_EQ(outer->getChildCount(), 2u);
    BaseNode* holder = outer->getChildren()[0];
    EXPECT_EQ(nameOf(holder), "renamed");
    // The holder's child comes from the referenced file.
    ASSERT_EQ(holder->getChildCount(), 1u);
    EXPECT_EQ(nameOf(holder->getChildren()[0]), "gate");
    EXPECT_EQ(nameOf(outer->getChildren()[1]), "late");
}

// A cut document gives no node either: its tree would lack whatever came after the cut.
TEST(SceneFileTest, BrokenAndCutDocumentsGiveNoNode)
{
    SceneWorld world;
    // Per case, the input text, whether a node comes back, and whether the cut-short error is
    // logged.
    struct Case
    {
        const char* text;
        bool node;
        bool cut;
    } cases[] = {
        {"", false, false},
        {"<SceneNode Type=\"NoSuchClass\"><SceneNode Type=\"BaseNode\"></SceneNode></SceneNode>", false, false},
        {"<Other/>", false, false},
        {"<SceneNode Type=\"BaseNode\"><Properties><vector3d Name=\"Position\"", false, true},
        {"<SceneNode Type=\"BaseNode\"><States><State Name=\"s\"><Animator Type=\"KeyFrame\"><KeyFrame "
         "t=\"5\" "
         "g=\"9\"/></Animator></State>",
         false, true},
        {"<SceneNode Type=\"BaseNode\"><SceneNode Type=\"BaseNode\"></SceneNode></SceneNo", false, true},
        {"<SceneNode Type=\"BaseNode\"><SceneNode File=\"memory.qscn\"/></SceneNode>", true, false},
        // What follows the root's end tag is not read.
        {"<SceneNode Type=\"BaseNode\"></SceneNode><SceneNode Type=\"Base", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A fresh capture per case, so lines from earlier cases do not count.
        CLogCapture log;
        EXPECT_EQ(bool(world.parse(c.text)), c.node);
        EXPECT_EQ(log.contains("ERR: Scene file is cut short: "), c.cut) << log.getText();
    }
}

TEST(SceneFileTest, FilesThatMultiplyEachOtherStopAtTheNodeBudget)
{
    // Ten files each referencing the next one four times would make about 1.4 million nodes. A
    // budget set lower holds as the built-in one does; one set higher gives the built-in one.
    struct Case
    {
        // Per case, the budget passed in, the budget the getter must report, and a count the tree
        // must exceed.
        u32 set;
        u32 budget;
        u32 least;
    };
    const Case cases[] = {
        {CSceneFile::kMaxNodesPerDocument, CSceneFile::kMaxNodesPerDocument, 1000},
        {300, 300, 100},
        {CSceneFile::kMaxNodesPerDocument + 1, CSceneFile::kMaxNodesPerDocument, 1000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        // A value above kMaxNodesPerDocument is clamped to it, as the third case checks.
        CSceneFile::setNodeBudget(c.set);
        EXPECT_EQ(CSceneFile::getNodeBudget(), c.budget);
        // A new world per case, so trees cached by an earlier case are not reused.
        SceneWorld world;
        CLogCapture log;
        RefPtr<BaseNode> root = world.load("fan/f0.qscn");
        // Reset before any ASSERT, which would return early and leave the budget lowered for later
        // tests.
        CSceneFile::setNodeBudget(CSceneFile::kMaxNodesPerDocument);
        ASSERT_TRUE(root);
        u32 count = countTree(root.get());
        EXPECT_LE(count, c.budget);
        EXPECT_GT(count, c.least);
        EXPECT_TRUE(log.contains("too many nodes"));
    }
}

// Serves "chain/cK.qscn": twenty plain nodes (or plainNodes), then a reference to the next file of the chain.
class ChainFileSystem : public CFileSystem
{
public:
    IReadFile* createAndOpenFile(const StringW& path) override
    {
        std::string name = String(path.c_str()).c_str();
        // rfind with position 0 is a prefix test; any other path opens nothing.
        if (name.rfind("chain/c", 0) != 0)
            return nullptr;
        // atoi reads the digits after the seven characters "chain/c" and stops at ".qscn", so
        // "chain/c12.qscn" gives 12.
        int k = std::atoi(name.c_str() + 7);
        std::string text = "<SceneNode Type=\"BaseNode\">";
        for (int i = 0; i < plainNodes; ++i)
            text += "<SceneNode Type=\"BaseNode\"/>";
        // Each file refers to the next number, so the chain has no end of its own; only the depth
        // limit or the node budget stops it.
        text += "<SceneNode File=\"c" + std::to_string(k + 1) + ".qscn\"/></SceneNode>";
        auto* bytes = new u8[text.size() + 1];
        std::memcpy(bytes, text.data(), text.size());
        return new CMemoryReadFile(bytes, s32(text.size()), path, true);
    }

    int plainNodes = 20;
};

// A content manager reading scene files from a chain file system.
struct ChainWorld
{
    // With 0 plain nodes each file is just its root and the reference.
    explicit ChainWorld(int plainNodes = 20)
    {
        fileSystem->plainNodes = plainNodes;
        registerSceneNodeProcessor(processors.get(), factory.get());
    }

    // The caller owns the returned object and must drop it.
    CContentObject* load() { return manager->load(ContentType::SceneNode, StringW(u"chain/c0.qscn"), false); }

    RefPtr<CNodeFactory> factory{new CNodeFactory()};
    RefPtr<ChainFileSystem> fileSystem{new ChainFileSystem()};
    RefPtr<CContentProcessorsManager> processors{new CContentProcessorsManager(nullptr, fileSystem.get())};
    RefPtr<CContentManager> manager{new CContentManager(nullptr, fileSystem.get(), processors.get())};
};

TEST(SceneFileTest, CopiesOfReferencedFilesCountInTheNodeBudget)
{
    // Each file of the chain is cached and handed out as a copy; every node kept, in the cache or in
    // a copy, is within the budget (copies made at each file depth once went past it many times).
    const u32 budget = 300;
    // Set before the world is built and before loading.
    CSceneFile::setNodeBudget(budget);
    ChainWorld world;
    CContentManager* manager = world.manager.get();
    CLogCapture log;
    CContentObject* root = world.load();
    // Reset before the ASSERT, for the same reason as at 601.
    CSceneFile::setNodeBudget(CSceneFile::kMaxNodesPerDocument);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->getContentType(), ContentType::SceneNode);
    u32 cachedNodes = 0;
    // Sums the cached trees of files c0 through the deepest file the depth limit allows; files
    // never read are not cached and add nothing.
    for (int k = 0; k <= int(CSceneFile::kMaxFileDepth); ++k)
    {
        StringW path(("chain/c" + std::to_string(k) + ".qscn").c_str());
        if (CContentObject* cached =
                manager->findCached(ContentType::SceneNode, ContentRef(manager, path)))
            cachedNodes += countTree(static_cast<BaseNode*>(cached));
    }
    // Together the cached trees fill more than half the budget without passing it.
    EXPECT_GT(cachedNodes, budget / 2);
    EXPECT_LE(cachedNodes, budget);
    // No copy fitted at the deeper files, so each tree read there went in itself.
    const u32 kept = countTree(static_cast<BaseNode*>(root));
    EXPECT_GT(kept, budget / 2);
    EXPECT_LE(kept, budget);
    EXPECT_TRUE(log.contains("too many nodes"));
    root->drop();
    manager->clearCache();
}

TEST(SceneFileTest, ReferencedFilesNestNoDeeperThanTheLimit)
{
    // A chain of files each referencing the next one ends at the file depth limit; a limit set lower
    // holds as the built-in one does, one set higher gives the built-in one.
    const u32 cases[][2] = {{CSceneFile::kMaxFileDepth, CSceneFile::kMaxFileDepth},
                            {4, 4},
                            {1, 1},
                            {CSceneFile::kMaxFileDepth + 1, CSceneFile::kMaxFileDepth}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c[0]);
        CSceneFile::setFileDepthLimit(c[0]);
        EXPECT_EQ(CSceneFile::getFileDepthLimit(), c[1]);
        // Files of only a root and a reference, so the count equals the number of files read.
        ChainWorld world(0);
        CLogCapture log;
        CContentObject* root = world.load();
        // Reset before the ASSERT so a failure leaves the built-in limit in place.
        CSceneFile::setFileDepthLimit(CSceneFile::kMaxFileDepth);
        ASSERT_TRUE(root);
        // Each file is its root node with the next file's root as its one child.
        EXPECT_EQ(countTree(static_cast<BaseNode*>(root)), c[1]);
        EXPECT_TRUE(log.contains("nested too deeply"));
        root->drop();
        // Cleared so the next case reads every file afresh under its own limit.
        world.manager->clearCache();
    }
}

TEST(SceneFileTest, DeepNestingIsCutAtTheLimit)
{
    SceneWorld world;
    std::string text;
    // Far deeper than the node depth limit.
    const int depth = 5000;
    for (int i = 0; i < depth; ++i)
        text += "<SceneNode Type=\"BaseNode\">";
    for (int i = 0; i < depth; ++i)
        text += "</SceneNode>";
    // A sibling after all the closing tags.
    text += "<SceneNode Type=\"BaseNode\"></SceneNode>";
    CLogCapture log;
    RefPtr<BaseNode> root = world.parse(text);
    ASSERT_TRUE(root);
    u32 levels = 0;
    // Counts the steps from the root down the first children, one fewer than the nodes on that
    // line; so kMaxNodeDepth - 1 means the line holds kMaxNodeDepth nodes.
    for (BaseNode* node = root.get(); node->getChildCount() > 0; node = node->getChildren()[0])
        ++levels;
    EXPECT_EQ(levels, CSceneFile::kMaxNodeDepth - 1);
    EXPECT_TRUE(log.contains("nested too deeply"));
}
