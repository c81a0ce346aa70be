// The logos scene on the headless game: class and title set-up on arrival, the logo sequence on a
// stepped clock, skipping, placement of stretched and natural logos, and the way to the main menu.
#include "tests/game/support/GameTestSupport.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/image/PngImageWriter.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/WriteFile.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneManager.h"
#include "engine/content/TextDictionary.h"
#include "game/main/GameClasses.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/LogosConfig.h"
#include "game/shell/LogosScene.h"

namespace
{
// A holder that records the states it runs.
class StateHolder : public BaseNode
{
public:
    StateHolder(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager) : BaseNode(ref, parentNode, manager) {}
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parentNode, BaseNode* manager) const override
    {
        return cloneNodeAs<StateHolder>(this, parentNode, manager);
    }
    void setState(NameId name, StateFallback fallback, NameId reported) override
    {
        states.push_back(name.getName().c_str());
        BaseNode::setState(name, fallback, reported);
    }
    std::vector<std::string> states;
};

// The loading scene's stand-in: its arrival is the navigation to the main menu.
class IntroStandIn : public GBaseSceneNode
{
public:
    using GBaseSceneNode::GBaseSceneNode;
    bool isKindOf(s32 id) const override { return id == GAME_TYPE_INTRO_SCENE || GBaseSceneNode::isKindOf(id); }
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parentNode, BaseNode* manager) const override
    {
        return cloneNodeAs<IntroStandIn>(this, parentNode, manager);
    }
};

std::string holder(const char* name)
{
    return std::string("<SceneNode Type=\"LogoHolder\"><Properties><string Name=\"Name\" Value=\"") + name +
           "\" /><vector3d Name=\"Bounds\" Value=\"1024;768;0\" /></Properties>"
           "<SceneNode Type=\"GRectangleNode\"><Properties><string Name=\"Name\" Value=\"Bg\" />"
           "<vector3d Name=\"Bounds\" Value=\"1024;768;0\" /></Properties></SceneNode>"
           "<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"Logo\" /></Properties>"
           "</SceneNode></SceneNode>";
}

class LogosStage : public GameStage
{
public:
    LogosStage()
    {
        addGameClasses();
        CNodeFactory* factory = CServiceRegistry::getInstance()->getNodeFactory();
        factory->registerNodeClass(StringW(u"LogoHolder"), &createNodeOf<StateHolder>);
        factory->registerNodeClass(StringW(u"IntroStandIn"), &createNodeOf<IntroStandIn>);
        folder.write("assets/scenes/LogosScene.qscn",
                     "<?xml version=\"1.0\"?>\n<SceneNode Type=\"GLogosScene\"><Properties>"
                     "<string Name=\"Name\" Value=\"Logos\" /></Properties>"
                     "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Scene\" /></Properties>" +
                         holder("Logo1") + holder("Logo2") + "</SceneNode></SceneNode>");
        folder.write("assets/scenes/IntroScene.qscn", sceneFile("IntroStandIn", "Loading"));
        folder.write("assets/strings/Dictionary.xml",
                     "<?xml version=\"1.0\"?>\n<Dictionary><s n=\"TitleName\">Test Valley</s></Dictionary>");
    }

    ~LogosStage() { clearGameClasses(); }

    void logos(const std::string& entries)
    {
        folder.write("assets/logos/Logos.xml", "<?xml version=\"1.0\"?>\n<Logos>" + entries + "</Logos>");
    }

    // A blank image of the size as a PNG below the assets.
    void image(const std::string& name, u32 width, u32 height)
    {
        RefPtr<CSoftwareImage> picture(
            new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(width, height)));
        picture->fill(Color(0xFF808080u));
        std::filesystem::create_directories(folder.path + "/assets/logos");
        RefPtr<IWriteFile> file(
            application->getFileSystem()->createAndWriteFile(folder.wide("assets/logos/" + name), false));
        ASSERT_TRUE(file);
        RefPtr<CPngImageWriter> writer(new CPngImageWriter());
        ASSERT_TRUE(writer->writeImage(file.get(), picture.get(), 0));
    }

    GLogosScene* scene() const { return nodeCast<GLogosScene>(game->getSceneManager()->getActiveScene()); }
    StateHolder* holderNode(const char* name) const
    {
        return static_cast<StateHolder*>(scene()->findChild(NameId(name), -1));
    }
    SpriteNode* sprite(const char* holderName) const
    {
        return nodeCast<SpriteNode>(holderNode(holderName)->findChild(NameId("Logo"), 1));
    }
    bool atMainMenu() const
    {
        SceneNode* active = game->getSceneManager()->getActiveScene();
        return active && active->getName() == NameId("Loading");
    }

    // Runs 20 ms ticks until the main menu is requested; the time that took, or -1 after limit.
    s64 runUntilMainMenu(s64 limit)
    {
        const s64 start = clock.now;
        while (!atMainMenu())
        {
            if (clock.now - start > limit)
                return -1;
            step(20);
        }
        return clock.now - start;
    }

    void step(u32 milliseconds)
    {
        for (u32 done = 0; done < milliseconds; done += 20)
        {
            clock.now += 20;
            application->getTimer()->sampleRealTime();
            application->tick(true, false, 20, 20, 200);
        }
    }
};
} // namespace

