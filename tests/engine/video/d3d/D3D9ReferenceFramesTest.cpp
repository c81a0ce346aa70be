// The frames both drivers share, drawn by the Direct3D 9 driver on Wine and compared with the OpenGL
// driver's (written by the Linux display tests, which run first): within 2 per channel, slanted edges
// aside. A missing reference is a failure.
#include "D3D9TestRuntime.h"

#include "engine/core/Logger.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "tests/engine/video/ReferenceFrames.h"

#include <gtest/gtest.h>

TEST(D3D9ReferenceFramesTest, EveryFrameMatchesTheOpenGLReference)
{
    static_assert(referenceframes::kWidth == d3dtest::kWidth && referenceframes::kHeight == d3dtest::kHeight);
    d3dtest::reset();
    CLogCapture logged;
    auto* driver = static_cast<CD3D9Driver*>(CD3D9Driver::create(d3dtest::windowedParams(), nullptr));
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
            frame.draw(driver, textures);
            const std::vector<u32> drawn = d3dtest::readBackBuffer(driver->getDevice());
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
    d3dtest::reset();
}
