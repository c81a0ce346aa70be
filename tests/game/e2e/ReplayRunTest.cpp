// Replays end to end on the sample kit and the stepped clock: a replayed quit ends the run, so does
// Shift+Esc, and a recorded run plays back to its own end from the profile it began with.
#include "GameProfiles.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
constexpr int kTimeout = 60000;
} // namespace

TEST(ReplayRunTest, AReplayedQuitEndsTheRun)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    ASSERT_TRUE(storeWindowedPlayer(run.folders()));
    // A second into the logos a screenshot, then the quit record.
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, ReplayScript().wait(50).screenshot().wait(50).quit()));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), 1u) << run.log();
    Screenshot shot;
    ASSERT_TRUE(shot.load(shots[0]));
    // The window of the game size (wide on this display); the engine logo's card fills the game
    // screen.
    EXPECT_EQ(shot.width, 1228);
    EXPECT_EQ(shot.height, 768);
    EXPECT_GT(shot.countNear(0x1F3324, 2), size_t(1024 * 700)) << shots[0];
    const std::string log = run.log();
    // The file played, found in the replay root.
    EXPECT_NE(log.find("Start replay: " + run.folders().replayRoot() + "test.rec"), std::string::npos) << log;
    EXPECT_NE(log.find("Game screen aligned"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERR: Failed"), std::string::npos) << log;
    // Playing back records nothing.
    EXPECT_TRUE(run.folders().recordings().empty());
}

TEST(ReplayRunTest, ShiftEscEndsAReplay)
{
    WorkFolder work;
    GameRun run;
    ASSERT_TRUE(storeWindowedPlayer(run.folders()));
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path,
                                ReplayScript().wait(10).key(27, 0, ReplayScript::kShift).wait(100000).quit()));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    EXPECT_NE(run.log().find("Replay stopped by Shift+Esc"), std::string::npos) << run.log();
}

TEST(ReplayRunTest, SigtermEndsAReplayAtOnce)
{
    WorkFolder work;
    GameRun run;
    ASSERT_TRUE(storeWindowedPlayer(run.folders()));
    // The next record is half an hour of game time away.
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, ReplayScript().wait(100000).quit()));
    ASSERT_TRUE(run.waitForLog("Game screen aligned", kTimeout)) << run.log();
    ASSERT_TRUE(run.sendSignal(SIGTERM));
    EXPECT_EQ(run.wait(3000), 0) << run.log();
    EXPECT_NE(run.log().find("Termination requested"), std::string::npos) << run.log();
}

TEST(ReplayRunTest, ARecordedRunPlaysBackToItsOwnEnd)
{
    WorkFolder work;
    GameRun recorded;
    ASSERT_TRUE(storeWindowedPlayer(recorded.folders()));
    recorded.setSteppedClock(true);
    ASSERT_TRUE(recorded.start(QRN_GAME_PROGRAM, work.path));
    ASSERT_TRUE(recorded.waitForLog("Start recording: ", kTimeout)) << recorded.log();
    ASSERT_TRUE(recorded.waitForLog("Game screen aligned", kTimeout)) << recorded.log();
    ASSERT_TRUE(recorded.sendSignal(SIGTERM));
    ASSERT_EQ(recorded.wait(kTimeout), 0) << recorded.log();

    const std::vector<std::string> recordings = recorded.folders().recordings();
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_EQ(recorded.folders().profileCopies().size(), 1u);
    // The window's close request, then the quit that closing the window sends.
    const std::string bytes = readWholeFile(recordings[0]);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(bytes.size() - 8, 2), std::string("\x18\0", 2));
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\x19\0", 2));

    // Another user's machine: the replay starts from the profile the recording began with and
    // ends by itself, closed by the recorded close request.
    GameRun replayed;
    ASSERT_TRUE(replayed.startRecorded(QRN_GAME_PROGRAM, work.path, recordings[0]));
    EXPECT_EQ(replayed.wait(kTimeout), 0) << replayed.log();
    EXPECT_NE(replayed.log().find("closeDevice() was called"), std::string::npos) << replayed.log();
}
