// The developer overlay: its lines for recording, playback and an ended replay, its text node on
// arrival, and no refresh without a video driver.
#include "FrontEndTestSupport.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/DebugStatsScene.h"

namespace
{
std::string narrow(const StringW& text)
{
    return String(text.c_str()).c_str();
}

// A replay being played back: records done of total, the clock and the next record's time in ms.
GReplayStatus playingStatus(u32 replayed, u32 total, u32 clock, u32 nextRecordTime)
{
    GReplayStatus playing;
    playing.recording = false;
    playing.active = true;
    playing.replayedRecords = replayed;
    playing.totalRecords = total;
    playing.clock = clock;
    playing.nextRecordTime = nextRecordTime;
    return playing;
}

// Where a node's local rectangle (0, 0)-(width, height) lies on the screen.
Rectf screenRect(const BaseNode* node, f32 width, f32 height)
{
    Vector2 a(0.0f, 0.0f), b(width, height);
    node->getAbsoluteTransform().transformVect2D(a);
    node->getAbsoluteTransform().transformVect2D(b);
    return Rectf(a.x, a.y, b.x, b.y);
}
} // namespace

TEST(DebugStatsSceneTest, LinesFollowTheReplayState)
{
    const std::string build = narrow(GDebugStatsScene::buildLine());
    EXPECT_EQ(build.rfind("Build: ", 0), 0u);
    EXPECT_NE(build.find(" Date: "), std::string::npos);

    struct Case
    {
        GReplayStatus replay;
        const char* rest; // after the build line
    };
    GReplayStatus recording;
    const GReplayStatus playing = playingStatus(12, 40, 5999, 7000);
    GReplayStatus ended = playing;
    ended.active = false;
    ended.replayedRecords = 40;
    const Case cases[] = {
        {recording, "\nfps: 60"},
        {playing, "\nfps: 60\nreplay: 12\\ 40\nreplay working: 5\\ 7"},
        {ended, "\nfps: 60\nreplay: 40\\ 40\nreplay: Stop work!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrow(GDebugStatsScene::composeText(60, c.replay)), build + c.rest);
}

TEST(DebugStatsSceneTest, ArrivingMakesTheTextWhichRefreshesOnlyWithADriver)
{
    GameStage stage;
    ASSERT_TRUE(stage.start());
    RefPtr<GDebugStatsScene> overlay(
        new GDebugStatsScene(ContentRef(stage.game->getContentManager(), StringW()), nullptr, nullptr));
    EXPECT_EQ(overlay->getUpdateObject()->getInterval(), 1000u);
    RefPtr<CEvent> elsewhere(new CSceneChangedEvent(nullptr, nullptr, true));
    EXPECT_FALSE(overlay->onEvent(elsewhere.get()));
    EXPECT_EQ(overlay->getTextNode(), nullptr);

    RefPtr<CEvent> arrived(new CSceneChangedEvent(nullptr, overlay.get(), true));
    EXPECT_TRUE(overlay->onEvent(arrived.get()));
    TextNode* text = overlay->getTextNode();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getParent(), overlay.get());
    EXPECT_FALSE(overlay->onEvent(arrived.get())); // one text node only
    EXPECT_EQ(overlay->getChildCount(), 1u);

    overlay->update(1000);
    EXPECT_EQ(narrow(text->getText()).rfind("Build: ", 0), 0u);
    text->setText(StringW(u"stale"));
    // A failed reset leaves the application without a driver.
    stage.application->failNext = 1;
    EXPECT_FALSE(stage.application->resetVideo(stage.application->getParams()));
    ASSERT_EQ(stage.application->getVideoDriver(), nullptr);
    overlay->update(1000);
    EXPECT_EQ(text->getText(), StringW(u"stale"));
}

// The overlay sits on top of every scene a developer enters: with all its lines it leaves the title
// ribbons of the kit's panel scenes uncovered. (Put on the scene manager as the scenes do it in
// developer mode: other tests may have registered a stand-in under the overlay's class name.)
TEST(DebugStatsSceneTest, TheOverlayCoversNoTitleRibbon)
{
    for (const char* path : {"scenes/OptionsScene.qscn", "scenes/SelectPlayerScene.qscn",
                             "scenes/SelectPlayerInputNameScene.qscn", "scenes/CreditsScene.qscn",
                             "scenes/QuitConfirmationScene.qscn"})
    {
        SCOPED_TRACE(path);
        FrontEndStage stage;
        auto* menu = stage.startWith();
        ASSERT_NE(menu, nullptr);
        auto* scene = stage.push<GBaseSceneNode>(menu, path);
        ASSERT_NE(scene, nullptr);
        RefPtr<GDebugStatsScene> overlay(
            new GDebugStatsScene(ContentRef(stage.game->getContentManager(), StringW()), nullptr, nullptr));
        overlay->setPosition(Vector3(0.0f, 0.0f, 10000000.0f));
        ASSERT_TRUE(stage.manager()->pushScene(nullptr, overlay.get(), NameId(), NameId("NavTo"), false));
        stage.run(100);
        TextNode* text = overlay->getTextNode();
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->getFont(), nullptr);
        // The longest text: every line, with wide numbers.
        text->setText(GDebugStatsScene::composeText(999, playingStatus(1234, 5678, 999000, 999000)));
        stage.run(20);
        const Rectf lines = screenRect(text, text->getTextWidth(), text->getTextHeight());
        EXPECT_GT(lines.getWidth(), 100.0f);

        BaseNode* ribbon = scene->findChild(NameId("Ribbon"));
        ASSERT_NE(ribbon, nullptr);
        const Rectf banner = screenRect(ribbon, ribbon->getBounds().x, ribbon->getBounds().y);
        EXPECT_FALSE(rectsOverlap(lines, banner)) << lines.left << "," << lines.top << " " << lines.right << ","
                                                  << lines.bottom << " over " << banner.left << "," << banner.top
                                                  << " " << banner.right << "," << banner.bottom;
    }
}
