/*
 * Lets only one copy per guard name run, using an advisory flock on a lock file, and lets a later
 * start ask the holder to show its window through a Unix-domain socket beside that file. The
 * constructor tries the lock without waiting. If it gets the lock, listen binds the socket and
 * starts a server thread; if another copy holds it, the constructor only records the socket path
 * for raiseRunningInstance. The thread turns each valid one-byte request into a user SDL event on
 * the main thread's queue, reading the window ID that setWindow stores atomically. close wakes the
 * thread through a pipe, joins it and resets every descriptor to -1, so repeated calls do nothing
 * more.
 */
#include "engine/platform/SingleInstanceGuard.h"

#include "engine/core/Logger.h"
#include "engine/io/PathUtils.h"
#include "engine/platform/MessageTranslator.h"
#include "engine/platform/SystemText.h"
#include "engine/platform/Win32FileSystem.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
constexpr char kRaiseRequest = 'R';

void logLine(const std::string& text, s32 level)
{
    CLogger::getInstance()->log(fromUtf8(text.c_str()), level);
}

// The guard's name as a file name: letters, digits, '.', '-' and '_' kept, anything else '_'.
std::string toFileName(const char* name)
{
    // For example, "my app/1" gives "my_app_1", ".x" gives "guard.x" and null or empty gives
    // "guard".
    std::string out;
    for (const char* p = name ? name : ""; *p; ++p)
    {
        const char c = *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-' || c == '_';
        out += plain ? c : '_';
    }
    if (out.empty() || out[0] == '.')
        out.insert(0, "guard");
    return out;
}

bool makeSocketAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating NUL, so a longer path cannot be used.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Asks the running copy to show its window. Nobody listening is no error: that copy may not be
// far enough yet.
void sendRaiseRequest(const std::string& path)
{
    sockaddr_un address;
    if (!makeSocketAddress(path, address))
        return;
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0)
        return;
    // A refused connection or a missing socket ends quietly. MSG_NOSIGNAL keeps a peer that has
    // closed from raising SIGPIPE.
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
    {
        const char request = kRaiseRequest;
        (void)!send(connection, &request, 1, MSG_NOSIGNAL);
    }
    ::close(connection);
}
} // namespace

std::string CSingleInstanceGuard::getGuardFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info;
    // The runtime folder is used only when it is an absolute path to an existing directory.
    if (runtime && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
        return runtime;
    const StringW data = CWin32FileSystem::getAppDataFolder();
    if (data.empty())
        return std::string();
    const std::string folder = toSystemPath(data);
    // The data folder may not exist yet on a fresh account.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    return folder;
}

CSingleInstanceGuard::CSingleInstanceGuard(const char* name)
{
    const std::string folder = getGuardFolder();
    if (folder.empty())
    {
        logLine("Single-instance guard unavailable: no folder for its lock; running anyway", 2);
        return;
    }
    const std::string base = folder + "/" + toFileName(name);
    const std::string lockPath = base + ".lock";
    // O_NOFOLLOW refuses a symbolic link at the lock path. The file is only locked, never written
    // or truncated.
    lockFile = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFile < 0)
    {
        logLine("Single-instance guard unavailable: cannot open " + lockPath + " (" + std::strerror(errno) +
                    "); running anyway",
                2);
        return;
    }
    // LOCK_NB makes contention fail at once with EWOULDBLOCK instead of waiting. Any other error
    // leaves the guard unavailable and this copy running.
    if (flock(lockFile, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        ::close(lockFile);
        lockFile = -1;
        if (error == EWOULDBLOCK)
        {
            anotherInstance = true;
            // Only the path is kept; the request is sent later, when raiseRunningInstance is
            // called.
            socketPath = base + ".sock";
            return;
        }
        logLine("Single-instance guard unavailable: cannot lock " + lockPath + " (" + std::strerror(error) +
                    "); running anyway",
                2);
        return;
    }
    socketPath = base + ".sock";
    listen();
}

