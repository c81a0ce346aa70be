// The engine node classes in the node factory, and a scene file on disk that uses them: a font and
// images loaded through the content manager, every class made from its name with its properties,
// the tree written back the same, and a language change that reloads the font.
#include "engine/nodes/EngineNodes.h"
#include "NodeWorld.h"
#include "tests/support/ContentTestSupport.h"

#include "engine/content/ContentLoad.h"
#include "engine/io/MemoryFile.h"
#include "engine/nodes/BackButtonNode.h"
#include "engine/content/BaseEmitter.h"
#include "engine/nodes/CheckBoxNode.h"
#include "engine/nodes/EditNode.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/ParticleSystemNode.h"
#include "engine/nodes/SpawnerNode.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/nodes/NineGridSpriteNode.h"
#include "engine/nodes/ProgressBarNode.h"
#include "engine/nodes/SliderNode.h"
#include "engine/nodes/SoundNode.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneNodeProcessor.h"

#include <gtest/gtest.h>

namespace
{
const char* const kEngineClasses[] = {
    "SpriteNode", "NineGridSpriteNode", "TextNode",     "ButtonNode",         "BackButtonNode", "CheckBoxNode",
    "EditNode",   "ListNode",           "SliderNode",   "ProgressBarNode",    "TabSceneNode",   "ParticleSystemNode",
    "SoundNode",  "SpawnerNode"};

// Three glyphs on one page: "a" and "b" 6 wide, the space 3.
const char* const kFont = R"(<?xml version="1.0"?>
<Font Type="Bitmap">
  <Texture Filename="page.png"/>
  <c c="a" r="0,0,6,8"/>
  <c c="b" r="6,0,12,8"/>
  <c c=" " r="12,0,15,8"/>
</Font>
)";

const char* const kScene = R"(<?xml version="1.0"?>
<SceneNode Type="SceneNode">
  <Properties><string Name="Name" Value="root"/></Properties>
  <SceneNode Type="TextNode">
    <Properties>
      <string Name="Name" Value="caption"/>
      <int Name="TextHAlign" Value="2"/>
      <font Name="Font" Value="fonts/tiny.qfnt"/>
      <stringw Name="Text" Value="%Hello%"/>
    </Properties>
  </SceneNode>
  <SceneNode Type="SpriteNode">
    <Properties>
      <string Name="Name" Value="picture"/>
      <bool Name="FlipX" Value="true"/>
      <atlasTexture Name="AtlasTexture" Value="images/picture.png"/>
    </Properties>
  </SceneNode>
  <SceneNode Type="NineGridSpriteNode">
    <Properties><vector2d Name="TopLeftDelta" Value="4;4"/></Properties>
  </SceneNode>
  <SceneNode Type="CheckBoxNode"><Properties><bool Name="IsChecked" Value="true"/></Properties></SceneNode>
  <SceneNode Type="BackButtonNode"><Properties><stringw Name="Text" Value="Back"/></Properties></SceneNode>
  <SceneNode Type="SliderNode"><Properties><float Name="Value" Value="20"/></Properties></SceneNode>
  <SceneNode Type="ProgressBarNode">
    <Properties><int Name="KnobType" Value="1"/></Properties>
    <SceneNode Type="BaseNode"><Properties><string Name="Name" Value="SlidingArea"/></Properties></SceneNode>
    <SceneNode Type="BaseNode"><Properties><string Name="Name" Value="Knob"/></Properties></SceneNode>
  </SceneNode>
</SceneNode>
)";

// The controls, the spawner and a particle system with an emitter file.
const char* const kControls = R"(<?xml version="1.0"?>
<SceneNode Type="SceneNode">
  <SceneNode Type="ListNode">
    <Properties>
      <bool Name="Circular" Value="false"/>
      <int Name="Orientation" Value="3"/>
      <int Name="ItemsCount" Value="3"/>
      <int Name="SelectedItem" Value="2"/>
      <stringwArray Name="Strings"><stringw Value="one"/><stringw Value="two"/><stringw Value="three"/></stringwArray>
    </Properties>
  </SceneNode>
  <SceneNode Type="EditNode">
    <Properties><stringw Name="Text" Value="name"/><int Name="MaxTextLength" Value="12"/><string Name="InputMask" Value="AS"/></Properties>
  </SceneNode>
  <SceneNode Type="TabSceneNode">
    <Properties><int Name="TabsCount" Value="2"/><int Name="ActiveTabIndex" Value="1"/></Properties>
    <SceneNode Type="BaseNode"><Properties><string Name="Name" Value="Tab1"/></Properties></SceneNode>
    <SceneNode Type="BaseNode"><Properties><string Name="Name" Value="Tab2"/></Properties></SceneNode>
    <SceneNode Type="ButtonNode"><Properties><string Name="Name" Value="Tab2Button"/></Properties></SceneNode>
  </SceneNode>
  <SceneNode Type="SpawnerNode">
    <Properties>
      <vector2d Name="ObjectsPerSecRange" Value="2;3"/>
      <properties Name="ObjectsProperties"><int Name="LifeTime" Value="5"/></properties>
      <string Name="ObjTemplate" Value="Leaf; Petal"/>
    </Properties>
  </SceneNode>
  <SceneNode Type="ParticleSystemNode">
    <Properties>
      <atlasTexture Name="ParticleTexture" Value="images/picture.png"/>
      <int Name="PregenTime" Value="400"/>
      <string Name="EmitterName" Value="effects/spark.xml"/>
    </Properties>
  </SceneNode>
  <SceneNode Type="SoundNode">
    <Properties><bool Name="Play" Value="true"/><string Name="SoundCueName" Value="MenuMusic"/><int Name="FadeOutTime" Value="-5"/></Properties>
  </SceneNode>
