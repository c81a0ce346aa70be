/*
 * Checks the CLogger singleton. Each message is written as a level prefix, the text and a CR LF
 * ending, and only when its level is at or above the threshold. A live CLogCapture collects the
 * lines, and an outer capture does not see lines written while an inner one exists. ThresholdScope
 * changes the threshold for one block and then sets it to 1, the value the first test relies on to
 * hide a level 0 message.
 */
#include "engine/core/Logger.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Runs a test body at a given threshold and puts the default back.
struct ThresholdScope
{
    explicit ThresholdScope(s32 value) { CLogger::getInstance()->setThreshold(value); }
    // Restores 1 rather than the earlier value, so these tests treat 1 as the default threshold.
    ~ThresholdScope() { CLogger::getInstance()->setThreshold(1); }
};
} // namespace

TEST(LoggerTest, WritesPrefixedLinesToTheConsole)
{
    testing::internal::CaptureStdout();
    CLogger::getInstance()->log("X", 3);
    CLogger::getInstance()->log("hidden", 0);
    // With threshold 1, level 3 is printed with the ERR prefix and level 0 is dropped.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERR: X\r\n");
}

TEST(LoggerTest, PrefixesAndThreshold)
{
    struct Case
    {
        s32 level;
        const char* line;
    };
    const Case cases[] = {
        {0, "DBG: t\r\n"}, {1, "INF: t\r\n"}, {2, "WRN: t\r\n"}, {3, "ERR: t\r\n"}, {4, "USR: t\r\n"},
    };
    // Threshold 0 shows all five levels, 1 hides only DBG, and 3 keeps only ERR and USR.
    for (s32 threshold : {0, 1, 3})
    {
        ThresholdScope scope(threshold);
        for (const Case& c : cases)
        {
            CLogCapture capture;
            CLogger::getInstance()->log("t", c.level);
            EXPECT_EQ(capture.getText(), c.level >= threshold ? c.line : "") << threshold << " " << c.level;
        }
    }
    EXPECT_EQ(CLogger::getInstance()->getThreshold(), 1);
}

TEST(LoggerTest, TextIsWrittenAsGiven)
{
    CLogCapture capture;
    CLogger* logger = CLogger::getInstance();
    // Format specifiers are not expanded; the text is logged exactly as passed.
    logger->log("100%s %d done", 1);
    logger->log(String("narrow string"), 2);
    logger->log(StringW(u"wide \u00e9\u20ac \U0001F600"), 1);
    logger->log(u"wide text", 4);
    // Narrow bytes widen as signed values: 0xE9 becomes U+FFE9.
    logger->log("\xE9", 1);
    // A lone surrogate cannot be encoded and is replaced.
    const wchar lone[] = {u'a', 0xD800, u'b', 0};
    logger->log(lone, 1);
    // Wide text is expected as its UTF-8 bytes.
    EXPECT_EQ(capture.getText(), "INF: 100%s %d done\r\n"
                                 "WRN: narrow string\r\n"
                                 "INF: wide \xC3\xA9\xE2\x82\xAC \xF0\x9F\x98\x80\r\n"
                                 "USR: wide text\r\n"
                                 "INF: \xEF\xBF\xA9\r\n"
                                 "INF: a\xEF\xBF\xBD"
                                 "b\r\n");
}

TEST(LoggerTest, CapturesNestAndOneInstanceServesAllThreads)
{
    CLogCapture outer;
    {
        CLogCapture inner;
        CLogger::getInstance()->log("inner", 1);
        EXPECT_TRUE(inner.contains("INF: inner"));
    }
    CLogger::getInstance()->log("outer", 1);
    // The inner capture took its own line, so outer holds only the line logged after inner was
    // destroyed.
    EXPECT_EQ(outer.getText(), "INF: outer\r\n");

    std::vector<CLogger*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back(
            [&seen, i]
            {
                seen[i] = CLogger::getInstance();
                seen[i]->log("from a thread", 1);
            });
    for (std::thread& t : threads)
        t.join();
    for (CLogger* logger : seen)
        EXPECT_EQ(logger, CLogger::getInstance());
    // Lines from the threads arrive in no fixed order, so only the total length is compared; since
    // every thread line is identical, the length counts eight whole lines plus the outer one.
    EXPECT_EQ(outer.getText().size(),
              std::string("INF: outer\r\n").size() + 8 * std::string("INF: from a thread\r\n").size());
}
