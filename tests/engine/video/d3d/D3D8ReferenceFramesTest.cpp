// The frames the drivers share, drawn by the Direct3D 8 driver on Wine and compared with the OpenGL
// driver's references (written by the Linux display tests): within 2 per channel, slanted edges aside.
#include "D3D8TestRuntime.h"

#include "engine/core/Logger.h"
#include "engine/video/d3d/D3D8Driver.h"
#include "tests/engine/video/ReferenceFrames.h"

#include <gtest/gtest.h>

TEST(D3D8ReferenceFramesTest, EveryFrameMatchesTheOpenGLReference)
{
    static_assert(referenceframes::kWidth == d3dtest::kWidth && referenceframes::kHeight == d3dtest::kHeight);
    d3d8test::reset();
    CLogCapture logged;
    auto* driver = static_cast<CD3D8Driver*>(CD3D8Driver::create(d3d8test::windowedParams(), nullptr));
    ASSERT_NE(driver, nullptr);
    {
        referenceframes::Textures textures(driver);
        for (const referenceframes::Frame& frame : referenceframes::frames())
        {
            const std::string path = referenceframes::referencePath(QRN_D3D_REFERENCE_DIR, frame);
            const std::vector<u32> reference = referenceframes::readReference(path);
            EXPECT_FALSE(reference.empty()) << "no reference " << path << ": run the OpenGL display tests first";
            if (reference.empty())
                continue;
            ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
            // The scaled image takes the current material's states here, not the image draws' own:
            // a plain textured one.
            if (std::string(frame.name) == "scaled_images")
                driver->setMaterial(referenceframes::material(MT_solid, &textures.lowColour));
            frame.draw(driver, textures);
            const std::vector<u32> drawn = d3d8test::readBackBuffer(driver->getDevice());
            EXPECT_TRUE(driver->endScene());
            ASSERT_EQ(drawn.size(), reference.size());
            const std::vector<std::string> wrong = referenceframes::differences(reference, drawn, frame.maskEdges,
                                                                                   frame.positional);
            std::string first;
            for (size_t i = 0; i < wrong.size() && i < 8; ++i)
                first += wrong[i] + "  ";
            EXPECT_TRUE(wrong.empty()) << frame.name << ": " << wrong.size() << " pixels differ, e.g. " << first;
        }
    }
    driver->drop();
    d3d8test::reset();
}