</SceneNode>
)";

const char* const kEmitter = R"(<?xml version="1.0"?>
<ParticleEmitter Type="PointEmitter"><Properties><vector2d Name="PPSRange" Value="20;20"/></Properties></ParticleEmitter>
)";

// Fixture that writes a font, two images, two scene files and an emitter into a scratch folder,
// then loads them through a content manager whose scene processor builds nodes with the
// application's node factory. The members are built in declaration order, and each one uses only
// those declared above it.
class EngineSceneFileTest : public ::testing::Test
{
protected:
    // The files are written after every member is built, so each test starts with the same
    // contents, and a test can overwrite one before loading it. The font's Texture names page.png,
    // which is written beside it in fonts/, and the 16 x 8 page covers the glyph rectangles, the
    // widest of which ends at 15.
    void SetUp() override
    {
        driver->makeTextures = true;
        folder.write("fonts/page.png", pngBytes(16, 8));
        folder.write("fonts/tiny.qfnt", kFont);
        folder.write("images/picture.png", pngBytes(20, 10));
        folder.write("menu.qscn", kScene);
        folder.write("controls.qscn", kControls);
        folder.write("effects/spark.xml", kEmitter);
    }

    // Clears the manager's cache before the members are destroyed, so content from this test does
    // not remain cached.
    void TearDown() override { manager->clearCache(); }

    // Runs inside the initializer of processors, so it relies on driver, fileSystem and factory
    // already existing, which is why they are declared before processors. Registering the scene
    // node processor with factory lets scene files create every class that factory knows.
    CContentProcessorsManager* makeProcessors()
    {
        auto* made = new CContentProcessorsManager(driver.get(), nullptr, fileSystem.get());
        registerSceneNodeProcessor(made, factory);
        return made;
    }

    // Returns null when the load fails or yields something other than a scene node; only a
    // SceneNode object is cast to BaseNode.
    RefPtr<BaseNode> load(const char* path)
    {
        CContentObject* object = manager->load(ContentType::SceneNode, StringW(path), false);
        if (object && object->getContentType() != ContentType::SceneNode)
        {
            // An object of the wrong type is dropped here rather than returned.
            object->drop();
            object = nullptr;
        }
        return RefPtr<BaseNode>(static_cast<BaseNode*>(object));
    }

    // Writes the tree through the scene processor into memory and returns the text as narrow
    // characters, so two saves can be compared directly and searched for a key.
    std::string save(BaseNode* root)
    {
        RefPtr<CMemoryFile> file(new CMemoryFile(StringW(u"saved.qscn"), 1024));
        // A failed save is reported but the method still reads whatever the file holds.
        EXPECT_TRUE(processors->getProcessor(ContentType::SceneNode)->save(manager.get(), root, file.get(), nullptr));
        std::string bytes(size_t(file->getSize()), '\0');
        file->seek(0);
        file->read(bytes.data(), s32(bytes.size()));
        // UTF-16 after a byte-order mark; the scene is ASCII.
        std::string text;
        // Starting at 2 skips the byte-order mark, and keeping the first byte of each pair keeps
        // ASCII when the low byte comes first: 'a' stored as 0x61 0x00 gives 'a'. A trailing odd
        // byte is ignored because the loop needs two bytes.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(bytes[i]);
        return text;
    }

    ScratchFolder folder;
    // Holds the translations that the %Hello% text is expanded from, and the tests set it before
    // loading.
    DictionaryScope dictionary;
    RefPtr<RecordingDriver> driver{new RecordingDriver()};
    RefPtr<CFileSystem> fileSystem{new CFileSystem()};
    CNodeFactory* factory = CServiceRegistry::getInstance()->getNodeFactory();
    // Must follow driver, fileSystem and factory, which makeProcessors reads during construction.
    RefPtr<CContentProcessorsManager> processors{makeProcessors()};
    RefPtr<CContentManager> manager{new CContentManager(driver.get(), fileSystem.get(), processors.get())};
};
} // namespace

