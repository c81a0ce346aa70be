// The process-wide logger: each line is a level prefix ("DBG: ", "INF: ", "WRN: ", "ERR: ",
// "USR: " for levels 0 to 4) and a text, written to the standard output as UTF-8 ending in
// "\r\n". Lines below the threshold (1 unless changed) are dropped before any formatting.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

#include <mutex>
#include <string>

// Receives each written line, prefix and line end included, as UTF-8.
class ILogSink
{
public:
    virtual ~ILogSink() = default;
    virtual void write(const char* utf8, u32 length) = 0;
};

class CLogger : public CRefCounted
{
public:
    // Created on first use; safe to call from any thread.
    static CLogger* getInstance();

    void log(const StringW& text, s32 level);
    void log(const wchar* text, s32 level);
    // Narrow text is widened byte by byte (StringW::assignFromNarrow).
    void log(const char* text, s32 level);
    void log(const String& text, s32 level);

    s32 getThreshold() const { return threshold; }
    void setThreshold(s32 value) { threshold = value; }

    // Sends lines to the sink instead of the standard output (null restores it); returns the
    // sink that was in place.
    static ILogSink* setSink(ILogSink* sink);

protected:
    CLogger();
    ~CLogger() override;

private:
    static void destroyAtExit();

    s32 threshold = 1;
};

// Collects every line logged while it exists, for tests that check log output. Captures nest:
// the previous sink is restored on destruction.
class CLogCapture : public ILogSink
{
public:
    CLogCapture();
    ~CLogCapture() override;
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    void write(const char* utf8, u32 length) override;

    // Everything written so far, line ends included.
    std::string getText() const;
    bool contains(const char* text) const;
    void clear();

private:
    mutable std::mutex mutex;
    std::string text;
    ILogSink* previous;
};
