// The quit question, the credits and the beta message: their texts, the ways back and the ways out.
#include "FrontEndTestSupport.h"
#include "game/shell/CursorNode.h"

#include "engine/nodes/TextNode.h"

namespace
{
// Writes a bare scene file whose root class is GBetaMessageScene into the stage's folder, then
// pushes it above the given scene; callers check the result for null.
GBetaMessageScene* betaMessage(FrontEndStage& stage, SceneNode* below)
{
    stage.folder.write("assets/scenes/Beta.qscn", sceneFile("GBetaMessageScene", "Beta"));
    return stage.push<GBetaMessageScene>(below, "scenes/Beta.qscn");
}
} // namespace

TEST(MessageScenesTest, QuitQuestionWarnsAboveALevelAndAnswers)
{
    // Each answer is tried over the menu and over a level: Esc and NoButton must keep the program
    // running, while Enter and YesButton must close it.
    const struct
    {
        bool inLevel;
        const char* answer; // "Esc", "Enter", or a button
        bool quits;
    } cases[] = {
        {false, "Esc", false},      {false, "NoButton", false}, {false, "Enter", true},
        {false, "YesButton", true}, {true, "NoButton", false},  {true, "YesButton", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.answer) + (c.inLevel ? " in a level" : " in the menu"));
        FrontEndStage stage;
        RecordingScene<GAME_TYPE_MAIN_MENU_SCENE>* menu = nullptr;
        RecordingScene<GAME_TYPE_GAME_PLAY_SCENE>* level = nullptr;
        if (c.inLevel)
            level = stage.startWith<GAME_TYPE_GAME_PLAY_SCENE>();
        else
            menu = stage.startWith<GAME_TYPE_MAIN_MENU_SCENE>();
        // The cast gives both branches of the conditional the common SceneNode type, since the two
        // recording scene types differ.
        SceneNode* below = c.inLevel ? static_cast<SceneNode*>(level) : menu;
        ASSERT_NE(below, nullptr);
        auto* question = stage.push<GQuitConfirmationScene>(below, "scenes/QuitConfirmationScene.qscn");
        ASSERT_NE(question, nullptr);
        ASSERT_NE(question->getInfoText(), nullptr);
        // The info text's key depends on what lies below: over a level the question uses the key
        // that mentions removed progress.
        EXPECT_EQ(text(question->getInfoText()->getText()),
                  c.inLevel ? "%QuitConfirmationRemoveProgress%" : "%QuitConfirmation%");
        const std::string answer(c.answer);
        // Virtual keys 27 and 13 are Esc and Enter; every listed answer must be reported as
        // handled.
        EXPECT_TRUE(answer == "Esc"     ? keyUp(question, 27)
                    : answer == "Enter" ? keyUp(question, 13)
                                        : press(question, c.answer));
        // Gives the answer 400 ms of game time to take effect before the active scene and the
        // closed flag are checked.
        stage.run(400);
        EXPECT_EQ(stage.application->isClosed(), c.quits);
        if (!c.quits)
        {
            EXPECT_EQ(stage.active(), below);
            // The scene below records each state put on it, so a "NoTransTo" among them shows the
            // way back was taken through that state.
            const auto* states = c.inLevel ? level->states : menu->states;
            EXPECT_NE(std::find(states->begin(), states->end(), "NoTransTo"), states->end());
        }
    }
}

TEST(MessageScenesTest, QuitQuestionIgnoresOtherControlsAndKeys)
{
    FrontEndStage stage;
    auto* menu = stage.startWith();
    ASSERT_NE(menu, nullptr);
    auto* question = stage.push<GQuitConfirmationScene>(menu, "scenes/QuitConfirmationScene.qscn");
    ASSERT_NE(question, nullptr);
    // An unknown button name and key 65 are not handled, so after running the question is still
    // active and the program stays open.
    EXPECT_FALSE(press(question, "MaybeButton"));
    EXPECT_FALSE(keyUp(question, 65));
    stage.run(200);
    EXPECT_EQ(stage.active(), question);
    EXPECT_FALSE(stage.application->isClosed());
}

