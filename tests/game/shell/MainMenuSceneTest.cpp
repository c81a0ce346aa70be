// The main menu: its buttons and keys as tables of what they open, the new-game rule, the welcome
// text and the final credits, and the player selection it opens without a player (after the
// warning when the saved players were damaged).
#include "tests/game/support/GameTestSupport.h"

#include <algorithm>

#include "engine/app/ServiceRegistry.h"
#include "engine/core/Scheduler.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Font.h"
#include "engine/content/ProfileStore.h"
#include "engine/io/ContentTypes.h"
#include "engine/io/FileSystem.h"
#include "engine/content/TextDictionary.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneManager.h"
#include "game/nodes/ParallaxNode.h"
#include "game/shell/GameSettings.h"
#include "game/shell/IntroScene.h"
#include "game/shell/MainMenuScene.h"

namespace
{
// A node that records the states it is asked to enter.
class MenuStateRecorder : public BaseNode
{
public:
    MenuStateRecorder(BaseNode* parentNode, const char* name) : BaseNode(ContentRef(), parentNode, nullptr)
    {
        setName(NameId(name));
    }
    void setState(NameId state, StateFallback fallback, NameId reported) override
    {
        states.push_back(state.getName().c_str());
        BaseNode::setState(state, fallback, reported);
    }
    std::vector<std::string> states;
};

// A node made with a parent: the parent holds the only reference.
template <class T> T* owned(T* node)
{
    node->drop();
    return node;
}

// The menu's scene as the scene file lays it out.
struct MenuNodes
{
    // Made after the stage started: the menu loads the scenes it opens through the game's contents.
    MenuNodes()
        : menu(new GMainMenuScene(ContentRef(GGameApplication::getInstance()->getContentManager(), StringW()), nullptr,
                                  nullptr))
    {
        menu->setName(NameId("Menu"));
        backdrop = owned(new MenuStateRecorder(menu.get(), "BgScene"));
        parallax = owned(new GParallaxNode(ContentRef(), backdrop, nullptr));
        parallax->setName(NameId("ParallaxBg"));
        credits = owned(new MenuStateRecorder(backdrop, "FinalCredits"));
        MenuStateRecorder* lines = owned(new MenuStateRecorder(credits, "Credits"));
        line = owned(new TextNode(ContentRef(), lines, nullptr));
        buttons = owned(new MenuStateRecorder(menu.get(), "Buttons"));
        bubble = owned(new MenuStateRecorder(menu.get(), "Scene_bubl"));
        welcome = owned(new TextNode(ContentRef(), bubble, nullptr));
        welcome->setName(NameId("WelcomeText"));
        menu->postLoad();
    }

    RefPtr<GMainMenuScene> menu;
    MenuStateRecorder* backdrop;
    GParallaxNode* parallax;
    MenuStateRecorder* credits;
    TextNode* line;
    MenuStateRecorder* buttons;
    MenuStateRecorder* bubble;
    TextNode* welcome;
};

class MainMenuStage : public GameStage
{
public:
    MainMenuStage()
    {
        CNodeFactory* factory = CServiceRegistry::getInstance()->getNodeFactory();
        factory->registerNodeClass(StringW(u"GIntroScene"), &createNodeOf<GIntroScene>);
        GBaseSceneNode::setLoadingSceneSetup(&setupLoadingScene);
        folder.write("assets/scenes/IntroScene.qscn", sceneFile("GIntroScene", "Loading"));
        for (const char* name : {"QuitConfirmationScene", "SelectPlayerScene", "SelectPlayerInputNameScene",
                                 "OptionsScene", "AchievementsScene"})
            folder.write(std::string("assets/scenes/") + name + ".qscn", sceneFile("SceneNode", name));
    }
    ~MainMenuStage() { GBaseSceneNode::setLoadingSceneSetup(nullptr); }

    void addPlayer()
    {
        CProfileStore* store = application->getProfileStore();
        store->addProfile(StringW(u"Ann"));
        store->selectProfile(0);
    }
    void show(GMainMenuScene* menu)
    {
        game->getSceneManager()->replaceScenes(menu);
        runGameFor(*this, 200);
    }
    // The scene chain from the top down, by name.
    std::vector<std::string> chain() const
    {
        std::vector<std::string> names;
        for (SceneNode* s = game->getSceneManager()->getActiveScene(); s; s = s->getSceneBelow())
            names.push_back(s->getName().getName().c_str());
        return names;
    }
    GIntroScene* loading() const
    {
        SceneNode* active = game->getSceneManager()->getActiveScene();
        return active && active->isKindOf(GAME_TYPE_INTRO_SCENE) ? static_cast<GIntroScene*>(active) : nullptr;
    }
};

bool press(GMainMenuScene* menu, BaseNode* control)
{
    RefPtr<CEvent> pressed(new CControlPressedEvent(control));
    return menu->onEvent(pressed.get());
}

bool keyUp(GMainMenuScene* menu, u32 key)
{
    RefPtr<CEvent> released(new CKeyUpEvent(0, key, false, false, 0, false));
    return menu->onEvent(released.get());
}
} // namespace