TEST(LogosSceneTest, ArrivalRegistersTheGameClassesAndSetsTheTitle)
{
    LogosStage stage;
    stage.logos("");
    ASSERT_TRUE(stage.start());
    ASSERT_NE(stage.scene(), nullptr);
    EXPECT_TRUE(stage.application->getRunWhileInactive());
    EXPECT_TRUE(CServiceRegistry::getInstance()->getNodeFactory()->hasNodeClass(StringW(u"GRectangleNode")));
    EXPECT_TRUE(stage.application->captions.back() == u"Test Valley");
    CServiceRegistry::getInstance()->getDictionary()->clear();
}

TEST(LogosSceneTest, ThreeLogosOfASecondThenTheMainMenu)
{
    LogosStage stage;
    stage.image("A.png", 64, 32);
    stage.logos("<Logo Image=\"logos/A.png\" Time=\"1000\"/><Logo Image=\"logos/A.png\" Time=\"1000\"/>"
                "<Logo Image=\"logos/A.png\" Time=\"1000\"/>");
    ASSERT_TRUE(stage.start());
    const s64 elapsed = stage.runUntilMainMenu(10000);
    // Three logos and the last one's fade-out, measured in scheduler steps of 30 ms or more.
    EXPECT_GE(elapsed, 4000);
    EXPECT_LE(elapsed, 4200);
    EXPECT_TRUE(stage.game->getLogosConfig()->getLogos().isEmpty());
}

TEST(LogosSceneTest, HoldersSwapAndTheFirstLogoArrivesWithItsOwnState)
{
    LogosStage stage;
    stage.image("A.png", 300, 100);
    stage.logos("<Logo Image=\"logos/A.png\" Time=\"500\" BgColor=\"ff112233\"/>"
                "<Logo Image=\"logos/A.png\" Time=\"500\" BgColor=\"ff445566\"/>");
    ASSERT_TRUE(stage.start());
    stage.step(40);
    StateHolder* first = stage.holderNode("Logo1");
    StateHolder* second = stage.holderNode("Logo2");
    ASSERT_NE(second, nullptr);
    auto has = [](const std::vector<std::string>& states, const char* name)
    { return std::find(states.begin(), states.end(), name) != states.end(); };
    EXPECT_TRUE(has(second->states, "Swap0"));
    EXPECT_FALSE(has(second->states, "Swap"));
    EXPECT_EQ(second->findChild(NameId("Bg"), 1)->getTintColor().color, 0xFF112233u);

    // An unstretched logo takes its natural size, centred in the holder.
    SpriteNode* logo = stage.sprite("Logo2");
    ASSERT_NE(logo->getAtlasTexture(), nullptr);
    EXPECT_FLOAT_EQ(logo->getPosition().x, 362.0f);
    EXPECT_FLOAT_EQ(logo->getPosition().y, 334.0f);
    logo->refreshIfDirty();
    EXPECT_FLOAT_EQ(logo->getBounds().x, 300.0f);
    EXPECT_FLOAT_EQ(logo->getBounds().y, 100.0f);

    stage.step(520);
    EXPECT_TRUE(has(second->states, "Swap"));
    EXPECT_TRUE(has(first->states, "Swap"));
    // Holder 1 now shows what holder 2 showed before.
    EXPECT_EQ(first->findChild(NameId("Bg"), 1)->getTintColor().color, 0xFF112233u);
    EXPECT_EQ(second->findChild(NameId("Bg"), 1)->getTintColor().color, 0xFF445566u);
    EXPECT_EQ(stage.sprite("Logo1")->getAtlasTexture(), logo->getAtlasTexture());
}