TEST(MessageScenesTest, QuitQuestionShowsTheDefaultCursorAndGivesTheStateBack)
{
    FrontEndStage stage;
    auto* menu = stage.startWith();
    ASSERT_NE(menu, nullptr);
    stage.game->createCursor();
    GCursorNode* cursor = stage.game->getCursor();
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(cursor->getCursorScene(), nullptr);
    // A non-default state is set first so the test can see the question switch to DefaultCursor
    // and the No answer give BusyCursor back.
    cursor->setCursorState(NameId("BusyCursor"));
    auto* question = stage.push<GQuitConfirmationScene>(menu, "scenes/QuitConfirmationScene.qscn");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(cursor->getCurrentState(), NameId("DefaultCursor"));
    EXPECT_TRUE(press(question, "NoButton"));
    stage.run(400);
    EXPECT_EQ(stage.active(), menu);
    EXPECT_EQ(cursor->getCurrentState(), NameId("BusyCursor"));
}

TEST(MessageScenesTest, CreditsLinesMoveSmoothlyAndAnyPressGoesBack)
{
    for (const char* way : {"BackButton", "AnyOtherButton", "Esc", "Enter"})
    {
        SCOPED_TRACE(way);
        FrontEndStage stage;
        auto* menu = stage.startWith();
        ASSERT_NE(menu, nullptr);
        auto* credits = stage.push<GCreditsScene>(menu, "scenes/CreditsScene.qscn");
        ASSERT_NE(credits, nullptr);
        const BaseNode* lines = credits->findChild(NameId("Credits"), -1);
        ASSERT_NE(lines, nullptr);
        ASSERT_GT(lines->getChildCount(), 0u);
        // Every child under Credits is taken as a text line and must have pixel snapping off.
        for (const BaseNode* line : lines->getChildren())
            EXPECT_FALSE(nodeCast<TextNode>(line)->getPixelSnap());
        // Unhandled keys return false so they pass on, while every listed way back returns true
        // and returns to the menu through "NavBackToSlide".
        EXPECT_FALSE(keyUp(credits, 65)); // other keys pass on
        const std::string name(way);
        EXPECT_TRUE(name == "Esc"     ? keyUp(credits, 27)
                    : name == "Enter" ? keyUp(credits, 13)
                                      : press(credits, way));
        stage.run(400);
        EXPECT_EQ(stage.active(), menu);
        EXPECT_TRUE(menu->saw("NavBackToSlide"));
    }
}

TEST(MessageScenesTest, CreditsWithoutCreditsNodeLoadAsTheyAre)
{
    FrontEndStage stage;
    auto* menu = stage.startWith();
    ASSERT_NE(menu, nullptr);
    // A scene file with no children loads as a credits scene with zero children, without any
    // Credits node.
    stage.folder.write("assets/scenes/Bare.qscn", sceneFile("GCreditsScene", "Bare"));
    auto* credits = stage.push<GCreditsScene>(menu, "scenes/Bare.qscn");
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->getChildCount(), 0u);
}

TEST(MessageScenesTest, BetaMessageEndsTheProgramOnlyByItsYesButton)
{
    FrontEndStage stage;
    auto* menu = stage.startWith();
    ASSERT_NE(menu, nullptr);
    auto* beta = betaMessage(stage, menu);
    ASSERT_NE(beta, nullptr);
    // Esc, Enter and NoButton are all left unhandled; only YesButton closes the program, and the
    // closed flag is already set without running the stage.
    EXPECT_FALSE(keyUp(beta, 27));
    EXPECT_FALSE(keyUp(beta, 13));
    EXPECT_FALSE(press(beta, "NoButton"));
    stage.run(200);
    EXPECT_EQ(stage.active(), beta);
    EXPECT_FALSE(stage.application->isClosed());
    EXPECT_TRUE(press(beta, "YesButton"));
    EXPECT_TRUE(stage.application->isClosed());
}
