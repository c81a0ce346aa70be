// The text node with a font, a sprite and a nine-grid sprite drawn by the OpenGL driver through a
// scene manager, and the frame read back: each picture lands where its node is, the right way up,
// with its texels where its layout puts them.
#include "tests/engine/nodes/NodeWorld.h"
#include "tests/support/OpenGLTestWindow.h"

#include "engine/nodes/NineGridSpriteNode.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"

namespace
{
const Color kRed(0xFFFF0000), kGreen(0xFF00FF00), kBlue(0xFF0000FF), kWhite(0xFFFFFFFF);
const Color kYellow(0xFFFFFF00), kGrey(0xFF808080), kBackground(0xFF000000);

// An image whose pixels are given by colorAt(x, y).
template <class ColorAt> RefPtr<CSoftwareImage> paint(u32 width, u32 height, ColorAt colorAt)
{
    RefPtr<CSoftwareImage> image = COpenGLTestWindow::makeImage(width, height, Color(0));
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            image->setPixel(x, y, colorAt(x, y));
    return image;
}

// One page of 24 x 10 pixels: "A" 8 wide, its upper half red and lower half green; "B" 8 wide and
// blue; the space 4 wide and empty. Lines are 10 high.
class BlockFont : public CFont
{
public:
    explicit BlockFont(CImageTexture* page) : CFont(ContentRef())
    {
        textures.append(new CAtlasTexture(ContentRef(), page, Rectf(0, 0, 1, 1), Vector2(), Vector2()));
        addGlyph(u'A', 0.0f, 8.0f);
        addGlyph(u'B', 8.0f, 8.0f);
        addGlyph(u' ', 16.0f, 4.0f);
        defaultGlyph = charMap.findValue(u' ');
        lineHeight = 10.0f;
    }

    static RefPtr<CSoftwareImage> pageImage()
    {
        return paint(24, 10,
                     [](u32 x, u32 y)
                     {
                         if (x < 8)
                             return y < 5 ? kRed : kGreen;
                         return x < 16 ? kBlue : Color(0);
                     });
    }

    void readXML(IXMLReader*) override {}
    void writeXML(IXMLWriter*) const override {}

private:
    void addGlyph(char16_t c, f32 x, f32 width)
    {
        FontGlyph glyph;
        glyph.x1 = x;
        glyph.x2 = x + width;
        glyph.y2 = 10.0f;
        glyph.width = width;
        glyph.height = 10.0f;
        charMap.insert(c, s32(glyphs.getSize()));
        glyphs.append(glyph);
    }
};

class EngineNodesPixelTest : public ControlWorld
{
protected:
    COpenGLTestWindow gl{openGLTestParams(160, 100)};

    RefPtr<CSoftwareImage> drawFrame()
    {
        gl.driver->beginScene(true, true, kBackground);
        manager->renderScenes(gl.driver);
        RefPtr<CSoftwareImage> shot = gl.screenshot();
        gl.driver->endScene();
        return shot;
    }
};

TEST_F(EngineNodesPixelTest, TextSpriteAndNineGridDrawWhereTheirNodesAre)
{
    ASSERT_NE(gl.driver, nullptr);
    RefPtr<CImageTexture> fontPage = gl.makeImageTexture(BlockFont::pageImage().get());
    RefPtr<CFont> font(new BlockFont(fontPage.get()));
    TextNode* text = add<TextNode>(scene, "text", Vector3(10, 10, 0), Vector3(100, 20, 0));
    text->setFont(font.get());
    text->setText(StringW(u"AB A"));

    // Quadrants: red, green above blue, white.
    RefPtr<CImageTexture> quadrants = gl.makeImageTexture(
        paint(16, 16, [](u32 x, u32 y) { return y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite); })
            .get());
    RefPtr<CAtlasTexture> quadrantFrame = makeFrame(quadrants.get(), Rectf(0, 0, 1, 1));
    SpriteNode* sprite = add<SpriteNode>(scene, "sprite", Vector3(120, 10, 0), Vector3(32, 32, 0));
    sprite->setImageStretchX(1);
    sprite->setImageStretchY(1);
    sprite->setAtlasTexture(quadrantFrame.get());

    // 12 x 12: yellow corners of 4 x 4, red edges, a grey centre.
    RefPtr<CImageTexture> panel =
        gl.makeImageTexture(paint(12, 12,
                                  [](u32 x, u32 y)
                                  {
                                      const bool edgeX = x < 4 || x >= 8;
                                      const bool edgeY = y < 4 || y >= 8;
                                      return edgeX && edgeY ? kYellow : edgeX || edgeY ? kRed : kGrey;
                                  })
                                .get());
    RefPtr<CAtlasTexture> panelFrame = makeFrame(panel.get(), Rectf(0, 0, 1, 1));
    NineGridSpriteNode* grid =
        add<NineGridSpriteNode>(scene, "grid", Vector3(10, 50, 0), Vector3(100, 40, 0));
    grid->setTopLeftDelta(Vector2(4, 4));
    grid->setBottomRightDelta(Vector2(4, 4));
    grid->setAtlasTexture(panelFrame.get());

    show();
    RefPtr<CSoftwareImage> shot = drawFrame();

    struct Probe
    {
        const char* what;
        s32 x, y;
        Color expected;
    };
    const Probe probes[] = {
        // "AB A" from (10, 10): A over 10..18, B over 18..26, the space 26..30, A again 30..38.
        {"A's upper half", 14, 12, kRed},
        {"A's lower half", 14, 18, kGreen},
        {"B", 22, 15, kBlue},
        {"the space", 28, 15, kBackground},
        {"the second A", 34, 12, kRed},
        {"after the text", 42, 15, kBackground},
        {"above the text", 14, 8, kBackground},
        // The 16 x 16 image stretched over 32 x 32 at (120, 10).
        {"sprite upper left", 128, 18, kRed},
        {"sprite upper right", 144, 18, kGreen},
        {"sprite lower left", 128, 34, kBlue},
        {"sprite lower right", 144, 34, kWhite},
        {"right of the sprite", 154, 26, kBackground},
        // The panel over (10, 50) to (110, 90): corners keep 4 pixels, the rest stretches.
        {"grid upper-left corner", 11, 51, kYellow},
        {"grid upper-right corner", 108, 51, kYellow},
        {"grid lower-left corner", 11, 88, kYellow},
        {"grid lower-right corner", 108, 88, kYellow},
        {"grid top edge", 60, 51, kRed},
        {"grid left edge", 11, 70, kRed},
        {"grid right edge", 108, 70, kRed},
        {"grid bottom edge", 60, 88, kRed},
        {"grid centre", 60, 70, kGrey},
        {"grid centre off its middle", 30, 64, kGrey},
        {"below the grid", 60, 92, kBackground},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(colorNear(shot->getPixel(u32(p.x), u32(p.y)), p.expected, 8)) << p.what;
}
} // namespace
