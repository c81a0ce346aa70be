/*
 * Answers questions about the running system from the kernel's uname data and small text files
 * under /etc, /usr/lib and /proc, and passes clipboard text through SDL. The parsing is done by
 * static or file-local functions that take text rather than paths, so each public getter only
 * reads files and hands their text on. A missing or unreadable file gives empty text, which each
 * parser treats as having no answer.
 */
#include "engine/platform/OSOperatorWin32.h"

#include "engine/platform/SystemText.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace
{
// The system files read here are small; reading stops after this many bytes.
constexpr size_t kMaxSystemFileSize = 256 * 1024;

std::string readSmallFile(const char* path)
{
    std::string text;
    FILE* stream = std::fopen(path, "rb");
    if (!stream)
        return text;
    char chunk[4096];
    size_t got;
    // Reading stops at the first read that returns nothing or once the limit is reached, so the
    // text can end up to one chunk past the limit.
    while (text.size() < kMaxSystemFileSize && (got = std::fread(chunk, 1, sizeof(chunk), stream)) > 0)
        text.append(chunk, got);
    std::fclose(stream);
    return text;
}

// The value of KEY=value or KEY="value" in os-release text; empty when absent.
std::string findReleaseValue(const std::string& text, const char* key)
{
    const std::string prefix = std::string(key) + "=";
    size_t start = 0;
    // The file is scanned line by line, and the key must start a line. NAME= therefore never
    // matches a PRETTY_NAME= line, and the first matching line wins.
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(start, prefix.size(), prefix) == 0)
        {
            std::string value = text.substr(start + prefix.size(), end - start - prefix.size());
            // A pair of matching quotes of either kind is stripped: NAME="Foo" gives Foo, while a
            // lone or mismatched quote stays.
            if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
                value = value.substr(1, value.size() - 2);
            // Only printable text goes into the log line.
            std::string clean;
            for (char c : value)
                if (u8(c) >= 0x20 && c != 0x7F)
                    clean += c;
            return clean;
        }
        start = end + 1;
    }
    return std::string();
}

u32 toKilobytes(unsigned long long bytes)
{
    // Bytes become kilobytes by dropping the low 10 bits, and the result saturates at the largest
    // u32 instead of wrapping.
    const unsigned long long kb = bytes >> 10;
    return kb > 0xFFFFFFFFull ? 0xFFFFFFFFu : u32(kb);
}

// A "Name:   1234 kB" line of /proc/meminfo, in kilobytes.
bool findMemInfoValue(const std::string& text, const char* name, unsigned long long& kb)
{
    // The first occurrence of name anywhere is used. strtoull skips the spaces after the colon and
    // stops at " kB", and false means no digits followed.
    const size_t at = text.find(name);
    if (at == std::string::npos)
        return false;
    const char* p = text.c_str() + at + std::strlen(name);
    char* end = nullptr;
    kb = std::strtoull(p, &end, 10);
    return end != p;
}
} // namespace

StringW COSOperatorWin32::composeVersion(const char* osReleaseText, const char* kernelName,
                                         const char* kernelRelease, const char* machine)
{
    std::string text;
    if (osReleaseText)
    {
        // The text is cut at the same size limit that file reads use.
        std::string release(osReleaseText, std::min(std::strlen(osReleaseText), kMaxSystemFileSize));
        std::string name = findReleaseValue(release, "PRETTY_NAME");
        if (name.empty())
            name = findReleaseValue(release, "NAME");
        if (!name.empty())
            text = name + " ";
    }
    // Kernel release and machine are added only after a non-empty kernel name; without it they are
    // dropped.
    if (kernelName && kernelName[0])
    {
        text += kernelName;
        if (kernelRelease && kernelRelease[0])
            text += std::string(" ") + kernelRelease;
        if (machine && machine[0])
            text += std::string(" ") + machine;
    }
    // Trimming removes the separator after a distribution name that has no kernel parts, and
    // all-empty input gives an empty string.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return fromUtf8(text.c_str());
}

StringW COSOperatorWin32::getOperatingSystemVersion()
{
    struct utsname names;
    // If uname fails, the result is empty and os-release is not read.
    if (uname(&names) != 0)
        return StringW();
    std::string release = readSmallFile("/etc/os-release");
    if (release.empty())
        release = readSmallFile("/usr/lib/os-release");
    return composeVersion(release.c_str(), names.sysname, names.release, names.machine);
}

void COSOperatorWin32::copyToClipboard(const StringW& text)
{
    // The clipboard goes through SDL's video subsystem; until that subsystem is initialised, these
    // calls do nothing.
    if (text.empty() || !SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_SetClipboardText(toUtf8(text).c_str());
}

StringW COSOperatorWin32::getTextFromClipboard()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
        return StringW();
    char* text = SDL_GetClipboardText();
    StringW result = fromUtf8(text);
    // SDL allocated the returned text, so it is freed here after conversion.
    SDL_free(text);
    return result;
}

bool COSOperatorWin32::parseProcessorSpeed(const char* cpuInfoText, u32* mhz)
{
    if (!cpuInfoText)
        return false;
    // Only the first "cpu MHz" occurrence counts, so the first processor listed gives the answer.
    const char* line = std::strstr(cpuInfoText, "cpu MHz");
    if (!line)
        return false;
    const char* colon = std::strchr(line, ':');
    const char* lineEnd = std::strchr(line, '\n');
    // The colon must be on the same line as the label.
    if (!colon || (lineEnd && colon > lineEnd))
        return false;
    char* end = nullptr;
    const double value = std::strtod(colon + 1, &end);
    // This rejects a missing number, zero, negatives, NaN (through the !(value > 0.0) form) and
    // values over ten million. 2394.456 rounds to 2394.
    if (end == colon + 1 || !(value > 0.0) || value > 1.0e7)
        return false;
    if (mhz)
        *mhz = u32(value + 0.5);
    return true;
}

bool COSOperatorWin32::getProcessorSpeedMHz(u32* mhz)
{
    return parseProcessorSpeed(readSmallFile("/proc/cpuinfo").c_str(), mhz);
}

bool COSOperatorWin32::getSystemMemory(u32* totalKB, u32* availableKB)
{
    struct sysinfo info;
    unsigned long long total = 0, available = 0;
    if (sysinfo(&info) == 0)
    {
        total = (unsigned long long)info.totalram * info.mem_unit;
        // Free plus buffer memory is only the fallback estimate, used when /proc/meminfo gives no
        // MemAvailable.
        available = ((unsigned long long)info.freeram + info.bufferram) * info.mem_unit;
    }
    // What the kernel estimates can be had without swapping is the better answer when it is given.
    unsigned long long kb = 0;
    const std::string memInfo = readSmallFile("/proc/meminfo");
    // The meminfo value is in kilobytes; shifting by 10 makes it bytes so both sources share one
    // conversion.
    if (findMemInfoValue(memInfo, "MemAvailable:", kb))
        available = kb << 10;
    if (totalKB)
        *totalKB = toKilobytes(total);
    if (availableKB)
        *availableKB = toKilobytes(available);
    // The result is always true. If both sources fail, the outputs are 0.
    return true;
}
