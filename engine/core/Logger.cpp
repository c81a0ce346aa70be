// CLogger: prefixes, threshold, console output and the guarded creation of the one instance.
#include "engine/core/Logger.h"

#include "engine/core/CriticalSection.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Set by the CLogger constructor and cleared only by destroyAtExit; getInstance reads it once
// without the lock before taking it.
std::atomic<CLogger*> instance{nullptr};
std::atomic<ILogSink*> currentSink{nullptr};
bool lockDestroyed = false;

const char* const PREFIXES[5] = {"DBG: ", "INF: ", "WRN: ", "ERR: ", "USR: "};

// The lock that guards creation and destruction of the instance. After its own destruction at
// exit there is only one thread left, and null means "no lock needed".
CCriticalSection* loggerLock()
{
    // The Holder is built on the first call, and getInstance calls loggerLock before std::atexit,
    // so destroyAtExit is registered later and runs before this destructor, while the lock still
    // exists.
    struct Holder
    {
        CCriticalSection* section = new CCriticalSection;
        ~Holder()
        {
            section->drop();
            section = nullptr;
            lockDestroyed = true;
        }
    };
    if (lockDestroyed)
        return nullptr;
    static Holder holder;
    return holder.section;
}

void appendUtf8(std::string& out, u32 codePoint)
{
    // Picks one to four bytes by the code point's range. Example: U+00E9 gives 0xC0 | (0xE9 >> 6)
    // = 0xC3, then 0x80 | (0xE9 & 0x3F) = 0xA9.
    if (codePoint < 0x80)
    {
        out += static_cast<char>(codePoint);
    }
    else if (codePoint < 0x800)
    {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// UTF-16 to UTF-8; a surrogate without its partner becomes U+FFFD.
void appendUtf16(std::string& out, const wchar* text, u32 length)
{
    for (u32 i = 0; i < length; ++i)
    {
        u32 c = text[i];
        // A high surrogate followed by a low one is combined, and both units are consumed.
        // Example: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
}
} // namespace

CLogger::CLogger()
{
    instance.store(this);
}

CLogger::~CLogger() = default;

CLogger* CLogger::getInstance()
{
    CLogger* logger = instance.load();
    if (logger)
        return logger;
    CCriticalSectionLock guard(loggerLock());
    // Checked again under the lock: two threads may both see null above, and only the first to
    // lock creates the logger.
    logger = instance.load();
    if (!logger)
    {
        logger = new CLogger;
        // Registered only by the call that created the logger, so destroyAtExit is registered once
        // per logger.
        std::atexit(destroyAtExit);
    }
    return logger;
}

void CLogger::destroyAtExit()
{
    CCriticalSectionLock guard(loggerLock());
    // exchange hands the pointer to one caller only, so drop runs at most once per logger.
    CLogger* logger = instance.exchange(nullptr);
    if (logger)
        logger->drop();
}

void CLogger::log(const StringW& text, s32 level)
{
    if (level < threshold)
        return;
    // Levels outside the table are a caller's mistake; they get no prefix rather than a bad read.
    const char* prefix = level >= 0 && level <= 4 ? PREFIXES[level] : "";
    std::string line(prefix);
    appendUtf16(line, text.c_str(), text.length());
    line += "\r\n";

    ILogSink* sink = currentSink.load();
    if (sink)
    {
        sink->write(line.data(), static_cast<u32>(line.size()));
        return;
    }
    // One write per line, so lines from two threads do not interleave.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Each overload tests the threshold before building a StringW, so a dropped line costs no
// conversion.
void CLogger::log(const wchar* text, s32 level)
{
    if (level < threshold)
        return;
    log(StringW(text), level);
}

void CLogger::log(const char* text, s32 level)
{
    if (level < threshold)
        return;
    log(StringW(text), level);
}

void CLogger::log(const String& text, s32 level)
{
    if (level < threshold)
        return;
    StringW wide;
    wide.assignFromNarrow(text.c_str(), static_cast<s32>(text.length()));
    log(wide, level);
}

ILogSink* CLogger::setSink(ILogSink* sink)
{
    return currentSink.exchange(sink);
}

// The capture installs itself and keeps the sink that was active before it. Captures must end in
// the reverse order of their creation, so that each destructor puts back a sink that still exists.
CLogCapture::CLogCapture() : previous(CLogger::setSink(this)) {}

CLogCapture::~CLogCapture()
{
    CLogger::setSink(previous);
}

void CLogCapture::write(const char* utf8, u32 length)
{
    // write may be called from any logging thread, so it and every reader take the same mutex.
    std::lock_guard<std::mutex> guard(mutex);
    text.append(utf8, length);
}

std::string CLogCapture::getText() const
{
    std::lock_guard<std::mutex> guard(mutex);
    // A copy is made under the lock, so the caller can read it while other threads keep writing.
    return text;
}

bool CLogCapture::contains(const char* needle) const
{
    std::lock_guard<std::mutex> guard(mutex);
    return text.find(needle) != std::string::npos;
}

void CLogCapture::clear()
{
    std::lock_guard<std::mutex> guard(mutex);
    text.clear();
}
