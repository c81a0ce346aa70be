// Fuzz targets log a line for nearly every input they refuse; the lines go nowhere, so that a run
// spends its time in the code under test rather than in writing its log.
#pragma once

#include "engine/core/Logger.h"

// Sends the process's log lines to a sink that drops them.
inline void discardLog()
{
    class DiscardSink : public ILogSink
    {
    public:
        void write(const char*, u32) override {}
    };
    static DiscardSink sink;
    CLogger::setSink(&sink);
}
