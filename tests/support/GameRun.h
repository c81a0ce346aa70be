// Runs the real program for end-to-end tests: each run gets its own home, data and runtime folders
// (profiles, documents and replays, the single-instance lock), the null OpenAL device, and a working
// folder at the assets; its output is the log. A screenshot of the whole X display is read with
// xwd. Only for tests under an X server (xvfb-run in CI).
//
// Replays (see ReplayScript.h) run on the stepped test clock: the game advances one 20 ms update per
// main-loop step without waiting, so a replay gives the same run on every machine, faster than
// real time. A typical test:
//
//     WorkFolder work;                       // a working folder whose "assets" is the sample kit
//     work.enableDeveloperMode();            // only for screenshots and developer keys
//     GameRun run;
//     storeWindowedPlayer(run.folders());    // optional: tests/game/e2e/GameProfiles.h
//     ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, ReplayScript().wait(100).quit()));
//     EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
//     Screenshot shot; shot.load(run.folders().screenshots()[0]);
#pragma once

#include "ReplayScript.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The folders a run sees as the user's: removed with the last run that uses them.
struct GameFolders
{
    GameFolders();
    ~GameFolders();
    GameFolders(const GameFolders&) = delete;
    GameFolders& operator=(const GameFolders&) = delete;

    // Where the game keeps its profile file ("profile.dat").
    std::string userDataFolder() const;
    std::string profilePath() const;
    // The documents folder's "Farrowdale_Replay/": replays named on the command line are found
    // here, and each recorded run writes its day folder below it.
    std::string replayRoot() const;
    // The recordings of runs ("replay-*.rec") and the profile copies taken when they began
    // ("profile-*.dat"), sorted by name (oldest first).
    std::vector<std::string> recordings() const;
    std::vector<std::string> profileCopies() const;
    // The developer screenshots the game saved ("screenshotN.png"), by N.
    std::vector<std::string> screenshots() const;

    std::string root;
    std::string home;    // HOME and XDG_CONFIG_HOME below it: documents and replays
    std::string data;    // XDG_DATA_HOME: profiles
    std::string runtime; // XDG_RUNTIME_DIR: the single-instance lock
};

class GameRun
{
public:
    // A run with folders of its own, or sharing another run's (a second start of the same user).
    GameRun();
    explicit GameRun(const GameRun& sameUser);
    // Kills a program still running.
    ~GameRun();
    GameRun& operator=(const GameRun&) = delete;

    // Starts program in workingFolder with the arguments after the program path.
    bool start(const std::string& program, const std::string& workingFolder,
               const std::vector<std::string>& arguments = {});
    // Writes the replay into the replay root under name and starts program on the stepped clock
    // playing it back.
    bool startReplay(const std::string& program, const std::string& workingFolder, const ReplayScript& replay,
                     const std::string& name = "test.rec");
    // Plays back the recording of an earlier run (a path from GameFolders::recordings()): copies it
    // into the replay root and installs the profile copy taken when it began as "profile.dat".
    bool startRecorded(const std::string& program, const std::string& workingFolder, const std::string& recording);
    // The stepped test clock for runs started from now on (startReplay always uses it).
    void setSteppedClock(bool on) { steppedClock = on; }
    // On the stepped clock, a frame every interval steps (1: every step).
    void setFrameInterval(unsigned interval) { frameInterval = interval; }
    // An environment variable for runs started from now on, set over the run's own (a sound
    // device, a malloc setting).
    void setEnvironment(const std::string& name, const std::string& value) { environment.emplace_back(name, value); }
    // Waits until the log holds text; false after timeoutMs or when the program ended without it.
    bool waitForLog(const std::string& text, int timeoutMs) const;
    std::string log() const;
    bool sendSignal(int signal) const;
    // The exit code, 128 + the signal when a signal ended it, -1 when still running after timeoutMs.
    int wait(int timeoutMs);
    bool isRunning();
    // The program's process id, -1 before a start.
    int processId() const { return pid; }

    const GameFolders& folders() const { return *shared; }

private:
    std::shared_ptr<GameFolders> shared;
    bool steppedClock = false;
    unsigned frameInterval = 4;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string logPath;
    int pid = -1;
    int exitCode = -1;
};

// A working folder for the program: "assets" links to an asset tree (the sample kit by default),
// and files can be added beside it. Removed with the object.
class WorkFolder
{
public:
    // assets: the folder "assets" links to; empty for an own, empty "assets" folder to fill with
    // write().
    explicit WorkFolder(const std::string& assets = kitFolder());
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Writes a file below the working folder, making its folders.
    void write(const std::string& relative, const std::string& text) const;
    // A "cheats" file: developer mode, as no packed archive is mounted here.
    void enableDeveloperMode() const { write("cheats", ""); }

    // The sample kit of the source tree.
    static std::string kitFolder();

    std::string path;
};

// An image as 0xAARRGGBB pixels: the X display's root window, or a PNG the game saved.
struct Screenshot
{
    // Runs "xwd -root -silent" on the display in DISPLAY; false when that fails.
    bool capture();
    // Reads a PNG file (any colour type); false when it cannot be read.
    bool load(const std::string& pngPath);
    uint32_t pixel(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // How many pixels have exactly this colour (alpha ignored).
    size_t count(uint32_t rgb) const;
    // How many pixels lie within tolerance of the colour in each of red, green and blue.
    size_t countNear(uint32_t rgb, int tolerance) const;
    // Writes a binary PPM, to look at a failed run.
    bool savePpm(const std::string& path) const;

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
