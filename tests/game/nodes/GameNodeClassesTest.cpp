// The game's node classes of the level and the play screen as the node factory makes them: name,
// type id and kinds, the own property rows and their defaults, what a default node writes to a
// scene file, and that a clone is of the same class.
#include "engine/app/ServiceRegistry.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/io/FileSystem.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneNodeProcessor.h"
#include "game/main/GameClasses.h"
#include "game/nodes/SplineNode.h"
#include "game/shell/GameClassRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// One row per game class: what the factory must build for that name and how the node must describe
// itself.
struct ClassCase
{
    // The UTF-16 name asked of the factory, expected back as both the class name and the type
    // name.
    const char16_t* name;
    s32 typeId;
    std::vector<s32> kinds;                                   // besides the own id and 0
    std::vector<std::pair<const char*, const char*>> ownRows; // name, default as text
    std::vector<const char*> writtenAtDefaults;               // own keys a default node saves
};

// Built once on first call and shared by both tests. Of its 19 classes, the scene file test names
// all but the weather particles node. A null default in ownRows leaves that row's text unchecked.
const std::vector<ClassCase>& cases()
{
    static const std::vector<ClassCase> list = {
        {u"GEllipseProgressBarNode", 2036, {16, 6}, {{"FillColor", nullptr}}, {}},
        {u"GSpriteBatchingNode", 2026, {}, {{"UseBatchingForChildren", "true"}}, {}},
        {u"GBuildingInfoNode", 2035, {}, {}, {}},
        {u"GTwoSpritesProgressBarNode",
         2037,
         {16, 6},
         {{"AtlasTexture1", nullptr}, {"AtlasTexture2", nullptr}},
         {}},
        {u"GProgressBarWithSignNode", 2038, {17, 16, 6}, {}, {}},
        {u"GSelfDestructNode",
         2061,
         {},
         {{"ListenToChildrens", "true"}, {"DestructStateName", "ForSelfDestruct"}},
         {"ListenToChildrens", "DestructStateName"}},
        {u"GMultiTexturedSpriteNode",
         2043,
         {},
         {{"BlendType", "0"},
          {"MainImageStretchX", "0"},
          {"MainImageStretchY", "0"},
          {"MainImageWrapType", "1"},
          {"SecondaryImageWrapType", "1"},
          {"MainImageFlipX", "false"},
          {"MainImageFlipY", "false"},
          {"SecondaryImageFlipX", "false"},
          {"SecondaryImageFlipY", "false"},
          {"MainAtlasTexture", nullptr},
          {"SecondaryAtlasTexture", nullptr}},
         {}},
        {u"GEllipseMovableNode",
         2045,
         {},
         {{"EllipseSizeX", "100"},
          {"EllipseSizeY", "100"},
          {"AngularVelocity", "10"},
          {"InitialAngleMin", "0"},
          {"InitialAngleMax", "0"}},
         {}},
        {u"GSplineMovableNode",
         2044,
         {2025},
         {{"AlignByTangent", "false"},
          {"Looped", "false"},
          {"Paused", "false"},
          {"TimeShift", "0"},
          {"StartDelay", "0"},
          {"MovingTime", "3000"},
          {"Start", "false"}},
         {}},
        {u"GWeatherParticlesNode",
         2058,
         {},
         {{"ConfigurationFilename", ""}, {"Enabled", "true"}, {"AtlasTexture", nullptr}},
         {}},
        {u"GNineGridHoleNode", 2053, {4}, {{"HoleTopLeft", nullptr}, {"HoleBottomRight", nullptr}}, {}},
        {u"GDiscreteSliderNode", 2071, {18, 6}, {}, {}},
        {u"GDistortionSpriteNode",
         2048,
         {},
         {{"FlipX", "false"},
          {"FlipY", "false"},
          {"AdditiveBlending", "false"},
          {"AtlasTexture", nullptr},
          {"GridSize", nullptr},
          {"UpperLeftPoint", nullptr},
          {"UpperRightPoint", nullptr},
          {"LowerLeftPoint", nullptr},
          {"LowerRightPoint", nullptr},
          {"Perspective", "false"},
          {"RenderBackSide", "false"},
          {"ShowGrid", "false"},
          {"Reset", "false"}},
         {"UpperLeftPoint", "UpperRightPoint", "LowerLeftPoint", "LowerRightPoint"}},
        {u"GSpriteProxyNode", 2049, {3}, {{"ProxyAtlasTexture", ""}}, {}},
        {u"GOptimizedViewNode", 2072, {6}, {}, {}},
        {u"GDialogNode", 2074, {6}, {}, {}},
        {u"GHolderNode", 2030, {6}, {}, {}},
        {u"GBaseHintsNode", 2029, {}, {}, {}},
        {u"GHintsNode", 2028, {2029}, {}, {}},
    };
    return list;
}

