// What the driver makes of the context's version texts, without a context.
#include "engine/video/opengl/OpenGLDriver.h"
#include "engine/video/opengl/OpenGLExtensionHandler.h"

#include <gtest/gtest.h>

// Only the leading major.minor counts, and the minor is its first digit: "4.50" gives 405 and
// "1.20" gives 102. A lone "3" gives 300. Text not starting with a digit, empty text and null all
// give 0.
TEST(OpenGLVersion, ParsedAsMajorTimesHundredPlusMinor)
{
    const struct
    {
        const char* text;
        u16 version;
    } cases[] = {
        {"2.1.2 NVIDIA 190.00", 201},
        {"1.1.0", 101},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 405},
        {"4.50", 405},
        {"1.20 NVIDIA via Cg compiler", 102},
        {"3", 300},
        {"", 0},
        {"OpenGL ES 3.2", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseGLVersion(c.text), c.version) << (c.text ? c.text : "(null)");
}

TEST(OpenGLVersion, DriverNameKeepsOnlyTheVersionNumber)
{
    // The name keeps the version text up to the first space; null leaves only the prefix.
    EXPECT_TRUE(makeOpenGLDriverName("2.1.2 NVIDIA 190.00") == StringW(u"OpenGL 2.1.2"));
    EXPECT_TRUE(makeOpenGLDriverName("4.5 (Compatibility Profile) Mesa 22.3.6") == StringW(u"OpenGL 4.5"));
    EXPECT_TRUE(makeOpenGLDriverName("1.1.0") == StringW(u"OpenGL 1.1.0"));
    EXPECT_TRUE(makeOpenGLDriverName(nullptr) == StringW(u"OpenGL "));
}
