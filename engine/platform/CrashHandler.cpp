/*
 * Installs one handler for five crash signals; it runs on its own stack, writes a text report to a
 * file in the current report folder and ends the process with getExitCode. install records the
 * options, the program's path and name and the first report folder, and it runs backtrace once
 * before any crash can happen. setReportFolder may later fill the other slot of reportFolders and
 * publish it through currentFolder, which the handler reads. A compare-and-swap on reportingThread
 * lets a single thread write the report: a second crash on that thread exits at once, and crashes
 * on other threads wait for that exit.
 */
#include "engine/platform/CrashHandler.h"

#include "engine/io/PathUtils.h"
#include "engine/platform/Win32FileSystem.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

// Everything the handler touches is prepared at installation: after a crash only
// async-signal-safe calls (open, write, read, close, time, _exit) are made.
namespace
{
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Bounds every path buffer and each copyText, so a longer path is cut short instead of
// overflowing.
constexpr size_t kPathSize = PATH_MAX;
constexpr size_t kAlternateStackSize = 128 * 1024;
// backtrace fills frames from the innermost outwards, so on a deeper stack the outermost frames
// are left out.
constexpr int kMaxFrames = 64;

// Set by the first install only, so any later call returns false.
std::atomic<bool> installed{false};
// Set when install gets dumpType 1; it adds the memory map after the backtrace.
bool fullReport = false;
bool promptWanted = false;
char programFile[kPathSize];
char programPath[kPathSize];
// Two slots so that a new folder is written while the other stays whole for a crash meanwhile.
char reportFolders[2][kPathSize];
// Names the slot the handler reads; it changes only after the new slot is completely copied.
std::atomic<int> currentFolder{0};
// The thread writing a report; 0 while none is.
std::atomic<long> reportingThread{0};
alignas(16) char alternateStack[kAlternateStackSize];

// A small text builder on a fixed buffer: appends are cut short at the end, never overrun it.
struct Text
{
    char* data;
    size_t size;
    size_t used = 0;

    // Writes the terminator at once, so an untouched Text is a valid empty string; capacity must
    // be at least 1.
    Text(char* buffer, size_t capacity) : data(buffer), size(capacity) { data[0] = 0; }

    Text& add(const char* text)
    {
        // Stops at size - 1 to keep room for the terminator: a buffer of 8 holds 7 characters. A
        // null text adds nothing.
        while (text && *text && used + 1 < size)
            data[used++] = *text++;
        data[used] = 0;
        return *this;
    }

    // Digits are made least significant first and copied back in reverse, so 255 in base 16
    // becomes "ff". A 64-bit value needs at most 20 decimal digits, so the 31-digit limit is not
    // reached in base 10.
    Text& addNumber(unsigned long long value, unsigned base = 10)
    {
        char digits[32];
        int count = 0;
        do
        {
            const unsigned digit = unsigned(value % base);
            digits[count++] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
            value /= base;
        } while (value != 0 && count < 31);
        while (count > 0 && used + 1 < size)
            data[used++] = digits[--count];
        data[used] = 0;
        return *this;
    }

