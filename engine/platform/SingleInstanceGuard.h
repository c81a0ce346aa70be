// Lets one copy of the program run per user: a later start asks the running one to show its
// window and learns that it should quit.
//
// The running copy holds an exclusive lock on a file named after the guard in the user's runtime
// folder ($XDG_RUNTIME_DIR, else the user's data folder) and listens on a local socket beside it.
// A later start finds the lock taken; raiseRunningInstance sends one request through the socket.
#pragma once

#include "engine/core/Types.h"

#include <atomic>
#include <string>
#include <thread>

class CSingleInstanceGuard
{
public:
    explicit CSingleInstanceGuard(const char* name);
    ~CSingleInstanceGuard();
    CSingleInstanceGuard(const CSingleInstanceGuard&) = delete;
    CSingleInstanceGuard& operator=(const CSingleInstanceGuard&) = delete;

    // True only when another copy holds the lock. A guard that could not be set up (no folder,
    // no lock file) lets this copy run: it is logged, never taken for a second copy.
    bool isAnotherInstanceRunning() const { return anotherInstance; }
    // Asks the copy that holds the lock to show its window; nothing when this copy holds it.
    void raiseRunningInstance() const;
    // The window a later start brings to the front (null: none yet): the application's window
    // handle, as its parameters hold it once the window exists (externalWindow).
    void setWindow(void* window);
    // Releases the lock and stops listening.
    void close();

    // How many show requests later starts have sent to this copy.
    u32 getRaiseRequestCount() const { return raiseRequests.load(); }

    // The folder the lock and the socket go in; empty when there is none.
    static std::string getGuardFolder();

private:
    void listen();
    void serveRequests();

    bool anotherInstance = false;
    int lockFile = -1;
    int listener = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::string socketPath;
    std::thread server;
    std::atomic<u32> windowId{0};
    std::atomic<u32> raiseRequests{0};
};
