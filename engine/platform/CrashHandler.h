// Catches the signals of a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), writes a crash
// report and ends the process with a non-zero exit code.
//
// The report is a text file named "<program>.<seconds since 1970>.dmp" in the report folder (the
// user's data folder once the application knows it): the signal, the faulting address, the
// thread and a backtrace, and with the full type the process's memory map. A signal handler can
// safely ask nothing of the user, so the report is always written and its path printed to the
// standard error. Nothing runs with more rights than the program has.
#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

class CCrashHandler
{
public:
    // Once per process (later calls change nothing and return false). prompt has no effect here
    // beyond being remembered; dumpType 1 adds the memory map to the report.
    static bool install(bool prompt, s32 dumpType);
    static bool isInstalled();
    // Where reports go; until set, the user's application-data folder.
    static void setReportFolder(const StringW& folder);

    // The signal handler (also callable directly by tests of the report): writes the report and
    // ends the process with 128 + the signal number.
    static void handleException(int signal, void* signalInfo, void* context);

    // The exit code of a process ended by the handler after a signal.
    static constexpr int getExitCode(int signal) { return 128 + signal; }
};