class GameNodeClassesTest : public ::testing::Test
{
protected:
    // Runs once before the suite: the game classes are added, then the start-up and game classes
    // are registered, so the factory from the service registry knows every name in cases().
    static void SetUpTestSuite()
    {
        addGameClasses();
        registerStartUpClasses();
        registerGameClasses();
    }
};
} // namespace

TEST_F(GameNodeClassesTest, FactoryMakesEachClassWithItsIdentityAndRows)
{
    CNodeFactory* factory = CServiceRegistry::getInstance()->getNodeFactory();
    for (const ClassCase& c : cases())
    {
        // The names are ASCII, so copying each UTF-16 unit into a char gives a readable trace
        // label.
        const std::string label(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        SCOPED_TRACE(label);
        RefPtr<BaseNode> node(factory->createNode(StringW(c.name), ContentRef()));
        ASSERT_TRUE(node);
        EXPECT_TRUE(node->getClassName() == c.name);
        EXPECT_TRUE(node->getTypeName() == c.name);
        EXPECT_EQ(node->getTypeId(), c.typeId);
        EXPECT_TRUE(node->isKindOf(c.typeId));
        EXPECT_TRUE(node->isKindOf(0));
        for (s32 kind : c.kinds)
            EXPECT_TRUE(node->isKindOf(kind)) << kind;
        // A fixed set of probe ids checks that no class claims a kind it does not list; its own id
        // and listed kinds are skipped. For GSplineMovableNode, 2044 is its own id and is not
        // probed, while every other class must refuse 2044.
        for (s32 other : {1, 2, 3, 4, 6, 16, 17, 18, 2000, 2044})
        {
            if (other != c.typeId && std::find(c.kinds.begin(), c.kinds.end(), other) == c.kinds.end())
            {
                EXPECT_FALSE(node->isKindOf(other)) << other;
            }
        }

        // The own rows close the table, in their order, after the base's.
        const PropertyTable& table = node->getPropertyTable();
        ASSERT_GE(table.getSize(), c.ownRows.size());
        // The own rows are the last ones: with two own rows in a table of N rows, they sit at N -
        // 2 and N - 1.
        const u32 first = table.getSize() - u32(c.ownRows.size());
        for (u32 i = 0; i < c.ownRows.size(); ++i)
        {
            EXPECT_TRUE(table[first + i].name == c.ownRows[i].first) << c.ownRows[i].first;
            // Only defaults given as text are compared, by turning the property into text; rows
            // with nullptr are checked by name alone.
            if (c.ownRows[i].second)
            {
                EXPECT_EQ(
                    std::string(propertyToText(node->getPropertyByName(c.ownRows[i].first).get()).c_str()),
                    c.ownRows[i].second);
            }
        }

        // A default node writes only what its class always writes.
        RefPtr<CPropertySet> saved(new CPropertySet());
        // At default values only the keys in writtenAtDefaults may appear, such as the distortion
        // sprite's four corners and both self-destruct settings; every other own row must stay out
        // of the saved set.
        node->saveProperties(saved.get());
        for (const auto& row : c.ownRows)
        {
            const bool always = std::find_if(c.writtenAtDefaults.begin(), c.writtenAtDefaults.end(),
                                             [&](const char* n) { return std::string(n) == row.first; }) !=
                                c.writtenAtDefaults.end();
            EXPECT_EQ(saved->indexOf(row.first) >= 0, always) << row.first;
        }

        // A clone with no parent must come back with the same class id.
        RefPtr<BaseNode> copy(node->clone(nullptr, nullptr));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->getTypeId(), c.typeId);
    }
}

