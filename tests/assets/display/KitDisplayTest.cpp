// The kit as the player sees it, served by the packed archive alone and drawn through the OpenGL
// driver: a message box of the kit's templates over a menu background darkens the scene around it
// and draws its parchment panel, ribbon, texts and buttons on top.
#include "tests/assets/KitScenes.h"
#include "tests/support/OpenGLTestWindow.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentLoad.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/MessageBoxNode.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
u32 brightness(Color c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

class KitDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(gl.driver, nullptr);
        kit = std::make_unique<KitSceneWorld>(gl.driver, QRN_KIT_ARCHIVE);
        ASSERT_TRUE(kit->mounted);
        // The menu's background picture fills the scene.
        RefPtr<CAtlasTexture> picture(
            loadContentAs<CAtlasTexture>(kit->world.manager.get(), wideText("scenes/MainMenu/Background.png"), false));
        ASSERT_TRUE(picture);
        auto* background = new SpriteNode(ContentRef(), kit->scene.get(), nullptr);
        background->drop();
        background->setImageStretchX(1);
        background->setImageStretchY(1);
        background->setBounds(Vector3(800.0f, 600.0f, 0.0f));
        background->setAtlasTexture(picture.get());
        ASSERT_TRUE(kit->show("scenes/TemplateCollection_menu.qscn"));
    }

    void TearDown() override { kit.reset(); }

    RefPtr<CSoftwareImage> draw()
    {
        gl.driver->beginScene(true, true, Color(0xFF000000));
        kit->render(gl.driver);
        RefPtr<CSoftwareImage> shot = gl.screenshot();
        gl.driver->endScene();
        return shot;
    }

    COpenGLTestWindow gl{openGLTestParams(800, 600)};
    std::unique_ptr<KitSceneWorld> kit;
};
} // namespace

TEST_F(KitDisplayTest, AMessageBoxDrawsOverTheDarkenedScene)
{
    RefPtr<CSoftwareImage> before = draw();
    ASSERT_TRUE(before);
    MessageBoxNode* box = kit->showBox("MessageBox2Buttons", {u"%Yes%", u"%No%"}, u"%Warning%", u"%QuitConfirmation%");
    ASSERT_NE(box, nullptr);
    kit->advance(400);
    RefPtr<CSoftwareImage> after = draw();
    ASSERT_TRUE(after);

    // Outside the box the scene is darkened, not replaced.
    for (const Vector2& p : {Vector2(20.0f, 20.0f), Vector2(780.0f, 580.0f), Vector2(60.0f, 300.0f)})
    {
        const u32 was = brightness(before->getPixel(u32(p.x), u32(p.y)));
        const u32 now = brightness(after->getPixel(u32(p.x), u32(p.y)));
        EXPECT_LT(now, was) << p.x << "," << p.y;
        EXPECT_GT(now, was / 4) << p.x << "," << p.y;
    }
    // The panel is a light parchment wherever no text lies on it.
    const Vector2 panel = KitSceneWorld::centreOf(box);
    const Color middle = after->getPixel(u32(panel.x - 200.0f), u32(panel.y));
    EXPECT_GT(brightness(middle), 3u * 150u);

    // Every text of the box puts ink on the screen inside its bounds.
    std::vector<const TextNode*> texts{box->getTitleText(), box->getBodyText()};
    for (const ButtonNode* button : box->getButtons())
        texts.push_back(button->getTextChild());
    for (const TextNode* text : texts)
    {
        ASSERT_NE(text, nullptr);
        ASSERT_FALSE(text->getQuads().isEmpty());
        const Matrix4& m = text->getAbsoluteTransform();
        const u32 x0 = u32(m[12] + text->getLineX(0));
        const u32 y0 = u32(m[13] + text->getLineY(0));
        const u32 x1 = x0 + u32(text->getTextWidth());
        const u32 y1 = y0 + u32(text->getTextHeight());
        // Ink: pixels that differ clearly from the ground just left of the line.
        u32 inked = 0;
        for (u32 y = y0; y < y1 && y < 600; ++y)
        {
            const s32 ground = s32(brightness(after->getPixel(x0 > 2 ? x0 - 2 : 0, y)));
            for (u32 x = x0; x < x1 && x < 800; ++x)
                inked += std::abs(s32(brightness(after->getPixel(x, y))) - ground) > 60;
        }
        EXPECT_GT(inked, 20u) << String(text->getShownText().c_str()).c_str();
    }
}
