// The crash handler in a child process that crashes on purpose: the report file and the exit code.
// The death tests fork (their default style), so the child reports into the parent's folder.
#include "engine/platform/CrashHandler.h"

#include "engine/io/PathUtils.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Installs the handler, then points its reports at the folder, converting the narrow path with
// fromSystemText. The tests show that dumpType 0 gives a report without the memory map and 1 gives
// one with it.
void installAndReportTo(const std::string& folder, s32 dumpType)
{
    CCrashHandler::install(false, dumpType);
    CCrashHandler::setReportFolder(fromSystemText(folder.data(), folder.size()));
}

[[noreturn]] void touchUnmappedMemory()
{
    // A page mapped with PROT_NONE can be neither read nor written, so the store below causes a
    // real SIGSEGV instead of a raised one.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
    // Reached only if the store returns, so the function still never returns, as [[noreturn]]
    // requires.
    std::abort();
}

// The reports in the folder, as their names and contents.
std::vector<std::pair<std::string, std::string>> readReports(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> reports;
    // Every entry in the folder counts, so a stray extra file makes the size checks in the tests
    // fail.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        reports.emplace_back(entry.path().filename().string(), text.str());
    }
    return reports;
}

std::string programName()
{
    char path[4096];
    // readlink does not terminate its result, hence the size minus one and the explicit zero. A
    // failed call leaves an empty name.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    path[length > 0 ? length : 0] = 0;
    return std::filesystem::path(path).filename().string();
}
} // namespace

TEST(CrashHandlerDeathTest, CrashesEndWithAReportAndANonZeroExitCode)
{
    struct Case
    {
        const char* name;
        int signal;
        void (*crash)();
    };
    // Each case crashes a different way. The child must exit with the code getExitCode gives for
    // that signal, and its error output must contain the report message.
    const Case cases[] = {
        {"SIGSEGV", SIGSEGV, [] { touchUnmappedMemory(); }},
        {"SIGABRT", SIGABRT, [] { std::abort(); }},
        {"SIGFPE", SIGFPE, [] { raise(SIGFPE); }},
        {"SIGBUS", SIGBUS, [] { raise(SIGBUS); }},
    };
    for (const Case& c : cases)
    {
        // Made in the parent before the fork, so the child writes into a folder the parent can
        // read after the child has exited.
        CTempFolder folder;
        EXPECT_EXIT(
            {
                installAndReportTo(folder.path, 0);
                c.crash();
            },
            ::testing::ExitedWithCode(CCrashHandler::getExitCode(c.signal)), "Crash report written to")
            << c.name;
        const auto reports = readReports(folder.path);
        ASSERT_EQ(reports.size(), 1u) << c.name;
        // Named as the program, a dot, the seconds since 1970 and ".dmp".
        const std::regex name(
            std::regex_replace(programName(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
            R"(\.[0-9]+\.dmp)");
        // The pattern escapes the regex metacharacters in the program's name first, so a.out
        // becomes a\.out and its dot matches only a dot. A report named a.out.123.dmp then matches
        // in full.
        EXPECT_TRUE(std::regex_match(reports[0].first, name)) << reports[0].first;
        // The report names the signal in parentheses, for example "(SIGSEGV)".
        EXPECT_NE(reports[0].second.find(std::string("(") + c.name + ")"), std::string::npos)
            << reports[0].second;
        EXPECT_NE(reports[0].second.find("Backtrace:"), std::string::npos);
        // Dump type 0 leaves the memory map out.
        EXPECT_EQ(reports[0].second.find("Memory map:"), std::string::npos);
    }
}

TEST(CrashHandlerDeathTest, FullReportAddsTheMemoryMap)
{
    CTempFolder folder;
    EXPECT_EXIT(
        {
            installAndReportTo(folder.path, 1);
            raise(SIGILL);
        },
        ::testing::ExitedWithCode(CCrashHandler::getExitCode(SIGILL)), "Crash report written to");
    const auto reports = readReports(folder.path);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].second.find("Memory map:"), std::string::npos);
    EXPECT_NE(reports[0].second.find("(SIGILL)"), std::string::npos);
}

TEST(CrashHandlerDeathTest, AReportThatCannotBeWrittenStillEndsWithAnError)
{
    CTempFolder folder;
    // Never created, so the handler cannot open its report file. The child must still exit with
    // the signal's code and print the failure message naming the path.
    const std::string missing = folder.path + "/missing";
    EXPECT_EXIT(
        {
            installAndReportTo(missing, 0);
            raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(CCrashHandler::getExitCode(SIGSEGV)),
        "Failed to create the mini-dump file '.*missing/.*\\.dmp' \\(error 2\\)");
}