namespace
{
// A scene file read through the content processors with the game's classes registered.
RefPtr<BaseNode> parseScene(const std::string& text)
{
    // Each call builds its own file system, processor manager and content manager. The node
    // factory comes from the service registry, so Type names resolve against the classes the
    // fixture registered.
    RefPtr<CFileSystem> fileSystem(new CFileSystem());
    RefPtr<CContentProcessorsManager> processors(new CContentProcessorsManager(nullptr, fileSystem.get()));
    RefPtr<CContentManager> manager(new CContentManager(nullptr, fileSystem.get(), processors.get()));
    registerSceneNodeProcessor(processors.get(), CServiceRegistry::getInstance()->getNodeFactory());
    // The text is copied into a heap buffer for the memory file, which is given the text's length
    // and a name ending in .qscn.
    auto* bytes = new u8[text.size() + 1];
    std::memcpy(bytes, text.data(), text.size());
    RefPtr<IReadFile> file(new CMemoryReadFile(bytes, s32(text.size()), StringW(u"memory.qscn"), true));
    // The scene node processor reads the whole tree from the memory file; the content reference
    // names this manager with id -1.
    CContentObject* object = processors->getProcessor(ContentType::SceneNode)
                                 ->load(manager.get(), file.get(), ContentRef(manager.get(), s32(-1)));
    // Held as a node, since the scene node processor's content is a node tree.
    RefPtr<BaseNode> root(static_cast<BaseNode*>(object));
    // The cache is cleared before the managers go away; the root stays alive through the returned
    // RefPtr.
    manager->clearCache();
    return root;
}
} // namespace

