// Draws the frames both drivers share with the OpenGL driver and writes them as the references the
// Direct3D tests under Wine compare with (the Windows cross build's suite runs after this one).
#include "tests/engine/video/ReferenceFrames.h"
#include "tests/support/OpenGLTestWindow.h"

#include <filesystem>

TEST(OpenGLReferenceFramesTest, WritesEveryFrame)
{
    COpenGLTestWindow gl(openGLTestParams(referenceframes::kWidth, referenceframes::kHeight));
    ASSERT_NE(gl.driver, nullptr);
    std::filesystem::create_directories(QRN_D3D_REFERENCE_DIR);
    referenceframes::Textures textures(gl.driver);
    ASSERT_NE(textures.columns.texture, nullptr);
    ASSERT_NE(textures.lowColour.texture, nullptr);
    ASSERT_NE(textures.target.texture, nullptr);
    for (const referenceframes::Frame& frame : referenceframes::frames())
    {
        gl.driver->beginScene(true, true, Color(0xFF000000));
        frame.draw(gl.driver, textures);
        RefPtr<CSoftwareImage> shot = gl.screenshot();
        gl.driver->endScene();
        ASSERT_NE(shot.get(), nullptr) << frame.name;
        ASSERT_EQ(shot->getSize(), Dimension2D<u32>(referenceframes::kWidth, referenceframes::kHeight));
        std::vector<u32> pixels;
        bool drawn = false;
        for (s32 y = 0; y < referenceframes::kHeight; ++y)
            for (s32 x = 0; x < referenceframes::kWidth; ++x)
            {
                pixels.push_back(shot->getPixel(u32(x), u32(y)).color);
                drawn = drawn || (pixels.back() & 0xFFFFFF) != 0;
            }
        EXPECT_TRUE(drawn) << frame.name;
        EXPECT_TRUE(referenceframes::writeReference(
            referenceframes::referencePath(QRN_D3D_REFERENCE_DIR, frame), pixels))
            << frame.name;
    }
}
