// Fitting the 1024 x 768 game screen into driver screens of every shape, the game size by desktop,
// and the aspect-ratio state.
#include "game/shell/ScreenAlignment.h"

#include <gtest/gtest.h>

TEST(ScreenAlignmentTest, ScreensOfEveryShape)
{
    struct Case
    {
        s32 width, height;
        f32 x, y, scaleX, scaleY;
        Recti first, second;
    } cases[] = {
        // Within a tenth of 4:3: stretched, on both axes apart, with empty bars.
        {1280, 1024, 0, 0, 1.25f, 1024.0f / 768.0f, Recti(0, 0, 0, 1024), Recti(1280, 0, 1280, 1024)},
        {1024, 768, 0, 0, 1.0f, 1.0f, Recti(0, 0, 0, 768), Recti(1024, 0, 1024, 768)},
        // Exactly 16:10: scaled to the height, centred, one-pixel bars.
        {1680, 1050, 140, 0, 1050.0f / 768.0f, 1050.0f / 768.0f, Recti(0, 0, 1, 1050), Recti(1679, 0, 1680, 1050)},
        // 16:9: the bars cover what lies outside a centred 16:10 area.
        {1920, 1080, 240, 0, 1.40625f, 1.40625f, Recti(0, 0, 97, 1080), Recti(1823, 0, 1920, 1080)},
        // Square: scaled to the width, bars above and below; 1024 / (4/3) in single precision is 767.
        {1024, 1024, 0, 128.5f, 1.0f, 1.0f, Recti(0, 0, 1024, 128), Recti(0, 895, 1024, 1024)},
        {800, 1000, 0, 200.5f, 0.78125f, 0.78125f, Recti(0, 0, 800, 200), Recti(0, 799, 800, 1000)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        GScreenAlignment a = computeScreenAlignment(c.width, c.height);
        EXPECT_FLOAT_EQ(a.position.x, c.x);
        EXPECT_FLOAT_EQ(a.position.y, c.y);
        EXPECT_FLOAT_EQ(a.position.z, 0.0f);
        EXPECT_FLOAT_EQ(a.scale.x, c.scaleX);
        EXPECT_FLOAT_EQ(a.scale.y, c.scaleY);
        EXPECT_FLOAT_EQ(a.scale.z, 1.0f);
        EXPECT_EQ(a.firstBar, c.first);
        EXPECT_EQ(a.secondBar, c.second);
    }
    GScreenAlignment wide = computeScreenAlignment(1680, 1050);
    EXPECT_FLOAT_EQ(wide.screenRatio, 1.6f);
    EXPECT_NEAR(wide.diff, 0.2f, 1e-6f);
    EXPECT_NEAR(computeScreenAlignment(1280, 1024).diff, 0.0625f, 1e-6f);
    // A screen without area (minimised) aligns to nothing rather than dividing by zero.
    EXPECT_FLOAT_EQ(computeScreenAlignment(0, 0).scale.x, 0.0f);
    EXPECT_FLOAT_EQ(computeScreenAlignment(640, 0).scale.y, 0.0f);
}

TEST(ScreenAlignmentTest, GameSizeIsWideOnlyForWideDesktopsWithAutoWideMode)
{
    EXPECT_EQ(chooseGameSize(true, 1248), kBaseGameSize);
    EXPECT_EQ(chooseGameSize(true, 1249), kWideGameSize);
    EXPECT_EQ(chooseGameSize(false, 2560), kBaseGameSize);
    EXPECT_EQ(kWideGameSize, (Dimension2D<s32>(1228, 768)));
}

TEST(ScreenAlignmentTest, AspectRatioStateIsTheNearestRatio)
{
    struct Case
    {
        s32 width, height;
        u32 index;
    } cases[] = {
        {1280, 1024, 0}, {2560, 1080, 3}, {1440, 900, 2}, {1152, 768, 1}, {1024, 768, 0}, {1920, 1080, 3},
        {152, 100, 1},   // 1.52
        {158, 100, 2},   // 1.58
        {155, 100, 1},   // exactly between 3:2 and 16:10: the smaller
        {100, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getAspectRatioIndex(c.width, c.height), c.index) << c.width << "x" << c.height;
}
