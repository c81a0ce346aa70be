// The program end to end under Xvfb: it opens its window on the assets of its working folder, on
// OpenGL and OpenAL without an error line, quits cleanly on SIGTERM (the window system's close
// request), lets a second start leave at once, and fails with exit code 1 when the first scene is
// missing.
#include "GameProfiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{
constexpr int kStartTimeout = 30000;

// A first scene of plain nodes: enough to start and run.
void writeFirstScene(const WorkFolder& work)
{
    work.write("assets/scenes/LogosScene.qscn", "<?xml version=\"1.0\"?>\n<SceneNode Type=\"SceneNode\"><Properties>"
                                                "<string Name=\"Name\" Value=\"LogosScene\" /></Properties>"
                                                "</SceneNode>\n");
}

std::string windowList()
{
    std::string text;
    if (FILE* pipe = popen("xwininfo -root -tree 2>/dev/null", "r"))
    {
        char buffer[4096];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}
} // namespace

TEST(GameRunTest, OpensItsWindowAndQuitsCleanlyOnTerm)
{
    WorkFolder assets("");
    writeFirstScene(assets);
    GameRun run;
    ASSERT_TRUE(storeWindowedPlayer(run.folders()));
    ASSERT_TRUE(run.start(QRN_GAME_PROGRAM, assets.path));
    ASSERT_TRUE(run.waitForLog("Game screen aligned", kStartTimeout)) << run.log();
    // A real window of the desktop application, captioned with the title.
    EXPECT_NE(windowList().find("\"Farrowdale\""), std::string::npos);
    EXPECT_EQ(run.log().find("Failed to initialize game"), std::string::npos);
    // No Direct3D in this build: straight to OpenGL with one line; sound on the default device.
    EXPECT_NE(run.log().find("INF: DIRECT3D9 driver is not part of this build"), std::string::npos) << run.log();
    for (const char* line : {"Could not create DIRECT3D", "Generic Software"})
        EXPECT_EQ(run.log().find(line), std::string::npos) << run.log();
    EXPECT_NE(run.log().find("Using audio: OpenAL"), std::string::npos) << run.log();

    ASSERT_TRUE(run.sendSignal(SIGTERM));
    EXPECT_EQ(run.wait(kStartTimeout), 0) << run.log();
    EXPECT_NE(run.log().find("CEventSystemFlowCloseRequest event received"), std::string::npos);
}

TEST(GameRunTest, ASecondStartLeavesAtOnce)
{
    WorkFolder assets("");
    writeFirstScene(assets);
    GameRun first;
    ASSERT_TRUE(storeWindowedPlayer(first.folders()));
    ASSERT_TRUE(first.start(QRN_GAME_PROGRAM, assets.path));
    ASSERT_TRUE(first.waitForLog("Game screen aligned", kStartTimeout)) << first.log();

    GameRun second(first);
    ASSERT_TRUE(second.start(QRN_GAME_PROGRAM, assets.path));
    EXPECT_EQ(second.wait(kStartTimeout), 0) << second.log();
    // It said why it left, asked the first to show itself and started nothing of its own.
    EXPECT_NE(second.log().find("already running"), std::string::npos) << second.log();
    EXPECT_EQ(second.log().find("work in"), std::string::npos);
    EXPECT_TRUE(first.isRunning());

    first.sendSignal(SIGTERM);
    EXPECT_EQ(first.wait(kStartTimeout), 0) << first.log();
}

TEST(GameRunTest, AMissingFirstSceneFailsTheStart)
{
    WorkFolder assets("");
    GameRun run;
    ASSERT_TRUE(run.start(QRN_GAME_PROGRAM, assets.path));
    EXPECT_EQ(run.wait(kStartTimeout), 1) << run.log();
    EXPECT_NE(run.log().find("ERR: Failed to initialize game"), std::string::npos);
}
