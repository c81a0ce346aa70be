// The in-game menu: its buttons, the yes/no boxes before leaving the level (any answer but the
// first button is a no), the overlay cleared on the way to the main menu and on restart, and the
// level number shown over the game-play scene.
#include "tests/game/support/SceneTestSupport.h"

#include "engine/content/TextDictionary.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/MessageBoxNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/shell/CursorNode.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/GameHooks.h"
#include "game/shell/InGameMenuScene.h"

namespace
{
// MenuStage builds the chain the in-game menu works on. After start() it replaces the scenes with
// a LevelLoader, runs the game, and pushes a GamePlayScene above it. It then builds a
// GInGameMenuScene by hand with named buttons and a Panel, LevelNumber, Text path for the level
// label. It also puts a scene on the overlay manager and disables the overlay scheduler, so the
// tests can see whether leaving the level clears both. open() pushes the menu onto the level;
// answer() closes the menu's pending box with a button index, and the tests then check where the
// chain ends.
struct MenuStage
{
    MenuStage()
    {
        // The class is registered before IntroScene.qscn, which names TestIntroScene and the scene
        // Loading, can be loaded; the answers for the map and the main menu end on that Loading
        // scene.
        registerClass<KindOfScene<GAME_TYPE_INTRO_SCENE>>(u"TestIntroScene");
        stage.folder.write("assets/scenes/IntroScene.qscn", sceneFile("TestIntroScene", "Loading"));
        copyKitFiles(stage, {"strings/Dictionary.xml", "scenes/Cursor.qscn"});
        // A constructor cannot assert, so the result of start() is kept for each test to check.
        started = stage.start();
        setupTitleAndDictionary();
        SceneManager* manager = stage.game->getSceneManager();
        loader = make<GAME_TYPE_BASE_SCENE>("LevelLoader");
        level = make<GAME_TYPE_GAME_PLAY_SCENE>("GamePlayScene");
        manager->replaceScenes(loader.get());
        runGameFor(stage, 100);
        loader->pushScene(level.get(), false);
        runGameFor(stage, 100);
        menu.reset(new GInGameMenuScene(ContentRef(), nullptr, nullptr));
        for (const char* name : {"ResumeButton", "RestartButton", "OptionsButton", "MainMenuButton",
                                 "ReturnToMapButton", "ExitGameButton", "Other"})
        {
            // Each button has the menu as its parent, and the local reference is dropped at once;
            // the buttons are found again only by name through button().
            auto* button = new ButtonNode(ContentRef(), menu.get(), nullptr);
            button->setName(NameId(name));
            button->drop();
        }
        auto* holder = new BaseNode(ContentRef(), menu.get(), nullptr);
        holder->setName(NameId("Panel"));
        holder->drop();
        auto* number = new BaseNode(ContentRef(), holder, nullptr);
        number->setName(NameId("LevelNumber"));
        number->drop();
        // A raw pointer into the menu tree, kept so the tests can read and set the level label
        // directly.
        text = new TextNode(ContentRef(), number, nullptr);
        text->setName(NameId("Text"));
        text->drop();
        // Something on the overlay, with its scheduler stopped, as a level leaves it.
        overlayScene = make<GAME_TYPE_BASE_SCENE>("OverlayHint");
        stage.game->getOverlaySceneManager()->replaceScenes(overlayScene.get());
        stage.game->getOverlayScheduler()->setEnabled(false);
    }

    template <s32 Kind> RefPtr<GBaseSceneNode> make(const char* name)
    {
        RefPtr<GBaseSceneNode> scene(new KindOfScene<Kind>(ContentRef(), nullptr, nullptr));
        scene->setName(NameId(name));
        return scene;
    }

    void open()
    {
        level->pushScene(menu.get(), true);
        runGameFor(stage, 100);
    }
    BaseNode* button(const char* name) { return menu->findChild(NameId(name), 1); }
    // Closes the menu's open box as if the button with index result were chosen; the cases also
    // use -1 for a box closed without any button.
    bool answer(s32 result) { return boxClosed(menu.get(), result); }
    SceneNode* active() { return stage.game->getSceneManager()->getActiveScene(); }
    // True when the overlay manager has no active scene, meaning OverlayHint was removed.
    bool overlayCleared() { return stage.game->getOverlaySceneManager()->getActiveScene() == nullptr; }

