// Runs the real program for end-to-end tests: each run gets its own home, data and runtime folders
// (profiles, documents and replays, the single-instance lock), the null OpenAL device, and a working
// folder at the assets; its output is the log. A screenshot of the whole X display is read with
// xwd. Only for tests under an X server (xvfb-run in CI).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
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
    // Waits until the log holds text; false after timeoutMs or when the program ended without it.
    bool waitForLog(const std::string& text, int timeoutMs) const;
    std::string log() const;
    bool sendSignal(int signal) const;
    // The exit code, 128 + the signal when a signal ended it, -1 when still running after timeoutMs.
    int wait(int timeoutMs);
    bool isRunning();

    const GameFolders& folders() const { return *shared; }

private:
    std::shared_ptr<GameFolders> shared;
    std::string logPath;
    int pid = -1;
    int exitCode = -1;
};

// The X display's root window as 0xAARRGGBB pixels.
struct Screenshot
{
    // Runs "xwd -root -silent" on the display in DISPLAY; false when that fails.
    bool capture();
    uint32_t pixel(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // How many pixels have exactly this colour (alpha ignored).
    size_t count(uint32_t rgb) const;
    // Writes a binary PPM, to look at a failed run.
    bool savePpm(const std::string& path) const;

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