TEST(MainMenuSceneTest, ButtonsOpenTheirScenesAboveTheMenu)
{
    struct Case
    {
        const char* button;
        const char* opened;   // the scene on top afterwards
        const char* outState; // the menu's children leave by it
    };
    const Case cases[] = {
        {"QuitButton", "QuitConfirmationScene", "NoTransTo"},
        {"ChangePlayerButton", "SelectPlayerScene", "NavFromSlide"},
        {"OptionsButton", "OptionsScene", "NavFromSlide"},
        {"AchievementsButton", "AchievementsScene", "NavFromSlide"},
    };
    for (const Case& c : cases)
    {
        MainMenuStage stage;
        ASSERT_TRUE(stage.start());
        stage.addPlayer();
        MenuNodes nodes;
        stage.show(nodes.menu.get());
        nodes.buttons->states.clear();
        RefPtr<BaseNode> button(new BaseNode(ContentRef(), nullptr, nullptr));
        button->setName(NameId(c.button));
        EXPECT_TRUE(press(nodes.menu.get(), button.get())) << c.button;
        runGameFor(stage, 200);
        EXPECT_EQ(stage.chain(), (std::vector<std::string>{c.opened, "Menu"})) << c.button;
        const std::vector<std::string>& states = nodes.buttons->states;
        EXPECT_NE(std::find(states.begin(), states.end(), c.outState), states.end()) << c.button;
        // The menu stays visible below and keeps its update hook on its own scheduler.
        EXPECT_TRUE(nodes.menu->isVisible());
        EXPECT_EQ(nodes.menu->getUpdateObject()->getScheduler(), static_cast<IScheduler*>(nodes.menu->getScheduler()));
    }
    MainMenuStage stage;
    ASSERT_TRUE(stage.start());
    stage.addPlayer();
    MenuNodes nodes;
    stage.show(nodes.menu.get());
    RefPtr<BaseNode> other(new BaseNode(ContentRef(), nullptr, nullptr));
    other->setName(NameId("Elsewhere"));
    EXPECT_FALSE(press(nodes.menu.get(), other.get()));
}

TEST(MainMenuSceneTest, KeysOpenTheQuitConfirmationAndInDeveloperModeTheCredits)
{
    MainMenuStage stage;
    ASSERT_TRUE(stage.start());
    stage.addPlayer();
    MenuNodes nodes;
    stage.show(nodes.menu.get());

    EXPECT_FALSE(keyUp(nodes.menu.get(), 65)); // A without developer mode: nothing
    EXPECT_TRUE(nodes.buttons->isVisible());
    setDeveloperMode(true);
    EXPECT_FALSE(keyUp(nodes.menu.get(), 65));
    setDeveloperMode(false);
    EXPECT_FALSE(nodes.buttons->isVisible());
    EXPECT_FALSE(nodes.bubble->isVisible());
    EXPECT_EQ(nodes.credits->states.back(), "Appear");
    EXPECT_EQ(nodes.backdrop->states.back(), "NavFromSlide");
    EXPECT_FALSE(nodes.line->getPixelSnap());

    // The end of the credits' scrolling brings the menu back.
    RefPtr<CEvent> scrolled(new CChildAnimStateFinishedEvent(nodes.credits->getChildren()[0], NameId("Scrolling")));
    EXPECT_FALSE(nodes.menu->onEvent(scrolled.get()));
    EXPECT_TRUE(nodes.buttons->isVisible());
    EXPECT_TRUE(nodes.bubble->isVisible());
    EXPECT_EQ(nodes.buttons->states.back(), "NavBackToSlide");
    EXPECT_EQ(nodes.credits->states.back(), "Disappear");
    EXPECT_EQ(nodes.backdrop->states.back(), "NavBackToSlide");

    EXPECT_TRUE(keyUp(nodes.menu.get(), 27));
    runGameFor(stage, 200);
    EXPECT_EQ(stage.chain(), (std::vector<std::string>{"QuitConfirmationScene", "Menu"}));
}

TEST(MainMenuSceneTest, NewGameTakesAFreshPlayerToTheFirstLevelAndOthersToTheMap)
{
    struct Case
    {
        bool player;
        bool playFirstLevel;
        s32 maxUnlocked;
        s32 mode;
        s32 levelIndex; // stored afterwards
    };
    const Case cases[] = {
        {true, true, -1, 2, 0},
        {true, true, 3, 2, 7},
        {true, false, -1, 1, 7},
        {false, true, -1, 1, -1},
    };
    for (const Case& c : cases)
    {
        MainMenuStage stage;
        ASSERT_TRUE(stage.start());
        if (c.player)
        {
            stage.addPlayer();
            CProfile* player = getSelectedPlayer();
            player->setBool(SettingKey::PlayFirstLevel, c.playFirstLevel);
            player->setInt(SettingKey::MaxUnlockedLevelIndex, c.maxUnlocked);
            player->setInt(SettingKey::LevelIndex, 7);
        }
        MenuNodes nodes;
        stage.show(nodes.menu.get());
        RefPtr<BaseNode> button(new BaseNode(ContentRef(), nullptr, nullptr));
        button->setName(NameId("NewGameButton"));
        EXPECT_TRUE(press(nodes.menu.get(), button.get()));
        ASSERT_NE(stage.loading(), nullptr);
        EXPECT_EQ(stage.loading()->getMode(), c.mode);
        if (CProfile* player = getSelectedPlayer())
        {
            EXPECT_EQ(player->getInt(SettingKey::LevelIndex), c.levelIndex);
        }
    }
}