    GameStage stage;
    bool started = false;
    RefPtr<GBaseSceneNode> loader, level, overlayScene;
    RefPtr<GInGameMenuScene> menu;
    TextNode* text = nullptr;
};

// Level-number reader installed through setGamePlayLevelNumberReader; it ignores its node, so the
// label must read Level 7.
s32 levelSeven(BaseNode*)
{
    return 7;
}
} // namespace

// Each case builds a fresh MenuStage, presses a button that asks first, checks that the button
// stays pending until the answer, then answers. A yes on restart returns to LevelLoader and clears
// the overlay; a yes on the map or the main menu shows Loading, and only the main menu clears the
// overlay. Any other answer keeps the menu. The overlay scheduler is enabled again exactly when
// the overlay was cleared.
TEST(InGameMenuSceneTest, ConfirmationAnswersDecideWhereTheMenuGoes)
{
    struct Case
    {
        const char* name;
        const char* button;
        s32 result;
        const char* activeAfter; // name of the active scene afterwards
        bool overlayCleared;
    } cases[] = {
        {"restart, no", "RestartButton", 1, "menu", false},
        {"restart, box closed without a button", "RestartButton", -1, "menu", false},
        {"restart, yes", "RestartButton", 0, "LevelLoader", true},
        {"map, yes", "ReturnToMapButton", 0, "Loading", false},
        {"main menu, yes", "MainMenuButton", 0, "Loading", true},
        {"main menu, no", "MainMenuButton", 1, "menu", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MenuStage m;
        ASSERT_TRUE(m.started);
        m.menu->setName(NameId("menu"));
        m.open();
        EXPECT_TRUE(pressControl(m.menu.get(), m.button(c.button)));
        EXPECT_EQ(m.menu->getPendingButton(), m.button(c.button));
        EXPECT_TRUE(m.answer(c.result));
        // Any answer, yes or no, clears the pending button.
        EXPECT_EQ(m.menu->getPendingButton(), nullptr);
        runGameFor(m.stage, 400);
        ASSERT_NE(m.active(), nullptr);
        EXPECT_EQ(m.active()->getName(), NameId(c.activeAfter));
        EXPECT_EQ(m.overlayCleared(), c.overlayCleared);
        EXPECT_EQ(m.stage.game->getOverlayScheduler()->isEnabled(), c.overlayCleared);
        // A later answer without a new press does nothing.
        if (m.active() == m.menu.get())
        {
            EXPECT_TRUE(m.answer(0));
            runGameFor(m.stage, 400);
            EXPECT_EQ(m.active(), m.menu.get());
        }
    }
}

// Way 0 presses Resume, and 27 and 13 are key-up events for Esc and Enter; each way returns to the
// GamePlayScene. A press on a button the menu has no action for is not handled and leaves nothing
// pending.
TEST(InGameMenuSceneTest, ResumeEscAndEnterGoBackToTheLevel)
{
    for (u32 way : {0u, 27u, 13u})
    {
        SCOPED_TRACE(way);
        MenuStage m;
        ASSERT_TRUE(m.started);
        m.open();
        if (way == 0)
            EXPECT_TRUE(pressControl(m.menu.get(), m.button("ResumeButton")));
        else
            EXPECT_TRUE(keyUp(m.menu.get(), way));
        runGameFor(m.stage, 400);
        EXPECT_EQ(m.active(), m.level.get());
    }
    MenuStage m;
    ASSERT_TRUE(m.started);
    m.open();
    EXPECT_FALSE(pressControl(m.menu.get(), m.button("Other")));
    EXPECT_EQ(m.menu->getPendingButton(), nullptr);
}

TEST(InGameMenuSceneTest, CursorIsTheDefaultOneWhileTheMenuShowsAndComesBackAfter)
{
    // Resume gives the level its look back, also after a scene above the menu (the options, the
    // quit question) came and went; a confirmed restart leaves the default one.
    const struct
    {
        const char* way;
        bool detour;
    } cases[] = {{"ResumeButton", false}, {"ResumeButton", true}, {"RestartButton", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.way) + (c.detour ? " after a detour" : ""));
        MenuStage m;
        ASSERT_TRUE(m.started);
        m.stage.game->createCursor();
        GCursorNode* cursor = m.stage.game->getCursor();
        ASSERT_NE(cursor, nullptr);
        ASSERT_NE(cursor->getCursorScene(), nullptr);
        // A state other than the default, so that a later check can tell a restored state from the
        // default one.
        cursor->setCursorState(NameId("BusyCursor"));
        m.open();
        EXPECT_EQ(cursor->getCurrentState(), NameId("DefaultCursor"));
        if (c.detour)
        {
            RefPtr<GBaseSceneNode> above = m.make<GAME_TYPE_BASE_SCENE>("Options");
            // The detour pushes a plain scene above the menu and goes back from it, so the menu
            // becomes active again without being pushed anew.
            m.menu->pushScene(above.get(), true);
            runGameFor(m.stage, 400);
            above->goBack(0, NameId("NavBackFrom"), NameId("NavBackTo"));
            runGameFor(m.stage, 400);
            ASSERT_EQ(m.active(), m.menu.get());
            EXPECT_EQ(cursor->getCurrentState(), NameId("DefaultCursor"));
        }
        const bool resume = std::string(c.way) == "ResumeButton";
        EXPECT_TRUE(pressControl(m.menu.get(), m.button(c.way)));
        // Restart asks first and needs a yes; Resume leaves at once.
        if (!resume)
        {
            EXPECT_TRUE(m.answer(0));
        }
        runGameFor(m.stage, 400);
        EXPECT_EQ(cursor->getCurrentState(), NameId(resume ? "BusyCursor" : "DefaultCursor"));
    }
}