TEST(LogosSceneTest, StretchedLogosFillTheScreenOnTheirLongerSide)
{
    struct Case
    {
        u32 width, height;
        f32 x, y, drawnWidth, drawnHeight;
    } cases[] = {
        {2048, 512, 0, 256, 1024, 256},
        {600, 800, 224, 0, 576, 768},
        {400, 400, 128, 0, 768, 768}, // equal sides: scaled to the height
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        LogosStage stage;
        stage.image("S.png", c.width, c.height);
        stage.logos("<Logo Image=\"logos/S.png\" Time=\"500\" Stretched=\"true\"/>");
        ASSERT_TRUE(stage.start());
        stage.step(40);
        SpriteNode* logo = stage.sprite("Logo2");
        EXPECT_FLOAT_EQ(logo->getPosition().x, c.x);
        EXPECT_FLOAT_EQ(logo->getPosition().y, c.y);
        EXPECT_FLOAT_EQ(logo->getBounds().x, c.drawnWidth);
        EXPECT_FLOAT_EQ(logo->getBounds().y, c.drawnHeight);
        EXPECT_EQ(logo->getImageStretchX(), 1);
        EXPECT_EQ(logo->getImageStretchY(), 1);
    }
}

TEST(LogosSceneTest, EscAndClicksSkipOnlySkippableLogos)
{
    LogosStage stage;
    stage.image("A.png", 32, 32);
    stage.logos("<Logo Image=\"logos/A.png\" Time=\"5000\" Skippable=\"true\"/>"
                "<Logo Image=\"logos/A.png\" Time=\"5000\"/>");
    ASSERT_TRUE(stage.start());
    stage.step(40);
    GLogosScene* scene = stage.scene();
    ASSERT_TRUE(scene->isLogoSkippable());
    RefPtr<CKeyUpEvent> escape(new CKeyUpEvent(0, 27, false, false, 0, false));
    RefPtr<CKeyUpEvent> enter(new CKeyUpEvent(0, 13, false, false, 0, false));
    EXPECT_FALSE(scene->onEvent(enter.get()));
    EXPECT_TRUE(scene->onEvent(escape.get()));
    EXPECT_EQ(scene->getLogoTimeLeft(), 0);
    stage.step(60);
    // The second logo: not skippable, and a click reaches no child of the scene.
    EXPECT_GT(scene->getLogoTimeLeft(), 4000);
    EXPECT_FALSE(scene->isLogoSkippable());
    RefPtr<CMouseLeftDownEvent> click(new CMouseLeftDownEvent(10, 10, 0));
    EXPECT_TRUE(scene->forwardEventDown(DELIVER_HANDLE_THEN_DOWN, click.get()));
    EXPECT_TRUE(scene->onEvent(escape.get()));
    EXPECT_GT(scene->getLogoTimeLeft(), 4000);
}

TEST(LogosSceneTest, MissingImagesAndAnEmptyListOnlyPause)
{
    {
        LogosStage stage;
        stage.logos("");
        ASSERT_TRUE(stage.start());
        const s64 elapsed = stage.runUntilMainMenu(5000);
        EXPECT_GE(elapsed, 1000);
        EXPECT_LE(elapsed, 1100);
    }
    {
        LogosStage stage;
        stage.image("A.png", 32, 32);
        stage.logos("<Logo Image=\"logos/Missing.png\" Time=\"3000\"/><Logo Image=\"logos/A.png\" Time=\"500\"/>");
        ASSERT_TRUE(stage.start());
        stage.step(40);
        // The missing picture shows for no time and the next logo arrives as a first one.
        stage.step(60);
        EXPECT_NE(stage.sprite("Logo2")->getAtlasTexture(), nullptr);
        StateHolder* second = stage.holderNode("Logo2");
        EXPECT_EQ(std::count(second->states.begin(), second->states.end(), "Swap0"), 2);
        const s64 elapsed = stage.runUntilMainMenu(5000);
        EXPECT_GE(elapsed, 1400);
        EXPECT_LE(elapsed, 1600);
        // Shown once per run: a second showing finds the list empty.
        EXPECT_FALSE(GLogosScene(ContentRef(), nullptr, nullptr).showNextLogo());
    }
}