    Text& addSigned(long long value)
    {
        if (value < 0)
        {
            add("-");
            // The negation is done in unsigned arithmetic, so the smallest long long still prints
            // its magnitude 9223372036854775808 correctly.
            return addNumber(0ull - (unsigned long long)value);
        }
        return addNumber((unsigned long long)value);
    }
};

const char* getSignalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// Repeats short writes until everything is out and retries on EINTR. Any other error returns false
// and leaves errno set. A size of 0 writes nothing and returns true.
bool writeAll(int file, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = write(file, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

bool writeText(int file, const Text& text)
{
    return writeAll(file, text.data, text.used);
}

void printLine(const Text& line)
{
    writeAll(STDERR_FILENO, line.data, line.used);
    writeAll(STDERR_FILENO, "\n", 1);
}

// Copies the map in 4096-byte chunks. End of file or a read error ends the copy and still returns
// true; only a failed write returns false.
bool copyMemoryMap(int file)
{
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return true; // nothing to add is no failure of the report
    char chunk[4096];
    bool ok = true;
    for (;;)
    {
        const ssize_t got = read(maps, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (!writeAll(file, chunk, size_t(got)))
        {
            ok = false;
            break;
        }
    }
    close(maps);
    return ok;
}

// Truncates source to kPathSize - 1 characters.
void copyText(char* target, const char* source)
{
    Text(target, kPathSize).add(source);
}
} // namespace

bool CCrashHandler::install(bool prompt, s32 dumpType)
{
    bool expected = false;
    // The exchange lets only the first caller go on, even when two threads call install at once.
    if (!installed.compare_exchange_strong(expected, true))
        return false;
    promptWanted = prompt;
    fullReport = dumpType == 1;

    // readlink adds no terminator, hence kPathSize - 1 and the explicit 0. On failure it returns
    // -1, which leaves the path empty and the name "program".
    const ssize_t length = readlink("/proc/self/exe", programPath, kPathSize - 1);
    programPath[length > 0 ? length : 0] = 0;
    const char* slash = std::strrchr(programPath, '/');
    // For "/opt/game/bin/demo", programFile becomes "demo".
    copyText(programFile, length > 0 ? (slash ? slash + 1 : programPath) : "program");
    copyText(reportFolders[0], toSystemPath(CWin32FileSystem::getAppDataFolder()).c_str());

    // The first backtrace loads the unwinder, which may allocate: do it now, not after a crash.
    void* frames[2];
    backtrace(frames, 2);

    // A stack overflow leaves no stack for the handler: it runs on its own.
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof(alternateStack);
    // The alternate stack applies to the thread that calls install.
    sigaltstack(&stack, nullptr);

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    // A lambda with no captures converts to the plain function pointer that sa_sigaction needs.
    action.sa_sigaction = [](int signal, siginfo_t* info, void* context)
    { handleException(signal, info, context); };
    // SA_RESETHAND restores the default action when the handler is entered, so the system handles
    // a later signal of the same number.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    return true;
}

bool CCrashHandler::isInstalled()
{
    return installed.load();
}

// Writes the slot not in use and publishes it only afterwards, so a crash during the copy still
// reads the old folder whole.
void CCrashHandler::setReportFolder(const StringW& folder)
{
    const std::string path = toSystemPath(folder);
    const int next = 1 - currentFolder.load();
    copyText(reportFolders[next], path.c_str());
    currentFolder.store(next);
}

void CCrashHandler::handleException(int signal, void* signalInfo, void*)
{
    const long thread = long(syscall(SYS_gettid));
    long none = 0;
    // When the exchange fails, none holds the id of the thread that is writing the report.
    if (!reportingThread.compare_exchange_strong(none, thread))
    {
        // A crash inside the report ends at once; another thread's crash waits for the report,
        // which ends the process.
        if (none == thread)
            _exit(getExitCode(signal));
        // The reporting thread's _exit ends the whole process, waiting threads included.
        for (;;)
            pause();
    }

    char pathBuffer[kPathSize];
    Text path(pathBuffer, sizeof(pathBuffer));
    // An empty folder leaves only the file name, which is then relative to the working directory.
    const char* folder = reportFolders[currentFolder.load()];
    if (folder[0])
        path.add(folder).add("/");
    const long long seconds = (long long)time(nullptr);
    // Folder "/data", program "demo" and 42 seconds give "/data/demo.42.dmp".
    path.add(programFile).add(".").addSigned(seconds).add(".dmp");

    char lineBuffer[kPathSize + 128];
    // O_TRUNC replaces a report from the same second, O_NOFOLLOW refuses a symbolic link as the
    // last component, and mode 0600 gives access to the owner only.
    const int file = open(pathBuffer, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
    {
        const int error = errno;
        Text line(lineBuffer, sizeof(lineBuffer));
        printLine(line.add("Failed to create the mini-dump file '")
                      .add(pathBuffer)
                      .add("' (error ")
                      .addSigned(error)
                      .add(")"));
        // The process ends with the signal's code even without a file: SIGSEGV, signal 11, gives
        // 139.
        _exit(getExitCode(signal));
    }

    char reportBuffer[1024];
    Text report(reportBuffer, sizeof(reportBuffer));
    report.add("Unhandled signal ").addNumber(unsigned(signal)).add(" (").add(getSignalName(signal)).add(")");
    if (const siginfo_t* info = static_cast<const siginfo_t*>(signalInfo))
    {
        report.add(", code ").addSigned(info->si_code);
        // si_addr is only given for these four signals, so SIGABRT reports carry no address.
        if (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL)
            report.add(", address 0x").addNumber((unsigned long long)(uintptr_t)info->si_addr, 16);
    }
    report.add("\nProgram: ").add(programPath);
    report.add("\nProcess ")
        .addNumber((unsigned long long)getpid())
        .add(", thread ")
        .addNumber((unsigned long long)thread);
    report.add("\nTime: ").addSigned(seconds).add("\nBacktrace:\n");
    bool written = writeText(file, report);

    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // backtrace_symbols_fd writes straight to the file without allocating; a failure in it is not
    // seen, so written covers only the header.
    backtrace_symbols_fd(frames, count, file);
    if (written && fullReport)
    {
        // Reuses reportBuffer because the header has already been written out of it.
        Text heading(reportBuffer, sizeof(reportBuffer));
        written = writeText(file, heading.add("Memory map:\n")) && copyMemoryMap(file);
    }
    // Taken before close, which could change errno.
    const int writeError = errno;
    if (close(file) != 0)
        written = false;

    Text line(lineBuffer, sizeof(lineBuffer));
    if (written)
        line.add("ERR: Crash report written to '").add(pathBuffer).add("'");
    else
        line.add("Failed to save the mini-dump file to '")
            .add(pathBuffer)
            .add("' (error ")
            .addSigned(writeError)
            .add(")");
    printLine(line);
    _exit(getExitCode(signal));
}