// Over the GamePlayScene the label reads Level 7. With the menu pushed above the LevelLoader
// instead, the text set beforehand stays. The reader is set back to null at the end, after both
// stages are gone.
TEST(InGameMenuSceneTest, LevelNumberIsShownOnlyOverTheGamePlayScene)
{
    setGamePlayLevelNumberReader(&levelSeven);
    {
        MenuStage m;
        ASSERT_TRUE(m.started);
        m.open();
        EXPECT_EQ(m.text->getText(), StringW(u"Level 7"));
    }
    {
        MenuStage m;
        ASSERT_TRUE(m.started);
        m.text->setText(StringW(u"unchanged"));
        m.stage.game->getSceneManager()->replaceScenes(m.loader.get());
        runGameFor(m.stage, 100);
        m.loader->pushScene(m.menu.get(), true);
        runGameFor(m.stage, 100);
        EXPECT_EQ(m.text->getText(), StringW(u"unchanged"));
    }
    setGamePlayLevelNumberReader(nullptr);
}

TEST(InGameMenuSceneTest, TheQuestionsBeforeLeavingCarryTheirTitles)
{
    const struct
    {
        const char* button;
        const char* title;
    } cases[] = {{"RestartButton", "Start again"}, {"ReturnToMapButton", "Leave the level"}, {"MainMenuButton", "Leave the level"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        MenuStage m;
        ASSERT_TRUE(m.started);
        // The kit's menu template collection is set on the scene manager so that the confirmation
        // box can be built from it. After a run of 100 the active scene is that box, and its shown
        // title names the question.
        copyKitFiles(m.stage, {"scenes/TemplateCollection_menu.qscn"});
        RefPtr<BaseNode> templates(loadSceneNode(m.stage.game->getContentManager(),
                                                 StringW(u"scenes/TemplateCollection_menu.qscn"), true));
        auto* collection = nodeCast<TemplateCollectionNode>(templates.get());
        ASSERT_NE(collection, nullptr);
        m.stage.game->getSceneManager()->setTemplateCollection(collection);
        m.open();
        EXPECT_TRUE(pressControl(m.menu.get(), m.button(c.button)));
        runGameFor(m.stage, 100);
        const auto* box = nodeCast<MessageBoxNode>(m.active());
        ASSERT_TRUE(box && box->getTitleText());
        // The wide title text is narrowed through String so that it can be compared with the plain
        // expected text.
        EXPECT_EQ(std::string(String(box->getTitleText()->getShownText().c_str()).c_str()), c.title);
    }
}
