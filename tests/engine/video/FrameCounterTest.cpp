#include "engine/video/FrameCounter.h"

#include <gtest/gtest.h>

TEST(FrameCounter, FirstFrameClosesTheFirstWindow)
{
    FrameCounter counter;
    EXPECT_EQ(counter.getFramesPerSecond(), 60u);
    // windowStart is 0, so the first frame at 3000 ms closes a window of one frame.
    counter.registerFrame(3000, 7);
    EXPECT_EQ(counter.getFramesPerSecond(), 1u);     // ceil(1000 / 3000)
    EXPECT_EQ(counter.getPrimitivesPerSecond(), 3u); // ceil(7000 / 3000)
    EXPECT_EQ(counter.getPrimitivesLastFrame(), 7u);
}

TEST(FrameCounter, RatesAreMeasuredOverWindowsOfAtLeast1500ms)
{
    FrameCounter counter;
    counter.registerFrame(2000, 0); // closes the initial window
    u32 now = 2000;
    for (u32 i = 0; i < 90; ++i) // 90 frames, 16 ms apart: 1440 ms, still inside the window
    {
        now += 16;
        counter.registerFrame(now, 100);
    }
    EXPECT_EQ(counter.getFramesPerSecond(), 1u);
    EXPECT_EQ(counter.getPrimitivesTotal(), 9000u);

    now += 60; // 1500 ms after the window start
    counter.registerFrame(now, 100);
    EXPECT_EQ(counter.getFramesPerSecond(), 61u);       // ceil(91 * 1000 / 1500)
    EXPECT_EQ(counter.getPrimitivesPerSecond(), 6067u); // ceil(9100 * 1000 / 1500)
    EXPECT_EQ(counter.getPrimitivesTotal(), 9100u);
    EXPECT_EQ(counter.getPrimitivesLastFrame(), 100u);

    // A new window starts at the closing frame.
    counter.registerFrame(now + 1499, 1);
    EXPECT_EQ(counter.getFramesPerSecond(), 61u);
}