TEST_F(GameNodeClassesTest, ASceneFileNamingEachClassLoadsItWithItsProperties)
{
    // A root BaseNode with one child per class in a fixed order. Each child carries a few
    // properties that differ from the defaults or lie out of range.
    const std::string text =
        "<SceneNode Type=\"BaseNode\">"
        "<SceneNode Type=\"GSelfDestructNode\"><Properties>"
        "<bool Name=\"ListenToChildrens\" Value=\"false\"/>"
        "<string Name=\"DestructStateName\" Value=\"Bye\"/></Properties></SceneNode>"
        "<SceneNode Type=\"GEllipseMovableNode\"><Properties>"
        "<int Name=\"EllipseSizeX\" Value=\"50\"/></Properties></SceneNode>"
        "<SceneNode Type=\"GNineGridHoleNode\"><Properties>"
        "<vector2d Name=\"HoleTopLeft\" Value=\"3;4\"/></Properties></SceneNode>"
        "<SceneNode Type=\"GSpriteBatchingNode\"><Properties>"
        "<bool Name=\"UseBatchingForChildren\" Value=\"false\"/></Properties></SceneNode>"
        "<SceneNode Type=\"GEllipseProgressBarNode\"><Properties>"
        "<int Name=\"MaxVerticesCount\" Value=\"8\"/></Properties></SceneNode>"
        "<SceneNode Type=\"GSpriteProxyNode\"><Properties>"
        "<stringw Name=\"ProxyAtlasTexture\" Value=\"img\"/></Properties></SceneNode>"
        "<SceneNode Type=\"GBuildingInfoNode\"></SceneNode>"
        "<SceneNode Type=\"GTwoSpritesProgressBarNode\"></SceneNode>"
        "<SceneNode Type=\"GProgressBarWithSignNode\"></SceneNode>"
        "<SceneNode Type=\"GDiscreteSliderNode\"></SceneNode>"
        "<SceneNode Type=\"GDialogNode\"></SceneNode>"
        "<SceneNode Type=\"GHolderNode\"></SceneNode>"
        "<SceneNode Type=\"GMultiTexturedSpriteNode\"><Properties>"
        "<int Name=\"BlendType\" Value=\"-1\"/>"
        "<int Name=\"MainImageWrapType\" Value=\"9\"/>"
        "<int Name=\"SecondaryImageWrapType\" Value=\"0\"/></Properties></SceneNode>"
        "<SceneNode Type=\"GDistortionSpriteNode\"><Properties>"
        "<vector2d Name=\"GridSize\" Value=\"7.6;2\"/>"
        "<vector2d Name=\"UpperRightPoint\" Value=\"80;5\"/></Properties></SceneNode>"
        "<SceneNode Type=\"GSplineMovableNode\"><Properties>"
        "<string Name=\"Vertices\" Value=\"0;0,10;5\"/>"
        "<bool Name=\"Looped\" Value=\"true\"/>"
        "<int Name=\"MovingTime\" Value=\"500\"/></Properties></SceneNode>"
        "<SceneNode Type=\"GOptimizedViewNode\"><Properties>"
        "<bool Name=\"ChildrenClipped\" Value=\"true\"/></Properties></SceneNode>"
        "<SceneNode Type=\"GBaseHintsNode\"></SceneNode>"
        "<SceneNode Type=\"GHintsNode\"></SceneNode>"
        "</SceneNode>";
    RefPtr<BaseNode> root = parseScene(text);
    ASSERT_TRUE(root);
    // cases() holds 19 classes; the file names 18 of them, leaving out the weather node.
    ASSERT_EQ(root->getChildCount(), cases().size() - 1); // all but the weather node
    // The type ids in the file's order, which differs from the order of cases().
    const s32 order[] = {2061, 2045, 2053, 2026, 2036, 2049, 2035, 2037,
                         2038, 2071, 2074, 2030, 2043, 2048, 2044, 2072, 2029, 2028};
    for (u32 i = 0; i < root->getChildCount(); ++i)
        EXPECT_EQ(root->getChildren()[i]->getTypeId(), order[i]) << i;
    // Child pointers indexed in file order: 0 self-destruct, 1 ellipse mover, 2 nine-grid hole, 3
    // batching, 4 ellipse progress bar, 5 proxy, 12 multi-textured, 13 distortion, 14 spline
    // mover, 15 optimized view.
    BaseNode* const* nodes = root->getChildren().getData();
    EXPECT_FALSE(getBoolValue(nodes[0]->getPropertyByName("ListenToChildrens").get()));
    EXPECT_EQ(std::string(propertyToText(nodes[0]->getPropertyByName("DestructStateName").get()).c_str()),
              "Bye");
    EXPECT_EQ(getIntValue(nodes[1]->getPropertyByName("EllipseSizeX").get()), 50);
    EXPECT_EQ(getVector2dValue(nodes[2]->getPropertyByName("HoleTopLeft").get()), Vector2(3, 4));
    EXPECT_FALSE(getBoolValue(nodes[3]->getPropertyByName("UseBatchingForChildren").get()));
    RefPtr<CPropertySet> saved(new CPropertySet());
    nodes[4]->saveProperties(saved.get());
    // MaxVerticesCount is not among the progress bar's own rows in cases(), so it is read back
    // through a save.
    EXPECT_EQ(getIntValue(saved->get("MaxVerticesCount").get()), 8);
    EXPECT_EQ(propertyToWideText(nodes[5]->getPropertyByName("ProxyAtlasTexture").get()), StringW(u"img"));
    // BlendType -1 and MainImageWrapType 9 come back as 0 and 1, the defaults listed in cases(),
    // while SecondaryImageWrapType 0 is kept as loaded.
    EXPECT_EQ(getIntValue(nodes[12]->getPropertyByName("BlendType").get()), 0);
    EXPECT_EQ(getIntValue(nodes[12]->getPropertyByName("MainImageWrapType").get()), 1);
    EXPECT_EQ(getIntValue(nodes[12]->getPropertyByName("SecondaryImageWrapType").get()), 0);
    // GridSize 7.6;2 is rounded and clamped as in setGridSize: 7.6 rounds to 8, and 2 rises to the
    // minimum of 3.
    EXPECT_EQ(getVector2dValue(nodes[13]->getPropertyByName("GridSize").get()), Vector2(8, 3));
    EXPECT_EQ(getVector2dValue(nodes[13]->getPropertyByName("UpperRightPoint").get()), Vector2(80, 5));
    EXPECT_TRUE(getBoolValue(nodes[14]->getPropertyByName("Looped").get()));
    EXPECT_EQ(getIntValue(nodes[14]->getPropertyByName("MovingTime").get()), 500);
    // The Vertices string holds two x;y points separated by a comma, so the spline gets two
    // points.
    EXPECT_EQ(nodeCast<GSplineNode>(nodes[14])->getSpline().getPointCount(), 2u);
    // ChildrenClipped is not one of the optimized view's own rows, yet it still loads from the
    // file.
    EXPECT_TRUE(nodes[15]->isChildrenClipped());
}
