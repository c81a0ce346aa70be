// GameRun: the program as a child process with a private user, and X screenshots through xwd.
#include "GameRun.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// Creates the folder and any missing parents, then limits the last one to its owner (0700);
// returning the path lets the constructor create and assign each folder in one statement.
std::string makeFolder(const std::string& path)
{
    std::filesystem::create_directories(path);
    chmod(path.c_str(), 0700);
    return path;
}

// Most significant byte first: the bytes 00 00 01 02 give 258.
uint32_t readBig32(const unsigned char* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

// Counts the zero bits below a colour mask so that a masked channel can be moved down to bits 0 to
// 7; for example 0x00FF0000 gives 16. A zero mask gives 0 instead of looping forever.
int shiftOf(uint32_t mask)
{
    int shift = 0;
    while (mask && !(mask & 1u))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
} // namespace

// One temporary root per GameFolders, holding the home, data and runtime folders that start()
// hands the child as HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR.
GameFolders::GameFolders()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qrn-run-XXXXXX").string();
    root = mkdtemp(pattern.data());
    home = makeFolder(root + "/home");
    data = makeFolder(root + "/data");
    runtime = makeFolder(root + "/runtime");
}

GameFolders::~GameFolders()
{
    // Removes the whole tree, logs and profiles included; errors are ignored so that the
    // destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string GameFolders::userDataFolder() const
{
    // Lies under the folder given to the child as XDG_DATA_HOME, so this is where the game's user
    // files appear for the private user.
    return data + "/OrvaneEntertainment/OrvaneWestharrow/Farrowdale";
}

std::string GameFolders::profilePath() const
{
    return userDataFolder() + "/profile.dat";
}

std::string GameFolders::replayRoot() const
{
    // Ends in a slash so that callers can append a file name directly, as startReplay does.
    return home + "/Farrowdale_Replay/";
}

namespace
{
// Files below folder (one level of subfolders too) whose names start with prefix and end with
// suffix, sorted by name.
std::vector<std::string> findFiles(const std::string& folder, const std::string& prefix, const std::string& suffix,
                                   bool subfolders)
{
    std::vector<std::string> found;
    // With an error_code, a folder that does not exist yields no entries instead of throwing.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        if (subfolders && entry.is_directory())
        {
            // The recursive call passes false, so only one level of subfolders is searched.
            const std::vector<std::string> inner = findFiles(entry.path().string(), prefix, suffix, false);
            found.insert(found.end(), inner.begin(), inner.end());
            continue;
        }
        const std::string name = entry.path().filename().string();
        // The length check keeps prefix and suffix from overlapping: "replay-.rec" (11 = 7 + 4)
        // matches, while "replay.rec" does not.
        if (name.size() >= prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(entry.path().string());
    }
    // Sorted by the full path, so the order depends on the subfolder names first and the file
    // names second.
    std::sort(found.begin(), found.end());
    return found;
}
} // namespace

std::vector<std::string> GameFolders::recordings() const
{
    return findFiles(replayRoot(), "replay-", ".rec", true);
}

std::vector<std::string> GameFolders::profileCopies() const
{
    return findFiles(replayRoot(), "profile-", ".dat", true);
}

std::vector<std::string> GameFolders::screenshots() const
{
    std::vector<std::string> found;
    // Counts up from screenshot0 and stops at the first gap: with screenshot0, screenshot1 and
    // screenshot3 present, only the first two are returned.
    for (int n = 0;; ++n)
    {
        const std::string path = userDataFolder() + "/screenshot" + std::to_string(n) + ".png";
        if (!std::filesystem::exists(path))
            break;
        found.push_back(path);
    }
    return found;
}

// Each default-made run gets fresh folders, so it plays a new user.
GameRun::GameRun() : shared(std::make_shared<GameFolders>()) {}

// Only the folders are taken from sameUser, so a second run sees the first run's profile and
// replays. The folders are removed when the last run sharing them goes.
GameRun::GameRun(const GameRun& sameUser) : shared(sameUser.shared) {}

GameRun::~GameRun()
{
    // A child still running is killed and reaped, waiting up to 5 s, so no game outlives its test.
    if (pid > 0 && isRunning())
    {
        kill(pid, SIGKILL);
        wait(5000);
    }
}

bool GameRun::start(const std::string& program, const std::string& workingFolder,
                    const std::vector<std::string>& arguments)
{
    // Counts over every GameRun of the process, so runs sharing one root write run1.log, run2.log
    // and so on rather than overwriting each other.
    static int runs = 0;
    logPath = shared->root + "/run" + std::to_string(++runs) + ".log";
    // With O_CLOEXEC this descriptor closes at exec, while the copies that dup2 makes on 1 and 2
    // stay open as the child's output.
    const int logFile = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (logFile < 0)
        return false;
#if defined(__SANITIZE_ADDRESS__)
    // LeakSanitizer's tracer now and then crashes stopping Mesa's render threads as a whole game
    // exits, failing a run that did nothing wrong; the in-process tests keep checking for leaks.
    const char* inherited = getenv("ASAN_OPTIONS");
    // Built before the fork; only the child sets it.
    const std::string asanOptions = std::string(inherited ? inherited : "") + ":detect_leaks=0";
#endif
    pid = fork();
    if (pid < 0)
        return false;
    // The child gives its output to the log, enters the working folder, sets its environment and
    // execs. It calls _exit on failure, so the parent's exit handlers and stdio buffers are not
    // run twice.
    if (pid == 0)
    {
        dup2(logFile, 1);
        dup2(logFile, 2);
        // Exit code 125 means the working folder could not be entered, and 126 (below) means execv
        // failed, so wait() tells these apart from the game's own codes.
        if (chdir(workingFolder.c_str()) != 0)
            _exit(125);
        setenv("HOME", shared->home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (shared->home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", shared->data.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", shared->runtime.c_str(), 1);
        // Makes OpenAL Soft use its null backend, so no audio device is needed.
        setenv("ALSOFT_DRIVERS", "null", 1);
#if defined(__SANITIZE_ADDRESS__)
        setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
#endif
        // Unset otherwise, so that a value inherited from the test's own environment does not turn
        // the stepped clock on.
        if (steppedClock)
            setenv("QRN_TEST_STEPPED_CLOCK", "1", 1);
        else
            unsetenv("QRN_TEST_STEPPED_CLOCK");
        // Drawing is most of a run's time under a software renderer; the updates do not need it.
        setenv("QRN_TEST_FRAME_INTERVAL", std::to_string(frameInterval).c_str(), 1);
        // Applied last, so these entries override any variable set above.
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        // argv[0] is the program path, followed by the arguments and ended by the null pointer
        // that execv requires.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(126);
    }
    close(logFile);
    // -1 stands for no exit seen yet.
    exitCode = -1;
    return true;
}

bool GameRun::startReplay(const std::string& program, const std::string& workingFolder, const ReplayScript& replay,
                          const std::string& name)
{
    std::filesystem::create_directories(shared->replayRoot());
    // The script is saved in the replay folder under name, and that name is the game's only
    // argument.
    if (!replay.save(shared->replayRoot() + name))
        return false;
    steppedClock = true;
    return start(program, workingFolder, {name});
}

bool GameRun::startRecorded(const std::string& program, const std::string& workingFolder, const std::string& recording)
{
    // "replay-STAMP.rec" began with "profile-STAMP.dat" beside it.
    const std::filesystem::path source(recording);
    const std::string name = source.filename().string();
    // From "replay-STAMP.rec" the stem is "replay-STAMP"; substr(6) leaves "-STAMP", so the
    // profile read is "profile-STAMP.dat" from the same folder.
    if (name.rfind("replay", 0) != 0)
        return false;
    const std::string stamp = source.stem().string().substr(6);
    std::error_code error;
    std::filesystem::create_directories(shared->userDataFolder(), error);
    std::filesystem::copy_file(source.parent_path() / ("profile" + stamp + ".dat"), shared->profilePath(),
                               std::filesystem::copy_options::overwrite_existing, error);
    // A missing profile stops the run before anything starts.
    if (error)
        return false;
    std::filesystem::create_directories(shared->replayRoot(), error);
    std::filesystem::copy_file(source, shared->replayRoot() + name, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error)
        return false;
    steppedClock = true;
    return start(program, workingFolder, {name});
}

std::string GameRun::log() const
{
    // Reads the whole log again on each call, so it sees everything the child has written so far.
    std::ifstream file(logPath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool GameRun::waitForLog(const std::string& text, int timeoutMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        if (log().find(text) != std::string::npos)
            return true;
        // kill with signal 0 only checks that the process exists. Once the child is gone, one last
        // read catches text written just before it exited.
        if (pid <= 0 || kill(pid, 0) != 0)
            return log().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool GameRun::sendSignal(int signal) const
{
    // False when there is no child or the signal cannot be delivered.
    return pid > 0 && kill(pid, signal) == 0;
}

int GameRun::wait(int timeoutMs)
{
    if (pid <= 0)
        return exitCode;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
        {
            // Like a shell: a normal exit gives its status, and a signal gives 128 plus the signal
            // number, so SIGKILL (9) gives 137.
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            pid = -1;
            return exitCode;
        }
        // A timeout returns -1 but keeps pid, so a later call can still reap the child; after
        // reaping, calls return the stored exitCode.
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool GameRun::isRunning()
{
    // A single poll with no wait, which also reaps the child if it has ended.
    return pid > 0 && wait(0) == -1;
}

bool Screenshot::capture()
{
    FILE* pipe = popen("xwd -root -silent 2>/dev/null", "r");
    if (!pipe)
        return false;
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    // A failed xwd, or output shorter than the 100-byte header, counts as no capture.
    if (pclose(pipe) != 0 || bytes.size() < 100)
        return false;
    // The XWD header: 25 big-endian words, the window name, then the colour map and the pixels.
    auto word = [&](int index) { return readBig32(&bytes[size_t(index) * 4]); };
    // Header words used: 0 header size, 4 and 5 width and height, 7 byte order, 11 bits per pixel,
    // 12 bytes per line, 14 to 16 the red, green and blue masks, and 19 the colour-map entries.
    const uint32_t headerSize = word(0);
    const uint32_t byteOrder = word(7);
    const uint32_t bitsPerPixel = word(11);
    const uint32_t bytesPerLine = word(12);
    const uint32_t masks[3] = {word(14), word(15), word(16)};
    const uint32_t colors = word(19);
    width = int(word(4));
    height = int(word(5));
    // The pixels follow the header (window name included) and 12 bytes per colour entry: a
    // 108-byte header with no colours starts at 108.
    const size_t start = size_t(headerSize) + size_t(colors) * 12;
    if (bitsPerPixel != 32 || width <= 0 || height <= 0 || start + size_t(bytesPerLine) * size_t(height) > bytes.size())
        return false;
    pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* row = &bytes[start + size_t(y) * bytesPerLine];
        for (int x = 0; x < width; ++x)
        {
            const unsigned char* p = row + size_t(x) * 4;
            // Byte order 0 stores the least significant byte first.
            const uint32_t value = byteOrder == 0 ? (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                                  : readBig32(p);
            uint32_t argb = 0xFF000000u;
            // Each channel is masked, moved down by its mask's zero bits and placed at 16, 8 or 0.
            // With mask 0x0000FF00, the value 0x00123456 gives 0x34 in bits 8 to 15. Alpha is
            // always 0xFF.
            for (int c = 0; c < 3; ++c)
                argb |= ((value & masks[c]) >> shiftOf(masks[c]) & 0xFFu) << (16 - 8 * c);
            pixels[size_t(y) * size_t(width) + size_t(x)] = argb;
        }
    }
    return true;
}

size_t Screenshot::count(uint32_t rgb) const
{
    size_t n = 0;
    for (uint32_t p : pixels)
        n += (p & 0xFFFFFFu) == (rgb & 0xFFFFFFu) ? 1 : 0;
    return n;
}

bool Screenshot::savePpm(const std::string& path) const
{
    std::ofstream file(path, std::ios::binary);
    // A binary PPM: the text header, then three bytes per pixel with alpha dropped.
    file << "P6\n" << width << " " << height << "\n255\n";
    for (uint32_t p : pixels)
    {
        const char rgb[3] = {char((p >> 16) & 0xFF), char((p >> 8) & 0xFF), char(p & 0xFF)};
        file.write(rgb, 3);
    }
    return bool(file);
}

bool Screenshot::load(const std::string& pngPath)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, pngPath.c_str()))
        return false;
    // BGRA bytes in memory are 0xAARRGGBB words on this little-endian machine.
    image.format = PNG_FORMAT_BGRA;
    width = int(image.width);
    height = int(image.height);
    pixels.assign(size_t(width) * size_t(height), 0);
    // A row stride of 0 lets libpng work out the packed stride from the width.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    {
        png_image_free(&image);
        // On failure the screenshot is left empty rather than half filled.
        pixels.clear();
        width = height = 0;
        return false;
    }
    return true;
}

size_t Screenshot::countNear(uint32_t rgb, int tolerance) const
{
    size_t n = 0;
    for (uint32_t p : pixels)
    {
        bool near = true;
        // Checks blue, green and red only, never alpha. For 0x336699 against 0x35649A the
        // differences are 2, 2 and 1, so a tolerance of 2 counts the pixel.
        for (int shift = 0; shift <= 16; shift += 8)
            near = near && std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= tolerance;
        n += near ? 1 : 0;
    }
    return n;
}

std::string WorkFolder::kitFolder()
{
    return QRN_KIT_FOLDER;
}

WorkFolder::WorkFolder(const std::string& assets)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qrn-work-XXXXXX").string();
    path = mkdtemp(pattern.data());
    // With no assets given, the folder is real and empty and can be written to; otherwise it is a
    // link to the given folder.
    if (assets.empty())
        std::filesystem::create_directories(path + "/assets");
    else
        std::filesystem::create_directory_symlink(assets, path + "/assets");
}

WorkFolder::~WorkFolder()
{
    // Removes the link, never what it points to.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void WorkFolder::write(const std::string& relative, const std::string& text) const
{
    // Never into the source tree through a linked kit.
    if (relative.rfind("assets/", 0) == 0 && std::filesystem::is_symlink(path + "/assets"))
    {
        std::fprintf(stderr, "WorkFolder: not writing %s into a linked asset folder\n", relative.c_str());
        return;
    }
    std::filesystem::path file = std::filesystem::path(path) / relative;
    // Creates any missing parent folders and replaces the file's contents.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}