CSingleInstanceGuard::~CSingleInstanceGuard()
{
    close();
}

void CSingleInstanceGuard::raiseRunningInstance() const
{
    if (anotherInstance)
        sendRaiseRequest(socketPath);
}

void CSingleInstanceGuard::listen()
{
    sockaddr_un address;
    if (!makeSocketAddress(socketPath, address))
    {
        logLine("Single-instance guard: the path " + socketPath +
                    " is too long for a socket; later starts will "
                    "only quit",
                2);
        socketPath.clear();
        return;
    }
    // Holding the lock makes any socket left there by an earlier copy stale.
    unlink(socketPath.c_str());
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int wake[2];
    // If any step fails, what was opened is closed and socketPath is cleared. Later starts then
    // find the lock held but no one listening.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 4) != 0 || pipe2(wake, O_CLOEXEC) != 0)
    {
        logLine("Single-instance guard: cannot listen on " + socketPath + " (" + std::strerror(errno) +
                    "); later starts will only quit",
                2);
        if (listener >= 0)
            ::close(listener);
        listener = -1;
        unlink(socketPath.c_str());
        socketPath.clear();
        return;
    }
    wakeRead = wake[0];
    wakeWrite = wake[1];
    // The event type is registered before the server thread starts, so its first push and the main
    // loop's checks use the same number.
    CMessageTranslator::getRaiseEventType();
    server = std::thread([this] { serveRequests(); });
}

void CSingleInstanceGuard::serveRequests()
{
    for (;;)
    {
        // poll waits without a timeout on the listener and the wake pipe. Any activity on the
        // pipe, including its closing, ends the thread.
        pollfd watched[2] = {{listener, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            // Any poll error other than an interruption ends the thread, and later requests then
            // go unanswered.
            return;
        }
        if (watched[1].revents)
            return;
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // A caller that connects and sends nothing must not hold up the next one for long.
        timeval timeout{0, 200 * 1000};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        char request = 0;
        // Only a single byte equal to kRaiseRequest counts; anything else, or nothing before the
        // timeout, is ignored.
        const bool asked = recv(connection, &request, 1, 0) == 1 && request == kRaiseRequest;
        ::close(connection);
        if (!asked)
            continue;
        // The count includes requests that arrive before a window is set or before SDL events are
        // initialised, so it counts requests received, not windows shown.
        ++raiseRequests;
        // The window belongs to the main thread: hand the request to its message queue.
        const u32 window = windowId.load();
        // windowId is atomic because setWindow writes it on the main thread while this thread
        // reads it.
        if (window != 0 && SDL_WasInit(SDL_INIT_EVENTS))
        {
            SDL_Event event;
            SDL_zero(event);
            event.type = CMessageTranslator::getRaiseEventType();
            event.user.windowID = window;
            SDL_PushEvent(&event);
        }
    }
}

void CSingleInstanceGuard::setWindow(void* window)
{
    // A copy that does not hold the lock records no window.
    if (lockFile < 0)
        return;
    // The window is stored as SDL's numeric ID, so the server thread never touches the window
    // pointer.
    windowId = window ? SDL_GetWindowID(static_cast<SDL_Window*>(window)) : 0;
}

void CSingleInstanceGuard::close()
{
    if (server.joinable())
    {
        // The byte on the wake pipe ends the poll in serveRequests. join waits for the thread
        // before the descriptors it polls are closed.
        const char stop = 1;
        (void)!write(wakeWrite, &stop, 1);
        server.join();
    }
    if (wakeRead >= 0)
        ::close(wakeRead);
    if (wakeWrite >= 0)
        ::close(wakeWrite);
    wakeRead = wakeWrite = -1;
    if (listener >= 0)
    {
        ::close(listener);
        listener = -1;
        // Only a copy that bound the socket removes it, leaving the path free for the next holder.
        unlink(socketPath.c_str());
    }
    // The lock file stays: removing a file others may be locking would let two copies run.
    if (lockFile >= 0)
        ::close(lockFile);
    lockFile = -1;
}