// Uses a fresh factory, so only what registerEngineNodeClasses adds can be found, and every listed
// name must both be registered and create a node of exactly that type name.
TEST(EngineNodeClassesTest, RegistersTheEngineClassesBeforeAnyGameClass)
{
    RefPtr<CNodeFactory> factory(new CNodeFactory());
    registerEngineNodeClasses(factory.get());
    for (const char* name : kEngineClasses)
    {
        EXPECT_TRUE(factory->hasNodeClass(StringW(name))) << name;
        RefPtr<BaseNode> node(factory->createNode(StringW(name), ContentRef()));
        ASSERT_TRUE(node) << name;
        EXPECT_EQ(String(node->getTypeName().c_str()), String(name));
    }
    // Made by the scene manager, or only a base: never from a scene file.
    EXPECT_FALSE(factory->hasNodeClass(StringW("MessageBoxNode")));
    EXPECT_FALSE(factory->hasNodeClass(StringW("BaseProgressBarNode")));
    // A game class of an engine name does not replace it.
    factory->registerNodeClass(StringW("TextNode"), &createNodeOf<BaseNode>);
    RefPtr<BaseNode> text(factory->createNode(StringW("TextNode"), ContentRef()));
    EXPECT_NE(nodeCast<TextNode>(text.get()), nullptr);

    // The application's factory knows them, and message boxes can be made.
    EXPECT_TRUE(CServiceRegistry::getInstance()->getNodeFactory()->hasNodeClass(StringW("SliderNode")));
    // The hook that creates message boxes is set, so they can be made without a class entry in the
    // factory.
    EXPECT_NE(SceneManager::getMessageBoxHooks().create, nullptr);
}

// Every node in menu.qscn must load with its properties, and a save, reload and save again must
// give identical text.
TEST_F(EngineSceneFileTest, LoadsEveryClassWithItsPropertiesAndSavesItBack)
{
    // Set before loading, so the caption's %Hello% expands when its properties are read.
    dictionary.set("Hello", u"ab ba");
    RefPtr<BaseNode> root = load("menu.qscn");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->getChildCount(), 7u);
    const auto& children = root->getChildren();

    TextNode* caption = nodeCast<TextNode>(children[0]);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->getFont(), nullptr);
    EXPECT_EQ(String(caption->getShownText().c_str()), String("ab ba"));
    // One quad per character of "ab ba", the space included.
    EXPECT_EQ(caption->getQuads().getSize(), 5u);
    // Sum of the glyph widths: 6 + 6 + 3 + 6 + 6 = 27.
    EXPECT_FLOAT_EQ(caption->getTextWidth(), 27.0f);
    EXPECT_FLOAT_EQ(caption->getLineX(0), 37.0f); // centred: floor((100 - 27) / 2 + 0.5)

    SpriteNode* picture = nodeCast<SpriteNode>(children[1]);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->getAtlasTexture(), nullptr);
    EXPECT_TRUE(picture->getFlipX());
    picture->refreshIfDirty();
    // After the refresh the sprite takes the size of its 20 x 10 image.
    EXPECT_EQ(picture->getBounds(), Vector3(20.0f, 10.0f, 0.0f));

    ASSERT_NE(nodeCast<NineGridSpriteNode>(children[2]), nullptr);
    EXPECT_EQ(nodeCast<NineGridSpriteNode>(children[2])->getTopLeftDelta(), Vector2(4.0f, 4.0f));
    ASSERT_NE(nodeCast<CheckBoxNode>(children[3]), nullptr);
    EXPECT_TRUE(nodeCast<CheckBoxNode>(children[3])->isChecked());
    ASSERT_NE(nodeCast<BackButtonNode>(children[4]), nullptr);
    EXPECT_EQ(String(nodeCast<BackButtonNode>(children[4])->getText().c_str()), String("Back"));
    ASSERT_NE(nodeCast<SliderNode>(children[5]), nullptr);
    EXPECT_FLOAT_EQ(nodeCast<SliderNode>(children[5])->getValue(), 20.0f);
    ProgressBarNode* bar = nodeCast<ProgressBarNode>(children[6]);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->getKnob(), nullptr); // bound after loading, without a template
    bar->setValue(25.0f);
    // Setting the value to 25 must give the knob a width of 25.
    EXPECT_FLOAT_EQ(bar->getKnob()->getBounds().x, 25.0f);

    // Written back and read again, the tree writes the same text.
    const std::string first = save(root.get());
    // The font is written back as the path it was loaded from.
    EXPECT_NE(first.find("<font Name=\"Font\" Value=\"fonts/tiny.qfnt\""), std::string::npos);
    folder.write("again.qscn", first);
    RefPtr<BaseNode> again = load("again.qscn");
    ASSERT_TRUE(again);
    // Text is compared rather than nodes, so any property lost or changed on reload shows up as a
    // difference.
    EXPECT_EQ(save(again.get()), first);
}