TEST(MainMenuSceneTest, ArrivalGreetsThePlayerAndPlaysTheCreditsOnce)
{
    MainMenuStage stage;
    ASSERT_TRUE(stage.start());
    CServiceRegistry::getInstance()->getDictionary()->set("MainMenu_WelcomeTxt", StringW(u"Welcome, #p!"));
    stage.addPlayer();
    getSelectedPlayer()->setBool(SettingKey::ShowFinalCredits, true);
    MenuNodes nodes;
    stage.show(nodes.menu.get());
    EXPECT_EQ(nodes.welcome->getText(), StringW(u"Welcome, Ann!"));
    EXPECT_FALSE(getSelectedPlayer()->getBool(SettingKey::ShowFinalCredits));
    EXPECT_EQ(nodes.credits->states.back(), "Appear");
    EXPECT_EQ(stage.chain(), (std::vector<std::string>{"Menu"}));
    EXPECT_EQ(nodes.menu->getUpdateObject()->getScheduler(), static_cast<IScheduler*>(nodes.menu->getScheduler()));
}

TEST(MainMenuSceneTest, TheGreetingShrinksToFitTheLongestName)
{
    MainMenuStage stage;
    ASSERT_TRUE(stage.start());
    stage.application->getFileSystem()->addFileArchive(StringW(QRN_SOURCE_DIR "/assets"), nullptr);
    RefPtr<CFont> font(static_cast<CFont*>(
        stage.game->getContentManager()->load(ContentType::Font, StringW(u"fonts/Text.qfnt"), false)));
    ASSERT_NE(font, nullptr);
    CServiceRegistry::getInstance()->getDictionary()->set("MainMenu_WelcomeTxt", StringW(u"Welcome, #p!"));
    CProfileStore* store = stage.application->getProfileStore();
    const struct
    {
        const char16_t* name;
        bool shrinks;
    } cases[] = {{u"Ann", false}, {u"WWWWWWWWWWWWWWWW", true}, {u"Bo", false}};
    MenuNodes nodes;
    nodes.welcome->setFont(font.get());
    nodes.welcome->setBounds(Vector3(320.0f, 52.0f, 0.0f));
    for (const auto& c : cases)
    {
        store->addProfile(StringW(c.name));
        store->selectProfile(store->getProfileCount() - 1);
        stage.show(nodes.menu.get());
        EXPECT_LE(nodes.welcome->getTextWidth(), 320.5f) << String(c.name).c_str();
        EXPECT_EQ(nodes.welcome->getFontScale() < 1.0f, c.shrinks) << String(c.name).c_str();
    }
}

TEST(MainMenuSceneTest, WithoutAPlayerTheNameEntryOpensAboveThePlayerSelection)
{
    MainMenuStage stage;
    ASSERT_TRUE(stage.start());
    CServiceRegistry::getInstance()->getDictionary()->set("MainMenu_WelcomeTxt", StringW(u"Welcome, #p!"));
    MenuNodes nodes;
    nodes.welcome->setText(StringW(u"Welcome, Bob!"));
    stage.show(nodes.menu.get());
    EXPECT_EQ(stage.chain(), (std::vector<std::string>{"SelectPlayerInputNameScene", "SelectPlayerScene", "Menu"}));
    // The greeting below the two scenes names nobody.
    EXPECT_TRUE(nodes.welcome->getText().empty());

    // Damaged saved players: a warning first; its button, or the box closed any other way (-1),
    // opens the same two scenes.
    for (const s32 result : {0, -1})
    {
        SCOPED_TRACE(result);
        MainMenuStage damaged;
        damaged.folder.write("data/profile.dat", "not a profile at all");
        ASSERT_TRUE(damaged.start());
        ASSERT_FALSE(damaged.application->getProfileStore()->isCheckPassed());
        MenuNodes warned;
        damaged.show(warned.menu.get());
        EXPECT_NE(damaged.chain(),
                  (std::vector<std::string>{"SelectPlayerInputNameScene", "SelectPlayerScene", "Menu"}));
        RefPtr<CEvent> closed(new CMessageBoxClosedEvent(result));
        EXPECT_TRUE(warned.menu->onEvent(closed.get()));
        runGameFor(damaged, 200);
        const std::vector<std::string> chain = damaged.chain();
        ASSERT_GE(chain.size(), 2u);
        EXPECT_EQ(chain[0], "SelectPlayerInputNameScene");
        EXPECT_EQ(chain[1], "SelectPlayerScene");
    }
}
