// One frame through the OpenGL driver with a raindrop, a distortion sprite and a multi-textured
// sprite, read back at known pixels: each lands where its geometry puts it, with its texture.
#include "tests/support/OpenGLTestWindow.h"

#include "engine/content/AtlasTexture.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/XMLReader.h"
#include "game/nodes/DistortionSpriteNode.h"
#include "game/nodes/MultiTexturedSpriteNode.h"
#include "game/nodes/WeatherParticlesNode.h"

#include <cstring>
#include <string>

namespace
{
const Color kRed(0xFFFF0000), kBlue(0xFF0000FF), kWhite(0xFFFFFFFF), kBackground(0xFF000000);

RefPtr<CAtlasTexture> wholeFrame(CImageTexture* page)
{
    return RefPtr<CAtlasTexture>(
        new CAtlasTexture(ContentRef(), page, Rectf(0, 0, 1, 1), Vector2(), Vector2()));
}

// Zero-width ranges: one drop born at (16, -20) falling straight down at 1000 pixels a second.
void readRain(GWeatherParticlesNode* node)
{
    const std::string text =
        "<WeatherParticle><PPS Value=\"100\"/><ParticleLifetimeRange Value=\"10000 10000\"/>"
        "<EmitRectangleXSize Value=\"16 16\"/><EmitRectangleYSize Value=\"-20 -20\"/>"
        "<CenterPoint Value=\"16 1000\"/><ParticleVelRange Value=\"1000 1000\"/>"
        "</WeatherParticle>";
    auto* bytes = new u8[text.size() + 1];
    std::memcpy(bytes, text.data(), text.size());
    RefPtr<IReadFile> file(new CMemoryReadFile(bytes, s32(text.size()), StringW(u"rain.xml"), true));
    RefPtr<CXMLReader> reader(new CXMLReader(file.get()));
    node->readConfiguration(reader.get());
}
} // namespace

TEST(GameNodesPixelTest, RainDistortionAndMultiTexturedSpriteLandOnTheirPixels)
{
    COpenGLTestWindow gl;
    ASSERT_TRUE(gl.driver) << "no OpenGL window";

    RefPtr<CImageTexture> white = gl.makeImageTexture(COpenGLTestWindow::makeImage(8, 8, kWhite).get());
    RefPtr<CImageTexture> blue = gl.makeImageTexture(COpenGLTestWindow::makeImage(8, 8, kBlue).get());
    RefPtr<CImageTexture> red = gl.makeImageTexture(COpenGLTestWindow::makeImage(16, 16, kRed).get());
    // The secondary image lets the left half through and hides the right half.
    RefPtr<CSoftwareImage> halfImage = COpenGLTestWindow::makeImage(16, 16, kWhite);
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 8; x < 16; ++x)
            halfImage->setPixel(x, y, Color(0));
    RefPtr<CImageTexture> half = gl.makeImageTexture(halfImage.get());
    RefPtr<CAtlasTexture> whiteFrame = wholeFrame(white.get()), blueFrame = wholeFrame(blue.get());
    RefPtr<CAtlasTexture> redFrame = wholeFrame(red.get()), halfFrame = wholeFrame(half.get());

    // An 8 x 8 drop at (16, 30) after 50 ms.
    RefPtr<GWeatherParticlesNode> rain(new GWeatherParticlesNode(ContentRef(), nullptr, nullptr));
    rain->refreshIfDirty();
    rain->setTexture(whiteFrame.get());
    readRain(rain.get());
    rain->emit(10);
    ASSERT_EQ(rain->getParticleCount(), 1u);
    rain->setEnabled(false);
    ASSERT_TRUE(rain->onTimer(50));

    // A trapezoid between y 8 and 40, wider at the top.
    RefPtr<GDistortionSpriteNode> distortion(new GDistortionSpriteNode(ContentRef(), nullptr, nullptr));
    distortion->refreshIfDirty();
    distortion->setTexture(blueFrame.get());
    distortion->setUpperLeftPoint(Vector2(36, 8));
    distortion->setUpperRightPoint(Vector2(60, 8));
    distortion->setLowerRightPoint(Vector2(56, 40));
    distortion->setLowerLeftPoint(Vector2(40, 40));

    // A 16 x 16 quad at (68, 20).
    RefPtr<GMultiTexturedSpriteNode> sprite(new GMultiTexturedSpriteNode(ContentRef(), nullptr, nullptr));
    sprite->setPosition(Vector3(68, 20, 0));
    sprite->setBounds(Vector3(16, 16, 0));
    sprite->setImageTexture(GMultiTexturedSpriteNode::SecondaryImage, halfFrame.get());
    sprite->setImageTexture(GMultiTexturedSpriteNode::MainImage, redFrame.get());
    sprite->refreshIfDirty();

    gl.driver->beginScene(true, true, kBackground);
    // As the frame's first sprites leave it: the rain draws in the mode it finds.
    gl.driver->set2DRenderMode();
    rain->render(gl.driver, 0);
    distortion->render(gl.driver, 0);
    sprite->render(gl.driver, 0);
    RefPtr<CSoftwareImage> shot = gl.screenshot();
    gl.driver->endScene();
    ASSERT_TRUE(shot);

    const struct
    {
        const char* what;
        u32 x, y;
        Color expected;
    } pixels[] = {
        {"the drop's centre", 16, 30, kWhite},
        {"the drop's corner", 12, 26, kWhite},
        {"above the drop", 16, 24, kBackground},
        {"below the drop", 16, 35, kBackground},
        {"the trapezoid's middle", 48, 24, kBlue},
        {"towards its upper right corner", 54, 14, kBlue},
        {"beside its slanted left edge", 37, 38, kBackground},
        {"the sprite's left half", 71, 28, kRed},
        {"its right half, hidden by the secondary image", 80, 28, kBackground},
        {"beside the sprite", 86, 28, kBackground},
    };
    for (const auto& p : pixels)
        EXPECT_TRUE(colorNear(shot->getPixel(p.x, p.y), p.expected)) << p.what;
}
