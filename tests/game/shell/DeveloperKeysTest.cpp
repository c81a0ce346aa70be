// The game object's keyboard: the "cheats" file and the typed word that switch developer mode on,
// the keys that only work in developer mode, and the transparent screenshot.
#include "tests/game/support/GameTestSupport.h"
#include "GameRun.h"

#include "engine/platform/SystemText.h"

namespace
{
// A started game with developer mode off, as at the start of a run.
class KeyStage
{
public:
    KeyStage()
    {
        setDeveloperMode(false);
        EXPECT_TRUE(stage.start());
        setArchiveMounted(false);
    }
    ~KeyStage()
    {
        setDeveloperMode(false);
        setArchiveMounted(false);
    }

    bool down(u16 character, u32 virtualKey, bool shift = false, bool control = false, bool alt = false)
    {
        CKeyDownEvent* key = new CKeyDownEvent(character, virtualKey, shift, control, 0, alt);
        const bool handled = stage.game->onEvent(key);
        key->drop();
        return handled;
    }
    bool up(u32 virtualKey)
    {
        CKeyUpEvent* key = new CKeyUpEvent(0, virtualKey, false, false, 0, false);
        const bool handled = stage.game->onEvent(key);
        key->drop();
        return handled;
    }
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            down(u16(*c), u32(std::toupper(*c)));
    }

    GameStage stage;
};
} // namespace

TEST(DeveloperKeysTest, ACheatsFileCountsOnlyWithoutThePackedArchive)
{
    struct Case
    {
        bool cheats;
        bool archive;
        bool developer;
    };
    for (const Case& test : {Case{true, false, true}, Case{true, true, false}, Case{false, true, false}})
    {
        KeyStage stage;
        if (test.cheats)
            stage.stage.folder.write("assets/cheats", "");
        stage.stage.game->testDeveloperMode(test.archive);
        EXPECT_EQ(isDeveloperMode(), test.developer) << test.cheats << test.archive;
        // A "cheats" file also lets the typed word work.
        EXPECT_EQ(isArchiveMounted(), test.archive && !test.cheats) << test.cheats << test.archive;
    }
}

TEST(DeveloperKeysTest, TheTypedWordSwitchesDeveloperModeOn)
{
    KeyStage stage;
    // Any case; a key without a character in the middle breaks the word.
    stage.type("MILD");
    EXPECT_FALSE(stage.down(0, 112)); // F1: never handled, scenes see every key
    stage.type("play");
    EXPECT_FALSE(isDeveloperMode());
    stage.type("xmildplay");
    EXPECT_TRUE(isDeveloperMode());

    // With the packed archive in use, the word does nothing.
    KeyStage shipped;
    setArchiveMounted(true);
    shipped.type("mildplay");
    EXPECT_FALSE(isDeveloperMode());
}

TEST(DeveloperKeysTest, DeveloperKeysWorkOnlyInDeveloperMode)
{
    KeyStage stage;
    CApplication* application = stage.stage.application;
    for (bool developer : {false, true})
    {
        setDeveloperMode(developer);
        stage.stage.game->setClearColor(Color(0u));
        application->setSpeed(1);
        EXPECT_FALSE(stage.down(0, 'K', true, true));
        EXPECT_EQ(stage.stage.game->getClearColor().color, developer ? 0xFFFFFFFFu : 0u);
        EXPECT_FALSE(stage.down(0, '3', true));
        EXPECT_EQ(application->getSpeed(), developer ? 3u : 1u);
        // Shift+5 is the replay player's, not the game object's.
        EXPECT_FALSE(stage.down(0, '5', true));
        EXPECT_EQ(application->getSpeed(), developer ? 3u : 1u);
        // F3 switches the dictionary, and its key-up goes on to the scenes without developer mode.
        EXPECT_EQ(stage.up(114), developer);
    }
}

TEST(DeveloperKeysTest, TransparentScreenshotsAreNumberedFromTheFirstFreeNumber)
{
    KeyStage stage;
    setDeveloperMode(true);
    const std::string data = stage.stage.folder.path + "/data/";
    EXPECT_FALSE(stage.down(0, 'S', true, true));
    EXPECT_FALSE(stage.down(0, 'S', true, true));
    ASSERT_TRUE(std::filesystem::exists(data + "screenshot0.png"));
    ASSERT_TRUE(std::filesystem::exists(data + "screenshot1.png"));
    std::filesystem::remove(data + "screenshot0.png");
    EXPECT_EQ(toUtf8(stage.stage.game->saveTransparentScreenshot()), data + "screenshot0.png");

    // The frame was kept before it ended; what showed the clear colour is transparent, the
    // drawn pixel opaque.
    Screenshot shot;
    ASSERT_TRUE(shot.load(data + "screenshot1.png"));
    ASSERT_EQ(shot.width, 2);
    EXPECT_EQ(shot.pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(shot.pixel(1, 0), 0xFFFF0000u);
}

// The black and white frames are the screenshot's own: the frames after it clear with the colour
// the game had before, whatever Ctrl+Shift+K chose.
TEST(DeveloperKeysTest, AScreenshotLeavesTheClearColourAsItWas)
{
    KeyStage stage;
    setDeveloperMode(true);
    FrameDriver* driver = stage.stage.application->lastDriver;
    RefPtr<CRenderEvent> render(new CRenderEvent());
    for (const u32 colour : {0u, 0xFFFFFFFFu, 0xFF336699u})
    {
        stage.stage.game->setClearColor(Color(colour));
        ASSERT_FALSE(stage.stage.game->saveTransparentScreenshot().empty());
        EXPECT_EQ(stage.stage.game->getClearColor().color, colour);
        stage.stage.game->onEvent(render.get());
        EXPECT_EQ(driver->clearColor.color, colour);
    }
}