// On a language change the caption must expand its text again and load its font again.
TEST_F(EngineSceneFileTest, ALanguageChangeExpandsTheTextAgainAndReloadsTheFont)
{
    dictionary.set("Hello", u"ab");
    RefPtr<BaseNode> root = load("menu.qscn");
    ASSERT_TRUE(root);
    TextNode* caption = nodeCast<TextNode>(root->getChildren()[0]);
    ASSERT_NE(caption, nullptr);
    // Kept only to compare pointers after the reload.
    CFont* before = caption->getFont();
    ASSERT_NE(before, nullptr);

    dictionary.set("Hello", u"bab");
    RefPtr<CEvent> changed(new CLanguageChangedEvent());
    // Sent straight to the caption, with no scene to deliver it.
    caption->onEvent(changed.get());
    EXPECT_EQ(String(caption->getShownText().c_str()), String("bab"));
    ASSERT_NE(caption->getFont(), nullptr);
    // A different pointer shows the font was loaded again rather than kept.
    EXPECT_NE(caption->getFont(), before);
    // "bab" has three characters, so three quads.
    EXPECT_EQ(caption->getQuads().getSize(), 3u);

    // A font that no longer loads leaves the text without one.
    folder.write("fonts/tiny.qfnt", "not a font");
    caption->onEvent(changed.get());
    // A failed reload clears the font, and with no font the text builds no quads.
    EXPECT_EQ(caption->getFont(), nullptr);
    EXPECT_TRUE(caption->getQuads().isEmpty());
}

// The controls file must load its list, edit box, tabs, spawner, particle system and sound with
// their properties, and the second save must match the first.
TEST_F(EngineSceneFileTest, LoadsTheControlsSpawnerAndParticlesAndSavesThemBack)
{
    RefPtr<BaseNode> root = load("controls.qscn");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->getChildCount(), 6u);
    const auto& children = root->getChildren();

    ListNode* list = nodeCast<ListNode>(children[0]);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isCircular());
    EXPECT_EQ(list->getOrientation(), 3);
    EXPECT_EQ(list->getItemsCount(), 3);
    EXPECT_EQ(list->getSelectedIndex(), 2);
    EXPECT_EQ(list->getItemText(2, 0), StringW(u"three"));
    EditNode* edit = nodeCast<EditNode>(children[1]);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getText(), StringW(u"name"));
    EXPECT_EQ(edit->getMaxTextLength(), 12);
    EXPECT_EQ(edit->getMaskFlags(), EditNode::kMaskLetters | EditNode::kMaskBlanks);
    TabSceneNode* tabs = nodeCast<TabSceneNode>(children[2]);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->getActiveTabIndex(), 1);
    EXPECT_NE(tabs->getPage(1), nullptr); // bound after loading
    // Only the second tab has a button in the file, named Tab2Button, so the first has none.
    EXPECT_EQ(tabs->getButton(0), nullptr);
    EXPECT_NE(tabs->getButton(1), nullptr);
    SpawnerNode* spawner = nodeCast<SpawnerNode>(children[3]);
    ASSERT_NE(spawner, nullptr);
    // The spaces after the separator in "Leaf; Petal" are gone when read back.
    EXPECT_EQ(spawner->getTemplateNames(), String("Leaf;Petal"));
    ASSERT_NE(spawner->getObjectsProperties(), nullptr);
    EXPECT_EQ(spawner->getObjectsProperties()->getInt("LifeTime"), 5);
    ParticleSystemNode* particles = nodeCast<ParticleSystemNode>(children[4]);
    ASSERT_NE(particles, nullptr);
    ASSERT_NE(particles->getEmitter(), nullptr);
    // The emitter comes from effects/spark.xml, whose PPSRange is 20;20.
    EXPECT_EQ(particles->getEmitter()->ppsRange, Vector2(20.0f, 20.0f));
    EXPECT_EQ(particles->getEmitterName(), String("effects/spark.xml"));
    EXPECT_NE(particles->getParticleTexture(), nullptr);
    EXPECT_EQ(particles->getPregenTime(), 400);
    SoundNode* sound = nodeCast<SoundNode>(children[5]);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getSoundCueName(), NameId("MenuMusic"));
    EXPECT_TRUE(sound->getPlay());
    // The file's FadeOutTime of -5 reads as 0.
    EXPECT_EQ(sound->getFadeOutTime(), 0);

    const std::string first = save(root.get());
    folder.write("again.qscn", first);
    RefPtr<BaseNode> again = load("again.qscn");
    ASSERT_TRUE(again);
    // Compared as text, so any key lost or changed on reload shows up as a difference.
    EXPECT_EQ(save(again.get()), first);
}
